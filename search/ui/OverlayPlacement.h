#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a panel over another widget of its window (the anchor): right edges together, tops level, as wide
// and as tall as the anchor or as the panel needs when that is more, above its siblings. The panel takes
// no room of its own in the window's layout; while it shows, the anchor is made at least as wide as the
// panel, so that the panel covers the anchor and nothing beside it (the window's size stays; what lies beside
// the anchor gives up the width).
class OverlayPlacement : public QObject
{
    Q_OBJECT

public:
    // Owned by the panel; the panel's parent is the widget both lie in.
    OverlayPlacement(QWidget& panel, QWidget& anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget& m_panel;
    QPointer<QWidget> m_anchor;
    int m_anchorMinimum = 0; // the anchor's own width limits, back when the panel hides
    int m_anchorMaximum = 0;
};
