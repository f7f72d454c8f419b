#pragma once

#include "settings/SettingsTable.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The ring of the fifteen most recently used addresses in the store QX/VQRC: "LastUpdated" names the
// slot of the most recent address, "RecentIP1".."RecentIP15" hold the addresses ("" = free). A new
// address overwrites the slot after the most recent one (the oldest); reusing a stored address only
// moves "LastUpdated" to its slot. Every operation opens and closes the store.
class RecentAddresses
{
public:
    static constexpr int SlotCount = Settings::RecentSlotCount;

    // The INI file that stands for the registry key.
    explicit RecentAddresses(const QString& storePath);
    // QX/VQRC.ini in the given configuration folder.
    static QString StorePathIn(const QString& configDirectory);
    static QString SlotName(int slot);

    // Creates the store when missing and writes "LastUpdated" = 15 and the empty slots that are missing.
    bool EnsureRegistryKeysArePresent() const;
    // "LastUpdated", or 0 when the store or the value is missing.
    int GetLastKeyUsed() const;
    // Whether the address is in a slot (exact comparison); if so, that slot becomes "LastUpdated".
    bool CheckIfAddressAlreadyStored(const QString& address) const;
    // Records the address as the most recent one. An empty address is not recorded.
    void StoreAddressInRegistry(const QString& address) const;
    // The stored addresses, most recent first: from slot "LastUpdated" backwards, after slot 1 slot 15.
    QStringList GetListOfPreviousConnections() const;

    QString storePath() const { return m_storePath; }

private:
    enum class KeyState
    {
        Missing,
        Unopenable,
        Open
    };
    KeyState openKey(std::unique_ptr<QSettings>& store) const;
    static int LastUpdatedOf(const QSettings& store);

    QString m_storePath;
};
