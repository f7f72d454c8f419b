#pragma once

#include "protocol/Ports.h"

#include <QString>
#include <QStringList>

// The running viewers of this user: one entry per viewer in the runtime folder, holding its title
// ("Vidora (01)"). It stands in for enumerating the titles of the desktop's top-level windows: entries of
// processes that are no longer alive are ignored (and tidied away), and an entry is removed when the
// registry that wrote it is destroyed.
class InstanceRegistry
{
public:
    // VIDORA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/vidora, else a folder under the temporary folder.
    static QString defaultDirectory();

    // The entry is keyed by the owning process; tests may register on behalf of another live process.
    explicit InstanceRegistry(const QString& directory = defaultDirectory(), qint64 ownerPid = 0);
    ~InstanceRegistry();
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;

    // Titles of the live viewers (this one included once registered), in no particular order.
    QStringList titles() const;

    // GetNextAvailableBaseAddress: the UDP base port after the highest instance number in use.
    quint16 nextAvailableBasePort(const QString& programTitle) const;

    // Numbers this viewer and records its title, under a lock so that two viewers starting together
    // cannot take the same number. Returns the base port; title() is then "<programTitle> (NN)".
    quint16 registerInstance(const QString& programTitle);
    void unregisterInstance();

    quint16 basePort() const { return m_basePort; }
    int instanceNumber() const { return m_basePort ? m_basePort - (Ports::FirstBasePort - 1) : 0; }
    QString title() const { return m_title; }
    QString directory() const { return m_directory; }

    // The instance number written into a title, or -1 when the title is not an instance title of the
    // program: longer than the program title by 1 to 6 characters, and two digits after "<title> (".
    static int instanceNumberOf(const QString& title, const QString& programTitle);
    static QString instanceTitle(const QString& programTitle, int instanceNumber);

private:
    static bool processAlive(qint64 pid);
    QString entryPath() const;

    QString m_directory;
    qint64 m_ownerPid;
    QString m_title;
    quint16 m_basePort = 0;
    bool m_registered = false;
};
