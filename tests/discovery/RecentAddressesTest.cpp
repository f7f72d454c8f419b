/*
 * Tests a ring of fifteen recent addresses kept in an INI file, with one key per slot and a
 * LastUpdated key naming the most recent slot. Every call builds a fresh RecentAddresses on the
 * same path, so each check sees only what was written to the file. Helpers read and write slots
 * and LastUpdated directly through QSettings to set up states the class would not produce itself.
 * EnsureRegistryKeysArePresent must run before any store; without it a store only logs that the
 * store was not found and writes nothing.
 */
#include "discovery/RecentAddresses.h"

#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentAddressesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString storePath() const { return RecentAddresses::StorePathIn(m_folder.path()); }
    // A new object for every step, so nothing carried in memory between steps can hide a value
    // that was never persisted.
    RecentAddresses ring() const { return RecentAddresses(storePath()); }

    QString slot(int n) const
    {
        // Reads the slot without going through RecentAddresses; a slot that is missing or empty
        // gives an empty string.
        return QSettings(storePath(), QSettings::IniFormat).value(RecentAddresses::SlotName(n)).toString();
    }
    int lastUpdated() const
    {
        // toInt gives 0 for a missing or non-numeric value.
        return QSettings(storePath(), QSettings::IniFormat).value(QStringLiteral("LastUpdated")).toInt();
    }
    void setLastUpdated(const QVariant& value) const
    {
        QSettings store(storePath(), QSettings::IniFormat);
        // QSettings writes the value at the latest when it is destroyed at the end of this helper,
        // so the next ring() sees it.
        store.setValue(QStringLiteral("LastUpdated"), value);
    }
    static QString Address(int n) { return QStringLiteral("10.0.0.%1").arg(n); }
    // Fills the fifteen slots in order: address n in slot n, slot 15 the most recent.
    void fillRing() const
    {
        // Preparing the store leaves LastUpdated at 15, so the first store wraps to slot 1 and
        // address n lands in slot n.
        ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
        for (int n = 1; n <= 15; ++n)
            ring().StoreAddressInRegistry(Address(n));
    }

    QTemporaryDir m_folder;
};

TEST_F(RecentAddressesTest, FreshStoreHasLastUpdated15AndFifteenEmptySlots)
{
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    EXPECT_TRUE(storePath().endsWith(u"/QX/VQRC.ini"));
    const QSettings store(storePath(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("LastUpdated")).toInt(), 15);
    for (int n = 1; n <= 15; ++n) {
        ASSERT_TRUE(store.contains(RecentAddresses::SlotName(n))) << n;
        EXPECT_EQ(store.value(RecentAddresses::SlotName(n)).toString(), QString());
    }
    // There are exactly fifteen slots.
    EXPECT_FALSE(store.contains(QStringLiteral("RecentIP16")));
    // Empty slots are left out of the list.
    EXPECT_TRUE(ring().GetListOfPreviousConnections().isEmpty());

    // The first address goes to slot 1.
    ring().StoreAddressInRegistry(QStringLiteral("127.0.0.2"));
    EXPECT_EQ(slot(1), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(lastUpdated(), 1);
    EXPECT_EQ(ring().GetListOfPreviousConnections(), QStringList{QStringLiteral("127.0.0.2")});
}

TEST_F(RecentAddressesTest, EnsureKeepsWhatIsThere)
{
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    ring().StoreAddressInRegistry(QStringLiteral("a"));
    ring().StoreAddressInRegistry(QStringLiteral("b"));
    // Preparing the store a second time changes neither LastUpdated nor any stored slot.
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    EXPECT_EQ(lastUpdated(), 2);
    EXPECT_EQ(slot(1), QStringLiteral("a"));
    EXPECT_EQ(slot(2), QStringLiteral("b"));
}

TEST_F(RecentAddressesTest, SixteenthAddressOverwritesTheOldest)
{
    fillRing();
    EXPECT_EQ(lastUpdated(), 15);
    QStringList expected;
    for (int n = 15; n >= 1; --n)
        expected << Address(n);
    // The list runs newest first, from the LastUpdated slot backwards: slots 15 down to 1.
    EXPECT_EQ(ring().GetListOfPreviousConnections(), expected);

    ring().StoreAddressInRegistry(QStringLiteral("10.0.0.16"));
    EXPECT_EQ(slot(1), QStringLiteral("10.0.0.16"));
    EXPECT_EQ(lastUpdated(), 1);
    expected.removeLast(); // 10.0.0.1 is gone
    expected.prepend(QStringLiteral("10.0.0.16"));
    EXPECT_EQ(ring().GetListOfPreviousConnections(), expected);

    // And the next one after it goes to slot 2.
    ring().StoreAddressInRegistry(QStringLiteral("10.0.0.17"));
    EXPECT_EQ(slot(2), QStringLiteral("10.0.0.17"));
    EXPECT_EQ(lastUpdated(), 2);
}

TEST_F(RecentAddressesTest, ReusingSlot3WhileLastUpdatedIs7OnlyMovesLastUpdated)
{
    fillRing();
    // This pretends that slot 7 holds the most recent address.
    setLastUpdated(7);
    QStringList before;
    for (int n = 1; n <= 15; ++n)
        before << slot(n);

    // The address is already in slot 3, so no slot is written and only LastUpdated moves to 3.
    ring().StoreAddressInRegistry(Address(3));
    EXPECT_EQ(lastUpdated(), 3);
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(slot(n), before.at(n - 1)) << n;
    // Slots 3, 2, 1, 15, 14, ... 4.
    QStringList expected{Address(3), Address(2), Address(1)};
    for (int n = 15; n >= 4; --n)
        expected << Address(n);
    EXPECT_EQ(ring().GetListOfPreviousConnections(), expected);

    // The next new address goes after slot 3, overwriting slot 4.
    ring().StoreAddressInRegistry(QStringLiteral("new"));
    EXPECT_EQ(slot(4), QStringLiteral("new"));
    EXPECT_EQ(lastUpdated(), 4);
}

TEST_F(RecentAddressesTest, ListSkipsFreeSlotsAndWrapsFromSlot1To15)
{
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    for (const char* address : {"a", "b", "c"})
        ring().StoreAddressInRegistry(QString::fromUtf8(address));
    {
        // The braces end this QSettings before the ring reads the file, so "z" has been written by
        // then.
        QSettings store(storePath(), QSettings::IniFormat);
        store.setValue(RecentAddresses::SlotName(15), QStringLiteral("z"));
    }
    // The walk starts at slot 1 (a), wraps to 15 (z), skips the empty slots 14 to 4, and then
    // reads 3 (c) and 2 (b).
    ring().StoreAddressInRegistry(QStringLiteral("a")); // slot 1 becomes the most recent
    EXPECT_EQ(ring().GetListOfPreviousConnections(),
              (QStringList{QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("b")}));
}

TEST_F(RecentAddressesTest, AddressesAreStoredAndComparedExactly)
{
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    // Commas, an @Variant( prefix, spaces, ';' and '=' all have special meaning in QSettings INI
    // values; each must come back unchanged.
    const QStringList addresses{QStringLiteral("127.0.0.2"),  QStringLiteral("127.0.0.2:8234"),
                                QStringLiteral("Unit.Local"), QStringLiteral("unit.local"),
                                QStringLiteral("a,b"),        QStringLiteral("@Variant(x)"),
                                QStringLiteral(" x;y=z ")};
    for (const QString& address : addresses)
        ring().StoreAddressInRegistry(address);
    for (int n = 0; n < addresses.size(); ++n)
        EXPECT_EQ(slot(n + 1), addresses.at(n));
    EXPECT_EQ(lastUpdated(), int(addresses.size()));
    // The check is not read-only: finding "a,b" in slot 5 moves LastUpdated from 7 to 5.
    EXPECT_TRUE(ring().CheckIfAddressAlreadyStored(QStringLiteral("a,b")));
    EXPECT_EQ(lastUpdated(), 5);
    // The comparison is case-sensitive, so there is no match and LastUpdated stays at 5.
    EXPECT_FALSE(ring().CheckIfAddressAlreadyStored(QStringLiteral("UNIT.LOCAL")));
    EXPECT_EQ(lastUpdated(), 5);
}

TEST_F(RecentAddressesTest, EmptyAddressIsNotStored)
{
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    ring().StoreAddressInRegistry(QStringLiteral("a"));
    // An empty address is skipped entirely, so the next real address still goes to slot 2.
    ring().StoreAddressInRegistry(QString());
    EXPECT_EQ(lastUpdated(), 1);
    ring().StoreAddressInRegistry(QStringLiteral("b"));
    EXPECT_EQ(slot(2), QStringLiteral("b"));
}

TEST_F(RecentAddressesTest, MissingStoreIsOnlyLogged)
{
    QTemporaryDir logFolder;
    const QString logPath = logFolder.filePath(QStringLiteral("debug.log"));
    // The log goes to a temporary file for these calls and is reset afterwards, so other tests
    // never write into this folder.
    Diagnostics::DebugLog::instance().setFilePath(logPath);
    // No preparation has been done, so the store file is missing.
    ring().StoreAddressInRegistry(QStringLiteral("127.0.0.2"));
    Diagnostics::DebugLog::instance().setFilePath(QString());

    EXPECT_FALSE(QFileInfo::exists(storePath()));
    // Without a store the last slot used reads as 0.
    EXPECT_EQ(ring().GetLastKeyUsed(), 0);
    EXPECT_TRUE(ring().GetListOfPreviousConnections().isEmpty());
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        text.contains(QStringLiteral("CheckIfAddressAlreadyStored : HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC NOT found")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("StoreAddressInRegistry : HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC NOT found")));
}

TEST_F(RecentAddressesTest, StoringLogsTheSlotOrTheReuse)
{
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    QTemporaryDir logFolder;
    const QString logPath = logFolder.filePath(QStringLiteral("debug.log"));
    Diagnostics::DebugLog::instance().setFilePath(logPath);
    ring().StoreAddressInRegistry(QStringLiteral("127.0.0.2"));
    ring().StoreAddressInRegistry(QStringLiteral("127.0.0.2"));
    Diagnostics::DebugLog::instance().setFilePath(QString());
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The expected texts include the leading field and tab of each log line, and the first store
    // names the slot it writes.
    EXPECT_TRUE(text.contains(QStringLiteral("1\tStoreAddressInRegistry : Storing RecentIP1\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("1\tStoreAddressInRegistry : Address 127.0.0.2 already in list - not storing\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("2\tStoreAddressInRegistry()\n")));
}

TEST_F(RecentAddressesTest, OutOfRangeLastUpdatedStartsTheRingAgain)
{
    fillRing();
    // Values out of range, negative, non-numeric or zero all start the walk at slot 15, as if
    // LastUpdated were 15.
    for (const QVariant& bad : {QVariant(99), QVariant(-4), QVariant(QStringLiteral("abc")), QVariant(0)}) {
        setLastUpdated(bad);
        EXPECT_EQ(ring().GetListOfPreviousConnections().first(), slot(15)) << bad.toString().toStdString();
    }
    setLastUpdated(99);
    // Likewise, with 99 stored the next address wraps to slot 1.
    ring().StoreAddressInRegistry(QStringLiteral("fresh"));
    EXPECT_EQ(slot(1), QStringLiteral("fresh"));
    EXPECT_EQ(lastUpdated(), 1);
}

} // namespace

TEST_F(RecentAddressesTest, PreparingAnExistingStoreAddsOnlyWhatIsMissing)
{
    {
        QSettings store(storePath(), QSettings::IniFormat);
        // This simulates a store left with only slot 3 and a LastUpdated value.
        store.setValue(RecentAddresses::SlotName(3), QStringLiteral("10.0.0.5:9000"));
        store.setValue(QStringLiteral("LastUpdated"), 3);
    }
    // Preparing the store adds the fourteen missing slots but keeps slot 3's address and
    // LastUpdated at 3.
    ASSERT_TRUE(ring().EnsureRegistryKeysArePresent());
    EXPECT_EQ(lastUpdated(), 3);
    EXPECT_EQ(slot(3), QStringLiteral("10.0.0.5:9000"));
    const QSettings store(storePath(), QSettings::IniFormat);
    for (int n = 1; n <= 15; ++n)
        EXPECT_TRUE(store.contains(RecentAddresses::SlotName(n))) << n;
    EXPECT_FALSE(store.contains(RecentAddresses::SlotName(16)));
}
