#include "telemetry/ui/TelemetryButton.h"

#include <QStyle>

namespace {

// Room around the caption beyond the style's own margins, so that it never touches the frame.
constexpr int Breathing = 6;

} // namespace

TelemetryButton::TelemetryButton(QWidget* parent) : QPushButton(parent) {}

QSize TelemetryButton::sizeHint() const
{
    const QSize full = QPushButton::sizeHint();
    const QString caption = text();
    const int textWidth = caption.isEmpty() ? 0 : fontMetrics().size(Qt::TextShowMnemonic, caption).width();
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + (caption.isEmpty() ? 0 : 4);
    const QStyle* s = style();
    const int margins =
        s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) + 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Never narrower than tall: a one-digit key stays a key a finger can find.
    const int width = qMax(textWidth + iconWidth + margins + Breathing, full.height());
    return QSize(qMin(width, full.width()), full.height());
}

QSize TelemetryButton::minimumSizeHint() const
{
    return sizeHint();
}
