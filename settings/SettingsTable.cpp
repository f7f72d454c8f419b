/*
 * Holds the list of every settings row and the helpers that turn a row into a QSettings path and
 * read its value with the row's default or range.
 */
#include "settings/SettingsTable.h"

#include <QSettings>
#include <array>

namespace Settings {

namespace {

constexpr std::array<const Setting*, 17> Rows{&Language,           &LoginTestUser1,
                                              &LoginTestPassword1, &LoginTestUser2,
                                              &LoginTestPassword2, &AdminNetworkProgram,
                                              &InformationProgram, &InformationVersion,
                                              &InformationNote,    &Layout,
                                              &Resolution,         &ReplaySpeed,
                                              &StretchToFill,      &WindowGeometry,
                                              &LastUpdated,        &Oem,
                                              &ExportFormat};

} // namespace

QString Setting::path() const
{
    const QString name = QLatin1String(key);
    // An empty section gives the bare key: LastUpdated reads as "LastUpdated", Layout as
    // "Viewer/Layout".
    return *section ? QLatin1String(section) + QLatin1Char('/') + name : name;
}

QString RecentSlotKey(int slot)
{
    return QLatin1String(RecentSlotPrefix) + QString::number(slot);
}

std::span<const Setting* const> All()
{
    return Rows;
}

std::optional<int> ReadNumber(const QSettings& store, const Setting& setting)
{
    bool ok = false;
    const int value = store.value(setting.path()).toInt(&ok);
    // A missing value fails the conversion; the range is checked only for number rows, so a
    // ReplaySpeed of 12 gives nothing and 6 gives 6.
    if (!ok || (setting.isNumber() && (value < setting.lowest || value > setting.highest)))
        return std::nullopt;
    return value;
}

QString ReadText(const QSettings& store, const Setting& setting)
{
    const QVariant value = store.value(setting.path());
    // Only a missing value takes the default; a value that is present but empty stays empty.
    if (!value.isValid())
        return setting.defaultText ? QString::fromLatin1(setting.defaultText) : QString();
    return value.toString();
}

} // namespace Settings
