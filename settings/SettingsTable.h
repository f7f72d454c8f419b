#pragma once

#include <QString>
#include <optional>
#include <span>

class QSettings;

// Every value the viewer keeps between runs, in one table: the file it lives in, its section and key, what
// a missing value reads as, and the range a number must keep. Readers and writers of vidora.ini and of the
// recent-address store name their values through these rows, never through key texts of their own.
namespace Settings {

enum class File
{
    SettingsFile, // vidora.ini: favourites, the informational entry, test accounts, language, admin program
    RecentStore,  // QX/VQRC.ini: the recent addresses, the remembered view, the OEM number
};

struct Setting
{
    File file;
    const char* section; // empty: the file's top level
    const char* key;
    const char* defaultText; // what a missing value reads as; nullptr: nothing (the caller keeps its own)
    int lowest = 0;          // a number's range, both ends included; none when highest < lowest
    int highest = -1;

    bool isNumber() const { return lowest <= highest; }
    // "Section/Key" as QSettings names it, or "Key" at the top level.
    QString path() const;
};

// vidora.ini
inline constexpr Setting Language{File::SettingsFile, "Viewer", "Language", ""};
inline constexpr Setting LoginTestUser1{File::SettingsFile, "Login", "TestUser1", ""};
inline constexpr Setting LoginTestPassword1{File::SettingsFile, "Login", "TestPassword1", ""};
inline constexpr Setting LoginTestUser2{File::SettingsFile, "Login", "TestUser2", ""};
inline constexpr Setting LoginTestPassword2{File::SettingsFile, "Login", "TestPassword2", ""};
inline constexpr Setting AdminNetworkProgram{File::SettingsFile, "Admin", "NetworkProgram", ""};
inline constexpr Setting InformationProgram{File::SettingsFile, "Information", "Program", ""};
inline constexpr Setting InformationVersion{File::SettingsFile, "Information", "Version", ""};
inline constexpr Setting InformationNote{File::SettingsFile, "Information", "Note",
                                         "Favourites are kept in section [Database], one line per unit: address=name"};
// The favourites' section: one line per unit, "address=name", so its keys are the addresses.
inline constexpr const char* FavouritesSection = "Database";

// QX/VQRC.ini
inline constexpr Setting Layout{File::RecentStore, "Viewer", "Layout", nullptr, 0, 7};
inline constexpr Setting Resolution{File::RecentStore, "Viewer", "Resolution", nullptr, 0, 3}; // 3 = Auto
inline constexpr Setting ReplaySpeed{File::RecentStore, "Viewer", "ReplaySpeed", nullptr, 6, 11};
inline constexpr Setting StretchToFill{File::RecentStore, "Viewer", "StretchToFill", nullptr, 0, 1}; // 1 = stretch
inline constexpr Setting WindowGeometry{File::RecentStore, "Viewer", "WindowGeometry", ""};          // base64
inline constexpr Setting LastUpdated{File::RecentStore, "", "LastUpdated", "0"};
inline constexpr Setting Oem{File::RecentStore, "", "OEM", nullptr, 0, 5};
// The File Export window's format: 0 image archive, 1 Matroska, 2 MP4.
inline constexpr Setting ExportFormat{File::RecentStore, "Export", "Format", nullptr, 0, 2};
// The recent addresses' slots: RecentIP1 .. RecentIP<RecentSlotCount>.
inline constexpr const char* RecentSlotPrefix = "RecentIP";
inline constexpr int RecentSlotCount = 15;
QString RecentSlotKey(int slot);

// Every row above.
std::span<const Setting* const> All();

// A number: nothing when the value is missing, not a number or out of the row's range.
std::optional<int> ReadNumber(const QSettings& store, const Setting& setting);
// A text: the row's default when the value is missing.
QString ReadText(const QSettings& store, const Setting& setting);

} // namespace Settings
