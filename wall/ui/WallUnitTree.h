#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <array>

// The units a wall can take cameras from, in four groups: favourites, units found on the local network,
// recent addresses and units added by address (those of the wall among them). Each unit lists its
// cameras; a camera is dragged onto a tile, or chosen with the keyboard and placed with Enter.
class WallUnitTree : public QTreeWidget
{
    Q_OBJECT

Q_SIGNALS:
    // Enter (or a double-click) on a camera: put it in the current tile.
    void cameraChosen(const QString& address, quint16 port, int camera);

public:
    enum Group
    {
        Favourites,
        Network,
        Recent,
        Added,
        GroupCount
    };

    explicit WallUnitTree(QWidget* parent = nullptr);

    // The units of a group, each "address" or "address:port" with a name (may be empty); the list
    // replaces what the group showed.
    struct Entry
    {
        QString address;
        quint16 port = 0;
        QString name;
    };
    void setGroup(Group group, const QList<Entry>& entries);
    // The cameras of a unit wherever it is listed, titled as the unit calls them.
    void setCameraTitles(const QString& address, quint16 port, const QStringList& titles);

    // "address" or "address:port" split; port 0 when none or not a port.
    static Entry ParseAddress(const QString& text, const QString& name = QString());

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    void fillCameras(QTreeWidgetItem* unit, const QStringList& titles);
    void choose(QTreeWidgetItem* item);

    std::array<QTreeWidgetItem*, GroupCount> m_groups{};
};
