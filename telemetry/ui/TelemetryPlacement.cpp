#include "telemetry/ui/TelemetryPlacement.h"

#include "telemetry/ui/TelemetryPanel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

TelemetryPlacement::TelemetryPlacement(TelemetryPanel& panel, QWidget& window, QBoxLayout& beside, QWidget& controls,
                                       QBoxLayout& under)
    : QObject(&panel), m_panel(panel), m_window(window), m_beside(beside), m_controls(controls), m_under(under)
{
    m_window.installEventFilter(this);
    place();
}

bool TelemetryPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

bool TelemetryPlacement::columnFits() const
{
    // Margins and spacing of the row are small beside the widths compared; the share leaves room for them.
    const int width = m_window.width();
    const int pictures = width - m_controls.sizeHint().width() - m_panel.columnWidth();
    return pictures >= PictureShare * width;
}

void TelemetryPlacement::place()
{
    using A = TelemetryPanel::Arrangement;
    const A wanted = columnFits() ? A::Column : A::Block;
    QBoxLayout& target = wanted == A::Column ? m_beside : m_under;
    if (wanted == m_panel.arrangement() && target.indexOf(&m_panel) >= 0)
        return;
    // Moving between layouts gives the panel a new parent, which hides it: it keeps whether it was shown.
    const bool shown = !m_panel.isHidden();
    m_beside.removeWidget(&m_panel);
    m_under.removeWidget(&m_panel);
    m_panel.setArrangement(wanted);
    if (wanted == A::Column) {
        m_beside.insertWidget(qMax(0, m_beside.indexOf(&m_controls)), &m_panel);
    } else {
        // Above the column's closing stretch, so that the block follows the last of its controls.
        const int last = m_under.count() - 1;
        const bool stretchLast = last >= 0 && m_under.itemAt(last)->spacerItem();
        m_under.insertWidget(stretchLast ? last : m_under.count(), &m_panel);
    }
    m_panel.setVisible(shown);
}
