#pragma once

#include "discovery/Favourites.h"

#include <QFrame>
#include <memory>

class Discovery;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TfrmFavoriteAdd;

// The "Unit Locator" panel (favourites and the local network) and the small lists beside the address box
// ("Local Units" and the favourites, with the "Name" / "IP Address" choice). Choosing an entry puts its
// address into the address box; a double click or "Connect" moves the session to it.
class UnitLocator : public QFrame
{
    Q_OBJECT

Q_SIGNALS:
    // An entry was chosen: the address box takes its address.
    void addressChosen(const QString& address);
    // "Connect": the session moves to the chosen unit (Disconnect, then Connect).
    void connectRequested();

public:
    // `side` is where the small lists live (beside the address box); both belong to the main window.
    UnitLocator(Discovery& discovery, const QString& favouritesPath, bool dayBeforeMonth, QWidget* side,
                QWidget* parent);
    ~UnitLocator() override;

    Favourites& favourites() { return m_favourites; }
    TfrmFavoriteAdd* frmFavoriteAdd() const { return m_frmFavoriteAdd; }
    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* lvFavorites() const { return m_lvFavorites; }
    QTreeWidget* lvLocal() const { return m_lvLocal; }
    QListWidget* lstLocalUnits() const { return m_lstLocalUnits; }
    QListWidget* lstDisplayFav() const { return m_lstDisplayFav; }
    QRadioButton* optName() const { return m_optName; }
    QRadioButton* optAddress() const { return m_optAddress; }

    // Reads the favourites file, sorts and fills both favourites lists.
    void LoadAndDisplayFavourites();
    // Refills the local unit lists from the latest discovery.
    void DisplayLocalUnits();

    // Handlers.
    void cmdSLFavAddNewClick();
    void cmdSLFavModifyClick();
    void cmdSLFavDeleteClick();
    void cmdSLLocalAddToFavoritesClick();
    // The address box's menu: its text as the new favourite's address.
    void mnuAddToFavoritesClick(const QString& typed);
    void mnuAddFavoritesFromLocalUnitListClick();
    void mnuDiscoverLocalUnitsClick();
    void cmdSLDiscoverClick();
    void lvFavoritesColumnClick(int column);
    void lvFavoritesClick();
    void lvLocalClick();
    void lstLocalUnitsClick();
    void lstDisplayFavClick();
    void optNameClick();
    void optAddressClick();
    void connectClick();
    void ShowLocator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Over the lower right of the window, at a size where its lists and buttons can be used.
    void placeOverLowerRight();
    QTreeWidget* makeList();
    bool showAddresses() const;
    void choose(const QString& address);
    // Adds or, after the "already" question, modifies the favourite for the address.
    void addOrModify(const QString& name, const QString& address);
    void noSelection();

    Discovery& m_discovery;
    Favourites m_favourites;
    FavouriteWording m_wording;
    TfrmFavoriteAdd* m_frmFavoriteAdd = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_lvFavorites = nullptr;
    QTreeWidget* m_lvLocal = nullptr;
    QListWidget* m_lstLocalUnits = nullptr;
    QListWidget* m_lstDisplayFav = nullptr;
    QRadioButton* m_optName = nullptr;
    QRadioButton* m_optAddress = nullptr;
};
