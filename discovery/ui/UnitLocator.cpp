/*
 * Builds the locator panel (a Favorites tab and a Local Network tab above Connect and Close) and,
 * inside the caller's `side` widget, the two small lists with the Name / IP Address choice, then
 * wires every button and list to the handlers below. Favourites travel from the file through
 * LoadAndDisplayFavourites, which reloads it and refills both favourites views. Discovered units
 * travel from Discovery's unitsChanged signal through DisplayLocalUnits into both local views. A
 * click turns a row into an address and emits addressChosen for a non-empty result; Connect and
 * double clicks emit connectRequested. The panel watches its parent's resizes so that it stays
 * over the lower right.
 */
#include "discovery/ui/UnitLocator.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "discovery/Discovery.h"
#include "discovery/UnitList.h"
#include "discovery/ui/TfrmFavoriteAdd.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Diagnostics;

UnitLocator::UnitLocator(Discovery& discovery, const QString& favouritesPath, bool dayBeforeMonth, QWidget* side,
                         QWidget* parent)
    : QFrame(parent), m_discovery(discovery), m_favourites(favouritesPath),
      m_wording(FavouriteWording::For(dayBeforeMonth))
{
    setObjectName(QStringLiteral("pnlUnitLocator"));
    // Watching the parent lets eventFilter move the panel when the window is resized. Without a
    // parent nothing is watched, and placeOverLowerRight returns at once anyway.
    if (parent)
        parent->installEventFilter(this);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // It lies over the pictures: its own background, not theirs.
    setAutoFillBackground(true);
    setWindowTitle(tr("Unit Locator"));
    setAccessibleName(tr("Unit Locator"));
    // The panel creates the add/modify dialog once, owns it and reuses it for every add and
    // modify. It takes the same date-order flag as the wording.
    m_frmFavoriteAdd = new TfrmFavoriteAdd(dayBeforeMonth, this);

    m_tabs = new QTabWidget(this);
    auto* favouritesTab = new QWidget;
    // Both tree lists come from makeList, so column 0 holds the name and column 1 the address.
    // Every handler reads row->text(1) as the address on that basis.
    m_lvFavorites = makeList();
    m_lvFavorites->setAccessibleName(tr("Favorites"));
    auto* newButton = new QPushButton(tr("New"));
    auto* deleteButton = new QPushButton(tr("Delete"));
    auto* modifyButton = new QPushButton(tr("Modify"));
    auto* favouriteButtons = new QHBoxLayout;
    for (QPushButton* b : {newButton, deleteButton, modifyButton})
        favouriteButtons->addWidget(b);
    auto* favouritesLayout = new QVBoxLayout(favouritesTab);
    favouritesLayout->addWidget(m_lvFavorites);
    favouritesLayout->addLayout(favouriteButtons);
    // Only the dialog's caption and its messages follow the locale's spelling.
    m_tabs->addTab(favouritesTab, tr("Favorites"));

    auto* localTab = new QWidget;
    m_lvLocal = makeList();
    m_lvLocal->setAccessibleName(tr("Units on the local network"));
    auto* addButton = new QPushButton(tr("Add to Favorites"));
    auto* discoverButton = new QPushButton(tr("Discover"));
    auto* localButtons = new QHBoxLayout;
    localButtons->addWidget(addButton);
    localButtons->addWidget(discoverButton);
    auto* localLayout = new QVBoxLayout(localTab);
    localLayout->addWidget(m_lvLocal);
    localLayout->addLayout(localButtons);
    m_tabs->addTab(localTab, tr("Local Network"));

    auto* connectButton = new QPushButton(tr("Connect"));
    auto* closeButton = new QPushButton(tr("Close"));
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(connectButton);
    panelButtons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(panelButtons);

    // The small lists beside the address box.
    m_lstLocalUnits = new QListWidget(side);
    // The small lists have `side` as their parent, not this panel, so they stay visible while the
    // panel is hidden.
    m_lstLocalUnits->setObjectName(QStringLiteral("lstLocalUnits"));
    m_lstLocalUnits->setAccessibleName(tr("Local units"));
    m_lstDisplayFav = new QListWidget(side);
    m_lstDisplayFav->setObjectName(QStringLiteral("lstDisplayFav"));
    m_lstDisplayFav->setAccessibleName(tr("Favorites"));
    // Only one small list shows at a time. The local units start visible and the favourites list
    // starts hidden; the unit list's menu switches between them.
    m_lstDisplayFav->hide();
    m_optName = new QRadioButton(tr("Name"), side);
    m_optAddress = new QRadioButton(tr("IP Address"), side);
    // Name is the starting choice, so showAddresses() returns false until the operator picks IP
    // Address.
    m_optName->setChecked(true);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    options->addWidget(m_optName);
    options->addWidget(m_optAddress);
    sideLayout->addLayout(options);
    sideLayout->addWidget(m_lstLocalUnits);
    sideLayout->addWidget(m_lstDisplayFav);

    connect(newButton, &QPushButton::clicked, this, &UnitLocator::cmdSLFavAddNewClick);
    connect(deleteButton, &QPushButton::clicked, this, &UnitLocator::cmdSLFavDeleteClick);
    connect(modifyButton, &QPushButton::clicked, this, &UnitLocator::cmdSLFavModifyClick);
    connect(addButton, &QPushButton::clicked, this, &UnitLocator::cmdSLLocalAddToFavoritesClick);
    connect(discoverButton, &QPushButton::clicked, this, &UnitLocator::cmdSLDiscoverClick);
    connect(connectButton, &QPushButton::clicked, this, &UnitLocator::connectClick);
    // Close only hides the panel. ShowLocator refills the favourites when the panel comes back.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_lvFavorites->header(), &QHeaderView::sectionClicked, this, &UnitLocator::lvFavoritesColumnClick);
    connect(m_lvFavorites, &QTreeWidget::itemClicked, this, &UnitLocator::lvFavoritesClick);
    connect(m_lvLocal, &QTreeWidget::itemClicked, this, &UnitLocator::lvLocalClick);
    connect(m_lstLocalUnits, &QListWidget::itemClicked, this, &UnitLocator::lstLocalUnitsClick);
    connect(m_lstDisplayFav, &QListWidget::itemClicked, this, &UnitLocator::lstDisplayFavClick);
    // A double click in any of the four lists emits connectRequested and carries no address of its
    // own.
    for (QTreeWidget* list : {m_lvFavorites, m_lvLocal})
        connect(list, &QTreeWidget::itemDoubleClicked, this, &UnitLocator::connectClick);
    for (QListWidget* list : {m_lstLocalUnits, m_lstDisplayFav})
        connect(list, &QListWidget::itemDoubleClicked, this, &UnitLocator::connectClick);
    connect(m_optName, &QRadioButton::clicked, this, &UnitLocator::optNameClick);
    connect(m_optAddress, &QRadioButton::clicked, this, &UnitLocator::optAddressClick);
    // Every report from the discovery refills both local views. Nothing in this file calls
    // DisplayLocalUnits directly.
    connect(&m_discovery, &Discovery::unitsChanged, this, &UnitLocator::DisplayLocalUnits);

    // The panel starts hidden, but the small favourites list beside the address box is filled
    // right away.
    hide();
    LoadAndDisplayFavourites();
}

UnitLocator::~UnitLocator() = default;

// Every row is selected whole and is read-only, with no tree indentation. Header clicks are
// enabled so that lvFavoritesColumnClick can change the sort order.
QTreeWidget* UnitLocator::makeList()
{
    auto* list = new QTreeWidget;
    list->setColumnCount(2);
    list->setHeaderLabels({tr("Name"), tr("IP Address")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(true);
    return list;
}

bool UnitLocator::showAddresses() const
{
    return m_optAddress->isChecked();
}

// The file is reloaded on every call, so the views show what the Favourites methods just wrote.
// Both views are cleared before they are refilled, so repeated calls leave no duplicates.
// lstDisplayFavClick takes small-list row n as entry n, so displayTexts has to keep the order of
// entries().
void UnitLocator::LoadAndDisplayFavourites()
{
    m_favourites.load();
    m_lvFavorites->clear();
    for (const Favourite& f : m_favourites.entries())
        m_lvFavorites->addTopLevelItem(new QTreeWidgetItem(QStringList{f.name, f.address}));
    m_lstDisplayFav->clear();
    m_lstDisplayFav->addItems(m_favourites.displayTexts(showAddresses()));
}

// lstLocalUnitsClick does not read the small list's text. It maps the row back through
// chosenAddress with the First15 check.
void UnitLocator::DisplayLocalUnits()
{
    const UnitList& units = m_discovery.units();
    m_lvLocal->clear();
    for (const LocalUnit& unit : units.units())
        m_lvLocal->addTopLevelItem(new QTreeWidgetItem(QStringList{unit.name, unit.address}));
    m_lstLocalUnits->clear();
    m_lstLocalUnits->addItems(units.visibleTexts(showAddresses()));
}

// Handlers that need a selected row call this; it only informs, and nothing is changed.
void UnitLocator::noSelection()
{
    MessageBox::show(this, m_wording.informationCaption, tr("You must select a unit"), QMessageBox::Information);
}

void UnitLocator::addOrModify(const QString& name, const QString& address)
{
    m_favourites.load();
    if (const std::optional<QString> stored = m_favourites.findByAddress(address)) {
        if (MessageBox::show(this, m_wording.informationCaption, m_wording.alreadyQuestion, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        if (m_frmFavoriteAdd->ask(tr("Modify"), *stored, address))
            m_favourites.replace(address, m_frmFavoriteAdd->address(), m_frmFavoriteAdd->name());
    } else if (m_frmFavoriteAdd->ask(tr("Add"), name, address)) {
        m_favourites.store(m_frmFavoriteAdd->address(), m_frmFavoriteAdd->name());
    }
    LoadAndDisplayFavourites();
}

void UnitLocator::cmdSLFavAddNewClick()
{
    // The dialog opens empty, and unlike addOrModify no existing-address question is asked before
    // storing.
    if (m_frmFavoriteAdd->ask(tr("Add"), QString(), QString()))
        m_favourites.store(m_frmFavoriteAdd->address(), m_frmFavoriteAdd->name());
    LoadAndDisplayFavourites();
}

void UnitLocator::cmdSLFavModifyClick()
{
    const QTreeWidgetItem* row = m_lvFavorites->currentItem();
    if (!row)
        return noSelection();
    // The old address is kept because replace uses it as the key; the dialog may return a
    // different address.
    const QString oldAddress = row->text(1);
    if (m_frmFavoriteAdd->ask(tr("Modify"), row->text(0), oldAddress))
        m_favourites.replace(oldAddress, m_frmFavoriteAdd->address(), m_frmFavoriteAdd->name());
    LoadAndDisplayFavourites();
}

void UnitLocator::cmdSLFavDeleteClick()
{
    const QTreeWidgetItem* row = m_lvFavorites->currentItem();
    if (!row)
        return noSelection();
    // Deletion is keyed by the address in column 1 of the current row, and only happens after Yes
    // to the warning.
    const QString address = row->text(1);
    if (MessageBox::show(this, m_wording.informationCaption, m_wording.removeQuestion, QMessageBox::Warning,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        m_favourites.remove(address);
    LoadAndDisplayFavourites();
}

void UnitLocator::cmdSLLocalAddToFavoritesClick()
{
    const QTreeWidgetItem* row = m_lvLocal->currentItem();
    if (!row)
        return noSelection();
    // Column 0 supplies the suggested name. The address passes through NormaliseAddress with the
    // Whole check before addOrModify looks it up.
    addOrModify(row->text(0), UnitList::NormaliseAddress(row->text(1), UnitList::Check::Whole));
}

void UnitLocator::mnuAddToFavoritesClick(const QString& typed)
{
    // The typed text goes in as the address unchanged, with an empty name.
    addOrModify(QString(), typed);
}

void UnitLocator::mnuAddFavoritesFromLocalUnitListClick()
{
    const QListWidgetItem* entry = m_lstLocalUnits->currentItem();
    // A current entry that is not selected counts as no selection. The row must also lie inside
    // the discovered units: with 3 units, row 3 or -1 shows the message.
    const int row = entry && entry->isSelected() ? m_lstLocalUnits->row(entry) : -1;
    if (row < 0 || row >= m_discovery.units().size())
        return noSelection();
    // This uses the same First15 check as lstLocalUnitsClick, with an empty suggested name.
    addOrModify(QString(), m_discovery.units().chosenAddress(row, UnitList::Check::First15));
}

void UnitLocator::mnuDiscoverLocalUnitsClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mnuDiscoverLocalUnitsClick()"));
    // The results do not come back here. They arrive later through unitsChanged.
    m_discovery.LocateUnitsOnSubnet();
}

void UnitLocator::cmdSLDiscoverClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdSLDiscoverClick()"));
    m_discovery.LocateUnitsOnSubnet();
}

void UnitLocator::lvFavoritesColumnClick(int column)
{
    // Column 0 sorts by name and any other column by address. Favourites keeps the order, and the
    // reload shows it in both views.
    if (column == 0)
        m_favourites.clickNameColumn();
    else
        m_favourites.clickAddressColumn();
    LoadAndDisplayFavourites();
}

void UnitLocator::choose(const QString& address)
{
    // An empty address is dropped, so the address box keeps its text.
    if (!address.isEmpty())
        Q_EMIT addressChosen(address);
}

void UnitLocator::lvFavoritesClick()
{
    // Nothing happens when there is no current row; otherwise the address is normalised with the
    // Whole check.
    if (const QTreeWidgetItem* row = m_lvFavorites->currentItem())
        choose(UnitList::NormaliseAddress(row->text(1), UnitList::Check::Whole));
}

void UnitLocator::lvLocalClick()
{
    // With no current item, indexOfTopLevelItem gives -1, and that value goes to chosenAddress
    // unchanged.
    const int row = m_lvLocal->indexOfTopLevelItem(m_lvLocal->currentItem());
    choose(m_discovery.units().chosenAddress(row, UnitList::Check::Whole));
}

void UnitLocator::lstLocalUnitsClick()
{
    choose(m_discovery.units().chosenAddress(m_lstLocalUnits->currentRow(), UnitList::Check::First15));
}

void UnitLocator::lstDisplayFavClick()
{
    const int row = m_lstDisplayFav->currentRow();
    // The bounds check matters because small-list row n is read as favourite n; -1 (no current
    // row) does nothing.
    if (row >= 0 && row < m_favourites.entries().size())
        choose(UnitList::NormaliseAddress(m_favourites.entries().at(row).address, UnitList::Check::Whole));
}

void UnitLocator::optNameClick()
{
    // The favourites views switch form at once. The local lists switch only when the discovery
    // started here reports through unitsChanged.
    LoadAndDisplayFavourites();
    m_discovery.LocateUnitsOnSubnet();
}

void UnitLocator::optAddressClick()
{
    LoadAndDisplayFavourites();
    m_discovery.LocateUnitsOnSubnet();
}

void UnitLocator::connectClick()
{
    // The panel only emits this signal; the receiver moves the session.
    Q_EMIT connectRequested();
}

void UnitLocator::ShowLocator()
{
    // The panel always reopens on the Favorites tab with freshly read favourites. It is placed
    // before show() so it first appears in its place, and raise() keeps it above the pictures.
    m_tabs->setCurrentIndex(0);
    LoadAndDisplayFavourites();
    placeOverLowerRight();
    show();
    raise();
}

void UnitLocator::placeOverLowerRight()
{
    // With no parent the panel stays where it is.
    QWidget* host = parentWidget();
    if (!host)
        return;
    // Clear of the window's edges and of its status line.
    constexpr int RightMargin = 12;
    constexpr int BottomMargin = 28;
    // The size is sizeHint grown to at least 400×280, then bounded by the host less twice each
    // margin. Example: host 1000×700 gives room 976×644; a 350×300 hint becomes 400×300, placed at
    // x = 999+1-12-400 = 588 and y = 699+1-28-300 = 372. That leaves 12 px to the right and 28 px
    // below. A host narrower than 424 px shrinks the width, and qMax keeps the room from going
    // negative.
    constexpr QSize Usable(400, 280);
    const QRect area = host->rect();
    const QSize room(qMax(0, area.width() - 2 * RightMargin), qMax(0, area.height() - 2 * BottomMargin));
    const QSize size = sizeHint().expandedTo(Usable).boundedTo(room);
    setGeometry(QRect(
        QPoint(area.right() + 1 - RightMargin - size.width(), area.bottom() + 1 - BottomMargin - size.height()), size));
}

bool UnitLocator::eventFilter(QObject* watched, QEvent* event)
{
    // The panel stays over the lower right while the window changes size.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeOverLowerRight();
    // The event is always passed on; the filter never consumes it.
    return QFrame::eventFilter(watched, event);
}
