/*
 * Keeps a ring of recent addresses in an INI file through QSettings. Each public method opens its
 * own QSettings through openKey and syncs its writes before the object is dropped.
 * EnsureRegistryKeysArePresent must run first: openKey never creates the file, and
 * StoreAddressInRegistry writes only into slots that already exist. StoreAddressInRegistry calls
 * CheckIfAddressAlreadyStored and GetLastKeyUsed, and each of them opens the store separately
 * before StoreAddressInRegistry opens it itself.
 */
#include "discovery/RecentAddresses.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString LastUpdated = Settings::LastUpdated.path();
// Log texts keep the name of the registry key this store stands for.
const QString KeyName = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC");

// sync writes pending changes to the file; the status read after it is the only sign that a write
// failed.
bool Synced(QSettings& store)
{
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace

RecentAddresses::RecentAddresses(const QString& storePath) : m_storePath(storePath) {}

QString RecentAddresses::StorePathIn(const QString& configDirectory)
{
    return configDirectory + QStringLiteral("/QX/VQRC.ini");
}

QString RecentAddresses::SlotName(int slot)
{
    return Settings::RecentSlotKey(slot);
}

RecentAddresses::KeyState RecentAddresses::openKey(std::unique_ptr<QSettings>& store) const
{
    // This check comes first because a QSettings opened on a missing path would create the file on
    // its first write; a missing store is reported instead.
    if (!QFileInfo(m_storePath).isFile())
        return KeyState::Missing;
    store = std::make_unique<QSettings>(m_storePath, QSettings::IniFormat);
    // The caller's unique_ptr owns the opened store, and the file is released when that pointer
    // goes out of scope.
    return store->status() == QSettings::NoError ? KeyState::Open : KeyState::Unopenable;
}

int RecentAddresses::LastUpdatedOf(const QSettings& store)
{
    bool ok = false;
    // A missing or non-numeric value gives 0, which every caller treats as out of range.
    const int value = store.value(LastUpdated).toInt(&ok);
    // The value is read back as a 16-bit number.
    return ok ? int(qint16(value)) : 0;
}

bool RecentAddresses::EnsureRegistryKeysArePresent() const
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("EnsureRegistryKeysArePresent()"));
    // mkpath also creates the missing parent folders of the store's path.
    if (!QDir().mkpath(QFileInfo(m_storePath).absolutePath())) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("EnsureRegistryKeysArePresent : ") + KeyName +
                                                 QStringLiteral(" CreateKey Failed"));
        return false;
    }
    QSettings store(m_storePath, QSettings::IniFormat);
    if (store.status() != QSettings::NoError) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("EnsureRegistryKeysArePresent : ") + KeyName + QStringLiteral(" OpenKey Failed"));
        return false;
    }
    // Existing values are kept. A fresh LastUpdated of SlotCount (15) makes the first stored
    // address wrap to slot 1, because 15 + 1 is past the last slot.
    if (!store.contains(LastUpdated))
        store.setValue(LastUpdated, SlotCount);
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (!store.contains(SlotName(slot)))
            store.setValue(SlotName(slot), QString());
    if (!Synced(store)) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("EnsureRegistryKeysArePresent : ") + KeyName +
                                                 QStringLiteral(" cannot be written"));
        return false;
    }
    return true;
}

int RecentAddresses::GetLastKeyUsed() const
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("GetLastKeyUsed()"));
    std::unique_ptr<QSettings> store;
    // A missing or unopenable store gives 0, the same as a missing value.
    if (openKey(store) != KeyState::Open)
        return 0;
    return LastUpdatedOf(*store);
}

bool RecentAddresses::CheckIfAddressAlreadyStored(const QString& address) const
{
    const QString prefix = QStringLiteral("CheckIfAddressAlreadyStored : ");
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("CheckIfAddressAlreadyStored()"));
    std::unique_ptr<QSettings> store;
    switch (openKey(store)) {
    case KeyState::Missing:
        WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" NOT found"));
        return false;
    case KeyState::Unopenable:
        WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" OpenKey Failed"));
        return false;
    case KeyState::Open:
        break;
    }
    WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" found OK"));
    WriteDebugLine(Diagnostics::FunctionTrace, prefix + QStringLiteral("Checking each previous entry"));
    // The slots are scanned from 1 upwards and the first one holding the exact address wins; a
    // missing slot is only logged and skipped.
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const QString name = SlotName(slot);
        if (!store->contains(name)) {
            WriteDebugLine(Diagnostics::General,
                           prefix + QStringLiteral("ValueExists(") + name + QStringLiteral(") failed"));
            continue;
        }
        if (store->value(name).toString() == address) {
            // The check is not read-only: a match moves the ring's head to that slot and writes
            // the file, and the result of that write is not checked.
            store->setValue(LastUpdated, slot);
            Synced(*store);
            return true;
        }
    }
    return false;
}

void RecentAddresses::StoreAddressInRegistry(const QString& address) const
{
    const QString prefix = QStringLiteral("StoreAddressInRegistry : ");
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("StoreAddressInRegistry()"));
    // An empty address would match a free slot and move the ring's head onto it.
    if (address.isEmpty()) {
        WriteDebugLine(Diagnostics::General, prefix + QStringLiteral("Empty address - not storing"));
        return;
    }
    // A stored address ends here, with its slot already made the most recent by the check.
    if (CheckIfAddressAlreadyStored(address)) {
        WriteDebugLine(Diagnostics::General, prefix + QStringLiteral("Address ") + Diagnostics::Printable(address) +
                                                 QStringLiteral(" already in list - not storing"));
        return;
    }
    // Example: LastUpdated 7 writes slot 8 and LastUpdated 15 wraps to slot 1; a 0 from a missing
    // store or value, or a negative value, also starts at slot 1.
    int slot = GetLastKeyUsed() + 1;
    if (slot > SlotCount || slot < 1)
        slot = 1;
    std::unique_ptr<QSettings> store;
    switch (openKey(store)) {
    case KeyState::Missing:
        WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" NOT found"));
        return;
    case KeyState::Unopenable:
        WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" OpenKey Failed"));
        return;
    case KeyState::Open:
        break;
    }
    const QString name = SlotName(slot);
    // When EnsureRegistryKeysArePresent has not created this slot, nothing is written and the head
    // does not move.
    if (!store->contains(name)) {
        WriteDebugLine(Diagnostics::General,
                       prefix + QStringLiteral("ValueExists(") + name + QStringLiteral(") failed"));
        return;
    }
    WriteDebugLine(Diagnostics::General, prefix + QStringLiteral("Storing ") + name);
    store->setValue(name, address);
    // The head moves only together with the address, so LastUpdated always names the slot that was
    // written last.
    store->setValue(LastUpdated, slot);
    if (!Synced(*store))
        WriteDebugLine(Diagnostics::General, prefix + KeyName + QStringLiteral(" cannot be written"));
}

QStringList RecentAddresses::GetListOfPreviousConnections() const
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("GetListOfPreviousConnections()"));
    QStringList addresses;
    std::unique_ptr<QSettings> store;
    if (openKey(store) != KeyState::Open)
        return addresses;
    int slot = LastUpdatedOf(*store);
    // An unusable head starts the walk at the last slot.
    if (slot < 1 || slot > SlotCount)
        slot = SlotCount;
    // Every slot is visited exactly once, walking backwards: with LastUpdated 2 the order is 2, 1,
    // 15, 14 … 3. Empty slots are skipped, so the list can be shorter than SlotCount.
    for (int visited = 0; visited < SlotCount; ++visited) {
        const QString address = store->value(SlotName(slot)).toString();
        if (!address.isEmpty())
            addresses << address;
        slot = slot == 1 ? SlotCount : slot - 1;
    }
    return addresses;
}
