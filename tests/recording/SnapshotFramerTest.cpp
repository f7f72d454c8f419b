#include "recording/SnapshotFramer.h"

#include "recording/SnapshotJpeg.h"
#include "recording/SnapshotNames.h"
#include "tests/recording/RecordingTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase
{
    QSize picture;
    QSize snapshot;
    QSize aviFrame;
};

const SizeCase SizeCases[] = {
    {{704, 288}, {704, 676}, {704, 676}}, // 288 x 2 + 100 both: the width is at least 321
    {{320, 120}, {320, 580}, {320, 220}}, // 120 x 4 + 100 (at most 128 high); 120 + 100 (below 321 wide)
    {{352, 144}, {352, 388}, {352, 388}}, // 144 x 2 + 100 both
    {{320, 128}, {320, 612}, {320, 228}}, // 128 is still "at most 128"
    {{321, 129}, {321, 358}, {321, 358}}, // 321 wide is doubled
};

} // namespace

TEST(SnapshotFramer, HeightRulesOfSnapshotsAndAviFrames)
{
    for (const SizeCase& c : SizeCases) {
        EXPECT_EQ(SnapshotFramer::SnapshotSize(c.picture), c.snapshot)
            << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(SnapshotFramer::AviFrameSize(c.picture), c.aviFrame)
            << c.picture.width() << "x" << c.picture.height();
        const QImage picture = SolidPicture(c.picture, Qt::blue);
        EXPECT_EQ(SnapshotFramer::FrameSnapshot(picture, QStringLiteral("Yard"), QStringLiteral("12:00:00 01/02/2026"))
                      .size(),
                  c.snapshot);
        EXPECT_EQ(
            SnapshotFramer::FrameAvi(picture, QStringLiteral("Yard"), QStringLiteral("12:00:00 01/02/2026")).size(),
            c.aviFrame);
    }
}

TEST(SnapshotFramer, BandsAreBlackWithWhiteCentredTextAndThePictureStretchedBetween)
{
    const QImage picture = SolidPicture({352, 144}, QColor(0, 0, 255));
    const QImage framed =
        SnapshotFramer::FrameSnapshot(picture, QStringLiteral("Car park"), QStringLiteral("14:05:09 25/12/2026"));
    ASSERT_EQ(framed.size(), QSize(352, 388));
    EXPECT_EQ(framed.format(), QImage::Format_RGB888);
    // Text in both bands, around their middle rows, and centred: as much of it left of the middle as right.
    for (const auto& [top, bottom] : {std::pair{0, 50}, std::pair{338, 388}}) {
        const int white = WhitePixels(framed, top, bottom);
        EXPECT_GT(white, 100) << top;
        const QImage band = framed.copy(0, top, 352, 50);
        const int left = WhitePixels(band.copy(0, 0, 176, 50), 0, 50);
        EXPECT_NEAR(left, white - left, white / 4) << top;
        // Nothing drawn at the band's edges: the text stands in its middle.
        EXPECT_EQ(WhitePixels(framed, top, top + 5), 0) << top;
        EXPECT_EQ(framed.pixelColor(0, top + 25), QColor(Qt::black)) << top;
    }
    // The picture area: the blue picture, doubled in height (its corner mark stretched to 8 rows).
    EXPECT_EQ(framed.pixelColor(100, 50), QColor(0, 0, 255));
    EXPECT_EQ(framed.pixelColor(100, 337), QColor(0, 0, 255));
    EXPECT_EQ(framed.pixelColor(0, 57), QColor(Qt::white));
    EXPECT_EQ(framed.pixelColor(0, 58), QColor(0, 0, 255));
    // Without texts the bands stay black.
    const QImage plain = SnapshotFramer::FrameSnapshot(picture, QString(), QString());
    EXPECT_EQ(WhitePixels(plain, 0, 50) + WhitePixels(plain, 338, 388), 0);
}

TEST(SnapshotNames, ExtensionsAndCameraSuffixes)
{
    const std::pair<QString, QString> cases[] = {
        // An extension typed in any case is kept as typed; another one, or none, becomes the upper-case one.
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard.jpg")), QStringLiteral("/tmp/shots/yard.jpg")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard.Jpg")), QStringLiteral("/tmp/shots/yard.Jpg")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard.JPG")), QStringLiteral("/tmp/shots/yard.JPG")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard.png")), QStringLiteral("/tmp/shots/yard.JPG")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard.jpg.png")),
         QStringLiteral("/tmp/shots/yard.jpg.JPG")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/shots/yard")), QStringLiteral("/tmp/shots/yard.JPG")},
        {SnapshotNames::SnapshotFile(QStringLiteral("/tmp/x.jpg/yard")), QStringLiteral("/tmp/x.jpg/yard.JPG")},
        {SnapshotNames::CameraSnapshotFile(QStringLiteral("/tmp/shots/yard.jpg"), 1),
         QStringLiteral("/tmp/shots/yard_Cam01.JPG")},
        {SnapshotNames::CameraSnapshotFile(QStringLiteral("/tmp/shots/yard.jpg"), 16),
         QStringLiteral("/tmp/shots/yard_Cam16.JPG")},
        {SnapshotNames::CameraSnapshotFile(QStringLiteral("/tmp/v1.2/yard"), 4),
         QStringLiteral("/tmp/v1.2/yard_Cam04.JPG")},
        {SnapshotNames::AviFile(QStringLiteral("/tmp/clip.avi")), QStringLiteral("/tmp/clip.avi")},
        {SnapshotNames::AviFile(QStringLiteral("/tmp/clip.AVI")), QStringLiteral("/tmp/clip.AVI")},
        {SnapshotNames::AviFile(QStringLiteral("/tmp/clip.jpg")), QStringLiteral("/tmp/clip.AVI")},
        {SnapshotNames::AviFile(QStringLiteral("/tmp/clip.old.mov")), QStringLiteral("/tmp/clip.old.AVI")},
    };
    for (const auto& [made, expected] : cases)
        EXPECT_EQ(made, expected);
}

TEST(SnapshotJpeg, QualityOfAPictureIsReadBackFromItsTables)
{
    const QImage picture = SolidPicture({64, 48}, Qt::darkGreen);
    for (const int quality : {10, 35, 50, 70, 90, 100}) {
        const QByteArray jpeg = SnapshotJpeg::Encode(picture, quality);
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(SnapshotJpeg::EstimateQuality(jpeg), quality);
    }
    EXPECT_EQ(SnapshotJpeg::EstimateQuality(QByteArray("not a jpeg")), SnapshotJpeg::DefaultQuality);
}
