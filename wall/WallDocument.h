#pragma once

#include "protocol/Ports.h"
#include "wall/WallGrid.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

class SafeFile;

// A unit on the wall: where it is and who logs in. Its password is never part of the wall: it lives in
// the desktop's keyring (WallCredentials).
struct WallUnit
{
    QString address;
    quint16 port = Ports::DefaultUnitPort;
    QString userName;
    QString displayName; // the operator's name for it; empty: the address

    // "address:port": one session, and one entry in the keyring per user name, for each.
    QString key() const;
    friend bool operator==(const WallUnit&, const WallUnit&) = default;
};

// One tile: empty, or a camera (1..16) of one of the wall's units (its index in units()).
struct WallTile
{
    int unit = -1;
    int camera = 0;

    bool isEmpty() const { return unit < 0; }
    friend bool operator==(const WallTile&, const WallTile&) = default;
};

// One page: its grid and exactly one tile per place of the grid, in reading order.
struct WallPage
{
    QString title;
    WallGrid grid;
    QList<WallTile> tiles = QList<WallTile>(grid.tileCount());

    friend bool operator==(const WallPage&, const WallPage&) = default;
};

// A camera wall as it is saved: its units, its pages of tiles and the tour's interval. The file is a
// versioned JSON document ("format": "vidora-wall", "version": 1); reading bounds every count, length and
// number, and a file that is damaged, hostile or from a newer version is refused whole with a sentence
// for the operator. Saving goes through a temporary file renamed over the old one, so a failed save
// leaves the old file as it was.
class WallDocument
{
    Q_DECLARE_TR_FUNCTIONS(WallDocument)

public:
    static constexpr const char* Format = "vidora-wall";
    static constexpr int FormatVersion = 1;
    // The suffix the wall's file dialogs offer and add.
    static constexpr const char* FileSuffix = "vwall";

    // Limits of a wall, which reading enforces and editing keeps.
    static constexpr qint64 MaxFileBytes = 2 * 1024 * 1024;
    static constexpr int MaxUnits = 256;
    static constexpr int MaxPages = 64;
    static constexpr int MaxCamera = 16;
    static constexpr int MaxAddressLength = 253; // a DNS name
    static constexpr int MaxUserNameLength = 49; // the login's limit
    static constexpr int MaxNameLength = 100;    // display names and page titles
    static constexpr int MaxTourSeconds = 3600;

    // One empty 2 x 2 page, no units, no tour.
    WallDocument();

    const QList<WallUnit>& units() const { return m_units; }
    const QList<WallPage>& pages() const { return m_pages; }
    int tourSeconds() const { return m_tourSeconds; }

    // The unit's index, adding it when its address and port are new (the user and display names of an
    // existing one are updated when given). -1 when the unit is not valid or the wall is full.
    int addUnit(const WallUnit& unit);
    // The index of the unit at address:port, -1 when none.
    int findUnit(const QString& address, quint16 port) const;
    // Removes the unit and empties its tiles.
    bool removeUnit(int unit);

    // A new page at the end; its index, or -1 when the wall has MaxPages.
    int addPage(const WallGrid& grid, const QString& title = QString());
    bool removePage(int page);
    bool setPageTitle(int page, const QString& title);
    // Changes the page's grid; the tiles that still have a place keep their cameras.
    bool setGrid(int page, const WallGrid& grid);
    // A camera of one of the wall's units into a tile; false (nothing changed) when any number is out of range.
    bool setTile(int page, int tile, int unit, int camera);
    bool clearTile(int page, int tile);
    // 0 turns the tour off; false when outside 0..MaxTourSeconds.
    bool setTourSeconds(int seconds);

    // The document as a file's bytes.
    QByteArray toJson() const;
    // Reads a wall from a file's bytes; nothing, with the reason in `error`, when it is not a valid wall.
    // `source` names the file in the reason.
    static std::optional<WallDocument> FromJson(const QByteArray& bytes, const QString& source, QString* error);
    // Reads the file (at most MaxFileBytes).
    static std::optional<WallDocument> Open(const QString& path, QString* error);
    // Writes the file safely; false with the reason in `error`.
    bool save(const QString& path, QString* error = nullptr) const;
    // The same into a SafeFile the caller has opened, committed when complete (for callers that set its
    // test seams).
    bool saveThrough(SafeFile& file, QString* error = nullptr) const;

    // Whether a text may be a unit's address (host name or IP address characters, bounded).
    static bool IsValidAddress(const QString& address);
    // Whether a text fits a name of at most maxLength characters without control characters.
    static bool IsValidName(const QString& text, int maxLength);

    friend bool operator==(const WallDocument&, const WallDocument&) = default;

private:
    bool validTile(int page, int tile) const;

    QList<WallUnit> m_units;
    QList<WallPage> m_pages;
    int m_tourSeconds = 0;
};
