#include "video/ui/TileGeometry.h"

#include <gtest/gtest.h>

using namespace TileGeometry;

namespace {

struct FitCase
{
    const char* name;
    int panelWidth, panelHeight, reserve;
    double aspect;
    bool fullScreen, maintain;
    VideoArea expected;
};

class FitVideoAreaTest : public ::testing::TestWithParam<FitCase>
{};

TEST_P(FitVideoAreaTest, ComputesTheTileArea)
{
    const FitCase& c = GetParam();
    const VideoArea a = FitVideoArea(c.panelWidth, c.panelHeight, c.reserve, c.aspect, c.fullScreen, c.maintain);
    EXPECT_EQ(a.x0, c.expected.x0);
    EXPECT_EQ(a.y0, c.expected.y0);
    EXPECT_EQ(a.width, c.expected.width);
    EXPECT_EQ(a.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, FitVideoAreaTest,
    ::testing::Values(
        // The worked example: height capped at PH - reserve, area centred horizontally.
        FitCase{"QuadWorkedExample", 416, 334, 70, PalPixelAspect, false, false, {5, 0, 405, 264}},
        // A tall panel: full width, centred vertically.
        FitCase{"TallPanelPal", 800, 900, 35, PalPixelAspect, false, false, {0, 172, 800, 520}},
        FitCase{"WidePanelPal", 1200, 500, 35, PalPixelAspect, false, false, {243, 0, 714, 465}},
        // NTSC uses the 448-line frame.
        FitCase{"NtscCapped", 800, 600, 70, NtscPixelAspect, false, false, {13, 0, 774, 530}},
        FitCase{"NtscTall", 800, 900, 140, NtscPixelAspect, false, false, {0, 106, 800, 547}},
        // Stretch: the whole panel but the reserve and the toolbar strip.
        FitCase{"StretchPal", 800, 600, 140, PalPixelAspect, true, false, {0, 0, 800, 436}},
        FitCase{"StretchNtsc", 640, 480, 35, NtscPixelAspect, true, false, {0, 0, 640, 421}},
        // Full screen keeping proportions behaves as the normal window does.
        FitCase{"FullScreenKeepingAspect", 800, 600, 140, PalPixelAspect, true, true, {47, 0, 706, 460}},
        // Only the exact PAL factor selects 512 lines: a nearby value is uses the 448-line frame.
        FitCase{"NearlyPalIsNotPal", 800, 900, 35, 1.0925925, false, false, {0, 205, 800, 455}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase
{
    int mode;
    int tiles;
    VideoArea area;      // the panel's fitted area at 800 x 600, PAL
    TilePlacement first; // the first placement returned
    TilePlacement last;
};

class ArrangeTilesTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(ArrangeTilesTest, PlacesEveryTileOfTheLayout)
{
    const LayoutCase& c = GetParam();
    const VideoArea area = FitVideoArea(800, 600, Reserve(c.mode), PalPixelAspect, false, false);
    EXPECT_EQ(area, c.area);
    const auto tiles = ArrangeTiles(c.mode, area);
    ASSERT_EQ(int(tiles.size()), c.tiles);
    EXPECT_EQ(tiles.front(), c.first);
    EXPECT_EQ(tiles.back(), c.last);
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i].tile, int(i) + 1);
}

// Expected figures: {tile, left, width, title top, picture top, picture height, status top}.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArrangeTilesTest,
    ::testing::Values(
        LayoutCase{0, 1, {0, 22, 800, 520}, {1, 0, 800, 22, 40, 520, 560}, {1, 0, 800, 22, 40, 520, 560}},
        LayoutCase{1, 4, {0, 5, 800, 520}, {1, 0, 400, 5, 23, 260, 283}, {4, 400, 400, 300, 318, 260, 578}},
        // Five plus one: the big tile 1 and tile 6 share the bottom status line.
        LayoutCase{2, 6, {20, 0, 759, 494}, {1, 20, 506, 198, 215, 363, 577}, {6, 526, 253, 396, 413, 164, 577}},
        // Six leaves the third row empty.
        LayoutCase{3, 6, {20, 0, 759, 494}, {1, 20, 253, 0, 18, 164, 182}, {6, 526, 253, 199, 217, 164, 381}},
        LayoutCase{4, 9, {20, 0, 759, 494}, {1, 20, 253, 0, 18, 164, 182}, {9, 526, 253, 398, 416, 164, 580}},
        // Eight plus two: two half-size tiles below two rows; 35 pixels stay unused at the bottom.
        LayoutCase{5, 10, {47, 0, 706, 460}, {1, 47, 176, 0, 18, 115, 133}, {10, 400, 353, 300, 318, 230, 548}},
        // Twelve plus one: the double tile in the centre of the ring.
        LayoutCase{6, 13, {47, 0, 706, 460}, {1, 47, 176, 0, 18, 115, 133}, {13, 223, 353, 150, 168, 264, 432}},
        LayoutCase{7, 16, {47, 0, 706, 460}, {1, 47, 176, 0, 18, 115, 133}, {16, 575, 176, 450, 468, 115, 583}}));

TEST(ArrangeTiles, WorkedExampleTileThree)
{
    const auto tiles = ArrangeTiles(1, VideoArea{5, 0, 405, 264});
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[2], (TilePlacement{3, 5, 202, 167, 185, 132, 317}));
    EXPECT_EQ(tiles[1].left, 5 + 202);
}

TEST(ArrangeTiles, TwelvePlusOneRingPositions)
{
    const VideoArea a{0, 0, 400, 400}; // w = h = 100
    const auto tiles = ArrangeTiles(6, a);
    ASSERT_EQ(tiles.size(), 13u);
    // (column, row) of the twelve ring tiles.
    const int expected[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {3, 1},
                                 {0, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tiles[size_t(i)].left, expected[i][0] * 100) << "tile " << i + 1;
        EXPECT_EQ(tiles[size_t(i)].titleTop, expected[i][1] * 135) << "tile " << i + 1;
    }
}

TEST(ArrangeTiles, FivePlusOneSmallTilesUseTheTighterPitch)
{
    const auto tiles = ArrangeTiles(2, VideoArea{0, 0, 300, 300}); // w = h = 100
    ASSERT_EQ(tiles.size(), 6u);
    // Tiles 2, 3, 4 on row 0; 5 and 6 down the right-hand column at a pitch of h + 34.
    EXPECT_EQ(tiles[1].left, 0);
    EXPECT_EQ(tiles[3].left, 200);
    EXPECT_EQ(tiles[4].titleTop, 134);
    EXPECT_EQ(tiles[5].titleTop, 268);
    EXPECT_EQ(tiles[5].pictureTop, 285);
}

TEST(ArrangeTiles, ModeOutsideTheEightLayoutsPlacesNothing)
{
    EXPECT_TRUE(ArrangeTiles(8, VideoArea{0, 0, 800, 600}).empty());
    EXPECT_TRUE(ArrangeTiles(-1, VideoArea{0, 0, 800, 600}).empty());
    EXPECT_EQ(TileCount(8), 0);
}

// The tile area in the pictures' own shape: as wide as the panel unless that is too tall, then as high as
// the room above the bars; centred either way.
TEST(FitPictureShapedArea, TakesThePicturesShapeCentred)
{
    struct Row
    {
        int panelWidth, panelHeight, reserve;
        double aspect;
        VideoArea expected;
    };
    const Row rows[] = {
        {416, 334, 70, FrameAspect(PalPixelAspect), {31, 0, 353, 264}},      // height-bound
        {800, 900, 35, FrameAspect(PalPixelAspect), {0, 133, 800, 599}},     // width-bound
        {1500, 950, 140, FrameAspect(NtscPixelAspect), {210, 0, 1080, 810}}, // NTSC is 4 : 3
        {400, 300, 100, 4.0 / 3.0, {66, 0, 267, 200}},
        {400, 100, 140, 4.0 / 3.0, {0, 0, 0, 0}}, // no room left: no tiles
        {400, 300, 35, 0.0, {0, 0, 0, 0}},        // no shape: no tiles
    };
    for (const Row& r : rows)
        EXPECT_EQ(FitPictureShapedArea(r.panelWidth, r.panelHeight, r.reserve, r.aspect), r.expected)
            << r.panelWidth << "x" << r.panelHeight << " " << r.aspect;
    EXPECT_NEAR(FrameAspect(PalPixelAspect), 704.0 * 59.0 / 54.0 / 576.0, 1e-12);
    EXPECT_NEAR(FrameAspect(NtscPixelAspect), 4.0 / 3.0, 1e-12);
}

TEST(WidenForCaptions, NarrowTilesWidenWithinThePanel)
{
    struct Row
    {
        VideoArea area;
        int panelWidth, mode, least;
        VideoArea expected;
    };
    const Row rows[] = {
        {{58, 0, 296, 222}, 414, 7, 80, {47, 0, 320, 222}},  // four columns of 74 become four of 80
        {{58, 0, 296, 222}, 414, 0, 80, {58, 0, 296, 222}},  // one wide tile needs nothing
        {{58, 0, 296, 222}, 300, 7, 80, {0, 0, 300, 222}},   // never wider than the panel
        {{0, 10, 800, 599}, 800, 7, 150, {0, 10, 800, 599}}, // wide enough already
    };
    for (const Row& r : rows)
        EXPECT_EQ(WidenForCaptions(r.area, r.panelWidth, r.mode, r.least), r.expected)
            << r.panelWidth << " mode " << r.mode;
}

} // namespace
