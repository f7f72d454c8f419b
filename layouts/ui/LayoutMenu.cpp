/*
 * Builds the Layout menu: eight checkable layout items in one exclusive action group, each
 * carrying its mode as data, then the Aspect Ratio item. Clicks go to the camera selection. The
 * selection's layoutModeChanged signal ticks the matching item back without acting on it, so the
 * tick follows layout changes from any source.
 */
#include "layouts/ui/LayoutMenu.h"

#include "layouts/ui/CameraSelection.h"
#include "video/LayoutName.h"
#include "video/ui/TClientDisplay.h"

#include <QActionGroup>
#include <QMenu>

LayoutMenu::LayoutMenu(QMenu* menu, CameraSelection& selection, TClientDisplay& display)
    : QObject(menu), m_selection(selection), m_display(display)
{
    // Exclusive, so ticking one layout item unticks the others; mode 0 starts ticked.
    m_layoutGroup = new QActionGroup(this);
    for (int mode = 0; mode < 8; ++mode) {
        QAction* item = menu->addAction(Layouts::Name(mode));
        item->setCheckable(true);
        item->setChecked(mode == 0);
        item->setData(mode);
        // Ctrl+F1 to Ctrl+F8 in menu order: the digits belong to the camera, Full and Multi buttons.
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+F%1").arg(mode + 1)));
        m_layoutGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { mnuDispModeClick(mode); });
    }
    menu->addSeparator();
    m_mnuMaintainAspectRatio = menu->addAction(tr("Aspect Ratio"));
    m_mnuMaintainAspectRatio->setCheckable(true);
    connect(m_mnuMaintainAspectRatio, &QAction::triggered, this, &LayoutMenu::setMaintainAspectRatio);
    connect(&selection, &CameraSelection::layoutModeChanged, this, &LayoutMenu::CheckLayoutItem);
}

void LayoutMenu::CheckLayoutItem(int mode)
{
    // An item's index in the group is its mode because items were added in mode order; a mode
    // outside the group's range is ignored.
    if (mode >= 0 && mode < m_layoutGroup->actions().size())
        m_layoutGroup->actions().at(mode)->setChecked(true);
}

void LayoutMenu::mnuDispModeClick(int mode)
{
    // Full takes the selection's FullClick(false) rather than LayoutMenuItemClick.
    if (mode == TClientDisplay::Full)
        m_selection.FullClick(false);
    else
        m_selection.LayoutMenuItemClick(mode);
}

bool LayoutMenu::maintainAspectRatio() const
{
    return m_mnuMaintainAspectRatio->isChecked();
}

void LayoutMenu::setMaintainAspectRatio(bool on)
{
    m_mnuMaintainAspectRatio->setChecked(on);
    m_display.setMaintainAspectRatio(on);
    // Re-arranging the tiles makes the new setting visible at once.
    m_display.ArrangeTiles();
}
