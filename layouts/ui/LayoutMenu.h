#pragma once

#include <QObject>

class CameraSelection;
class QAction;
class QActionGroup;
class QMenu;
class TClientDisplay;

// The Layout menu's items: the eight layouts, ticked as the layout changes, and "Aspect Ratio".
class LayoutMenu : public QObject
{
    Q_OBJECT

public:
    // The items go into `menu`; a layout chosen there goes to the camera selection, the aspect ratio to
    // the display.
    LayoutMenu(QMenu* menu, CameraSelection& selection, TClientDisplay& display);

    // Ticks the item of a layout without acting on it.
    void CheckLayoutItem(int mode);
    void mnuDispModeClick(int mode);
    bool maintainAspectRatio() const;
    // As the item does when clicked (the picture menu's item too).
    void setMaintainAspectRatio(bool on);

private:
    CameraSelection& m_selection;
    TClientDisplay& m_display;
    QActionGroup* m_layoutGroup = nullptr;
    QAction* m_mnuMaintainAspectRatio = nullptr;
};
