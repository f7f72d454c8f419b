#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QMenu;
class QPoint;
class QWidget;
class UnitLocator;

// The right-click menus beside the address box: the address box's own ("Add to Favorites") and the one
// of the small unit list, which switches that list between the local units and the favourites and,
// while the local units show, adds the chosen one to the favourites or discovers again. A double click
// in the address box connects to the address it holds.
class UnitListMenus : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Disconnect, then Connect (a double click in the address box).
    void connectRequested();

public:
    UnitListMenus(UnitLocator& locator, QComboBox* addressBox, QObject* parent = nullptr);

    QMenu* popupIPADDR() const { return m_popupIPADDR; }
    QMenu* popupLocalUnitList() const { return m_popupLocalUnitList; }
    QAction* mnuAddToFavorites() const { return m_mnuAddToFavorites; }
    QAction* mnuAddFavoritesFromLocalUnitList() const { return m_mnuAddFavoritesFromLocalUnitList; }
    QAction* mnuDiscoverLocalUnits() const { return m_mnuDiscoverLocalUnits; }
    QAction* mnuDisplayLocal() const { return m_mnuDisplayLocal; }
    QAction* mnuDisplayFavorites() const { return m_mnuDisplayFavorites; }

    void mnuDisplayLocalClick();
    void mnuDisplayFavoritesClick();
    // Before the small list's menu shows: its local-unit items only while the local units are listed.
    void popupLocalUnitListPopup();
    void cboIPADDRDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLocalUnits(bool local);
    void popupAt(QMenu* menu, QWidget* owner, const QPoint& position);

    UnitLocator& m_locator;
    QComboBox* m_addressBox;
    QMenu* m_popupIPADDR = nullptr;
    QMenu* m_popupLocalUnitList = nullptr;
    QAction* m_mnuAddToFavorites = nullptr;
    QAction* m_mnuAddFavoritesFromLocalUnitList = nullptr;
    QAction* m_mnuDiscoverLocalUnits = nullptr;
    QAction* m_mnuDisplayLocal = nullptr;
    QAction* m_mnuDisplayFavorites = nullptr;
};
