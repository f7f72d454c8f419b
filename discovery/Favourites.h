#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class IniFile;

struct Favourite
{
    QString address; // as entered, possibly with ":" and a port
    QString name;
    friend bool operator==(const Favourite&, const Favourite&) = default;
};

// The texts of the favourites dialogs: "Favourites" where the short date puts the day before the month,
// "Favorites" elsewhere.
struct FavouriteWording
{
    QString dialogCaption;      // TfrmFavoriteAdd's caption
    QString informationCaption; // caption of the "already" and removal questions
    QString alreadyQuestion;
    QString removeQuestion;

    static FavouriteWording For(bool dayBeforeMonth);
};

// The favourites: the lines "address=name" of the settings file's section "Database", in display order.
// Every change is written to the file at once and the list is read back from it; a read-only file is
// read but never written.
class Favourites
{
public:
    enum class SortKey
    {
        Name,
        Address
    };

    static const QString Section; // "Database" (Settings::FavouritesSection)

    explicit Favourites(const QString& settingsPath);
    // vidora.ini in the given configuration folder.
    static QString SettingsPathIn(const QString& configDirectory);

    // Reads the section and sorts it with the current sort. False (and an empty list) when the file is
    // missing or cannot be read. Lines without "=" are left out.
    bool load();
    const QList<Favourite>& entries() const { return m_entries; }
    QStringList lines() const;
    // What the small list beside the address box shows: the addresses or the names.
    QStringList displayTexts(bool showAddresses) const;

    // The name stored for exactly this address (letter case counts), from the loaded list.
    std::optional<QString> findByAddress(const QString& address) const;
    // The "already" check before adding: the address is a favourite.
    bool isAlready(const QString& address) const { return findByAddress(address).has_value(); }

    // Each writes the file and reloads; false (nothing changed) when the file is read-only or cannot be
    // written, or the address cannot be a key.
    bool store(const QString& address, const QString& name);
    bool replace(const QString& oldAddress, const QString& newAddress, const QString& name);
    bool remove(const QString& address);

    bool isReadOnly() const;

    // Sorting: by name (upper-cased) Z to A with the direction flag set, A to Z with it clear; by address
    // the whole lines, ascending without regard to case with the flag set, descending with case clear.
    void sortBy(SortKey key, bool directionFlag);
    // A column header click: the same column again reverses the direction, another keeps it.
    void clickNameColumn();
    void clickAddressColumn();
    SortKey sortKey() const { return m_sortKey; }
    bool directionFlag() const { return m_directionFlag; }

    QString settingsPath() const { return m_settingsPath; }

private:
    void sortEntries();
    bool edit(const std::function<bool(IniFile&)>& change);

    QString m_settingsPath;
    QList<Favourite> m_entries;
    SortKey m_sortKey = SortKey::Name; // the first showing sorts by name with the flag set
    bool m_directionFlag = true;
};
