/*
 * Pins the settings table: each row's file and path on disk, the recent slot keys, that no two
 * rows of one file share a path ignoring case, and how ReadText and ReadNumber treat missing,
 * in-range, out-of-range and non-numeric values. storeWith gives every single check its own new
 * ini file in the fixture's temporary folder, so a value stored for one case can never be read by
 * the next.
 */
#include "settings/SettingsTable.h"

#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Settings::File;
using Settings::Setting;

class SettingsTableTest : public testing::Test
{
protected:
    // A store holding exactly one value (or none) under the row's key.
    std::unique_ptr<QSettings> storeWith(const Setting& setting, const std::optional<QVariant>& value)
    {
        // The counter names the files store1.ini, store2.ini and so on, so each call starts from
        // an empty file.
        const QString path = m_folder.filePath(QStringLiteral("store%1.ini").arg(++m_stores));
        auto store = std::make_unique<QSettings>(path, QSettings::IniFormat);
        if (value)
            store->setValue(setting.path(), *value);
        // sync() writes the value into the file before the store is handed to ReadText or
        // ReadNumber.
        store->sync();
        return store;
    }

private:
    QTemporaryDir m_folder;
    // A new fixture, and so a new folder and a count from zero, is made for each test.
    int m_stores = 0;
};

// The names on disk are the files' format: a renamed row would lose every user's setting.
TEST_F(SettingsTableTest, RowsKeepTheirNamesOnDisk)
{
    // The reference binds to the table's own Setting objects, so the checks run against the real
    // rows.
    const struct
    {
        const Setting& setting;
        File file;
        const char* path;
    } rows[] = {
        {Settings::Language, File::SettingsFile, "Viewer/Language"},
        {Settings::LoginTestUser1, File::SettingsFile, "Login/TestUser1"},
        {Settings::LoginTestPassword1, File::SettingsFile, "Login/TestPassword1"},
        {Settings::LoginTestUser2, File::SettingsFile, "Login/TestUser2"},
        {Settings::LoginTestPassword2, File::SettingsFile, "Login/TestPassword2"},
        {Settings::AdminNetworkProgram, File::SettingsFile, "Admin/NetworkProgram"},
        {Settings::InformationProgram, File::SettingsFile, "Information/Program"},
        {Settings::InformationVersion, File::SettingsFile, "Information/Version"},
        {Settings::InformationNote, File::SettingsFile, "Information/Note"},
        {Settings::Layout, File::RecentStore, "Viewer/Layout"},
        {Settings::Resolution, File::RecentStore, "Viewer/Resolution"},
        {Settings::ReplaySpeed, File::RecentStore, "Viewer/ReplaySpeed"},
        {Settings::StretchToFill, File::RecentStore, "Viewer/StretchToFill"},
        {Settings::WindowGeometry, File::RecentStore, "Viewer/WindowGeometry"},
        {Settings::LastUpdated, File::RecentStore, "LastUpdated"},
        {Settings::Oem, File::RecentStore, "OEM"},
        {Settings::ExportFormat, File::RecentStore, "Export/Format"},
    };
    // Counting the rows first makes a row added to the table but not listed here fail, besides the
    // per-row checks.
    ASSERT_EQ(Settings::All().size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.setting.file, row.file);
        EXPECT_EQ(row.setting.path(), QLatin1String(row.path));
    }
    EXPECT_EQ(Settings::RecentSlotKey(1), QStringLiteral("RecentIP1"));
    // Slots number from 1, and these expectations tie RecentSlotCount to 15.
    EXPECT_EQ(Settings::RecentSlotKey(Settings::RecentSlotCount), QStringLiteral("RecentIP15"));
}

TEST_F(SettingsTableTest, NoTwoRowsShareAKeyOfTheSameFile)
{
    QSet<QString> seen;
    for (const Setting* setting : Settings::All()) {
        // The key is the file's number, a colon and the lowercased path: the same path in two
        // files is allowed, while two paths of one file that differ only in case count as a clash.
        const QString key = QString::number(int(setting->file)) + QLatin1Char(':') + setting->path().toLower();
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
    }
}

// Every row: a missing value reads as the row's default; a number reads back at both ends of its range
// and falls back to nothing one step outside it or when it is no number at all.
TEST_F(SettingsTableTest, MissingValuesReadAsTheDefaultAndOutOfRangeNumbersAsNothing)
{
    for (const Setting* setting : Settings::All()) {
        SCOPED_TRACE(setting->path().toStdString());
        const auto missing = storeWith(*setting, std::nullopt);
        // A row with a null defaultText must read as a null QString; otherwise the default is
        // taken as Latin-1.
        EXPECT_EQ(Settings::ReadText(*missing, *setting),
                  setting->defaultText ? QString::fromLatin1(setting->defaultText) : QString());
        if (!setting->isNumber())
            continue;
        // A missing number reads as nothing, not as the row's default text or its lowest value.
        EXPECT_EQ(Settings::ReadNumber(*missing, *setting), std::nullopt);
        const struct
        {
            QVariant stored;
            std::optional<int> read;
        } cases[] = {
            {setting->lowest, setting->lowest},  {setting->highest, setting->highest},
            {setting->lowest - 1, std::nullopt}, {setting->highest + 1, std::nullopt},
            {QStringLiteral("x"), std::nullopt},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored.toString().toStdString());
            // storeWith returns a temporary that lives to the end of this full expression, long
            // enough for ReadNumber.
            EXPECT_EQ(Settings::ReadNumber(*storeWith(*setting, c.stored), *setting), c.read);
        }
    }
}

TEST_F(SettingsTableTest, TextsReadAsStored)
{
    const auto store = storeWith(Settings::Language, QStringLiteral("de"));
    // A text row is returned exactly as stored.
    EXPECT_EQ(Settings::ReadText(*store, Settings::Language), QStringLiteral("de"));
}

} // namespace
