/*
 * Tests the wall document by building a sample wall of two units and two pages through its editing
 * calls, saving and reopening it, and feeding Open broken files. The helpers turn the sample into
 * JSON and swap one member of the root, the first unit, the first page or the first tile. Each bad
 * case therefore differs from a valid file in one place only. Each test builds its own document
 * and keeps its files in a QTemporaryDir that goes away with the test. The checks cover exact
 * error sentences, that refused files and their folder stay untouched, and that a save failing
 * part way leaves the old file.
 */
#include "wall/WallDocument.h"

#include "platform/SafeFile.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fields go in the order address, port, user name, display name; a later test passes "manager"
// third and reads it back as userName.
WallUnit Unit(const char* address, quint16 port, const char* user, const char* name)
{
    return WallUnit{QLatin1String(address), port, QLatin1String(user), QLatin1String(name)};
}

// Two units over two pages: a 4 x 4 grid of one unit's sixteen cameras with two gaps, and the twelve plus
// one layout mixing both units.
WallDocument SampleWall()
{
    WallDocument wall;
    // addUnit returns the unit's index in the wall's list, here 0 and then 1, and tiles name their
    // unit by that index.
    const int shop = wall.addUnit(Unit("127.0.0.2", 8234, "operator", "Shop floor"));
    const int yard = wall.addUnit(Unit("127.0.0.3", 9000, "", "Yard"));
    // A new document already holds page 0, so its grid is set rather than a page added. Columns
    // gives an optional that is empty outside 1 to 8 in either direction.
    EXPECT_TRUE(wall.setGrid(0, *WallGrid::Columns(4, 4)));
    EXPECT_TRUE(wall.setPageTitle(0, QStringLiteral("Shop")));
    for (int tile = 0; tile < 16; ++tile) {
        // Tiles 5 and 10 are left empty so the round trip also carries gaps. Every other tile t
        // shows camera 16 - t: tile 0 shows camera 16 and tile 15 shows camera 1.
        if (tile != 5 && tile != 10) {
            EXPECT_TRUE(wall.setTile(0, tile, shop, 16 - tile));
        }
    }
    // addPage returns the new page's index. TwelvePlusOne has 13 places, so tile 12 below is its
    // last.
    const int second = wall.addPage(WallGrid::Layout(Layouts::TwelvePlusOne), QStringLiteral("Mixed"));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(wall.setTile(second, 0, yard, 7));
    EXPECT_TRUE(wall.setTile(second, 12, shop, 3));
    // 12 lies inside the 0 to 3600 seconds that the reader accepts for the tour.
    EXPECT_TRUE(wall.setTourSeconds(12));
    return wall;
}

QJsonObject SampleJson()
{
    // This is the sample as it would be saved, parsed back so the helpers below can change single
    // members.
    return QJsonDocument::fromJson(SampleWall().toJson()).object();
}

QByteArray Bytes(const QJsonObject& root)
{
    // The compact bytes are what the cases write as the file under test.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The sample with one member of one unit, page or tile replaced.
QByteArray WithUnitMember(const char* key, const QJsonValue& value)
{
    QJsonObject root = SampleJson();
    // QJsonObject and QJsonArray are values, so each level is copied out, changed and stored back
    // up to the root; changing units[0] alone would leave root as it was.
    QJsonArray units = root[QStringLiteral("units")].toArray();
    QJsonObject unit = units[0].toObject();
    unit[QLatin1String(key)] = value;
    units[0] = unit;
    root[QStringLiteral("units")] = units;
    return Bytes(root);
}

QByteArray WithPageMember(const char* key, const QJsonValue& value)
{
    QJsonObject root = SampleJson();
    QJsonArray pages = root[QStringLiteral("pages")].toArray();
    QJsonObject page = pages[0].toObject();
    page[QLatin1String(key)] = value;
    pages[0] = page;
    root[QStringLiteral("pages")] = pages;
    return Bytes(root);
}

QByteArray WithFirstTile(const QJsonValue& tile)
{
    // Page 0's tiles come from a fresh copy of the sample and go back in through WithPageMember,
    // so only tile 0 changes. That tile was camera 16 of unit 0.
    QJsonArray tiles = SampleJson()[QStringLiteral("pages")].toArray()[0].toObject()[QStringLiteral("tiles")].toArray();
    tiles[0] = tile;
    return WithPageMember("tiles", tiles);
}

QByteArray WithRootMember(const char* key, const QJsonValue& value)
{
    QJsonObject root = SampleJson();
    root[QLatin1String(key)] = value;
    return Bytes(root);
}

QJsonArray Repeated(const QJsonValue& value, int count)
{
    // Count copies of one value, used to build lists longer than the reader allows.
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(value);
    return array;
}

QJsonObject Tile(int unit, int camera)
{
    // A tile as the file stores it: the unit's index in the list and the camera number.
    return {{QStringLiteral("unit"), unit}, {QStringLiteral("camera"), camera}};
}

} // namespace

TEST(WallDocument, ASavedWallReopensWithTheSameCamerasInTheSameTiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.vwall"));
    const WallDocument wall = SampleWall();
    QString error;
    // On failure save fills error, and streaming it into the assertion shows the reason.
    ASSERT_TRUE(wall.save(path, &error)) << error.toStdString();

    // Open gives an empty optional when it refuses the file.
    const std::optional<WallDocument> reopened = WallDocument::Open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    // The whole documents are compared first; the checks after it pin single fields so a failure
    // says which one differs.
    EXPECT_EQ(*reopened, wall);
    ASSERT_EQ(reopened->pages().size(), 2);
    const WallPage& first = reopened->pages()[0];
    EXPECT_EQ(first.grid, *WallGrid::Columns(4, 4));
    // Tile 0 was given camera 16 - 0 = 16 and unit 0, the shop.
    EXPECT_EQ(first.tiles[0], (WallTile{0, 16}));
    EXPECT_EQ(first.tiles[15], (WallTile{0, 1}));
    EXPECT_TRUE(first.tiles[5].isEmpty());
    const WallPage& second = reopened->pages()[1];
    EXPECT_TRUE(second.grid.isLayout());
    EXPECT_EQ(second.grid.layout(), Layouts::TwelvePlusOne);
    EXPECT_EQ(second.tiles.size(), 13);
    // The yard is unit 1 because it was added second.
    EXPECT_EQ(second.tiles[0], (WallTile{1, 7}));
    EXPECT_EQ(second.tiles[12], (WallTile{0, 3}));
    EXPECT_EQ(reopened->units()[1], Unit("127.0.0.3", 9000, "", "Yard"));
    EXPECT_EQ(reopened->tourSeconds(), 12);
    // Saved again, the file is the same to the byte.
    EXPECT_EQ(reopened->toJson(), TestFiles::Read(path));
    // The file's header names its kind and version.
    const QJsonObject root = QJsonDocument::fromJson(TestFiles::Read(path)).object();
    EXPECT_EQ(root[QStringLiteral("format")].toString(), QStringLiteral("vidora-wall"));
    EXPECT_EQ(root[QStringLiteral("version")].toInt(), 1);
}

TEST(WallDocument, EveryLayoutAndGridSizeKeepsItsTileCount)
{
    // One expected tile count per display mode, in mode order; LayoutName(8) failing below shows
    // there are no more than these eight.
    const int layoutTiles[] = {1, 4, 6, 6, 9, 10, 13, 16};
    for (int mode = 0; mode < Layouts::DisplayModeCount; ++mode) {
        const WallGrid grid = WallGrid::Layout(Layouts::DisplayMode(mode));
        EXPECT_EQ(grid.tileCount(), layoutTiles[mode]);
        // Each mode's name maps back to the same mode, which is how a layout survives the file.
        EXPECT_EQ(WallGrid::LayoutFromName(*WallGrid::LayoutName(mode)), Layouts::DisplayMode(mode));
    }
    EXPECT_EQ(WallGrid::Columns(1, 1)->tileCount(), 1);
    EXPECT_EQ(WallGrid::Columns(8, 8)->tileCount(), 64);
    // A grid's tile count is the product of its two sizes: 8 by 3 gives 24.
    EXPECT_EQ(WallGrid::Columns(8, 3)->tileCount(), 24);
    EXPECT_FALSE(WallGrid::Columns(0, 4));
    EXPECT_FALSE(WallGrid::Columns(4, 9));
    EXPECT_FALSE(WallGrid::LayoutName(8));
}

TEST(WallDocument, EditsOutOfRangeChangeNothing)
{
    WallDocument wall = SampleWall();
    // This copy lets the last line show that none of the refused edits changed anything.
    const WallDocument before = wall;
    // Cameras 0 and 17 fall outside 1 to 16. Tile 16 is one past page 0's last place, 15. Page 2
    // and unit 2 do not exist, since the sample has two of each.
    EXPECT_FALSE(wall.setTile(0, 0, 0, 0));
    EXPECT_FALSE(wall.setTile(0, 0, 0, 17));
    EXPECT_FALSE(wall.setTile(0, 16, 0, 1));
    EXPECT_FALSE(wall.setTile(0, -1, 0, 1));
    EXPECT_FALSE(wall.setTile(2, 0, 0, 1));
    EXPECT_FALSE(wall.setTile(0, 0, 2, 1));
    // Page 1 has 13 places, 0 to 12, so 13 is past its end.
    EXPECT_FALSE(wall.clearTile(1, 13));
    EXPECT_FALSE(wall.setTourSeconds(-1));
    EXPECT_FALSE(wall.setTourSeconds(WallDocument::MaxTourSeconds + 1));
    // addUnit refuses an empty address, one holding spaces or shell characters, port 0, and a
    // 52-character user name against the 49 allowed, returning -1 each time.
    EXPECT_EQ(wall.addUnit(Unit("", 8234, "", "")), -1);
    EXPECT_EQ(wall.addUnit(Unit("127.0.0.9; rm -rf /", 8234, "", "")), -1);
    EXPECT_EQ(wall.addUnit(Unit("127.0.0.9", 0, "", "")), -1);
    EXPECT_EQ(wall.addUnit(Unit("127.0.0.9", 8234, "a-user-name-that-is-far-longer-than-the-login-allows", "")), -1);
    EXPECT_EQ(wall, before);
}

TEST(WallDocument, UnitsArePerAddressAndPortAndLeavingOneEmptiesItsTiles)
{
    WallDocument wall = SampleWall();
    // The same unit again is the same entry; a new user name replaces the old one.
    EXPECT_EQ(wall.addUnit(Unit("127.0.0.2", 8234, "manager", "")), 0);
    EXPECT_EQ(wall.units()[0].userName, QStringLiteral("manager"));
    EXPECT_EQ(wall.units()[0].displayName, QStringLiteral("Shop floor"));
    // Another port is another unit.
    EXPECT_EQ(wall.addUnit(Unit("127.0.0.2", 8235, "", "")), 2);

    // removeUnit clears every tile that named unit 0. Page 0 held only that unit, so all of its
    // tiles end empty.
    ASSERT_TRUE(wall.removeUnit(0));
    EXPECT_EQ(wall.units().size(), 2);
    for (const WallTile& tile : wall.pages()[0].tiles)
        EXPECT_TRUE(tile.isEmpty());
    EXPECT_EQ(wall.pages()[1].tiles[0], (WallTile{0, 7})); // the yard, one place down the list
    EXPECT_TRUE(wall.pages()[1].tiles[12].isEmpty());
}

TEST(WallDocument, ANewGridKeepsTheTilesThatStillHaveAPlace)
{
    WallDocument wall = SampleWall();
    // Shrinking keeps tiles by index: tiles 0 to 3 stay, and tile 3 keeps camera 16 - 3 = 13.
    ASSERT_TRUE(wall.setGrid(0, *WallGrid::Columns(2, 2)));
    ASSERT_EQ(wall.pages()[0].tiles.size(), 4);
    EXPECT_EQ(wall.pages()[0].tiles[3], (WallTile{0, 13}));
    // Growing again does not bring back what the 2 x 2 grid dropped; tile 63 is a new place and is
    // empty.
    ASSERT_TRUE(wall.setGrid(0, *WallGrid::Columns(8, 8)));
    ASSERT_EQ(wall.pages()[0].tiles.size(), 64);
    EXPECT_EQ(wall.pages()[0].tiles[0], (WallTile{0, 16}));
    EXPECT_TRUE(wall.pages()[0].tiles[63].isEmpty());
    // The wall keeps at least one page and at most MaxPages.
    WallDocument single;
    // The only page cannot be removed.
    EXPECT_FALSE(single.removePage(0));
    while (single.pages().size() < WallDocument::MaxPages)
        ASSERT_GE(single.addPage(WallGrid()), 0);
    EXPECT_EQ(single.addPage(WallGrid()), -1);
}

// Damaged, hostile and future files: each is refused whole with its sentence, and the file on disk and
// the folder are left exactly as they were.
TEST(WallDocument, ADamagedOrForeignFileGivesItsMessageAndChangesNothing)
{
    // Each string is one character over its limit: 254 address characters and 50 user-name
    // characters.
    const QString tooLong(WallDocument::MaxAddressLength + 1, QLatin1Char('a'));
    const QString userTooLong(WallDocument::MaxUserNameLength + 1, QLatin1Char('u'));
    const struct
    {
        const char* name;
        // Each case builds its bytes only when the loop calls it, so every case starts from a
        // fresh sample.
        std::function<QByteArray()> bytes;
        QString message; // %1: the file's path; a message ending in "..." is checked up to there
    } cases[] = {
        {"empty file", [] { return QByteArray(); }, QStringLiteral("The wall file %1 is damaged: ...")},
        {"cut short", [] { return SampleWall().toJson().left(200); },
         QStringLiteral("The wall file %1 is damaged: ...")},
        {"not JSON", [] { return QByteArray("PK\x03\x04 binary junk"); },
         QStringLiteral("The wall file %1 is damaged: ...")},
        {"nested ten thousand deep", [] { return QByteArray(10000, '[') + QByteArray(10000, ']'); },
         QStringLiteral("The wall file %1 is damaged: ...")},
        {"a list, not a wall", [] { return QByteArray("[1, 2, 3]"); },
         QStringLiteral("The file %1 is not a Vidora wall")},
        {"another format", [] { return WithRootMember("format", QStringLiteral("vidora-layout")); },
         QStringLiteral("The file %1 is not a Vidora wall")},
        {"future version", [] { return WithRootMember("version", 3); },
         QStringLiteral("This wall file was written by a newer Vidora (version 3); this one reads version 1")},
        {"version as text", [] { return WithRootMember("version", QStringLiteral("1")); },
         QStringLiteral("The wall file %1 is damaged: its version is not a whole number")},
        {"version 1.5", [] { return WithRootMember("version", 1.5); },
         QStringLiteral("The wall file %1 is damaged: its version is not a whole number")},
        {"version 0", [] { return WithRootMember("version", 0); },
         QStringLiteral("The wall file %1 is damaged: its version is not a whole number")},
        {"units not a list", [] { return WithRootMember("units", QJsonObject{}); },
         QStringLiteral("The wall file %1 is damaged: \"units\" is not a list")},
        {"pages missing", [] { return WithRootMember("pages", QJsonValue()); },
         QStringLiteral("The wall file %1 is damaged: \"pages\" is missing or not a list")},
        {"no pages", [] { return WithRootMember("pages", QJsonArray{}); },
         QStringLiteral("The wall file %1 is damaged: it has 0 pages; a wall has from 1 to 64")},
        {"65 pages", [] { return WithRootMember("pages", Repeated(SampleJson()[QStringLiteral("pages")][1], 65)); },
         QStringLiteral("The wall file %1 is damaged: it has 65 pages; a wall has from 1 to 64")},
        {"257 units",
         [] {
             // These units have only an address, yet the expected message is about their number,
             // so the count is checked before any unit is read.
             return WithRootMember("units",
                                   Repeated(QJsonObject{{QStringLiteral("address"), QStringLiteral("a")}}, 257));
         },
         QStringLiteral("The wall file %1 is damaged: it names 257 units; a wall holds at most 256")},
        {"a unit repeated",
         [] {
             // Appending a copy of unit 0 makes it the third unit. Messages count units from 1,
             // hence "unit 3 repeats unit 1".
             QJsonObject root = SampleJson();
             QJsonArray units = root[QStringLiteral("units")].toArray();
             units.append(units[0]);
             root[QStringLiteral("units")] = units;
             return Bytes(root);
         },
         QStringLiteral("The wall file %1 is damaged: unit 3 repeats unit 1 (127.0.0.2:8234)")},
        {"tour as text", [] { return WithRootMember("tourSeconds", QStringLiteral("10")); },
         QStringLiteral(
             "The wall file %1 is damaged: the tour interval is not a whole number of seconds from 0 to 3600")},
        {"tour too long", [] { return WithRootMember("tourSeconds", 3601); },
         QStringLiteral(
             "The wall file %1 is damaged: the tour interval is not a whole number of seconds from 0 to 3600")},
        {"port as text", [] { return WithUnitMember("port", QStringLiteral("8234")); },
         QStringLiteral("The wall file %1 is damaged: unit 1: the port is not a number from 1 to 65535")},
        {"port 70000", [] { return WithUnitMember("port", 70000); },
         QStringLiteral("The wall file %1 is damaged: unit 1: the port is not a number from 1 to 65535")},
        {"address a number", [] { return WithUnitMember("address", 127); },
         QStringLiteral("The wall file %1 is damaged: unit 1: the address is missing, longer than 253 characters or "
                        "not an address")},
        {"address too long", [tooLong] { return WithUnitMember("address", tooLong); },
         QStringLiteral("The wall file %1 is damaged: unit 1: the address is missing, longer than 253 characters or "
                        "not an address")},
        {"address with a space", [] { return WithUnitMember("address", QStringLiteral("127.0.0.2 x")); },
         QStringLiteral("The wall file %1 is damaged: unit 1: the address is missing, longer than 253 characters or "
                        "not an address")},
        {"user name too long", [userTooLong] { return WithUnitMember("user", userTooLong); },
         QStringLiteral("The wall file %1 is damaged: unit 1: \"user\" is longer than 49 characters")},
        {"user name a list", [] { return WithUnitMember("user", QJsonArray{1}); },
         QStringLiteral("The wall file %1 is damaged: unit 1: \"user\" is not a text")},
        {"name with a control character", [] { return WithUnitMember("name", QStringLiteral("Shop\x07")); },
         QStringLiteral("The wall file %1 is damaged: unit 1: \"name\" holds control characters")},
        {"grid of 9 columns",
         [] {
             // 9 columns is one over the 8 allowed.
             return WithPageMember("grid", QJsonObject{{QStringLiteral("columns"), 9}, {QStringLiteral("rows"), 2}});
         },
         QStringLiteral("The wall file %1 is damaged: page 1: the grid is not 1 to 8 columns by 1 to 8 rows")},
        {"grid of 0 rows",
         [] {
             // 0 rows is one under the 1 required.
             return WithPageMember("grid", QJsonObject{{QStringLiteral("columns"), 2}, {QStringLiteral("rows"), 0}});
         },
         QStringLiteral("The wall file %1 is damaged: page 1: the grid is not 1 to 8 columns by 1 to 8 rows")},
        {"unknown layout",
         [] {
             // "ten" is not the name of any of the eight layouts.
             return WithPageMember("grid", QJsonObject{{QStringLiteral("layout"), QStringLiteral("ten")}});
         },
         QStringLiteral("The wall file %1 is damaged: page 1: the layout is not one of the eight layouts")},
        {"grid a text", [] { return WithPageMember("grid", QStringLiteral("4x4")); },
         QStringLiteral("The wall file %1 is damaged: page 1: \"grid\" is missing or not a grid")},
        {"more tiles than places", [] { return WithPageMember("tiles", Repeated(QJsonValue(), 17)); },
         QStringLiteral("The wall file %1 is damaged: page 1 lists 17 tiles; its grid has 16")},
        {"a hundred thousand tiles", [] { return WithPageMember("tiles", Repeated(QJsonValue(), 100000)); },
         QStringLiteral("The wall file %1 is damaged: page 1 lists 100000 tiles; its grid has 16")},
        {"camera 17", [] { return WithFirstTile(Tile(0, 17)); },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1: the camera is not a number from 1 to 16")},
        {"camera 0", [] { return WithFirstTile(Tile(0, 0)); },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1: the camera is not a number from 1 to 16")},
        {"camera as text",
         [] {
             // The camera "3" names a valid number but is text, and the reader refuses text where
             // a number belongs.
             return WithFirstTile(
                 QJsonObject{{QStringLiteral("unit"), 0}, {QStringLiteral("camera"), QStringLiteral("3")}});
         },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1: the camera is not a number from 1 to 16")},
        {"unit beyond the list", [] { return WithFirstTile(Tile(2, 1)); },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1 names no unit of the wall")},
        {"unit -1", [] { return WithFirstTile(Tile(-1, 1)); },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1 names no unit of the wall")},
        {"tile a number", [] { return WithFirstTile(5); },
         QStringLiteral("The wall file %1 is damaged: page 1, tile 1 is neither empty nor a camera")},
        {"a 10 MB name", [] { return WithUnitMember("name", QString(10 * 1024 * 1024, QLatin1Char('x'))); },
         QStringLiteral("The wall file %1 is too large to be a wall (more than 2097152 bytes)")},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case lets the entries check see only this case's file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.vwall"));
        const QByteArray bytes = c.bytes();
        ASSERT_TRUE(TestFiles::Write(path, bytes));
        QString error;
        EXPECT_FALSE(WallDocument::Open(path, &error));
        // Only messages with %1 get the path; the newer-version message names none.
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(path) : c.message;
        // A trailing "..." marks a message whose end is not fixed, so only the part before it is
        // compared.
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(error.startsWith(expected.chopped(3))) << error.toStdString();
        else
            EXPECT_EQ(error, expected);
        // The refused file is unchanged byte for byte, and nothing else, such as a temporary,
        // appears beside it.
        EXPECT_TRUE(TestFiles::Read(path) == bytes);
        EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("bad.vwall")});
    }
}

TEST(WallDocument, WhatIsNotAWallFileIsNotRead)
{
    QTemporaryDir dir;
    QString error;
    // A missing path and a folder each have their own sentence.
    EXPECT_FALSE(WallDocument::Open(dir.filePath(QStringLiteral("none.vwall")), &error));
    EXPECT_EQ(error, QStringLiteral("The wall file %1 does not exist").arg(dir.filePath(QStringLiteral("none.vwall"))));
    EXPECT_FALSE(WallDocument::Open(dir.path(), &error));
    EXPECT_EQ(error, QStringLiteral("%1 is not a wall file").arg(dir.path()));
}

// A save that fails part way (a full disk) leaves the old wall file as it was and no temporary beside it.
TEST(WallDocument, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.vwall"));
    WallDocument old;
    // Even the default document saves; it has one page.
    ASSERT_TRUE(old.save(path));
    const QByteArray oldBytes = TestFiles::Read(path);

    WallDocument bigger = SampleWall();
    // Page 1 becomes 8 x 8 and all 64 tiles are filled from unit 1, so the JSON grows past two
    // 4096-byte pieces. A failure at 6000 bytes then lands after the first piece and before the
    // end.
    ASSERT_TRUE(bigger.setGrid(1, *WallGrid::Columns(8, 8)));
    for (int tile = 0; tile < 64; ++tile)
        ASSERT_TRUE(bigger.setTile(1, tile, 1, tile % 16 + 1));
    ASSERT_GT(bigger.toJson().size(), 2 * 4096);
    SafeFile file;
    file.failAfterBytes = 6000; // after the first piece is in
    ASSERT_TRUE(file.open(path));
    QString error;
    // saveThrough writes through the file opened above, so the failure set on it applies; the
    // expected error reads as a full disk.
    EXPECT_FALSE(bigger.saveThrough(file, &error));
    EXPECT_EQ(error, QStringLiteral("The wall could not be saved as %1: No space left on device").arg(path));
    EXPECT_EQ(TestFiles::Read(path), oldBytes);
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("site.vwall")});
    // Besides keeping its bytes, the old file still opens as the old document.
    EXPECT_EQ(*WallDocument::Open(path, &error), old);

    // A folder that cannot hold the file: nothing is created.
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral("plain")), "x"));
    EXPECT_FALSE(bigger.save(dir.filePath(QStringLiteral("plain/site.vwall")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The wall could not be saved as "))) << error.toStdString();

    // Saved whole, the new wall replaces the old.
    ASSERT_TRUE(bigger.save(path, &error)) << error.toStdString();
    EXPECT_EQ(*WallDocument::Open(path, &error), bigger);
}
