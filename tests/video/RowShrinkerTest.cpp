#include "video/RowShrinker.h"

#include "video/JpegDecoder.h"
#include "video/JpegImage.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The image's rows from a shrinker fed `picture` row by row.
QImage Shrink(const QImage& picture, QSize shown)
{
    RowShrinker shrinker;
    shrinker.prepare(picture.size(), shown);
    QImage image(shown, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    for (int row = 0; row < picture.height(); ++row)
        shrinker.takeRow(row, reinterpret_cast<const quint32*>(picture.constScanLine(row)), image.bits(),
                         image.bytesPerLine());
    return image;
}

// White with a black line one pixel wide every `every` columns.
QImage ThinLines(QSize size, int every)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); x += every)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

// Every line leaves a mark: some column of the image darker than the white around it.
int LinesSeen(const QImage& image)
{
    int seen = 0;
    bool inLine = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool dark = qGray(image.pixel(x, image.height() / 2)) < 200;
        if (dark && !inLine)
            ++seen;
        inLine = dark;
    }
    return seen;
}

} // namespace

TEST(RowShrinker, WantedWhenThePictureIsShrunkByMoreThanALittle)
{
    struct Case
    {
        QSize decoded;
        QSize shown;
        bool wanted;
    };
    const Case cases[] = {
        {{176, 144}, {180, 128}, false},                                 // wider than the picture: nearest pixel
        {{176, 144}, {160, 128}, false},                                 // 1.1 and 1.125
        {{352, 288}, {238, 170}, true},  {{352, 288}, {352, 200}, true}, // one way is enough
        {{352, 288}, {0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowShrinker::Wanted(c.decoded, c.shown), c.wanted) << c.shown.width() << "x" << c.shown.height();
}

TEST(RowShrinker, EachPixelIsTheMeanOfThePixelsItCovers)
{
    // 4 x 2 into 2 x 1: each image pixel covers a 2 x 2 block.
    QImage picture(4, 2, QImage::Format_RGB32);
    const QRgb values[2][4] = {{qRgb(0, 0, 0), qRgb(100, 10, 1), qRgb(255, 255, 255), qRgb(255, 255, 255)},
                               {qRgb(40, 20, 3), qRgb(60, 30, 0), qRgb(255, 255, 255), qRgb(251, 251, 251)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, values[y][x]);
    const QImage image = Shrink(picture, {2, 1});
    EXPECT_EQ(image.pixel(0, 0), qRgb(50, 15, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(254, 254, 254));
}

// A 352-wide picture with a thin line every 3 columns in a 238-wide tile: the nearest pixel drops lines,
// the mean keeps every one of them.
TEST(RowShrinker, ThinLinesSurviveWhereTheNearestPixelDropsThem)
{
    const QImage picture = ThinLines({352, 288}, 3);
    const int lines = (352 + 2) / 3;
    const QImage nearest = picture.scaled(238, 170, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_LT(LinesSeen(nearest), lines); // what the tiles showed before
    EXPECT_EQ(LinesSeen(Shrink(picture, {238, 170})), lines);
}

// The decoder shrinks by the mean when a tile is much smaller than the picture at its scale.
TEST(RowShrinker, TheDecoderKeepsThinLinesInASmallTile)
{
    const QByteArray jpeg = JpegEncoder::Encode(ThinLines({704, 576}, 6), 95);
    JpegDecoder decoder;
    const QImage image = decoder.decode(jpeg, {238, 170}); // 352 x 288 at 1/2, shrunk by 1.48 and 1.69
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(decoder.lastDenominator(), 2);
    EXPECT_EQ(LinesSeen(image), (704 + 5) / 6);
}
