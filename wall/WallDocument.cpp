/*
 * Holds a wall's units, pages and tiles in memory, and writes them out as indented JSON. Each
 * editing method checks its indexes and limits first; on a bad value it returns false or -1 and
 * leaves the document unchanged. Tiles refer to units by their index in m_units, so removeUnit has
 * to renumber them. setGrid resizes a page's tiles so each page keeps exactly grid.tileCount()
 * tiles. save opens a SafeFile and hands it to saveThrough, which writes toJson's bytes in chunks,
 * commits only when every write succeeded, and discards the file on any failure.
 */
#include "wall/WallDocument.h"

#include "platform/SafeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written in pieces, so a file that cannot take all of it fails part way like any large write would.
constexpr qsizetype WriteChunk = 4096;

// A layout grid is written as its name alone, and a free grid as its columns and rows; reading
// checks "layout" before the other two keys.
QJsonObject GridJson(const WallGrid& grid)
{
    if (grid.isLayout())
        return {{QStringLiteral("layout"), WallGrid::LayoutName(grid.layout()).value_or(QString())}};
    return {{QStringLiteral("columns"), grid.columns()}, {QStringLiteral("rows"), grid.rows()}};
}

} // namespace

// Different ports make different keys, so "cam.local" with port 554 gives "cam.local:554", which
// differs from "cam.local:555"; findUnit matches on the same pair.
QString WallUnit::key() const
{
    return address + QLatin1Char(':') + QString::number(port);
}

// The page appended here means m_pages is never empty. removePage keeps it that way, and reading a
// file takes this page as page 0.
WallDocument::WallDocument()
{
    m_pages.append(WallPage{});
}

// Only ASCII letters, digits, '.', '-', '_' and ':' pass, and ':' lets IPv6 literals such as "::1"
// through; spaces, brackets and '%' are refused, as are empty text and more than 253 characters.
bool WallDocument::IsValidAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > MaxAddressLength)
        return false;
    for (const QChar c : address) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                             c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':');
        if (!allowed)
            return false;
    }
    return true;
}

// Empty text passes, since the names are optional. The length is QString::size, in UTF-16 units.
// Tabs and newlines are Other_Control characters, so they are refused too.
bool WallDocument::IsValidName(const QString& text, int maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    return true;
}

// A linear search over at most MaxUnits (256) entries; the address comparison is exact and
// case-sensitive, so "CAM" and "cam" are two units.
int WallDocument::findUnit(const QString& address, quint16 port) const
{
    for (qsizetype i = 0; i < m_units.size(); ++i)
        if (m_units[i].address == address && m_units[i].port == port)
            return int(i);
    return -1;
}

int WallDocument::addUnit(const WallUnit& unit)
{
    // Validation comes before the merge, so an invalid update to a known unit changes nothing;
    // port 0 is refused.
    if (!IsValidAddress(unit.address) || unit.port == 0 || !IsValidName(unit.userName, MaxUserNameLength) ||
        !IsValidName(unit.displayName, MaxNameLength))
        return -1;
    const int existing = findUnit(unit.address, unit.port);
    if (existing >= 0) {
        WallUnit& known = m_units[existing];
        // An empty name in the update keeps the stored one rather than erasing it.
        if (!unit.userName.isEmpty())
            known.userName = unit.userName;
        if (!unit.displayName.isEmpty())
            known.displayName = unit.displayName;
        return existing;
    }
    // Only new units count against the limit: on a wall with 256 units, a known address:port still
    // returns its index, while a new one gets -1.
    if (m_units.size() >= MaxUnits)
        return -1;
    m_units.append(unit);
    return int(m_units.size() - 1);
}

bool WallDocument::removeUnit(int unit)
{
    if (unit < 0 || unit >= m_units.size())
        return false;
    m_units.removeAt(unit);
    // For example, removing unit 1 of three empties the tiles that showed unit 1, turns unit 2
    // into unit 1, and leaves unit 0 alone.
    for (WallPage& page : m_pages)
        for (WallTile& tile : page.tiles) {
            if (tile.unit == unit)
                tile = WallTile{};
            else if (tile.unit > unit)
                --tile.unit;
        }
    return true;
}

int WallDocument::addPage(const WallGrid& grid, const QString& title)
{
    if (m_pages.size() >= MaxPages || !IsValidName(title, MaxNameLength))
        return -1;
    // The new page starts with grid.tileCount() empty tiles; only the title is checked, because a
    // WallGrid is already bounded when it is made.
    m_pages.append(WallPage{title, grid, QList<WallTile>(grid.tileCount())});
    return int(m_pages.size() - 1);
}

bool WallDocument::removePage(int page)
{
    // A wall always has a page to show.
    if (page < 0 || page >= m_pages.size() || m_pages.size() == 1)
        return false;
    m_pages.removeAt(page);
    return true;
}

bool WallDocument::setPageTitle(int page, const QString& title)
{
    if (page < 0 || page >= m_pages.size() || !IsValidName(title, MaxNameLength))
        return false;
    m_pages[page].title = title;
    return true;
}

bool WallDocument::setGrid(int page, const WallGrid& grid)
{
    if (page < 0 || page >= m_pages.size())
        return false;
    WallPage& target = m_pages[page];
    target.grid = grid;
    // resize keeps tiles by index in reading order, so it cuts the list or appends empty tiles.
    // Going from 3 x 3 to 2 x 2 keeps tiles 0 to 3, and tile 3 moves from row 1 column 0 to row 1
    // column 1.
    target.tiles.resize(grid.tileCount());
    return true;
}

bool WallDocument::validTile(int page, int tile) const
{
    // The && stops before m_pages[page] is indexed when the page is out of range.
    return page >= 0 && page < m_pages.size() && tile >= 0 && tile < m_pages[page].tiles.size();
}

bool WallDocument::setTile(int page, int tile, int unit, int camera)
{
    // The unit must already be on the wall, and cameras are numbered from 1 to MaxCamera (16).
    if (!validTile(page, tile) || unit < 0 || unit >= m_units.size() || camera < 1 || camera > MaxCamera)
        return false;
    m_pages[page].tiles[tile] = WallTile{unit, camera};
    return true;
}

bool WallDocument::clearTile(int page, int tile)
{
    if (!validTile(page, tile))
        return false;
    m_pages[page].tiles[tile] = WallTile{};
    return true;
}

bool WallDocument::setTourSeconds(int seconds)
{
    if (seconds < 0 || seconds > MaxTourSeconds)
        return false;
    m_tourSeconds = seconds;
    return true;
}

QByteArray WallDocument::toJson() const
{
    QJsonArray units;
    for (const WallUnit& unit : m_units)
        units.append(QJsonObject{{QStringLiteral("address"), unit.address},
                                 {QStringLiteral("port"), int(unit.port)},
                                 {QStringLiteral("user"), unit.userName},
                                 {QStringLiteral("name"), unit.displayName}});
    QJsonArray pages;
    for (const WallPage& page : m_pages) {
        QJsonArray tiles;
        for (const WallTile& tile : page.tiles)
            tiles.append(tile.isEmpty() ? QJsonValue(QJsonValue::Null)
                                        : QJsonValue(QJsonObject{{QStringLiteral("unit"), tile.unit},
                                                                 {QStringLiteral("camera"), tile.camera}}));
        pages.append(QJsonObject{{QStringLiteral("title"), page.title},
                                 {QStringLiteral("grid"), GridJson(page.grid)},
                                 {QStringLiteral("tiles"), tiles}});
    }
    // The format name and version let reading refuse files that are not walls or that come from a
    // newer version.
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(Format)},
                           {QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("tourSeconds"), m_tourSeconds},
                           {QStringLiteral("units"), units},
                           {QStringLiteral("pages"), pages}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool WallDocument::saveThrough(SafeFile& file, QString* error) const
{
    const QByteArray bytes = toJson();
    // ok starts as isOpen(), so a file that is not open gets no writes and is reported as failed.
    bool ok = file.isOpen();
    // For example, 10000 bytes go out as 4096, 4096 and 1808; the loop stops at the first failed
    // write.
    for (qsizetype at = 0; ok && at < bytes.size(); at += WriteChunk)
        ok = file.write(QByteArrayView(bytes).sliced(at, qMin(WriteChunk, bytes.size() - at)));
    // commit is reached only when every write succeeded; on any failure, including a failed
    // commit, discard is called and the reason is given with the file's final name.
    ok = ok && file.commit();
    if (!ok) {
        if (error)
            *error = tr("The wall could not be saved as %1: %2").arg(file.finalName(), file.errorString());
        file.discard();
    }
    return ok;
}

bool WallDocument::save(const QString& path, QString* error) const
{
    SafeFile file;
    // When opening fails, nothing was written, so the method returns without discarding.
    if (!file.open(path)) {
        if (error)
            *error = tr("The wall could not be saved as %1: %2").arg(path, file.errorString());
        return false;
    }
    return saveThrough(file, error);
}
