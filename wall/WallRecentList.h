#pragma once

#include <QString>
#include <QStringList>

// The walls opened or saved lately, most recent first, kept in the recent-address store (QX/VQRC.ini,
// section "Walls", keys "Recent1".."Recent10"). Only absolute paths of bounded length are kept; a wall
// file that no longer exists is dropped when the list is read. Every operation opens and closes the store.
class WallRecentList
{
public:
    static constexpr int MaxEntries = 10;
    static constexpr int MaxPathLength = 4096;

    // The INI file of the store (ConfigPaths::recentStorePath()).
    explicit WallRecentList(const QString& storePath);

    // The existing walls, most recent first; entries whose file went are removed from the store too.
    QStringList walls() const;
    // The wall becomes the most recent one (moved up when it was listed); false when the path is not
    // absolute, too long, or the store cannot be written.
    bool add(const QString& path) const;
    bool remove(const QString& path) const;

    static QString Key(int slot);

private:
    QStringList stored() const;
    bool store(const QStringList& paths) const;

    QString m_storePath;
};
