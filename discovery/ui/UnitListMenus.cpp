/*
 * Builds two context menus, one for the address box and one shared by the local-units and
 * favourites lists, and forwards their actions to UnitLocator. It also keeps which of the two
 * lists is visible in step with the checked display item. An event filter on the address box's
 * line edit turns a double click into connectRequested.
 */
#include "discovery/ui/UnitListMenus.h"

#include "diagnostics/DebugLog.h"
#include "discovery/ui/UnitLocator.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

using namespace Diagnostics;

UnitListMenus::UnitListMenus(UnitLocator& locator, QComboBox* addressBox, QObject* parent)
    : QObject(parent), m_locator(locator), m_addressBox(addressBox)
{
    // The menus are parented to the widgets they serve, so Qt deletes each menu with its widget.
    m_popupIPADDR = new QMenu(addressBox);
    m_popupIPADDR->setObjectName(QStringLiteral("popupIPADDR"));
    m_mnuAddToFavorites = m_popupIPADDR->addAction(tr("Add to Favorites"));
    m_mnuAddToFavorites->setObjectName(QStringLiteral("mnuAddToFavorites"));
    connect(m_mnuAddToFavorites, &QAction::triggered, &m_locator,
            [this] { m_locator.mnuAddToFavoritesClick(m_addressBox->currentText()); });

    QListWidget* localUnits = m_locator.lstLocalUnits();
    QListWidget* favourites = m_locator.lstDisplayFav();
    m_popupLocalUnitList = new QMenu(localUnits->parentWidget());
    m_popupLocalUnitList->setObjectName(QStringLiteral("popupLocalUnitList"));
    m_mnuAddFavoritesFromLocalUnitList = m_popupLocalUnitList->addAction(tr("Add to Favorites"));
    m_mnuAddFavoritesFromLocalUnitList->setObjectName(QStringLiteral("mnuAddFavoritesFromLocalUnitList"));
    m_mnuDiscoverLocalUnits = m_popupLocalUnitList->addAction(tr("Discover"));
    m_mnuDiscoverLocalUnits->setObjectName(QStringLiteral("mnuDiscoverLocalUnits"));
    m_popupLocalUnitList->addSeparator();
    m_mnuDisplayLocal = m_popupLocalUnitList->addAction(tr("Display Local Units"));
    m_mnuDisplayLocal->setObjectName(QStringLiteral("mnuDisplayLocal"));
    m_mnuDisplayFavorites = m_popupLocalUnitList->addAction(tr("Display Favorites"));
    m_mnuDisplayFavorites->setObjectName(QStringLiteral("mnuDisplayFavorites"));
    // A QActionGroup is exclusive by default, so checking one display item unchecks the other.
    auto* display = new QActionGroup(m_popupLocalUnitList);
    for (QAction* item : {m_mnuDisplayLocal, m_mnuDisplayFavorites}) {
        item->setCheckable(true);
        display->addAction(item);
    }
    connect(m_mnuAddFavoritesFromLocalUnitList, &QAction::triggered, &m_locator,
            &UnitLocator::mnuAddFavoritesFromLocalUnitListClick);
    connect(m_mnuDiscoverLocalUnits, &QAction::triggered, &m_locator, &UnitLocator::mnuDiscoverLocalUnitsClick);
    connect(m_mnuDisplayLocal, &QAction::triggered, this, &UnitListMenus::mnuDisplayLocalClick);
    connect(m_mnuDisplayFavorites, &QAction::triggered, this, &UnitListMenus::mnuDisplayFavoritesClick);
    // The menu's items are adjusted just before each showing, from which list is on display.
    connect(m_popupLocalUnitList, &QMenu::aboutToShow, this, &UnitListMenus::popupLocalUnitListPopup);

    // The favourites list takes the local units' place, so it carries the same menu.
    for (QListWidget* list : {localUnits, favourites}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& position) { popupAt(m_popupLocalUnitList, list->viewport(), position); });
    }
    // An editable box's right clicks land on its line edit.
    for (QWidget* box : {static_cast<QWidget*>(addressBox), static_cast<QWidget*>(addressBox->lineEdit())}) {
        // A non-editable box has no line edit, and the null entry is skipped.
        if (!box)
            continue;
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& position) { popupAt(m_popupIPADDR, box, position); });
    }
    if (QLineEdit* edit = addressBox->lineEdit())
        edit->installEventFilter(this);

    // The lists start with the local units shown and the matching item checked.
    showLocalUnits(true);
}

void UnitListMenus::popupAt(QMenu* menu, QWidget* owner, const QPoint& position)
{
    menu->popup(owner->mapToGlobal(position));
}

void UnitListMenus::showLocalUnits(bool local)
{
    m_locator.lstLocalUnits()->setVisible(local);
    m_locator.lstDisplayFav()->setVisible(!local);
    m_mnuDisplayLocal->setChecked(local);
    m_mnuDisplayFavorites->setChecked(!local);
}

void UnitListMenus::mnuDisplayLocalClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mnuDisplayLocalClick()"));
    showLocalUnits(true);
}

void UnitListMenus::mnuDisplayFavoritesClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mnuDisplayFavoritesClick()"));
    showLocalUnits(false);
}

void UnitListMenus::popupLocalUnitListPopup()
{
    const bool local = m_mnuDisplayLocal->isChecked();
    // Adding and discovering apply to the local units only, so both items are hidden while the
    // favourites are shown.
    m_mnuAddFavoritesFromLocalUnitList->setVisible(local);
    m_mnuDiscoverLocalUnits->setVisible(local);
}

void UnitListMenus::cboIPADDRDblClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cboIPADDRDblClick()"));
    Q_EMIT connectRequested();
}

bool UnitListMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_addressBox->lineEdit())
        cboIPADDRDblClick();
    // The base filter's result is returned, so the double click still reaches the line edit.
    return QObject::eventFilter(watched, event);
}
