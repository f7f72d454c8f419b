/*
 * Shows unit groups in a tree and lets the user pick a camera from it. There are four fixed
 * groups; each listed unit has sixteen camera children. Address, port and camera live in custom
 * item data roles, and camera items copy their unit's address and port. A camera is chosen by
 * activation or Enter, which emits `cameraChosen`, or by dragging it onto a wall tile in
 * `WallTileView`'s format. `setGroup` replaces one group's units, and `setCameraTitles` renames
 * the cameras of every matching unit.
 */
#include "wall/ui/WallUnitTree.h"

#include "wall/ui/WallTileView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

namespace {

enum Role
{
    // Starts at `Qt::UserRole` so it cannot clash with Qt's own roles. Group and unit items have
    // no camera role, so it reads as 0; that is how camera items are told apart.
    AddressRole = Qt::UserRole,
    PortRole,
    CameraRole,
};

// The same 1 to 16 range that a tile accepts from a drop.
constexpr int CameraCount = 16;
constexpr qsizetype MaxText = 255;

const char* const GroupNames[WallUnitTree::GroupCount] = {
    QT_TRANSLATE_NOOP("WallUnitTree", "Favourites"),
    QT_TRANSLATE_NOOP("WallUnitTree", "Units on this network"),
    QT_TRANSLATE_NOOP("WallUnitTree", "Recent addresses"),
    QT_TRANSLATE_NOOP("WallUnitTree", "Added units"),
};

} // namespace

WallUnitTree::WallUnitTree(QWidget* parent) : QTreeWidget(parent)
{
    setAccessibleName(tr("Units"));
    setHeaderLabel(tr("Units and cameras"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (int g = 0; g < GroupCount; ++g) {
        auto* group = new QTreeWidgetItem(this, QStringList{tr(GroupNames[g])});
        // Group headings can be neither selected nor dragged.
        group->setFlags(Qt::ItemIsEnabled);
        group->setExpanded(true);
        m_groups[size_t(g)] = group;
    }
    // Activation, such as a double click, goes through the same check as Enter.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { choose(item); });
}

WallUnitTree::Entry WallUnitTree::ParseAddress(const QString& text, const QString& name)
{
    Entry entry;
    // Cut to 255 characters, then trimmed. Only the first colon splits: " host:8080 " gives host
    // and port 8080, while "host:0", "host:" or "a:b:1" leave the port unset.
    const QString bounded = text.left(MaxText).trimmed();
    entry.name = name.left(MaxText);
    const qsizetype colon = bounded.indexOf(QLatin1Char(':'));
    entry.address = colon >= 0 ? bounded.left(colon) : bounded;
    if (colon >= 0) {
        bool ok = false;
        const uint port = bounded.mid(colon + 1).toUInt(&ok);
        if (ok && port >= 1 && port <= 65535)
            entry.port = quint16(port);
    }
    return entry;
}

void WallUnitTree::setGroup(Group group, const QList<Entry>& entries)
{
    QTreeWidgetItem* parent = m_groups[size_t(group)];
    // Detaches and deletes the old units together with their camera children.
    qDeleteAll(parent->takeChildren());
    for (const Entry& entry : entries) {
        if (entry.address.isEmpty())
            continue;
        // A zero port shows the address alone; otherwise the text is, for example, "host:8000".
        const QString where = entry.port ? QStringLiteral("%1:%2").arg(entry.address).arg(entry.port) : entry.address;
        const QString text = entry.name.isEmpty() ? where : tr("%1 (%2)").arg(entry.name, where);
        auto* unit = new QTreeWidgetItem(parent, QStringList{text});
        unit->setData(0, AddressRole, entry.address);
        unit->setData(0, PortRole, entry.port);
        unit->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // No titles yet, so the cameras start as "Camera 1" to "Camera 16".
        fillCameras(unit, {});
    }
}

void WallUnitTree::fillCameras(QTreeWidgetItem* unit, const QStringList& titles)
{
    // Children are created only once. Later calls only retitle them, relying on child N-1 being
    // camera N.
    if (unit->childCount() == 0) {
        for (int camera = 1; camera <= CameraCount; ++camera) {
            auto* item = new QTreeWidgetItem(unit);
            item->setData(0, AddressRole, unit->data(0, AddressRole));
            item->setData(0, PortRole, unit->data(0, PortRole));
            item->setData(0, CameraRole, camera);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    for (int camera = 1; camera <= CameraCount; ++camera) {
        // Titles beyond sixteen are ignored. Missing or empty ones fall back to "Camera N"; with
        // three titles, cameras 4 to 16 keep the default.
        const QString title = camera <= titles.size() && !titles[camera - 1].isEmpty()
                                  ? titles[camera - 1].left(MaxText)
                                  : tr("Camera %1").arg(camera);
        unit->child(camera - 1)->setText(0, title);
    }
}

void WallUnitTree::setCameraTitles(const QString& address, quint16 port, const QStringList& titles)
{
    for (QTreeWidgetItem* group : m_groups)
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* unit = group->child(i);
            // Every unit with this address and port is updated, in any group, so a unit listed
            // twice is renamed in both places.
            if (unit->data(0, AddressRole).toString() == address && unit->data(0, PortRole).toUInt() == port)
                fillCameras(unit, titles);
        }
}

void WallUnitTree::choose(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int camera = item->data(0, CameraRole).toInt();
    // Group and unit items read as camera 0 and are ignored.
    if (camera < 1)
        return;
    Q_EMIT cameraChosen(item->data(0, AddressRole).toString(), quint16(item->data(0, PortRole).toUInt()), camera);
}

void WallUnitTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is consumed here and never reaches the tree's own key handling.
        choose(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QStringList WallUnitTree::mimeTypes() const
{
    return {WallTileView::MimeType};
}

QMimeData* WallUnitTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item is used; the tree allows a single selection.
    if (items.isEmpty())
        return nullptr;
    const QTreeWidgetItem* item = items.first();
    const int camera = item->data(0, CameraRole).toInt();
    // Dragging a unit or a group heading starts no drag.
    if (camera < 1)
        return nullptr;
    // The drag takes ownership of the returned data.
    auto* data = new QMimeData;
    data->setData(WallTileView::MimeType, WallTileView::Payload(item->data(0, AddressRole).toString(),
                                                                quint16(item->data(0, PortRole).toUInt()), camera));
    return data;
}
