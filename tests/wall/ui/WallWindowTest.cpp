// The wall window's own behaviour without units: cameras placed by a drop from the unit tree and by the
// keyboard alone, drops that are not ours, the tiles' arrangement, and the request a tile opens the main
// window with.
#include "wall/ui/WallWindow.h"

#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"
#include "video/DisplayMode.h"
#include "video/ui/TileGeometry.h"
#include "wall/ui/WallGridView.h"
#include "wall/ui/WallTilePlacement.h"
#include "wall/ui/WallTileView.h"
#include "wall/ui/WallUnitTree.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Nothing listens here: the sessions of these units only try to connect.
const QString Address = QStringLiteral("127.0.0.254");
constexpr quint16 Port = 9;

// Every test starts from a shown 3 by 3 wall whose unit tree has one favourite unit at Address and
// Port, labelled "Yard".
class WallWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<WallWindow>(WallSources{{}, {}, nullptr, WallCredentials::Storage::MemoryOnly});
        m_window->resize(900, 600);
        m_window->show();
        m_window->setGrid(*WallGrid::Columns(3, 3));
        m_window->unitTree().setGroup(WallUnitTree::Favourites, {{Address, Port, QStringLiteral("Yard")}});
    }

    // Tiles of the first page as the document holds them, independent of what the tile widgets
    // show.
    const WallTile& documentTile(int tile) const { return m_window->document().pages().at(0).tiles.at(tile); }

    // Delivers a drop of this payload to the tile the way a drag from the tree ends.
    bool drop(int tile, const QByteArray& payload)
    {
        // A drop counts only if the tile accepts both the drag-enter and the drop, as a real drag
        // would have to pass both.
        QMimeData data;
        data.setData(WallTileView::MimeType, payload);
        WallTileView* view = m_window->tile(tile);
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    }

    // Camera numbers are 1-based, so camera n is child n - 1 of the first favourite unit under the
    // Favourites branch.
    QTreeWidgetItem* cameraItem(int camera) const
    {
        return m_window->unitTree().topLevelItem(WallUnitTree::Favourites)->child(0)->child(camera - 1);
    }

    std::unique_ptr<WallWindow> m_window;
};

TEST_F(WallWindowTest, ACameraDroppedFromTheTreeFillsTheTileAndNamesIt)
{
    // The payload names the unit by address and port plus camera 3; no unit exists on the wall
    // until this drop adds one.
    ASSERT_TRUE(drop(4, WallTileView::Payload(Address, Port, 3)));
    const WallTile& placed = documentTile(4);
    ASSERT_EQ(placed.camera, 3);
    ASSERT_GE(placed.unit, 0);
    EXPECT_EQ(m_window->document().units().at(placed.unit).address, Address);
    EXPECT_EQ(m_window->document().units().at(placed.unit).port, Port);
    // The unit joins the tree's added units, and the tile is announced as "unit, camera".
    EXPECT_EQ(m_window->unitTree().topLevelItem(WallUnitTree::Added)->childCount(), 1);
    EXPECT_EQ(m_window->tile(4)->accessibleName(), Address + QStringLiteral(", Camera 3"));
    EXPECT_EQ(m_window->tile(0)->accessibleName(), QStringLiteral("Empty tile 1"));
    // A second camera of the same unit is the same unit: one session for both.
    ASSERT_TRUE(drop(5, WallTileView::Payload(Address, Port, 7)));
    // A drop of an address and port already on the wall reuses that unit's index instead of adding
    // another.
    EXPECT_EQ(documentTile(5).unit, placed.unit);
    EXPECT_EQ(m_window->sessions().unitCount(), 1);
}

TEST_F(WallWindowTest, DropsThatAreNotACameraChangeNothing)
{
    // Payloads are "address port camera" separated by spaces; each case breaks one rule, and the
    // range cases show cameras 0 and 17 are both refused.
    const struct
    {
        const char* what;
        QByteArray payload;
    } cases[] = {
        {"camera 0", "127.0.0.254 9 0"},
        {"camera 17", "127.0.0.254 9 17"},
        {"port beyond 65535", "127.0.0.254 70000 1"},
        {"negative camera", "127.0.0.254 9 -1"},
        {"two fields", "127.0.0.254 9"},
        {"four fields", "127.0.0.254 9 1 1"},
        {"no address", " 9 1"},
        {"not numbers", "127.0.0.254 nine one"},
        {"an address of 300 characters", QByteArray(300, 'a') + " 9 1"},
        {"an address no unit can have", "a/b 9 1"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // The drop's result is not checked; what matters is that tile 0 stays empty and no unit is
        // added.
        drop(0, c.payload);
        EXPECT_TRUE(documentTile(0).isEmpty()) << c.what;
    }
    // No rejected drop may leave a unit session behind.
    EXPECT_EQ(m_window->sessions().unitCount(), 0);
}

TEST_F(WallWindowTest, TheKeyboardFillsTilesInOrderAndEmptiesThem)
{
    m_window->tile(2)->setFocus();
    // Focusing a tile makes it the current tile, where keyboard placement starts.
    ASSERT_TRUE(WaitFor([&] { return m_window->currentTile() == 2; }));
    WallUnitTree& tree = m_window->unitTree();
    tree.setFocus();
    tree.setCurrentItem(cameraItem(6));
    // Return on a camera places it in the current tile and moves on: camera 6 goes to tile 2,
    // camera 8 to tile 3.
    QTest::keyClick(&tree, Qt::Key_Return);
    tree.setCurrentItem(cameraItem(8));
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(documentTile(2).camera, 6);
    EXPECT_EQ(documentTile(3).camera, 8);

    // Delete empties only the focused tile; the next one keeps its camera.
    QTest::keyClick(m_window->tile(2), Qt::Key_Delete);
    EXPECT_TRUE(documentTile(2).isEmpty());
    EXPECT_EQ(documentTile(3).camera, 8);
    // The menu key asks for the tile's menu, Enter opens the tile's camera in the main window.
    QSignalSpy menu(m_window->tile(3), &WallTileView::menuRequested);
    QString shown;
    // Reads and closes whatever popup is active 100 ms later, so the menu the key opens can be
    // checked by its accessible name and does not stay open.
    QTimer::singleShot(100, m_window.get(), [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup->accessibleName();
            popup->close();
        }
    });
    QTest::keyClick(m_window->tile(3), Qt::Key_Menu);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(shown, QStringLiteral("Tile menu"));
    QSignalSpy opened(m_window.get(), &WallWindow::openInMainWindow);
    QTest::keyClick(m_window->tile(3), Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    // A double-click opens the same request as Enter.
    QTest::mouseDClick(m_window->tile(3), Qt::LeftButton);
    EXPECT_EQ(opened.count(), 2);
    // An empty tile opens nothing.
    QTest::keyClick(m_window->tile(2), Qt::Key_Return);
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(WallWindowTest, ATileOpensItsUnitAndCameraLiveAsAConnectionFileWould)
{
    const int unit = m_window->addUnit(WallUnit{Address, Port, QStringLiteral("guard"), {}});
    m_window->setPassword(unit, "gate");
    m_window->setTile(0, unit, 11);
    // The request uses "address:port" and the unit's stored user name and password, marked as
    // coming from a connection file.
    const SessionRequest request = m_window->openRequest(0);
    EXPECT_EQ(request.address, QStringLiteral("127.0.0.254:9"));
    EXPECT_EQ(request.camera, 11);
    EXPECT_TRUE(request.isLive());
    EXPECT_TRUE(request.connectionFileStart);
    EXPECT_EQ(request.userName, QStringLiteral("guard"));
    EXPECT_EQ(request.password, QStringLiteral("gate"));
    EXPECT_TRUE(request.connectionFileCredentials);
    // An empty tile yields a request with an empty address.
    EXPECT_TRUE(m_window->openRequest(1).address.isEmpty());
}

TEST_F(WallWindowTest, AWallFileThatCannotBeReadSaysWhyAndChangesNothing)
{
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    // Captures the dialogs the wall shows so each failed open can be counted.
    LogCapture log;
    const int unit = m_window->addUnit(WallUnit{Address, Port, {}, {}});
    m_window->setTile(0, unit, 2);
    const WallDocument before = m_window->document();
    const QTemporaryDir folder;
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{ this is not a wall"},
        {"a newer version", R"({"format": "vidora-wall", "version": 99, "units": [], "pages": []})"},
        {"another format", R"({"format": "something-else", "version": 1})"},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.what) + QStringLiteral(".vwall"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Counted per case so each failure must show exactly one dialog.
        const qsizetype shown = log.dialogs().size();
        EXPECT_FALSE(m_window->openWall(path)) << c.what;
        // A failed open must keep both the document and the tiles as they were.
        EXPECT_EQ(m_window->document(), before) << c.what;
        EXPECT_EQ(m_window->tile(0)->camera(), 2) << c.what;
        ASSERT_EQ(log.dialogs().size(), shown + 1) << c.what;
    }
    qunsetenv("VIDORA_DIALOG_ANSWER");
}

TEST_F(WallWindowTest, WithoutAKeyringTheWallAsksOnceForAUnitsPasswordAndSaysItKeepsItInMemory)
{
    // The notice matches the memory-only storage chosen in SetUp.
    EXPECT_EQ(m_window->passwordNotice(), WallCredentials::MemoryOnlyNotice());
    const int unit = m_window->addUnit(WallUnit{Address, Port, QStringLiteral("guard"), QStringLiteral("Gate")});
    // Two tiles of one unit, yet only one question may be asked for it.
    m_window->setTile(0, unit, 1);
    m_window->setTile(1, unit, 2);
    ASSERT_TRUE(WaitFor([&] { return m_window->passwordQuestion(unit) != nullptr; }));
    QInputDialog* question = m_window->passwordQuestion(unit);
    EXPECT_EQ(question->textEchoMode(), QLineEdit::Password);
    // The question names the unit by its label, "Gate".
    EXPECT_EQ(question->accessibleName(), QStringLiteral("Password for Gate"));
    question->setTextValue(QStringLiteral("gate"));
    question->accept();
    EXPECT_TRUE(m_window->sessions().session(unit)->hasPassword());
    // Given once, used for every tile of the unit and for the main window.
    EXPECT_EQ(m_window->openRequest(1).password, QStringLiteral("gate"));
    ServePostedEvents();
    // Once the answer is handled the question is gone.
    EXPECT_EQ(m_window->passwordQuestion(unit), nullptr);
}

TEST(WallTilePlacement, EveryGridAndLayoutPlacesItsTilesInsideTheArea)
{
    // The area is offset from the origin so tiles placed from (0, 0) instead of its corner would
    // fail the containment check.
    const QRect area(10, 20, 800, 600);
    // Every plain grid from 1 by 1 to MaxSide by MaxSide, then every display-mode layout.
    std::vector<WallGrid> grids;
    for (int columns = 1; columns <= WallGrid::MaxSide; ++columns)
        for (int rows = 1; rows <= WallGrid::MaxSide; ++rows)
            grids.push_back(*WallGrid::Columns(columns, rows));
    for (int mode = 0; mode < Layouts::DisplayModeCount; ++mode)
        grids.push_back(WallGrid::Layout(Layouts::DisplayMode(mode)));
    for (const WallGrid& grid : grids) {
        const std::vector<QRect> rects = WallTilePlacement::Place(grid, area);
        const std::string name = WallTilePlacement::Name(grid).toStdString();
        ASSERT_EQ(int(rects.size()), grid.tileCount()) << name;
        qint64 covered = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_TRUE(area.contains(rects[i])) << name << " tile " << i;
            EXPECT_FALSE(rects[i].isEmpty()) << name << " tile " << i;
            // Each pair of tiles is compared once, so no two overlap.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << name << " tiles " << i << " and " << j;
            covered += qint64(rects[i].width()) * rects[i].height();
        }
        // A plain grid leaves nothing of the area unused.
        if (!grid.isLayout()) {
            // With no overlap, covering exactly the area's size means the grid fills it; layouts
            // are not held to this.
            EXPECT_EQ(covered, qint64(area.width()) * area.height()) << name;
        }
    }
}

} // namespace

TEST(WallTileViewPicture, APictureKeepsItsTrueShapeInAWideTile)
{
    // A 4 : 3 picture in a tile twice as wide as it is high: drawn centred at its shape, black beside it.
    WallTileView tile(0);
    // The tile is 400 by 200, twice as wide as high; the picture is drawn at the 4 : 3 shape
    // passed to showPicture, not the image's own 352 by 288 pixels.
    tile.assign(0, 1, QStringLiteral("Yard"), QStringLiteral("Gate"));
    tile.resize(400, 200);
    QImage picture(352, 288, QImage::Format_RGB32);
    picture.fill(Qt::red);
    tile.showPicture(picture, 4.0 / 3.0, 1, QStringLiteral("Gate"));
    const QImage shown = tile.grab().toImage();
    const int middle = shown.height() / 2;
    int redColumns = 0;
    for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, middle) == QColor(Qt::red))
            ++redColumns;
    // Two pixels in from the left edge lies outside the centred picture and must be black.
    EXPECT_EQ(shown.pixelColor(2, middle), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, middle), QColor(Qt::red));
    // The picture area's height sets the width: 4 : 3 of it, not the tile's whole width.
    int redRows = 0;
    for (int y = 0; y < shown.height(); ++y)
        if (shown.pixelColor(shown.width() / 2, y) == QColor(Qt::red))
            ++redRows;
    // Red width over red height, measured through the middle, must be 4 : 3 within 2 pixels: 150
    // red rows need about 200 red columns.
    EXPECT_NEAR(redColumns, redRows * 4.0 / 3.0, 2.0);
    // At least 20 columns stay outside the picture, so it does not stretch to the tile's width.
    EXPECT_LT(redColumns, shown.width() - 20);
}
