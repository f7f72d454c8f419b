#include "platform/ConfigPaths.h"
#include "video/JpegDecoder.h"
#include "viewing/AutoResolution.h"
#include "viewing/TileStats.h"
#include "viewing/Timeline.h"
#include "viewing/ViewerPreferences.h"
#include "viewing/ZoomState.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double Near = 1e-9;

TEST(ZoomState, WheelZoomsAboutThePointerAndStaysInsideThePicture)
{
    const QSizeF tile(400, 300);
    const struct
    {
        QPointF pointer;
    } cases[] = {{{0, 0}}, {{100, 75}}, {{200, 150}}, {{399, 299}}, {{350, 20}}};
    for (const auto& c : cases) {
        ZoomState z;
        const QPointF before = z.pictureAt(c.pointer, tile);
        ASSERT_TRUE(z.zoomAbout(c.pointer, tile, 3));
        EXPECT_NEAR(z.factor(), 1.25 * 1.25 * 1.25, Near);
        // The picture point under the pointer did not move.
        const QPointF after = z.pictureAt(c.pointer, tile);
        EXPECT_NEAR(after.x(), before.x(), Near);
        EXPECT_NEAR(after.y(), before.y(), Near);
        const QRectF view = z.view();
        EXPECT_GE(view.left(), 0.0);
        EXPECT_GE(view.top(), 0.0);
        EXPECT_LE(view.right(), 1.0 + Near);
        EXPECT_LE(view.bottom(), 1.0 + Near);
    }
}

TEST(ZoomState, FactorIsBoundedAndZoomingOutReturnsToTheWholePicture)
{
    ZoomState z;
    EXPECT_FALSE(z.zoomAbout({10, 10}, {100, 100}, -2)); // already the whole picture
    z.zoomAbout({10, 10}, {100, 100}, 100);
    EXPECT_DOUBLE_EQ(z.factor(), ZoomState::MaxFactor);
    z.zoomAbout({90, 30}, {100, 100}, -100);
    EXPECT_FALSE(z.zoomed());
    EXPECT_EQ(z.view(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(z.zoomAbout({1, 1}, {0, 0}, 1)); // no tile size yet
}

TEST(ZoomState, DragPansOnlyWhileZoomedAndStopsAtTheEdges)
{
    ZoomState z;
    EXPECT_FALSE(z.panBy({50, 50}, {200, 200}));
    z.zoomAbout({100, 100}, {200, 200}, std::log(2.0) / std::log(ZoomState::StepFactor)); // x2 about the centre
    EXPECT_NEAR(z.view().left(), 0.25, Near);
    // Dragging right by a quarter of the tile shows what lies to the left: an eighth of the picture.
    ASSERT_TRUE(z.panBy({50, 0}, {200, 200}));
    EXPECT_NEAR(z.view().left(), 0.125, Near);
    EXPECT_NEAR(z.view().top(), 0.25, Near);
    z.panBy({10000, 10000}, {200, 200});
    EXPECT_EQ(z.view().topLeft(), QPointF(0, 0));
    z.panBy({-10000, -10000}, {200, 200});
    EXPECT_NEAR(z.view().right(), 1.0, Near);
    EXPECT_NEAR(z.view().bottom(), 1.0, Near);
    EXPECT_TRUE(z.reset());
    EXPECT_EQ(z, ZoomState());
    EXPECT_FALSE(z.reset());
}

TEST(ZoomState, DecodeSizeAsksForAFinerDecodingScaleAsTheZoomGrows)
{
    const QSize picture(704, 576);
    const QSize tile(176, 144);
    const struct
    {
        double factor;
        QSize decode;
        int denominator;
    } cases[] = {{1.0, {176, 144}, 4}, {2.0, {352, 288}, 2}, {3.0, {528, 432}, 1}, {8.0, {1408, 1152}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(ZoomState::DecodeSize(tile, c.factor), c.decode);
        EXPECT_EQ(JpegDecoder::ScaleDenominatorFor(picture, c.decode), c.denominator);
    }
    EXPECT_EQ(ZoomState::DecodeSize({3000, 2000}, 8.0), QSize(4096, 4096));
    EXPECT_EQ(ZoomState::DecodeSize({100, 100}, 1e9), QSize(800, 800));
    EXPECT_EQ(ZoomState::DecodeSize({}, 2.0), QSize());
}

TEST(Timeline, FollowsThePictureTimeAndMapsPlacesToTimes)
{
    Timeline t;
    EXPECT_FALSE(t.position());
    EXPECT_FALSE(t.jumpTarget(10));
    t.setPosition(100000);
    EXPECT_EQ(t.span(), 600);
    EXPECT_EQ(t.start(), 100000 - 300);
    EXPECT_DOUBLE_EQ(t.fractionOf(100000), 0.5);
    // Moving within the middle keeps the span where it is; leaving it re-centres.
    t.setPosition(100200);
    EXPECT_EQ(t.start(), 100000 - 300);
    t.setPosition(100260);
    EXPECT_EQ(t.start(), 100260 - 300);
    EXPECT_EQ(t.timeAt(0.0), t.start());
    EXPECT_EQ(t.timeAt(1.0), t.end());
    EXPECT_EQ(t.timeAt(0.25), t.start() + 150);
    EXPECT_EQ(t.timeAt(-3.0), t.start());
    EXPECT_EQ(t.timeAt(std::nan("")), t.start());
    EXPECT_EQ(t.jumpTarget(-Timeline::LongJump), 100260 - 60);
    EXPECT_EQ(t.jumpTarget(Timeline::ShortJump), 100270);
}

TEST(Timeline, WidenAndNarrowStepThroughTheSpansCentredOnThePicture)
{
    Timeline t;
    t.setPosition(50000);
    std::vector<qint64> spans{t.span()};
    while (t.widen())
        spans.push_back(t.span());
    EXPECT_EQ(spans, (std::vector<qint64>{600, 1800, 3600, 21600, 86400}));
    EXPECT_EQ(t.start(), 50000 - 43200);
    EXPECT_FALSE(t.canWiden());
    while (t.narrow()) {
    }
    EXPECT_EQ(t.span(), 120);
    EXPECT_EQ(t.start(), 50000 - 60);
}

TEST(Timeline, MarksInsideTheSpanAndTheNearestWithinReach)
{
    Timeline t;
    t.setPosition(10000); // 9700 .. 10300
    t.setMarks({{9000, 0, 1}, {9760, 1, 2}, {9800, 2, 3}, {10300, 3, 4}, {11000, 4, 5}});
    std::vector<int> rows;
    for (const auto& m : t.visibleMarks())
        rows.push_back(m.row);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.markNear(t.fractionOf(9790), 0.02)->row, 2);
    EXPECT_EQ(t.markNear(t.fractionOf(9770), 0.02)->row, 1);
    EXPECT_FALSE(t.markNear(0.5, 0.02));
    EXPECT_FALSE(t.markNear(t.fractionOf(9000), 0.02)); // out of the span
}

TEST(TileStats, RatesOverTheWindowDroppedAndResolution)
{
    TileStats s;
    // Camera 3 sends 10 pictures a second of 5000 bytes; tile 2 shows it and paints all but every fifth.
    for (int i = 0; i < 40; ++i) {
        const qint64 at = i * 100;
        s.pictureReceived(3, 5000, at);
        if (i % 5 != 4)
            s.picturePainted(2, 3, {704, 576}, at);
        s.pictureReceived(7, 100, at); // another camera counts for its own tiles only
    }
    const TileStats::Figures f = s.figures(2, 3, 3950);
    EXPECT_NEAR(f.picturesPerSecond, 10.0, 0.5);
    EXPECT_NEAR(f.kbitPerSecond, 400.0, 20.0);
    EXPECT_EQ(f.resolution, QSize(704, 576));
    EXPECT_EQ(f.dropped, 4);
    // When the camera stops, the window empties.
    const TileStats::Figures later = s.figures(2, 3, 10000);
    EXPECT_EQ(later.picturesPerSecond, 0.0);
    EXPECT_EQ(later.dropped, 0);
    // Before the window has filled, the rate is over the time since the first picture.
    TileStats fresh;
    for (int i = 0; i < 5; ++i)
        fresh.pictureReceived(1, 1000, 1000 + i * 100);
    EXPECT_NEAR(fresh.figures(1, 1, 1500).picturesPerSecond, 10.0, 0.01);
    // Out-of-range cameras and tiles count nowhere.
    fresh.pictureReceived(0, 1000, 1500);
    fresh.pictureReceived(17, 1000, 1500);
    fresh.picturePainted(17, 1, {1, 1}, 1500);
    EXPECT_EQ(fresh.figures(17, 1, 1500).picturesPerSecond, 0.0);
    EXPECT_EQ(fresh.figures(1, 0, 1500).picturesPerSecond, 0.0);
}

TEST(AutoResolution, SmallestResolutionAtLeastAsLargeAsTheLargestTile)
{
    const struct
    {
        std::vector<QSize> tiles;
        bool ntsc;
        int expected;
    } cases[] = {
        {{{150, 100}, {150, 100}}, false, AutoResolution::Lo},
        {{{352, 288}}, false, AutoResolution::Lo},
        {{{353, 200}}, false, AutoResolution::Med},
        {{{704, 288}}, false, AutoResolution::Med},
        {{{704, 289}}, false, AutoResolution::Hi},
        {{{400, 230}}, true, AutoResolution::Med}, // NTSC pictures have 240 or 480 lines
        {{{352, 241}}, true, AutoResolution::Hi},
        {{{900, 700}}, false, AutoResolution::Hi}, // larger than any: the largest there is
        {{{100, 100}, {400, 200}}, false, AutoResolution::Med},
        {{}, false, AutoResolution::Hi},
        {{QSize()}, false, AutoResolution::Hi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoResolution::For(c.tiles, c.ntsc), c.expected);
}

TEST(ViewerPreferences, RoundTripAndValuesOutOfRangeReadAsNothing)
{
    QTemporaryDir dir;
    const ConfigPaths paths(dir.path());
    const ViewerPreferences first(paths);
    EXPECT_FALSE(first.layout());
    EXPECT_FALSE(first.resolution());
    EXPECT_FALSE(first.replaySpeed());
    EXPECT_FALSE(first.stretchToFill());
    EXPECT_TRUE(first.windowGeometry().isEmpty());
    first.setLayout(7);
    first.setResolution(AutoResolution::Auto);
    first.setReplaySpeed(9);
    first.setStretchToFill(true);
    first.setWindowGeometry(QByteArray("\x01\x02geometry", 10));
    // Out of range: not written.
    first.setLayout(8);
    first.setReplaySpeed(5);

    const ViewerPreferences second(paths);
    EXPECT_EQ(second.layout(), 7);
    EXPECT_EQ(second.resolution(), 3);
    EXPECT_EQ(second.replaySpeed(), 9);
    EXPECT_EQ(second.stretchToFill(), true);
    first.setStretchToFill(false);
    EXPECT_EQ(second.stretchToFill(), false);
    EXPECT_EQ(second.windowGeometry(), QByteArray("\x01\x02geometry", 10));

    // A store edited by hand: values out of range, or not numbers, are ignored.
    {
        QSettings store(paths.recentStorePath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Viewer/Layout"), 12);
        store.setValue(QStringLiteral("Viewer/Resolution"), QStringLiteral("high"));
        store.setValue(QStringLiteral("Viewer/ReplaySpeed"), -1);
        store.setValue(QStringLiteral("Viewer/StretchToFill"), 2);
    }
    EXPECT_FALSE(second.layout());
    EXPECT_FALSE(second.resolution());
    EXPECT_FALSE(second.replaySpeed());
    EXPECT_FALSE(second.stretchToFill());
}

} // namespace
