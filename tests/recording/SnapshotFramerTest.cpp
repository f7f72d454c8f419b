#include "recording/SnapshotFramer.h"

#include "recording/SnapshotJpeg.h"
#include "recording/SnapshotNames.h"
#include "tests/recording/RecordingTestSupport.h"
#include "video/PixelShape.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double Square = 1.0;

struct SizeCase
{
    const char* name;
    QSize picture;
    double pixelAspect;
    QSize framed;
};

// The picture area in the shape the picture is seen in, plus 100 for the bands.
const SizeCase SizeCases[] = {
    {"PalFrameIsNotDoubled", {704, 576}, PixelAspect::Pal, {769, 676}},
    {"PalFieldIsDoubled", {704, 288}, PixelAspect::Pal, {769, 676}},
    {"PalCifFrame", {352, 288}, PixelAspect::Pal, {385, 388}},
    {"PalQuarterField", {352, 144}, PixelAspect::Pal, {385, 388}},
    // Narrow pixels heighten the picture rather than drop columns.
    {"NtscFrame", {704, 480}, PixelAspect::Ntsc, {704, 628}},
    {"NtscField", {704, 240}, PixelAspect::Ntsc, {704, 628}},
    {"SquareFrame", {704, 576}, Square, {704, 676}},
    {"SquareField", {704, 288}, Square, {704, 676}},
    {"SmallField", {320, 120}, Square, {320, 340}},
    // Twice as wide as high is still a frame; wider is a field.
    {"TwoToOneIsAFrame", {576, 288}, Square, {576, 388}},
    {"WiderIsAField", {577, 288}, Square, {577, 676}},
    // An aspect that is no number is taken as square.
    {"NoAspect", {704, 576}, std::nan(""), {704, 676}},
};

} // namespace

TEST(SnapshotFramer, FramedPicturesHaveTheTrueShapeOfThePicture)
{
    for (const SizeCase& c : SizeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapshotFramer::FramedSize(c.picture, c.pixelAspect), c.framed);
        const QImage picture = SolidPicture(c.picture, Qt::blue);
        EXPECT_EQ(
            SnapshotFramer::Frame(picture, c.pixelAspect, QStringLiteral("Yard"), QStringLiteral("12:00:00 01/02/2026"))
                .size(),
            c.framed);
    }
    EXPECT_TRUE(SnapshotFramer::Frame(QImage(), PixelAspect::Pal, QString(), QString()).isNull());
}

// A circle of the scene, drawn as the camera's pixels and lines sample it, is round again in the framed
// picture (snapshots and clip frames alike).
TEST(SnapshotFramer, TheRoundMarkerStaysRound)
{
    struct Case
    {
        const char* name;
        QSize picture;
        double pixelAspect;
        bool field;
    };
    const Case cases[] = {
        {"PalFrame", {704, 576}, PixelAspect::Pal, false},  {"PalField", {704, 288}, PixelAspect::Pal, true},
        {"PalCif", {352, 288}, PixelAspect::Pal, false},    {"NtscFrame", {704, 480}, PixelAspect::Ntsc, false},
        {"NtscField", {704, 240}, PixelAspect::Ntsc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage framed = SnapshotFramer::Frame(MarkerPicture(c.picture, c.pixelAspect, c.field), c.pixelAspect,
                                                    QStringLiteral("Yard"), QStringLiteral("12:00:00 01/02/2026"));
        const QRect marker = MarkerBounds(framed);
        ASSERT_FALSE(marker.isEmpty());
        EXPECT_NEAR(double(marker.width()) / marker.height(), 1.0, 0.03) << marker.width() << "x" << marker.height();
    }
}

TEST(SnapshotFramer, BandsAreBlackWithWhiteCentredTextAndThePictureStretchedBetween)
{
    const QImage picture = SolidPicture({352, 144}, QColor(0, 0, 255));
    const QImage framed =
        SnapshotFramer::Frame(picture, Square, QStringLiteral("Car park"), QStringLiteral("14:05:09 25/12/2026"));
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
    // The picture area: the blue picture, the field doubled in height (its corner mark stretched to about
    // 8 rows).
    EXPECT_EQ(framed.pixelColor(100, 50), QColor(0, 0, 255));
    EXPECT_EQ(framed.pixelColor(100, 337), QColor(0, 0, 255));
    EXPECT_EQ(framed.pixelColor(0, 55), QColor(Qt::white));
    EXPECT_EQ(framed.pixelColor(0, 60), QColor(0, 0, 255));
    // Without texts the bands stay black.
    const QImage plain = SnapshotFramer::Frame(picture, Square, QString(), QString());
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
