/*
 * Exercises TClientDisplay, the panel of camera tiles, each with a title bar, picture and status
 * bar, and its playback toolbar. A fixture hosts the display in a 416 x 334 widget and records
 * every DebugLog line. The tests cover which tiles each display mode shows, tile geometry with the
 * aspect kept or stretched and after resizes, when the toolbar appears, and how its buttons reach
 * the handler slots and radio groups. They also cover how decoded pictures are routed into the
 * tiles of the current layout, layout snapshots, caption widening, title-bar colours and the
 * TileCameras tables.
 */
#include "video/ui/TClientDisplay.h"

#include "diagnostics/DebugLog.h"
#include "video/PictureStats.h"
#include "video/PixelShape.h"
#include "video/TTCPClient.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QResizeEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Button = TClientDisplay::ToolbarButton;

class ClientDisplayTest : public ::testing::Test
{
protected:
    ClientDisplayTest()
    {
        // All fixed geometry expectations below are worked for this 416 x 334 panel; the host is
        // sized before the display is built on it.
        m_host.resize(416, 334);
        m_display = std::make_unique<TClientDisplay>(&m_host, m_client);
        // Each DebugLog line is kept as "level text", e.g. "8 ClientDisplay: OnToolbarPlay Handler
        // not defined", so tests can compare exactly what was logged; the connection is bound to
        // m_host's lifetime.
        QObject::connect(
            &Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::lineWritten, &m_host,
            [this](int level, const QString& text) { m_lines << QStringLiteral("%1 %2").arg(level).arg(text); });
    }

    // Walks all 16 tiles whatever the mode, checks that a tile's two bars are shown exactly when
    // its picture is, and returns the numbers of the shown tiles in ascending order.
    std::vector<int> shownTiles() const
    {
        std::vector<int> shown;
        for (int t = 1; t <= 16; ++t) {
            const bool title = !m_display->titleBar(t)->isHidden();
            const bool picture = !m_display->tilePicture(t)->isHidden();
            const bool status = !m_display->statusBar(t)->isHidden();
            EXPECT_EQ(title, picture) << "tile " << t;
            EXPECT_EQ(status, picture) << "tile " << t;
            if (picture)
                shown.push_back(t);
        }
        return shown;
    }

    QWidget m_host;
    TTCPClient m_client;
    std::unique_ptr<TClientDisplay> m_display;
    QStringList m_lines;
};

// Tile numbers 1 to n; n of 0 or less gives an empty list.
std::vector<int> firstTiles(int n)
{
    std::vector<int> v;
    for (int t = 1; t <= n; ++t)
        v.push_back(t);
    return v;
}

TEST_F(ClientDisplayTest, EachLayoutShowsExactlyItsTiles)
{
    // Tiles shown for modes 0 to 7 in turn, always the first n: e.g. mode 4 (Nine) shows tiles 1
    // to 9.
    const int counts[8] = {1, 4, 6, 6, 9, 10, 13, 16};
    for (int mode = 0; mode < 8; ++mode) {
        m_display->SetDisplayMode(mode);
        EXPECT_EQ(shownTiles(), firstTiles(counts[mode])) << "mode " << mode;
    }
    // From Sixteen back to Quad hides tiles 5 to 16 with their bars.
    m_display->SetDisplayMode(TClientDisplay::Sixteen);
    m_display->SetDisplayMode(TClientDisplay::Quad);
    EXPECT_EQ(shownTiles(), firstTiles(4));
    // A mode past the table shows no tile at all.
    m_display->SetDisplayMode(8);
    EXPECT_TRUE(shownTiles().empty());
}

// The tiles take the shape of a PAL frame (704 x 576 at 59:54, about 1.335 : 1), centred in the panel.
TEST_F(ClientDisplayTest, TilesTakeThePicturesShapeAndFollowPanelResizes)
{
    m_display->SetDisplayMode(TClientDisplay::Quad);
    EXPECT_EQ(m_display->titleBar(3)->geometry(), QRect(31, 167, 176, 17));
    // Worked: each quadrant is 334 / 2 = 167 high; minus two 17-pixel bars and a one-pixel gap
    // under the title leaves 132, and 132 x 1.335 rounds to 176 wide.
    EXPECT_EQ(m_display->tilePicture(3)->geometry(), QRect(31, 185, 176, 132));
    EXPECT_EQ(m_display->statusBar(3)->geometry(), QRect(31, 317, 176, 17));

    m_host.resize(800, 600);
    // The host is never shown, so the resize event is delivered by hand to make the display
    // rearrange.
    QResizeEvent resize(QSize(800, 600), QSize(416, 334));
    QApplication::sendEvent(&m_host, &resize);
    // Same sum at 800 x 600: 300 - 17 - 17 - 1 = 265 high, 265 x 1.335 rounds to 354 wide; tile 4
    // starts at the middle, x 400, and y 300 + 17 + 1 = 318.
    EXPECT_EQ(m_display->tilePicture(4)->geometry(), QRect(400, 318, 354, 265));
}

// Stretched to fill, the tiles are those of the older arrangement for a 720 x 512 frame.
TEST_F(ClientDisplayTest, StretchedTilesTakeTheComputedGeometry)
{
    m_display->SetDisplayMode(TClientDisplay::Quad);
    m_display->setStretchToFill(true);
    EXPECT_EQ(m_display->titleBar(3)->geometry(), QRect(5, 167, 202, 17));
    EXPECT_EQ(m_display->tilePicture(3)->geometry(), QRect(5, 185, 202, 132));
    EXPECT_EQ(m_display->statusBar(3)->geometry(), QRect(5, 317, 202, 17));

    m_host.resize(800, 600);
    QResizeEvent resize(QSize(800, 600), QSize(416, 334));
    QApplication::sendEvent(&m_host, &resize);
    // Stretched, the picture takes the full half-panel width of 400 instead of 354, with its own
    // height.
    EXPECT_EQ(m_display->tilePicture(4)->geometry(), QRect(400, 318, 400, 260));
    m_display->setStretchToFill(false);
    // Turning stretch off rearranges at once, without another resize event.
    EXPECT_EQ(m_display->tilePicture(4)->geometry(), QRect(400, 318, 354, 265));
}

TEST_F(ClientDisplayTest, ToolbarOnlyInFullScreenStretch)
{
    struct Case
    {
        bool fullScreen, maintain, visible;
    };
    // Only full screen with the aspect ratio not kept shows the toolbar; ArrangeTiles is called
    // after each pair of setters so the visibility is recomputed.
    for (const Case c :
         {Case{false, false, false}, Case{false, true, false}, Case{true, true, false}, Case{true, false, true}}) {
        m_display->setFullScreen(c.fullScreen);
        m_display->setMaintainAspectRatio(c.maintain);
        m_display->ArrangeTiles();
        EXPECT_EQ(!m_display->toolbar()->isHidden(), c.visible) << c.fullScreen << c.maintain;
    }
    // Docked at the bottom, in the strip left free below the tiles.
    EXPECT_EQ(m_display->toolbar()->geometry(), QRect(0, 334 - 24, 416, 24));
    // The loop ends on the visible case, so the toolbar still holds the bottom 24 pixels and the
    // single tile's status bar ends just above it, at 310.
    m_display->SetDisplayMode(TClientDisplay::Full);
    EXPECT_EQ(m_display->statusBar(1)->geometry().bottom() + 1, 334 - 24);
}

TEST_F(ClientDisplayTest, EmptySlotsLogTheirOwnLine)
{
    // Each button's log line names its slot: Multi reports OnToolbarQuad, and Rewind and Forward
    // carry a Click suffix.
    const std::pair<Button, const char*> cases[] = {
        {Button::Pause, "OnToolbarPause"},
        {Button::Rewind, "OnToolbarRewindClick"},
        {Button::FrameReview, "OnToolbarFrameReview"},
        {Button::Play, "OnToolbarPlay"},
        {Button::Forward, "OnToolbarForwardClick"},
        {Button::FrameAdvance, "OnToolbarFrameAdvance"},
        {Button::Full, "OnToolbarFull"},
        {Button::Multi, "OnToolbarQuad"},
        {Button::Live, "OnToolbarLive"},
    };
    for (const auto& [button, name] : cases) {
        // Cleared per case, so each trigger must write exactly one line at level 8.
        m_lines.clear();
        m_display->toolbarAction(button)->trigger();
        EXPECT_EQ(m_lines,
                  QStringList{QStringLiteral("8 ClientDisplay: %1 Handler not defined").arg(QLatin1String(name))});
    }
    m_lines.clear();
    // Called directly with a null sender; without handlers each speed change logs its own line, in
    // call order.
    m_display->DoSpeedChangeFF(nullptr, 3);
    m_display->DoSpeedChangeREW(nullptr, 3);
    EXPECT_EQ(m_lines, (QStringList{QStringLiteral("8 ClientDisplay: OnSpeedChangeFF Handler not defined"),
                                    QStringLiteral("8 ClientDisplay: OnSpeedChangeREW Handler not defined")}));
}

TEST_F(ClientDisplayTest, ButtonsRaiseTheirSlots)
{
    QStringList raised;
    // Builds one recording handler per slot name; the handlers write into the local list by
    // reference.
    auto note = [&raised](const char* name) {
        return [&raised, name](QObject*) {
            raised << QLatin1String(name);
        };
    };
    m_display->OnToolbarPause = note("pause");
    m_display->OnToolbarPlay = note("play");
    m_display->OnToolbarLive = note("live");
    m_display->OnToolbarFull = note("full");
    m_display->OnToolbarQuad = note("quad");
    m_display->OnToolbarFrameReview = note("review");
    m_display->OnToolbarFrameAdvance = note("advance");
    m_display->OnSpeedChangeFF = [&raised](QObject*, int speed) {
        raised << QStringLiteral("ff %1").arg(speed);
    };
    m_display->OnSpeedChangeREW = [&raised](QObject*, int speed) {
        raised << QStringLiteral("rew %1").arg(speed);
    };
    // OnToolbarRewindClick and OnToolbarForwardClick stay unset, yet nothing is logged: those
    // presses reach the speed slots instead, each with -6.
    for (Button b : {Button::Pause, Button::Rewind, Button::FrameReview, Button::Play, Button::Forward,
                     Button::FrameAdvance, Button::Live, Button::Full, Button::Multi})
        m_display->toolbarAction(b)->trigger();
    // Rewind and Forward always ask for the next speed.
    EXPECT_EQ(raised, (QStringList{QStringLiteral("pause"), QStringLiteral("rew -6"), QStringLiteral("review"),
                                   QStringLiteral("play"), QStringLiteral("ff -6"), QStringLiteral("advance"),
                                   QStringLiteral("live"), QStringLiteral("full"), QStringLiteral("quad")}));
    EXPECT_TRUE(m_lines.isEmpty());
}

TEST_F(ClientDisplayTest, CheckButtonsFormTwoRadioGroups)
{
    // Live, Play and the other play-state buttons share one radio group: pressing Play releases
    // Live.
    m_display->toolbarAction(Button::Live)->trigger();
    m_display->toolbarAction(Button::Full)->trigger();
    m_display->toolbarAction(Button::Play)->trigger();
    EXPECT_TRUE(m_display->toolbarAction(Button::Play)->isChecked());
    EXPECT_FALSE(m_display->toolbarAction(Button::Live)->isChecked());
    // The layout pair is a group of its own.
    EXPECT_TRUE(m_display->toolbarAction(Button::Full)->isChecked());
    // Multi releases Full but leaves the play group's Play pressed.
    m_display->toolbarAction(Button::Multi)->trigger();
    EXPECT_FALSE(m_display->toolbarAction(Button::Full)->isChecked());
    EXPECT_TRUE(m_display->toolbarAction(Button::Play)->isChecked());
}

TEST_F(ClientDisplayTest, PauseButtonsAndPressedStates)
{
    // The frame-step buttons start hidden.
    EXPECT_FALSE(m_display->toolbarAction(Button::FrameReview)->isVisible());
    m_display->SetDisplayMode(TClientDisplay::Nine);
    // Pause buttons swap Rewind and Forward for FrameReview and FrameAdvance; false swaps them
    // back.
    m_display->SetPauseButtons(true);
    EXPECT_FALSE(m_display->toolbarAction(Button::Rewind)->isVisible());
    EXPECT_FALSE(m_display->toolbarAction(Button::Forward)->isVisible());
    EXPECT_TRUE(m_display->toolbarAction(Button::FrameReview)->isVisible());
    EXPECT_TRUE(m_display->toolbarAction(Button::FrameAdvance)->isVisible());
    // The layout pair follows the mode: Nine is a multi-tile layout, so Multi is pressed.
    EXPECT_TRUE(m_display->toolbarAction(Button::Multi)->isChecked());
    m_display->SetPauseButtons(false);
    EXPECT_TRUE(m_display->toolbarAction(Button::Rewind)->isVisible());
    EXPECT_FALSE(m_display->toolbarAction(Button::FrameAdvance)->isVisible());

    // Outside playback Live is pressed whatever the play mode; in playback, modes 0 to 3 press
    // Play, Rewind, Forward and Pause.
    const std::tuple<bool, int, Button> cases[] = {{false, 2, Button::Live},
                                                   {true, 0, Button::Play},
                                                   {true, 1, Button::Rewind},
                                                   {true, 2, Button::Forward},
                                                   {true, 3, Button::Pause}};
    for (const auto& [playback, playMode, pressed] : cases) {
        m_display->PressPlayStateButton(playback, playMode);
        EXPECT_TRUE(m_display->toolbarAction(pressed)->isChecked()) << playback << playMode;
    }
    // An unknown play mode presses nothing new.
    m_display->PressPlayStateButton(true, 7);
    // Pause, pressed by the last case, stays pressed.
    EXPECT_TRUE(m_display->toolbarAction(Button::Pause)->isChecked());
}

TEST_F(ClientDisplayTest, PicturesGoOnlyIntoFlaggedTilesOfTheLayout)
{
    m_display->SetDisplayMode(TClientDisplay::Quad);
    // Tile 2 keeps its default camera 2, so camera 2 now shows in tiles 2 and 4.
    m_display->tileCameras().setCamera(TClientDisplay::Quad, 4, 2);
    DecodedPicture picture;
    picture.camera = 2;
    picture.tiles[0] = true; // flagged under an older snapshot: tile 1 shows camera 1 now
    picture.tiles[1] = true;
    picture.tiles[3] = true;
    picture.tiles[6] = true; // not a tile of the quad layout
    picture.image = QImage(64, 48, QImage::Format_RGB32);
    picture.image.fill(Qt::red);
    picture.jpeg = QByteArray("jpeg-bytes");
    picture.details.title = QStringLiteral("Gate");
    picture.details.timeText = QStringLiteral("12:00:01");
    picture.details.dateText = QStringLiteral("13/12/26");

    // Read before the call so the check holds whatever earlier tests painted; painting two tiles
    // counts once.
    const quint64 paintedBefore = PictureStats::instance().painted.load();
    // The picture's tile flags are checked against the current table: tile 1 shows camera 1 and
    // tile 7 is outside Quad, so only tiles 2 and 4 are painted.
    m_display->showPicture(picture);
    EXPECT_EQ(PictureStats::instance().painted.load(), paintedBefore + 1);
    for (int tile = 1; tile <= 16; ++tile) {
        const bool expected = tile == 2 || tile == 4;
        EXPECT_EQ(m_display->tilePicture(tile)->hasImage(), expected) << tile;
        // The JPEG bytes are kept only for painted tiles.
        EXPECT_EQ(m_display->lastJpeg(tile).isEmpty(), !expected) << tile;
        EXPECT_EQ(m_display->titleBar(tile)->text() == QLatin1String("Gate"), expected) << tile;
    }
    // Status text is the time, a space, then the date.
    EXPECT_EQ(m_display->statusBar(4)->text(), QStringLiteral("12:00:01 13/12/26"));

    // A camera failure message replaces the status; clearing empties pictures and labels.
    m_display->setTileStatus(2, QStringLiteral("Camera not available"));
    // Clearing a picture leaves the status text just set in place.
    m_display->clearTilePicture(2);
    EXPECT_FALSE(m_display->tilePicture(2)->hasImage());
    EXPECT_EQ(m_display->statusBar(2)->text(), QStringLiteral("Camera not available"));
    m_display->clearTiles();
    EXPECT_FALSE(m_display->tilePicture(4)->hasImage());
    EXPECT_TRUE(m_display->titleBar(4)->text().isEmpty());
}

TEST_F(ClientDisplayTest, SnapshotCarriesModeCamerasAndTileSizes)
{
    // The camera is set for Quad before the mode changes; the snapshot reports it all the same.
    m_display->tileCameras().setCamera(TClientDisplay::Quad, 3, 9);
    m_display->SetDisplayMode(TClientDisplay::Quad);
    const TileLayoutSnapshot s = m_display->layoutSnapshot();
    // Mode 1 is Quad.
    EXPECT_EQ(s.displayMode, 1);
    EXPECT_EQ(s.tileCount, 4);
    EXPECT_EQ(s.tileCameras[0], 1);
    EXPECT_EQ(s.tileCameras[2], 9);
    // Entries past the layout's tiles hold camera 0 and an empty size.
    EXPECT_EQ(s.tileCameras[4], 0);
    // Tile 3's picture size, 176 x 132, as worked above.
    EXPECT_EQ(s.tileSizes[2], QSize(176, 132));
    EXPECT_EQ(s.tileSizes[4], QSize());
}

// The pictures use the space their tiles are given: a unit's picture, fitted without distortion, covers
// its whole tile in every layout and window size (with the older 720 x 512 tiles it left bars over an eighth
// of each), and what the panel has to spare lies evenly on both sides of the tiles.
TEST_F(ClientDisplayTest, PicturesCoverTheirTiles)
{
    struct Standard
    {
        double pixelAspect;
        QSize picture;
    };
    // A tall, a wide and a large panel.
    const QSize panels[] = {{600, 900}, {1500, 950}, {3000, 2000}};
    for (const Standard standard :
         {Standard{TileGeometry::PalPixelAspect, {704, 576}}, Standard{TileGeometry::NtscPixelAspect, {704, 480}}}) {
        QImage picture(standard.picture, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        m_display->setPixelAspect(standard.pixelAspect);
        for (const QSize panel : panels) {
            m_host.resize(panel);
            for (int mode : {TClientDisplay::Full, TClientDisplay::Quad, TClientDisplay::Nine,
                             TClientDisplay::EightPlusTwo, TClientDisplay::Sixteen}) {
                m_display->SetDisplayMode(mode);
                double tiles = 0;
                double covered = 0;
                QRect all;
                for (int t = 1; t <= TileGeometry::TileCount(mode); ++t) {
                    TilePicture* tile = m_display->tilePicture(t);
                    tile->setImage(picture, PixelShape::DisplayAspect(standard.picture, standard.pixelAspect));
                    // Areas are summed over the layout's tiles, so the 0.98 floor is an
                    // area-weighted coverage that allows for rounding at tile edges.
                    tiles += double(tile->width()) * tile->height();
                    covered += double(tile->pictureArea().width()) * tile->pictureArea().height();
                    // The union of all tiles, to compare the spare space left and right.
                    all |= tile->geometry();
                }
                const std::string what = std::to_string(panel.width()) + "x" + std::to_string(panel.height()) +
                                         " mode " + std::to_string(mode) + " height " +
                                         std::to_string(standard.picture.height());
                EXPECT_GE(covered / tiles, 0.98) << what;
                // Within the pixels that the division into columns leaves over.
                EXPECT_LE(std::abs(all.left() - (panel.width() - 1 - all.right())), TileGeometry::Divisor(mode))
                    << what;
            }
        }
    }
}

// In the smallest window's picture panel sixteen pictures would be narrower than their time and date: the
// tiles widen to show the caption whole, and the pictures keep their shape and the tiles' whole height.
TEST_F(ClientDisplayTest, TilesOfASmallWindowWidenForTheirCaptions)
{
    // The smallest window's panel; sixteen tiles here are narrower than the caption at the
    // picture's shape.
    m_host.resize(414, 362);
    m_display->SetDisplayMode(TClientDisplay::Sixteen);
    QImage picture(704, 576, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString caption = QStringLiteral("23:38:20 13/12/2026");
    for (int t = 1; t <= 16; ++t) {
        TilePicture* tile = m_display->tilePicture(t);
        tile->setImage(picture, PixelShape::DisplayAspect(picture.size(), TileGeometry::PalPixelAspect));
        m_display->setTileStatus(t, caption);
        // Status bars are CaptionBars; the assert stops the test before a null is used.
        auto* status = qobject_cast<CaptionBar*>(m_display->statusBar(t));
        ASSERT_TRUE(status);
        EXPECT_LE(status->fontMetrics().horizontalAdvance(caption),
                  status->contentsRect().width() - 2 * status->indent())
            << t;
        // The picture keeps the tile's full height and is narrower than the tile, so the width was
        // added beyond the picture's shape.
        EXPECT_EQ(tile->pictureArea().height(), tile->height()) << t;
        EXPECT_LT(tile->pictureArea().width(), tile->width()) << t;
    }
}

TEST_F(ClientDisplayTest, ActiveTitleBarColour)
{
    // The colour before any set is the default every tile shares.
    const QColor buttonFace = m_display->titleBarColour(2);
    m_display->setTitleBarColour(2, QColor(255, 0, 0));
    EXPECT_EQ(m_display->titleBarColour(2), QColor(255, 0, 0));
    EXPECT_EQ(m_display->titleBarColour(3), buttonFace);
    // An invalid colour restores the default.
    m_display->setTitleBarColour(2, QColor());
    EXPECT_EQ(m_display->titleBarColour(2), buttonFace);
}

TEST(TileCameras, TablesMasksAndBounds)
{
    TileCameras t;
    // A mask holds one bit per camera shown in the layout: bit c - 1 for camera c. Mode 0 shows
    // camera 1, Quad cameras 1 to 4, Nine 1 to 9, Sixteen 1 to 16.
    EXPECT_EQ(t.mask(0), 0x1u);
    EXPECT_EQ(t.mask(1), 0xFu);
    EXPECT_EQ(t.mask(4), 0x1FFu);
    EXPECT_EQ(t.mask(7), 0xFFFFu);
    t.setCamera(7, 16, 3);
    // Tile 16 now shows camera 3, which tile 3 already shows, so camera 16's bit 15 clears: 0xFFFF
    // becomes 0x7FFF.
    EXPECT_EQ(t.mask(7), 0x7FFFu);
    t.setCamera(1, 2, 17); // out of range becomes camera 1
    EXPECT_EQ(t.camera(1, 2), 1);
    t.setCamera(1, 5, 6); // the quad layout has no fifth tile
    EXPECT_EQ(t.camera(1, 5), 0);
    // By default tile t shows camera t.
    EXPECT_EQ(t.camera(6, 13), 13);
    // The tables of different layouts are independent.
    EXPECT_EQ(t.camera(5, 2), 2);
    // Reset restores the defaults in every layout, undoing the Sixteen change above.
    t.reset();
    EXPECT_EQ(t.camera(7, 16), 16);
}

} // namespace
