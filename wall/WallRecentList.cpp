/*
 * Keeps a most-recent-first list of wall file paths in an INI store, one key per slot. Every
 * public call reads the slots through stored(), which skips unacceptable values and duplicates,
 * edits that list in memory, and writes all ten slots back through store(). walls() also drops
 * paths whose file is gone.
 */
#include "wall/WallRecentList.h"

#include "diagnostics/DebugLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Section = QStringLiteral("Walls");

bool Acceptable(const QString& path)
{
    // Empty, overlong and relative values are skipped when read and refused by add, so a
    // hand-edited store cannot bring them into the list.
    return !path.isEmpty() && path.size() <= WallRecentList::MaxPathLength && QDir::isAbsolutePath(path);
}

} // namespace

WallRecentList::WallRecentList(const QString& storePath) : m_storePath(storePath) {}

QString WallRecentList::Key(int slot)
{
    // Slot 3 gives "Walls/Recent3"; QSettings takes the part before the slash as the INI section.
    return Section + QStringLiteral("/Recent") + QString::number(slot);
}

QStringList WallRecentList::stored() const
{
    const QSettings store(m_storePath, QSettings::IniFormat);
    QStringList paths;
    for (int slot = 1; slot <= MaxEntries; ++slot) {
        const QString path = store.value(Key(slot)).toString();
        if (Acceptable(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool WallRecentList::store(const QStringList& paths) const
{
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    QSettings store(m_storePath, QSettings::IniFormat);
    for (int slot = 1; slot <= MaxEntries; ++slot) {
        // Slots past the list are removed, so a list shrunk from 5 paths to 3 leaves no stale
        // Recent4 or Recent5.
        if (slot <= paths.size())
            store.setValue(Key(slot), paths[slot - 1]);
        else
            store.remove(Key(slot));
    }
    // Writing at once lets status() report whether this write failed.
    store.sync();
    if (store.status() != QSettings::NoError) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("WallRecentList: the store %1 could not be written").arg(m_storePath));
        return false;
    }
    return true;
}

QStringList WallRecentList::walls() const
{
    const QStringList all = stored();
    QStringList present;
    for (const QString& path : all)
        if (QFileInfo(path).isFile())
            present.append(path);
    // The store is rewritten only when a file vanished; if that write fails, the filtered list is
    // still returned.
    if (present.size() != all.size())
        store(present);
    return present;
}

bool WallRecentList::add(const QString& path) const
{
    if (!Acceptable(path))
        return false;
    QStringList paths = stored();
    paths.removeAll(path);
    paths.prepend(path);
    // A new path on a full list makes 11 entries and the oldest falls off; a path already listed
    // was removed first, so the count stays at 10.
    while (paths.size() > MaxEntries)
        paths.removeLast();
    return store(paths);
}

bool WallRecentList::remove(const QString& path) const
{
    QStringList paths = stored();
    // A path not listed returns false without writing the store.
    if (paths.removeAll(path) == 0)
        return false;
    return store(paths);
}
