#include "search/ui/OverlayPlacement.h"

#include <QEvent>
#include <QWidget>

OverlayPlacement::OverlayPlacement(QWidget& panel, QWidget& anchor)
    : QObject(&panel), m_panel(panel), m_anchor(&anchor), m_anchorMinimum(anchor.minimumWidth()),
      m_anchorMaximum(anchor.maximumWidth())
{
    m_panel.installEventFilter(this);
    anchor.installEventFilter(this);
    place();
}

bool OverlayPlacement::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The panel's own moves and resizes are this placement's.
        if (watched != &m_panel)
            place();
        break;
    case QEvent::Hide:
        if (watched == &m_panel && m_anchor) {
            m_anchor->setMinimumWidth(m_anchorMinimum);
            m_anchor->setMaximumWidth(m_anchorMaximum);
        }
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // Shown, or a page of the panel changed what it needs.
        place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OverlayPlacement::place()
{
    QWidget* host = m_panel.parentWidget();
    if (!host || !m_anchor || !host->isAncestorOf(m_anchor))
        return;
    const QRect anchor(m_anchor->mapTo(host, QPoint(0, 0)), m_anchor->size());
    const QSize needed = m_panel.minimumSizeHint().expandedTo(m_panel.minimumSize());
    // The anchor keeps the panel's width while the panel shows, so that the panel covers the anchor alone and
    // not what lies beside it (the pictures and the timeline under them).
    if (m_panel.isVisible()) {
        m_anchor->setMaximumWidth(qMax(m_anchorMaximum, needed.width()));
        m_anchor->setMinimumWidth(qMax(m_anchorMinimum, needed.width()));
    }
    const int width = qMin(qMax(anchor.width(), needed.width()), anchor.right() + 1);
    const int height = qMin(qMax(anchor.height(), needed.height()), host->height() - anchor.top());
    m_panel.setGeometry(anchor.right() + 1 - width, anchor.top(), width, qMax(height, 0));
    if (m_panel.isVisible())
        m_panel.raise();
}
