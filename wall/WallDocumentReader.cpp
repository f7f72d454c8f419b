// Reading a wall file: every count, length and number is bounded before it is used, and the first fault
// found refuses the whole file with a sentence that says where it is.
#include "diagnostics/DebugLog.h"
#include "wall/WallDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {

// A whole number in [low, high]; nothing for text, fractions, booleans or numbers out of range.
std::optional<int> WholeNumber(const QJsonValue& value, int low, int high)
{
    // isDouble holds for every JSON number, while booleans, text and null fail here, so true never
    // counts as 1.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated comparison also refuses NaN. For example, 3.0 passes, 2.5 fails the floor check,
    // and 70000 fails against a high of 65535.
    if (!(number >= low && number <= high) || number != std::floor(number))
        return std::nullopt;
    return int(number);
}

// Fills a fresh document through WallDocument's own editing methods, so the editing limits hold
// for what is read as well. Each read method returns false at the first fault, and the && chains
// stop there, so m_detail holds that first fault only.
class Reader
{
public:
    std::optional<WallDocument> read(const QJsonObject& root);
    QString detail() const { return m_detail; }

private:
    // Returns false so that a caller can write "return fail(...)".
    bool fail(const QString& detail)
    {
        m_detail = detail;
        return false;
    }
    // An optional text member of at most maxLength characters; `where` places it in the fault.
    bool text(const QJsonObject& object, const char* key, int maxLength, const QString& where, QString& out);
    bool readTour(const QJsonObject& root, WallDocument& document);
    bool readUnits(const QJsonObject& root, WallDocument& document);
    bool readUnit(const QJsonValue& value, int index, WallDocument& document);
    bool readPages(const QJsonObject& root, WallDocument& document);
    bool readPage(const QJsonValue& value, int index, WallDocument& document);
    bool readGrid(const QJsonValue& value, const QString& where, WallGrid& grid);
    bool readTile(const QJsonValue& value, const QString& where, int units, WallTile& tile);

    QString m_detail;
};

bool Reader::text(const QJsonObject& object, const char* key, int maxLength, const QString& where, QString& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing or null member is read as empty text, which every optional name allows.
    if (value.isUndefined() || value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString())
        return fail(WallDocument::tr("%1: \"%2\" is not a text").arg(where, QLatin1String(key)));
    const QString candidate = value.toString();
    // The length is tested apart from IsValidName so that the message can say which limit was
    // broken; after this test, IsValidName can fail only on control characters.
    if (candidate.size() > maxLength)
        return fail(
            WallDocument::tr("%1: \"%2\" is longer than %3 characters").arg(where, QLatin1String(key)).arg(maxLength));
    if (!WallDocument::IsValidName(candidate, maxLength))
        return fail(WallDocument::tr("%1: \"%2\" holds control characters").arg(where, QLatin1String(key)));
    out = candidate;
    return true;
}

bool Reader::readTour(const QJsonObject& root, WallDocument& document)
{
    const QJsonValue value = root.value(QStringLiteral("tourSeconds"));
    // When tourSeconds is missing, the document's 0 stays, so the tour is off.
    if (value.isUndefined())
        return true;
    const std::optional<int> seconds = WholeNumber(value, 0, WallDocument::MaxTourSeconds);
    if (!seconds)
        return fail(WallDocument::tr("the tour interval is not a whole number of seconds from 0 to %1")
                        .arg(WallDocument::MaxTourSeconds));
    // The return value is not needed, because WholeNumber already bounded the value to the same
    // range that setTourSeconds accepts.
    document.setTourSeconds(*seconds);
    return true;
}

bool Reader::readUnits(const QJsonObject& root, WallDocument& document)
{
    const QJsonValue value = root.value(QStringLiteral("units"));
    // A wall without units is allowed, and then every tile that names a camera is refused later.
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(WallDocument::tr("\"units\" is not a list"));
    const QJsonArray units = value.toArray();
    // The count is checked before any unit is read, so an oversized array is never walked.
    if (units.size() > WallDocument::MaxUnits)
        return fail(WallDocument::tr("it names %1 units; a wall holds at most %2")
                        .arg(units.size())
                        .arg(WallDocument::MaxUnits));
    for (qsizetype i = 0; i < units.size(); ++i)
        if (!readUnit(units.at(i), int(i), document))
            return false;
    return true;
}

bool Reader::readUnit(const QJsonValue& value, int index, WallDocument& document)
{
    const QString where = WallDocument::tr("unit %1").arg(index + 1);
    if (!value.isObject())
        return fail(WallDocument::tr("%1 is not a unit").arg(where));
    const QJsonObject object = value.toObject();
    WallUnit unit;
    const QJsonValue address = object.value(QStringLiteral("address"));
    // The address is required and must be text; a number or null here fails like a bad address.
    if (!address.isString() || !WallDocument::IsValidAddress(address.toString()))
        return fail(WallDocument::tr("%1: the address is missing, longer than %2 characters or not an address")
                        .arg(where)
                        .arg(WallDocument::MaxAddressLength));
    unit.address = address.toString();
    const QJsonValue port = object.value(QStringLiteral("port"));
    // When the port is missing, the unit keeps WallUnit's default port.
    if (!port.isUndefined()) {
        const std::optional<int> number = WholeNumber(port, 1, std::numeric_limits<quint16>::max());
        if (!number)
            return fail(WallDocument::tr("%1: the port is not a number from 1 to 65535").arg(where));
        unit.port = quint16(*number);
    }
    if (!text(object, "user", WallDocument::MaxUserNameLength, where, unit.userName) ||
        !text(object, "name", WallDocument::MaxNameLength, where, unit.displayName))
        return false;
    // A repeat would be quietly merged by addUnit, so it is refused here by name, with both
    // 1-based positions and the key.
    const int existing = document.findUnit(unit.address, unit.port);
    if (existing >= 0)
        return fail(WallDocument::tr("%1 repeats unit %2 (%3)").arg(where).arg(existing + 1).arg(unit.key()));
    // addUnit appends, so when every earlier unit was read the new index equals index; anything
    // else, including -1, stops the read.
    if (document.addUnit(unit) != index)
        return fail(WallDocument::tr("%1 cannot be added").arg(where));
    return true;
}

bool Reader::readPages(const QJsonObject& root, WallDocument& document)
{
    const QJsonValue value = root.value(QStringLiteral("pages"));
    // Pages are required: a file without them is refused, whereas a file without units or a tour
    // is not.
    if (!value.isArray())
        return fail(WallDocument::tr("\"pages\" is missing or not a list"));
    const QJsonArray pages = value.toArray();
    if (pages.isEmpty() || pages.size() > WallDocument::MaxPages)
        return fail(
            WallDocument::tr("it has %1 pages; a wall has from 1 to %2").arg(pages.size()).arg(WallDocument::MaxPages));
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (!readPage(pages.at(i), int(i), document))
            return false;
    return true;
}

bool Reader::readPage(const QJsonValue& value, int index, WallDocument& document)
{
    const QString where = WallDocument::tr("page %1").arg(index + 1);
    if (!value.isObject())
        return fail(WallDocument::tr("%1 is not a page").arg(where));
    const QJsonObject object = value.toObject();
    QString title;
    WallGrid grid;
    if (!text(object, "title", WallDocument::MaxNameLength, where, title) ||
        !readGrid(object.value(QStringLiteral("grid")), where, grid))
        return false;
    // The new document starts with one empty page, which the first page read takes the place of.
    const int page = index == 0 ? 0 : document.addPage(grid);
    // setGrid gives the page the grid read from the file and sizes its tiles to match; page 0
    // needs this because it still holds the constructor's default grid.
    if (page != index || !document.setGrid(page, grid) || !document.setPageTitle(page, title))
        return fail(WallDocument::tr("%1 cannot be added").arg(where));

    // Tiles are optional: a 3 x 2 grid with 4 listed tiles leaves tiles 5 and 6 empty, while 7
    // listed tiles are refused.
    const QJsonValue tilesValue = object.value(QStringLiteral("tiles"));
    if (tilesValue.isUndefined())
        return true;
    if (!tilesValue.isArray())
        return fail(WallDocument::tr("%1: \"tiles\" is not a list").arg(where));
    const QJsonArray tiles = tilesValue.toArray();
    if (tiles.size() > grid.tileCount())
        return fail(
            WallDocument::tr("%1 lists %2 tiles; its grid has %3").arg(where).arg(tiles.size()).arg(grid.tileCount()));
    // Units are read before pages, so a tile can only name a unit from the file's units list.
    const int unitCount = int(document.units().size());
    for (qsizetype t = 0; t < tiles.size(); ++t) {
        WallTile tile;
        if (!readTile(tiles.at(t), WallDocument::tr("%1, tile %2").arg(where).arg(t + 1), unitCount, tile))
            return false;
        if (!tile.isEmpty())
            document.setTile(page, int(t), tile.unit, tile.camera);
    }
    return true;
}

bool Reader::readGrid(const QJsonValue& value, const QString& where, WallGrid& grid)
{
    if (!value.isObject())
        return fail(WallDocument::tr("%1: \"grid\" is missing or not a grid").arg(where));
    const QJsonObject object = value.toObject();
    const QJsonValue layout = object.value(QStringLiteral("layout"));
    // When "layout" is present it wins, and any columns or rows are not looked at; it must be a
    // text that names a known layout.
    if (!layout.isUndefined()) {
        const std::optional<Layouts::DisplayMode> mode =
            layout.isString() ? WallGrid::LayoutFromName(layout.toString()) : std::nullopt;
        if (!mode)
            return fail(WallDocument::tr("%1: the layout is not one of the eight layouts").arg(where));
        grid = WallGrid::Layout(*mode);
        return true;
    }
    const std::optional<int> columns = WholeNumber(object.value(QStringLiteral("columns")), 1, WallGrid::MaxSide);
    const std::optional<int> rows = WholeNumber(object.value(QStringLiteral("rows")), 1, WallGrid::MaxSide);
    if (!columns || !rows)
        return fail(
            WallDocument::tr("%1: the grid is not 1 to %2 columns by 1 to %2 rows").arg(where).arg(WallGrid::MaxSide));
    // The dereference is safe to make because WholeNumber bounded both sides to the same
    // 1..MaxSide range that Columns checks.
    grid = *WallGrid::Columns(*columns, *rows);
    return true;
}

bool Reader::readTile(const QJsonValue& value, const QString& where, int units, WallTile& tile)
{
    // null is an empty tile, so the default-constructed tile is left as it is.
    if (value.isNull())
        return true;
    if (!value.isObject())
        return fail(WallDocument::tr("%1 is neither empty nor a camera").arg(where));
    const QJsonObject object = value.toObject();
    const std::optional<int> unit =
        units > 0 ? WholeNumber(object.value(QStringLiteral("unit")), 0, units - 1) : std::nullopt;
    if (!unit)
        return fail(WallDocument::tr("%1 names no unit of the wall").arg(where));
    const std::optional<int> camera = WholeNumber(object.value(QStringLiteral("camera")), 1, WallDocument::MaxCamera);
    if (!camera)
        return fail(
            WallDocument::tr("%1: the camera is not a number from 1 to %2").arg(where).arg(WallDocument::MaxCamera));
    tile = WallTile{*unit, *camera};
    return true;
}

std::optional<WallDocument> Reader::read(const QJsonObject& root)
{
    WallDocument document;
    // The order matters: units must be read before pages, so that readPage knows how many units a
    // tile may name.
    if (readTour(root, document) && readUnits(root, document) && readPages(root, document))
        return document;
    return std::nullopt;
}

} // namespace

std::optional<WallDocument> WallDocument::FromJson(const QByteArray& bytes, const QString& source, QString* error)
{
    // Each refusal is written to the debug log and, when the caller asked for it, into error.
    const auto refuse = [&](const QString& message) -> std::optional<WallDocument> {
        WriteDebugLine(Diagnostics::General, QStringLiteral("WallDocument: %1").arg(message));
        if (error)
            *error = message;
        return std::nullopt;
    };
    // This also bounds bytes passed in directly, not only those from Open.
    if (bytes.size() > MaxFileBytes)
        return refuse(
            tr("The wall file %1 is too large to be a wall (more than %2 bytes)").arg(source).arg(MaxFileBytes));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(tr("The wall file %1 is damaged: %2 at byte %3")
                          .arg(source, parseError.errorString())
                          .arg(parseError.offset));
    // object() of a document that is not an object is empty, and the isObject test catches that
    // case; a "format" that is not the matching text fails the comparison.
    const QJsonObject root = json.object();
    if (!json.isObject() || root.value(QStringLiteral("format")) != QLatin1String(Format))
        return refuse(tr("The file %1 is not a Vidora wall").arg(source));
    // A missing version, 0, a negative version or a fraction is refused here. Since version 1 is
    // the only one accepted, any value above FormatVersion gets the newer-version sentence.
    const std::optional<int> version =
        WholeNumber(root.value(QStringLiteral("version")), 1, std::numeric_limits<int>::max());
    if (!version)
        return refuse(tr("The wall file %1 is damaged: its version is not a whole number").arg(source));
    if (*version > FormatVersion)
        return refuse(tr("This wall file was written by a newer Vidora (version %1); this one reads version %2")
                          .arg(*version)
                          .arg(FormatVersion));
    Reader reader;
    std::optional<WallDocument> document = reader.read(root);
    if (!document)
        return refuse(tr("The wall file %1 is damaged: %2").arg(source, reader.detail()));
    return document;
}

std::optional<WallDocument> WallDocument::Open(const QString& path, QString* error)
{
    const auto refuse = [&](const QString& message) -> std::optional<WallDocument> {
        WriteDebugLine(Diagnostics::General, QStringLiteral("WallDocument: %1").arg(message));
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(tr("The wall file %1 does not exist").arg(path));
    // Anything but a plain file (a pipe, a device) could block or never end.
    if (!info.isFile())
        return refuse(tr("%1 is not a wall file").arg(path));
    // The checks run in order: exists, then a plain file, then open, so each refusal names its own
    // cause.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("The wall file %1 cannot be read: %2").arg(path, file.errorString()));
    // One byte more than a wall may have tells a file that is too large, whatever size it claims.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    return FromJson(bytes, path, error);
}
