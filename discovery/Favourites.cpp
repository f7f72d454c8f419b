/*
 * Keeps the favourites read from the settings file's section as address and name pairs, split at
 * each line's first "=", and keeps them in the order of the current sort. Every change goes
 * through edit, which writes the file through SettingsFile and then calls load, and load sorts
 * again. So the sort key and direction chosen by sortBy or a column click stay in force across
 * each later load and change.
 */
#include "discovery/Favourites.h"

#include "diagnostics/DebugLog.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

const QString Favourites::Section = QLatin1String(Settings::FavouritesSection);

namespace {

QString LineOf(const Favourite& favourite)
{
    return favourite.address + QLatin1Char('=') + favourite.name;
}

// The exchange sort of the list: each position against every later one, from the last down. Each entry's
// key is made once, not once per comparison: a long list would otherwise build its strings n^2 times.
template <typename KeyOf, typename OutOfOrder>
void ExchangeSort(QList<Favourite>& entries, KeyOf keyOf, OutOfOrder outOfOrder)
{
    // The keys list is kept parallel to the entries: each swap below moves both, so keys.at(i)
    // always belongs to entries.at(i).
    QStringList keys;
    keys.reserve(entries.size());
    for (const Favourite& favourite : entries)
        keys.append(keyOf(favourite));
    // For each i, the inner loop compares it with every later position, so position i ends up
    // holding the entry that no later key is out of order against.
    for (qsizetype i = 0; i < entries.size(); ++i)
        for (qsizetype j = entries.size() - 1; j > i; --j)
            if (outOfOrder(keys.at(i), keys.at(j))) {
                entries.swapItemsAt(i, j);
                keys.swapItemsAt(i, j);
            }
}

} // namespace

FavouriteWording FavouriteWording::For(bool dayBeforeMonth)
{
    // The plural is lower-cased for the "already" question, so it reads "favourites" or
    // "favorites" in the middle of the sentence.
    const QString plural = dayBeforeMonth ? QStringLiteral("Favourites") : QStringLiteral("Favorites");
    return {QStringLiteral("Add to ") + plural, plural + QStringLiteral(" Information"),
            QStringLiteral("This unit is already in the ") + plural.toLower() +
                QStringLiteral("\n\nDo you want to modify?"),
            QStringLiteral("Do you want to remove this entry?")};
}

Favourites::Favourites(const QString& settingsPath) : m_settingsPath(settingsPath) {}

QString Favourites::SettingsPathIn(const QString& configDirectory)
{
    return configDirectory + QStringLiteral("/vidora.ini");
}

bool Favourites::load()
{
    // Cleared first, so a missing or unreadable file leaves the list empty.
    m_entries.clear();
    IniFile file;
    // A path that is a folder, or that does not exist, fails here without being loaded.
    if (!QFileInfo(m_settingsPath).isFile() || !file.load(m_settingsPath))
        return false;
    for (const QString& line : file.sectionLines(Section)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        m_entries.append({line.first(equals).trimmed(), line.sliced(equals + 1).trimmed()});
    }
    sortEntries();
    return true;
}

QStringList Favourites::lines() const
{
    QStringList lines;
    for (const Favourite& favourite : m_entries)
        lines << LineOf(favourite);
    return lines;
}

QStringList Favourites::displayTexts(bool showAddresses) const
{
    QStringList texts;
    for (const Favourite& favourite : m_entries)
        texts << (showAddresses ? favourite.address : favourite.name);
    return texts;
}

std::optional<QString> Favourites::findByAddress(const QString& address) const
{
    // Searches the loaded list, not the file; the first entry with the address wins, and QString
    // == makes the match case-sensitive.
    for (const Favourite& favourite : m_entries)
        if (favourite.address == address)
            return favourite.name;
    return std::nullopt;
}

bool Favourites::isReadOnly() const
{
    return SettingsFile(m_settingsPath).isReadOnly();
}

bool Favourites::edit(const std::function<bool(IniFile&)>& change)
{
    // A change the file refuses to load or the key refuses is no write failure; only the save is logged.
    bool changed = false;
    // The lambda records the change's own result in changed; saved is whatever SettingsFile::edit
    // reports for the write.
    const bool saved = SettingsFile(m_settingsPath).edit([&](IniFile& file) { return changed = change(file); });
    if (!changed)
        return false;
    if (!saved)
        WriteDebugLine(Diagnostics::General, QStringLiteral("Favourites cannot be written to ") + m_settingsPath);
    // The list is reloaded even when the save failed, so it shows what the file holds rather than
    // the change that was attempted.
    load();
    return saved;
}

bool Favourites::store(const QString& address, const QString& name)
{
    return edit([&](IniFile& file) { return file.setValue(Section, address, name); });
}

bool Favourites::replace(const QString& oldAddress, const QString& newAddress, const QString& name)
{
    return edit([&](IniFile& file) {
        // The removal's result is ignored, so replacing an address that is not stored behaves like
        // store; with equal old and new addresses, only the name changes.
        file.removeKey(Section, oldAddress);
        return file.setValue(Section, newAddress, name);
    });
}

bool Favourites::remove(const QString& address)
{
    return edit([&](IniFile& file) { return file.removeKey(Section, address); });
}

void Favourites::sortBy(SortKey key, bool directionFlag)
{
    m_sortKey = key;
    m_directionFlag = directionFlag;
    sortEntries();
}

void Favourites::clickNameColumn()
{
    // Example: sorting by address with the flag set, a click on Name sorts by name with the flag
    // still set (Z to A); a second click clears it (A to Z).
    sortBy(SortKey::Name, m_sortKey == SortKey::Name ? !m_directionFlag : m_directionFlag);
}

void Favourites::clickAddressColumn()
{
    sortBy(SortKey::Address, m_sortKey == SortKey::Address ? !m_directionFlag : m_directionFlag);
}

void Favourites::sortEntries()
{
    if (m_sortKey == SortKey::Name) {
        const bool largerFirst = m_directionFlag;
        // Names are upper-cased once as keys, so the case-sensitive comparison below still puts
        // "alpha" ("ALPHA") before "Beta" ("BETA").
        ExchangeSort(
            m_entries, [](const Favourite& favourite) { return favourite.name.toUpper(); },
            [largerFirst](const QString& first, const QString& later) {
                const int order = QString::compare(first, later, Qt::CaseSensitive);
                // With largerFirst, a pair is swapped when the earlier key is smaller, which gives
                // descending order; otherwise it is swapped when the earlier key is larger, which
                // gives ascending order.
                return largerFirst ? order < 0 : order > 0;
            });
    } else if (m_directionFlag) {
        // stable_sort keeps lines that compare equal without regard to case in their loaded order.
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Favourite& a, const Favourite& b) {
            return QString::compare(LineOf(a), LineOf(b), Qt::CaseInsensitive) < 0;
        });
    } else {
        // A pair is swapped when the earlier line is smaller, which gives descending order with
        // case taken into account.
        ExchangeSort(m_entries, LineOf, [](const QString& first, const QString& later) {
            return QString::compare(first, later, Qt::CaseSensitive) < 0;
        });
    }
}
