/*
 * Sizes a push button to fit its caption. The width is the text's measured width, plus the style's
 * margin, twice the frame and twice any default indicator, plus the icon and four pixels when an
 * icon is set. The height stays the style's own. The minimum equals this hint, so a layout never
 * squeezes the caption.
 */
#include "layouts/ui/FittedButton.h"

#include <QStyle>
#include <QStyleOptionButton>

FittedButton::FittedButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // A fixed policy makes layouts take the hint as the exact size rather than stretching the
    // button.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FittedButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    const int indicator = (option.features & QStyleOptionButton::AutoDefaultButton)
                              ? style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, this)
                              : 0;
    int width = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + margin + 2 * (frame + indicator);
    if (!icon().isNull())
        width += iconSize().width() + 4;
    // A little air either side, so that the caption does not touch the frame.
    return {width + 2 * frame, QPushButton::sizeHint().height()};
}

QSize FittedButton::minimumSizeHint() const
{
    return sizeHint();
}
