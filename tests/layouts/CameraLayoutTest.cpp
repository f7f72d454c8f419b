/*
 * Tests CameraLayout, which keeps a tile-to-camera table for each layout mode, a camera mask
 * derived from each table, a full-screen camera, and the current and last multi-camera modes. Its
 * actions return lists of LayoutEffect values for the caller to carry out. The helpers rebuild a
 * mask from a table, so the tests can check that every stored mask equals the OR of its tiles'
 * camera bits after each change. Most tests start from a logged-in layout, because SetLayoutMode
 * returns no effects without a session. Log text is checked through LogCapture, and picture
 * requests are compared with Messages values built from a PlayState.
 */
#include "layouts/CameraLayout.h"

#include "layouts/PlayState.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using L = CameraLayout;
using E = LayoutEffect;

// Reads tiles 1 through TileCount(mode) in order, so a whole layout can be compared as one vector.
std::vector<int> Table(const CameraLayout& layout, int mode)
{
    std::vector<int> cameras;
    for (int t = 1; t <= CameraLayout::TileCount(mode); ++t)
        cameras.push_back(layout.TileCamera(mode, t));
    return cameras;
}

// Camera c sets bit c-1. For example, cameras {1, 9, 3, 4} give 0x1|0x100|0x4|0x8 = 0x10D. The
// only caller passes table contents.
quint32 MaskOf(const std::vector<int>& cameras)
{
    quint32 mask = 0;
    for (int c : cameras)
        mask |= 1u << (c - 1);
    return mask;
}

// The invariant the mutating tests rely on: each mode's stored mask equals the mask rebuilt from
// its table, and the Full mask holds exactly the bit of FullCamera.
void ExpectInvariant(const CameraLayout& layout)
{
    for (int mode = 0; mode < CameraLayout::ModeCount; ++mode)
        EXPECT_EQ(layout.CameraMask(mode), MaskOf(Table(layout, mode))) << "mode " << mode;
    EXPECT_EQ(layout.CameraMask(L::Full), 1u << (layout.FullCamera() - 1));
}

// Kind and value are matched together, so a SetDisplayMode for a different mode does not count as
// a match.
bool Has(const LayoutEffects& effects, E::Kind kind, int value)
{
    return std::find(effects.begin(), effects.end(), E{kind, value}) != effects.end();
}

// Viewable defaults to all sixteen bits. Cameras are set before logging in, and SetLayoutMode
// yields nothing while logged out.
CameraLayout LoggedInLayout(int cameraCount, quint32 viewable = 0xFFFF)
{
    CameraLayout layout;
    layout.SetUnitCameras(cameraCount, viewable, 0, 0);
    layout.SetLoggedIn(true);
    return layout;
}

TEST(CameraLayoutTest, NewConnectionStateMatchesTheDefaults)
{
    CameraLayout layout;
    EXPECT_EQ(layout.CurrentMode(), L::Full);
    EXPECT_EQ(layout.LastMultiMode(), L::Quad);
    EXPECT_EQ(layout.FullCamera(), 1);
    EXPECT_EQ(layout.Resolution(), L::Hi);
    // Twelve plus one shows camera 13 in its thirteenth tile, so its mask holds 13 bits.
    const std::array<quint32, 8> masks{0x1, 0xF, 0x3F, 0x3F, 0x1FF, 0x3FF, 0x1FFF, 0xFFFF};
    for (int mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(layout.CameraMask(mode), masks[size_t(mode)]) << mode;
        EXPECT_EQ(layout.ActiveTile(mode), 1);
    }
    // The flat table runs full, quad, 5+1, six, 8+2, nine, 12+1, sixteen.
    std::array<quint32, 65> expected{};
    // Running offset into the flat array, carried across all eight tables.
    size_t i = 0;
    for (int count : {1, 4, 6, 6, 10, 9, 13, 16})
        for (int t = 1; t <= count; ++t)
            expected[i++] = quint32(t);
    EXPECT_EQ(layout.Tables(), expected);
}

TEST(CameraLayoutTest, FlatTablePutsEightPlusTwoBeforeNine)
{
    CameraLayout layout;
    layout.SetTileCamera(L::EightPlusTwo, 1, 7);
    layout.SetTileCamera(L::Nine, 1, 8);
    layout.SetTileCamera(L::Sixteen, 16, 5);
    const auto tables = layout.Tables();
    // Offsets: Full 0, quad 1-4, 5+1 5-10, six 11-16, so 8+2 tile 1 is at 17. The ten 8+2 tiles
    // end at 26, so nine tile 1 is at 27, and sixteen tile 16 is the last entry, 64.
    EXPECT_EQ(tables[17], 7u);
    EXPECT_EQ(tables[27], 8u);
    EXPECT_EQ(tables[64], 5u);
}

struct MultiCycleCase
{
    int cameraCount;
    std::vector<int> modes; // the layout after each press of Multi, starting in Full
};

class MultiCycling : public testing::TestWithParam<MultiCycleCase>
{};

// Each press must set the display mode it lands on, request pictures with value 0, and end with
// ClearVideoDisplay as the very last effect.
TEST_P(MultiCycling, FollowsTheCameraCount)
{
    CameraLayout layout = LoggedInLayout(GetParam().cameraCount);
    for (int expected : GetParam().modes) {
        const LayoutEffects effects = layout.MultiButtonClick();
        EXPECT_EQ(layout.CurrentMode(), expected);
        EXPECT_TRUE(Has(effects, E::SetDisplayMode, expected));
        EXPECT_TRUE(Has(effects, E::RequestPictures, 0));
        EXPECT_EQ(effects.back(), (E{E::ClearVideoDisplay}));
    }
}

// The first press always lands on mode 1, because LastMultiMode starts as Quad. With four cameras
// Multi stays in quad. Six cameras cycle through modes 1 to 3 and then wrap, nine cameras reach
// mode 5, and sixteen reach mode 7 before wrapping back to 1.
INSTANTIATE_TEST_SUITE_P(CameraCounts, MultiCycling,
                         testing::Values(MultiCycleCase{4, {1, 1, 1}}, MultiCycleCase{6, {1, 2, 3, 1, 2}},
                                         MultiCycleCase{9, {1, 2, 3, 4, 5, 1}},
                                         MultiCycleCase{16, {1, 2, 3, 4, 5, 6, 7, 1}}));

// After 12+1 is chosen from the menu and Full is entered, Multi returns to 12+1 rather than quad,
// and the next press advances to sixteen.
TEST(CameraLayoutTest, MultiFromFullReturnsToTheLastMultiLayout)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.LayoutMenuItemClick(L::TwelvePlusOne);
    layout.FullButtonClick(true);
    ASSERT_EQ(layout.CurrentMode(), L::Full);
    layout.MultiButtonClick();
    EXPECT_EQ(layout.CurrentMode(), L::TwelvePlusOne);
    layout.MultiButtonClick();
    EXPECT_EQ(layout.CurrentMode(), L::Sixteen);
}

// With the flag true, a Full click while already in Full returns no effects. With the flag false,
// it still emits SetDisplayMode Full.
TEST(CameraLayoutTest, FullButtonActsOnlyOutsideFullButTheToolbarAlways)
{
    CameraLayout layout = LoggedInLayout(16);
    EXPECT_TRUE(layout.FullButtonClick(true).empty());
    EXPECT_TRUE(Has(layout.FullButtonClick(false), E::SetDisplayMode, L::Full));
}

struct LayoutMenuCase
{
    int cameraCount;
    bool ctrl;
    std::array<bool, 8> visible;
};

// Mode 0 is never offered. Four cameras offer only quad, six add modes 2 and 3, nine add modes 4
// and 5, and ten or more offer all seven. With ctrl set, all seven show even for one camera.
TEST(CameraLayoutTest, LayoutMenuShowsWhatTheCameraCountFills)
{
    const std::vector<LayoutMenuCase> cases{
        {4, false, {false, true, false, false, false, false, false, false}},
        {6, false, {false, true, true, true, false, false, false, false}},
        {9, false, {false, true, true, true, true, true, false, false}},
        {10, false, {false, true, true, true, true, true, true, true}},
        {1, true, {false, true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 8; ++mode)
            EXPECT_EQ(CameraLayout::LayoutMenuItemVisible(mode, c.cameraCount, c.ctrl), c.visible[size_t(mode)])
                << "count " << c.cameraCount << " ctrl " << c.ctrl << " mode " << mode;
}

// With cameras 1-3 viewable, each table cycles through them in order: tile t gets camera ((t-1)
// mod 3)+1, so quad ends in camera 1 again. The only effect is PublishTileCameras.
TEST(CameraLayoutTest, ThreeViewableCamerasRepeatThroughEveryTable)
{
    CameraLayout layout = LoggedInLayout(3, 0x7);
    LogCapture log;
    const LayoutEffects effects = layout.SetInitialCameras();
    EXPECT_EQ(effects, (LayoutEffects{{E::PublishTileCameras}}));
    EXPECT_EQ(layout.FullCamera(), 1);
    EXPECT_EQ(Table(layout, L::Quad), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(Table(layout, L::Sixteen), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(Table(layout, L::EightPlusTwo), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
    ExpectInvariant(layout);
    EXPECT_EQ(log.count(QStringLiteral("SetInitialCameras : Setting Full camera mask to 1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Initial Full Camera Mask :1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Initial 8+2  Camera Mask :7")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Initial 16   Camera Mask :7")), 1);
    // The eight mask lines come in the order full, quad, 5+1, six, 8+2, nine, 12+1, sixteen.
    QStringList maskLines;
    // left(12) keeps the padded label, such as "Initial 5+1 ", which shows that the log follows
    // flat-table order (8+2 before nine) rather than mode numbers.
    for (const QString& line : log.texts())
        if (line.startsWith(QStringLiteral("Initial ")))
            maskLines << line.left(12);
    EXPECT_EQ(maskLines, (QStringList{QStringLiteral("Initial Full"), QStringLiteral("Initial Quad"),
                                      QStringLiteral("Initial 5+1 "), QStringLiteral("Initial Six "),
                                      QStringLiteral("Initial 8+2 "), QStringLiteral("Initial Nine"),
                                      QStringLiteral("Initial 12+1"), QStringLiteral("Initial 16  ")}));
}

// Viewable 0xA means cameras 2 and 4. The full camera becomes the lowest viewable one, tables
// alternate 2, 4, and the active quad tile selected as 3 is reset to 1. Every multi table has at
// least two tiles, so every multi mask is 0xA.
TEST(CameraLayoutTest, InitialCamerasTwoAndFour)
{
    CameraLayout layout = LoggedInLayout(4, 0xA);
    layout.LayoutMenuItemClick(L::Quad);
    layout.SelectTile(3);
    layout.SetInitialCameras();
    EXPECT_EQ(layout.FullCamera(), 2);
    EXPECT_EQ(layout.CameraMask(L::Full), 0x2u);
    EXPECT_EQ(Table(layout, L::Quad), (std::vector<int>{2, 4, 2, 4}));
    EXPECT_EQ(Table(layout, L::Nine), (std::vector<int>{2, 4, 2, 4, 2, 4, 2, 4, 2}));
    EXPECT_EQ(layout.ActiveTile(L::Quad), 1);
    for (int mode = 1; mode < 8; ++mode)
        EXPECT_EQ(layout.CameraMask(mode), 0xAu);
}

// With only camera 16 viewable (0x8000), every tile of every table holds 16.
TEST(CameraLayoutTest, InitialCamerasOnlySixteen)
{
    CameraLayout layout = LoggedInLayout(16, 0x8000);
    layout.SetInitialCameras();
    EXPECT_EQ(layout.FullCamera(), 16);
    for (int mode = 0; mode < 8; ++mode) {
        const auto table = Table(layout, mode);
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](int c) { return c == 16; })) << mode;
        EXPECT_EQ(layout.CameraMask(mode), 0x8000u);
    }
}

// With no viewable camera, the only effect is WarnNoCameras, and even the camera 9 set by hand in
// quad tile 2 stays.
TEST(CameraLayoutTest, NoViewableCameraWarnsAndChangesNothing)
{
    CameraLayout layout = LoggedInLayout(4, 0);
    layout.SetTileCamera(L::Quad, 2, 9);
    const auto before = layout.Tables();
    EXPECT_EQ(layout.SetInitialCameras(), (LayoutEffects{{E::WarnNoCameras}}));
    EXPECT_EQ(layout.Tables(), before);
}

// Tile 2 of quad is active, so camera 9 replaces camera 2 there: {1, 9, 3, 4} gives mask 0x10D.
// The five effects must come in exactly this order, and the channel id set earlier appears in the
// log line.
TEST(CameraLayoutTest, ChangeCameraFillsTheActiveTile)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.SetChannelId(77);
    layout.LayoutMenuItemClick(L::Quad);
    layout.SelectTile(2);
    LogCapture log;
    const LayoutEffects effects = layout.ChangeCamera(9);
    EXPECT_EQ(effects, (LayoutEffects{{E::ClearPosText},
                                      {E::PublishTileCameras},
                                      {E::PressCameraButton, 9},
                                      {E::CheckTelemetryEnabled},
                                      {E::RequestPictures}}));
    EXPECT_EQ(Table(layout, L::Quad), (std::vector<int>{1, 9, 3, 4}));
    EXPECT_EQ(layout.CurrentMask(), 0x10Du);
    EXPECT_EQ(log.count(QStringLiteral("Change camera : Cam = 9 ID = 77")), 1);
    EXPECT_EQ(log.count(QStringLiteral("ChangeCamera()")), 1);
}

// In Full, ChangeCamera moves the full camera itself: camera 5 gives mask 0x10. Camera 17 is past
// sixteen, so it yields no effects and leaves camera 5.
TEST(CameraLayoutTest, ChangeCameraInFullMovesTheFullMask)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.ChangeCamera(5);
    EXPECT_EQ(layout.FullCamera(), 5);
    EXPECT_EQ(layout.CurrentMask(), 0x10u);
    EXPECT_TRUE(layout.ChangeCamera(17).empty());
    EXPECT_EQ(layout.FullCamera(), 5);
}

// Tile 3 of nine holds camera 12, so a double click enters Full on camera 12 (bit 11, 0x800). A
// second double click returns to nine with its table unchanged. The trailing three effects come in
// a different order in each direction.
TEST(CameraLayoutTest, DoubleClickGoesIntoFullAndBack)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.LayoutMenuItemClick(L::Nine);
    layout.SetTileCamera(L::Nine, 3, 12);
    const auto nineBefore = Table(layout, L::Nine);

    const LayoutEffects in = layout.ToggleFullOnDoubleClick(3);
    EXPECT_EQ(layout.CurrentMode(), L::Full);
    EXPECT_EQ(layout.FullCamera(), 12);
    EXPECT_EQ(layout.CurrentMask(), 0x800u);
    EXPECT_TRUE(Has(in, E::SetDisplayMode, L::Full));
    EXPECT_TRUE(Has(in, E::PressCameraButton, 12));
    EXPECT_EQ(std::vector<LayoutEffect>(in.end() - 3, in.end()),
              (LayoutEffects{{E::PressFullButton}, {E::PressLayoutButton}, {E::ClearVideoDisplay}}));

    const LayoutEffects out = layout.ToggleFullOnDoubleClick(1);
    EXPECT_EQ(layout.CurrentMode(), L::Nine);
    EXPECT_EQ(Table(layout, L::Nine), nineBefore);
    EXPECT_TRUE(Has(out, E::SetDisplayMode, L::Nine));
    EXPECT_EQ(std::vector<LayoutEffect>(out.end() - 3, out.end()),
              (LayoutEffects{{E::ClearVideoDisplay}, {E::PressMultiButton}, {E::PressLayoutButton}}));
    ExpectInvariant(layout);
}

// The nine effects are checked as one exact list. Note that CheckTelemetryEnabled appears twice.
// When logged out, the mode still changes but no effects come back.
TEST(CameraLayoutTest, SetLayoutModeRunsItsStepsInOrderOnlyWhileLoggedIn)
{
    CameraLayout layout = LoggedInLayout(16);
    const LayoutEffects effects = layout.SetLayoutMode(L::Six);
    EXPECT_EQ(effects, (LayoutEffects{{E::PublishActiveTile, 1},
                                      {E::CheckTelemetryEnabled},
                                      {E::HighlightActiveQuadrant, 1},
                                      {E::PressCameraButton, 1},
                                      {E::SetDisplayMode, L::Six},
                                      {E::PublishTileCameras},
                                      {E::CheckTelemetryEnabled},
                                      {E::RequestPictures},
                                      {E::ClearVideoDisplay}}));

    layout.SetLoggedIn(false);
    EXPECT_TRUE(layout.SetLayoutMode(L::Nine).empty());
    EXPECT_EQ(layout.CurrentMode(), L::Nine);
}

// Quad is set again before each bad value, so the switch to Full is actually observed each time.
// The values -1, 8 and 1000 all fall outside modes 0-7.
TEST(CameraLayoutTest, LayoutOutOfRangeBecomesFullWithoutFurtherAction)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.LayoutMenuItemClick(L::Quad);
    for (int mode : {-1, 8, 1000}) {
        layout.SetLayoutMode(L::Quad);
        EXPECT_TRUE(layout.SetLayoutMode(mode).empty());
        EXPECT_EQ(layout.CurrentMode(), L::Full);
    }
}

// A camera outside 1-16 is stored as camera 1 in the given tile. A tile outside quad's 1-4 writes
// to tile 1 instead: {99, 9} puts 9 in tile 1, and {2, -3} puts 1 in tile 2. Camera 8 is preloaded
// into tiles 1 and 2, so each write is visible.
TEST(CameraLayoutTest, OutOfRangeCameraAndTileBecomeOne)
{
    struct Case
    {
        int tile;
        int camera;
        int expectedTile;
    };
    for (const Case& c : {Case{2, 0, 2}, Case{2, 17, 2}, Case{0, 9, 1}, Case{99, 9, 1}, Case{2, -3, 2}}) {
        CameraLayout layout;
        layout.SetTileCamera(L::Quad, 2, 8);
        layout.SetTileCamera(L::Quad, 1, 8);
        layout.SetTileCamera(L::Quad, c.tile, c.camera);
        const int expectedCamera = (c.camera >= 1 && c.camera <= 16) ? c.camera : 1;
        EXPECT_EQ(layout.TileCamera(L::Quad, c.expectedTile), expectedCamera) << c.tile << " " << c.camera;
        ExpectInvariant(layout);
    }
    CameraLayout layout;
    // Full camera 40 is out of range and becomes 1; camera 6 then gives bit 5, 0x20.
    layout.SetFullCamera(40);
    EXPECT_EQ(layout.FullCamera(), 1);
    layout.SetFullCamera(6);
    EXPECT_EQ(layout.CameraMask(L::Full), 0x20u);
}

// Without a session, SelectTile only returns the highlight, and the active tile stays at 1.
TEST(CameraLayoutTest, SelectTileWithoutSessionOnlyHighlights)
{
    CameraLayout layout;
    layout.SetLayoutMode(L::Quad);
    EXPECT_EQ(layout.SelectTile(3), (LayoutEffects{{E::HighlightActiveQuadrant, 3}}));
    EXPECT_EQ(layout.ActiveTile(L::Quad), 1);
}

// Only camera 1 is viewable, so selecting tile 2 (camera 2) activates and highlights it but
// presses no button for camera 2.
TEST(CameraLayoutTest, HighlightPressesOnlyViewableCamerasInMultiLayouts)
{
    CameraLayout layout = LoggedInLayout(4, 0x1);
    layout.LayoutMenuItemClick(L::Quad);
    const LayoutEffects effects = layout.SelectTile(2);
    EXPECT_EQ(layout.ActiveTile(L::Quad), 2);
    EXPECT_FALSE(Has(effects, E::PressCameraButton, 2));
    EXPECT_TRUE(Has(effects, E::HighlightActiveQuadrant, 2));
}

TEST(CameraLayoutTest, MasksAlwaysEqualTheTables)
{
    CameraLayout layout = LoggedInLayout(16);
    // The fixed seed makes any failing sequence repeat exactly.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> op(0, 6);
    // The range -2..18 deliberately includes invalid tiles, cameras and modes. Since C++ remainder
    // keeps the sign, any % 9 spans modes -2..8, covering both ends outside 0-7.
    std::uniform_int_distribution<int> any(-2, 18);
    for (int step = 0; step < 2000; ++step) {
        switch (op(random)) {
        case 0:
            layout.ChangeCamera(any(random));
            break;
        case 1:
            layout.SelectTile(any(random));
            break;
        case 2:
            layout.SetTileCamera(any(random) % 9, any(random), any(random));
            break;
        case 3:
            layout.SetLayoutMode(any(random) % 9);
            break;
        case 4:
            layout.ToggleFullOnDoubleClick(any(random));
            break;
        case 5:
            // mt19937 yields 32-bit values, and masking keeps the sixteen camera bits.
            layout.SetUnitCameras(16, quint32(random()) & 0xFFFF, 0, 0);
            layout.ReplaceNonViewableCameras();
            break;
        default:
            layout.SetFullCamera(any(random));
            break;
        }
        ExpectInvariant(layout);
        // Stops at the first broken step, so the report names it instead of repeating failures
        // 2000 times.
        if (testing::Test::HasFailure())
            FAIL() << "after step " << step;
    }
}

TEST(CameraLayoutTest, NonViewableCamerasMoveToTheLowestViewable)
{
    CameraLayout layout;
    layout.SetUnitCameras(16, 0xA, 0, 0);
    // Cameras 1 and 3 are not viewable, so each moves to camera 2: quad {1, 2, 3, 4} becomes {2,
    // 2, 2, 4}, and full camera 1 becomes 2. A second call finds nothing to change and returns
    // false.
    EXPECT_TRUE(layout.ReplaceNonViewableCameras());
    EXPECT_EQ(layout.FullCamera(), 2);
    EXPECT_EQ(Table(layout, L::Quad), (std::vector<int>{2, 2, 2, 4}));
    EXPECT_EQ(layout.CameraMask(L::Quad), 0xAu);
    EXPECT_FALSE(layout.ReplaceNonViewableCameras());

    layout.SetUnitCameras(16, 0x8000, 0, 0);
    layout.ReplaceNonViewableCameras();
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(layout.CameraMask(mode), 0x8000u);

    // With nothing viewable, nothing is replaced and the full camera keeps the 16 set just before.
    layout.SetUnitCameras(16, 0, 0, 0);
    EXPECT_FALSE(layout.ReplaceNonViewableCameras());
    EXPECT_EQ(layout.FullCamera(), 16);
    // Only cameras a unit cannot have: nothing on screen can be replaced.
    layout.SetUnitCameras(16, 0x80000000u, 0, 0);
    EXPECT_FALSE(layout.ReplaceNonViewableCameras());
    EXPECT_EQ(layout.FullCamera(), 16);
}

TEST(CameraLayoutTest, PictureRequestFollowsThePlayState)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.LayoutMenuItemClick(L::Six);
    PlayState play;
    // The six-tile mode gives mask 0x3F. Hi resolution is sent as 2 and Lo as 0 (Med gives 1
    // below).
    EXPECT_EQ(layout.PictureRequest(play), Messages::LiveImageControl(0x3F, 2));

    layout.SetResolution(L::Lo);
    EXPECT_EQ(layout.PictureRequest(play), Messages::LiveImageControl(0x3F, 0));

    play.RewindCommand(0x3F, true); // enters playback
    play.RewindDoubleClick(0x3F);   // slider 7
    // In playback, the request switches to recorded images, rewinding at speed -7 over an open
    // range from 0 to OpenEnd.
    const auto request = layout.PictureRequest(play);
    EXPECT_EQ(request.mode, Messages::RecordedImages);
    EXPECT_EQ(request.cameraMask, 0x3Fu);
    EXPECT_EQ(request.resolutionOrPlayMode, PlayState::Rewind);
    EXPECT_EQ(request.speed, -7);
    EXPECT_EQ(request.from.toU64(), 0u);
    EXPECT_EQ(request.to.toU64(), UnitClock::OpenEnd);
}

TEST(CameraLayoutTest, ResolutionButtonsSendOneLiveRequestWithTheLayoutMask)
{
    CameraLayout layout = LoggedInLayout(16);
    layout.SetChannelId(5);
    layout.LayoutMenuItemClick(L::Quad);
    LogCapture log;
    EXPECT_EQ(layout.SetResolution(L::Med), Messages::LiveImageControl(0xF, 1));
    EXPECT_EQ(log.count(QStringLiteral("Changing to Med Res, Channel ID = 5")), 1);
    // An out-of-range resolution 7 still yields the Med request, with quad's mask 0xF.
    EXPECT_EQ(layout.SetResolution(7), Messages::LiveImageControl(0xF, 1));
}

TEST(CameraLayoutTest, TelemetryVisibilityRule)
{
    CameraLayout layout;
    // The third argument 0x2 marks camera 2 only, so full camera 1 shows neither control until
    // camera 2 is chosen.
    layout.SetUnitCameras(16, 0xFFFF, 0x2, 0);
    using V = CameraLayout::TelemetryVisibility;
    EXPECT_EQ(layout.TelemetryVisibilityFor(false, false), (V{false, false})); // camera 1 has none
    layout.SetFullCamera(2);
    EXPECT_EQ(layout.TelemetryVisibilityFor(false, false), (V{true, false}));
    EXPECT_EQ(layout.TelemetryVisibilityFor(false, true), (V{false, true}));
    EXPECT_EQ(layout.TelemetryVisibilityFor(true, false), (V{false, false}));
}

TEST(CameraLayoutTest, CameraMenuHidesNonViewableAndUnchecksFailed)
{
    CameraLayout layout;
    // Cameras 1-3 are viewable and camera 2 is failed: camera 1 is visible and checked, camera 2
    // is unchecked, and camera 4 is hidden.
    layout.SetUnitCameras(4, 0x7, 0, 0x2);
    EXPECT_TRUE(layout.CameraMenuItemState(1).visible);
    EXPECT_TRUE(layout.CameraMenuItemState(1).checked);
    EXPECT_FALSE(layout.CameraMenuItemState(2).checked);
    EXPECT_FALSE(layout.CameraMenuItemState(4).visible);
}

} // namespace

namespace {

TEST(CameraLayoutTest, IsCameraInMaskReadsBitCameraMinusOne)
{
    EXPECT_TRUE(CameraLayout::IsCameraInMask(1, 0x1));
    EXPECT_FALSE(CameraLayout::IsCameraInMask(2, 0x1));
    EXPECT_TRUE(CameraLayout::IsCameraInMask(16, 0x8000));
    EXPECT_FALSE(CameraLayout::IsCameraInMask(15, 0x8000));
    // Cameras outside 1-32 read false even against a mask with all bits set.
    for (int outside : {0, -1, 33, 1000})
        EXPECT_FALSE(CameraLayout::IsCameraInMask(outside, 0xFFFFFFFF)) << outside;
}

} // namespace
