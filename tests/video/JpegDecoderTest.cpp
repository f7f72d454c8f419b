#include "video/JpegDecoder.h"

#include "video/JpegImage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QByteArray& Picture704x576()
{
    static const QByteArray jpeg = JpegEncoder::Encode(JpegEncoder::TestPattern(704, 576), 80);
    return jpeg;
}

// Colour bars of the test pattern: bar i spans x in [i*88, i*88+88) of the upper half.
void ExpectColourNear(const QImage& image, int x, int y, QColor expected)
{
    const QRgb pixel = image.pixel(x, y);
    EXPECT_EQ(qAlpha(pixel), 255) << x << "," << y;
    EXPECT_NEAR(qRed(pixel), expected.red(), 12) << x << "," << y;
    EXPECT_NEAR(qGreen(pixel), expected.green(), 12) << x << "," << y;
    EXPECT_NEAR(qBlue(pixel), expected.blue(), 12) << x << "," << y;
}

void ExpectBars(const QImage& image)
{
    const int barWidth = image.width() / 8;
    const int y = image.height() / 4;
    ExpectColourNear(image, barWidth * 1 + barWidth / 2, y, Qt::yellow);
    ExpectColourNear(image, barWidth * 5 + barWidth / 2, y, Qt::red);
    ExpectColourNear(image, barWidth * 6 + barWidth / 2, y, Qt::blue);
}

} // namespace

TEST(JpegDecoder, DecodesFullSizeIntoRgb32WithTheRightColours)
{
    JpegDecoder decoder;
    const QImage image = decoder.decode(Picture704x576());
    ASSERT_FALSE(image.isNull()) << decoder.lastError().toStdString();
    EXPECT_EQ(image.size(), QSize(704, 576));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(decoder.lastError().isEmpty());
    ExpectBars(image);
}

TEST(JpegDecoder, ReducedScalesGiveTheScaledSizes)
{
    struct Case
    {
        QSize picture;
        int denominator;
        QSize expected;
    };
    const Case cases[] = {
        {{704, 576}, 1, {704, 576}}, {{704, 576}, 2, {352, 288}}, {{704, 576}, 4, {176, 144}},
        {{704, 576}, 8, {88, 72}},   {{703, 575}, 4, {176, 144}}, // libjpeg rounds up
        {{704, 576}, 3, {704, 576}},                              // not a supported scale: full size
    };
    JpegDecoder decoder;
    for (const Case& c : cases) {
        const QByteArray jpeg = JpegEncoder::Encode(JpegEncoder::TestPattern(c.picture.width(), c.picture.height()));
        const QImage image = decoder.decodeAtScale(jpeg, c.denominator);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.expected) << c.denominator;
        ExpectBars(image);
    }
}

TEST(JpegDecoder, ScaleFollowsTheLargestShownSize)
{
    struct Case
    {
        QSize shown;
        int denominator;
    };
    const Case cases[] = {
        {{}, 1}, // not shown at a known size: full picture
        {{704, 576}, 1}, {{400, 300}, 1},   {{352, 288}, 2}, {{352, 307}, 2}, {{352, 308}, 1}, {{176, 144}, 4},
        {{180, 128}, 4}, {{187, 100}, 4},   {{188, 100}, 2}, {{176, 153}, 4}, {{176, 154}, 2}, {{88, 72}, 8},
        {{1, 1}, 8},     {{1408, 1152}, 1}, {{375, 288}, 2}, {{376, 288}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegDecoder::ScaleDenominatorFor({704, 576}, c.shown), c.denominator)
            << c.shown.width() << "x" << c.shown.height();

    JpegDecoder decoder;
    EXPECT_EQ(decoder.decode(Picture704x576(), {176, 144}).size(), QSize(176, 144));
    EXPECT_EQ(decoder.decode(Picture704x576(), {200, 144}).size(), QSize(200, 144)); // see below
}

TEST(JpegDecoder, AZoomedViewKeepsThePictureAtTheScaleItsSizeNeeds)
{
    const struct
    {
        QSize view;
        QSize image;
        int denominator;
    } cases[] = {{{176, 144}, {176, 144}, 4},
                 {{250, 163}, {352, 288}, 2},
                 {{488, 318}, {704, 576}, 1},
                 {{1408, 1152}, {704, 576}, 1}};
    JpegDecoder decoder;
    for (const auto& c : cases) {
        const QImage image = decoder.decodeKeepingScale(Picture704x576(), c.view);
        EXPECT_EQ(image.size(), c.image) << c.view.width();
        EXPECT_EQ(decoder.lastDenominator(), c.denominator) << c.view.width();
        EXPECT_EQ(decoder.lastSourceSize(), QSize(704, 576));
    }
    // The same picture is the same pixels whichever way it was asked for.
    EXPECT_EQ(decoder.decodeKeepingScale(Picture704x576(), {250, 163}), decoder.decodeAtScale(Picture704x576(), 2));
}

TEST(JpegDecoder, TheImageHasTheShownSizeWithTheNearestOrTheMeanPixels)
{
    struct Case
    {
        QSize shown;
        int denominator; // the scale the pixels come from
    };
    const Case cases[] = {
        {{704, 512}, 1}, // full view of a 780x580 window: rows dropped, columns as decoded
        {{180, 128}, 4}, // sixteen tiles: a few columns doubled, rows dropped
        {{352, 288}, 2}, // exactly one scale
        {{704, 700}, 1}, // a taller tile: rows doubled
        {{330, 270}, 2}, // a little narrower and lower: columns and rows dropped
        {{900, 700}, 1}, // larger than the picture both ways
    };
    JpegDecoder decoder;
    for (const Case& c : cases) {
        const QImage whole = decoder.decodeAtScale(Picture704x576(), c.denominator);
        const QImage image = decoder.decode(Picture704x576(), c.shown);
        ASSERT_EQ(image.size(), c.shown) << c.shown.width() << "x" << c.shown.height();
        int differentPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int sourceRow = JpegDecoder::NearestRow(y, image.height(), whole.height());
            ASSERT_LT(sourceRow, whole.height());
            for (int x = 0; x < image.width(); ++x) {
                const int sourceColumn = JpegDecoder::NearestRow(x, image.width(), whole.width());
                if (image.pixel(x, y) != whole.pixel(sourceColumn, sourceRow))
                    ++differentPixels;
            }
        }
        EXPECT_EQ(differentPixels, 0) << c.shown.width() << "x" << c.shown.height();
    }
    // Much smaller than the picture at its scale, each pixel is the mean of those it covers (RowShrinker).
    const Case shrunk[] = {{{200, 144}, 2}, {{88, 1}, 8}, {{1, 1}, 8}};
    for (const Case& c : shrunk) {
        const QImage whole = decoder.decodeAtScale(Picture704x576(), c.denominator).copy();
        const QImage image = decoder.decode(Picture704x576(), c.shown);
        ASSERT_EQ(image.size(), c.shown) << c.shown.width() << "x" << c.shown.height();
        int farPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int top = y * whole.height() / image.height();
            const int bottom = std::max(top + 1, (y + 1) * whole.height() / image.height());
            for (int x = 0; x < image.width(); ++x) {
                const int left = x * whole.width() / image.width();
                const int right = std::max(left + 1, (x + 1) * whole.width() / image.width());
                int sum = 0;
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx)
                        sum += qGreen(whole.pixel(sx, sy));
                const int mean = (sum + (right - left) * (bottom - top) / 2) / ((right - left) * (bottom - top));
                if (std::abs(qGreen(image.pixel(x, y)) - mean) > 1)
                    ++farPixels;
            }
        }
        EXPECT_EQ(farPixels, 0) << c.shown.width() << "x" << c.shown.height();
    }
    // Nearest rows spread evenly and never leave the picture.
    EXPECT_EQ(JpegDecoder::NearestRow(0, 512, 576), 0);
    EXPECT_EQ(JpegDecoder::NearestRow(511, 512, 576), 575);
    EXPECT_EQ(JpegDecoder::NearestRow(0, 1, 144), 72);
    EXPECT_EQ(JpegDecoder::NearestRow(7, 8, 16), 15);
}

TEST(JpegDecoder, DamagedPicturesAreSkippedAndTheNextOneDecodes)
{
    const QByteArray good = Picture704x576();
    QByteArray corruptEntropy = good;
    for (qsizetype i = good.size() / 2; i < good.size() / 2 + 64; ++i)
        corruptEntropy[i] = char(0xFF); // markers in the middle of the scan
    QByteArray hugeHeader = good;
    // The SOF0 segment: FF C0, length, precision, then height and width.
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    hugeHeader[sof + 5] = char(0xEA);
    hugeHeader[sof + 6] = char(0x60);
    hugeHeader[sof + 7] = char(0xEA);
    hugeHeader[sof + 8] = char(0x60);

    const QByteArray damaged[] = {
        good.left(good.size() / 2), // truncated
        good.left(300),             // header only
        QByteArray(),
        QByteArray("not a picture at all"),
        corruptEntropy,
        hugeHeader,
        QByteArray("\xFF\xD8\xFF\xD9", 4),
    };
    JpegDecoder decoder;
    for (const QByteArray& bytes : damaged) {
        EXPECT_TRUE(decoder.decode(bytes).isNull()) << bytes.size();
        EXPECT_FALSE(decoder.lastError().isEmpty()) << bytes.size();
        const QImage next = decoder.decode(good, {176, 144});
        ASSERT_FALSE(next.isNull()) << decoder.lastError().toStdString();
        EXPECT_EQ(next.size(), QSize(176, 144));
        ExpectBars(next);
    }
}

TEST(JpegDecoder, PixelMemoryIsReusedOnlyWhenNoCopyHoldsIt)
{
    JpegDecoder decoder;
    QImage first = decoder.decode(Picture704x576());
    const uchar* firstPixels = first.constBits();
    QImage shownByATile = first; // a tile keeps its copy
    first = QImage();

    const QImage second = decoder.decode(Picture704x576());
    EXPECT_NE(second.constBits(), firstPixels);
    EXPECT_EQ(decoder.pool()->allocations(), 2u);

    // Once the tile lets go, the memory comes back and the next picture of that size lands in it.
    const uchar* secondPixels = second.constBits();
    shownByATile = QImage();
    const QImage third = decoder.decode(Picture704x576());
    EXPECT_EQ(third.constBits(), firstPixels);
    EXPECT_NE(third.constBits(), secondPixels);
    EXPECT_EQ(decoder.pool()->allocations(), 2u);

    // Another size needs other memory.
    EXPECT_FALSE(decoder.decode(Picture704x576(), {88, 72}).isNull());
    EXPECT_EQ(decoder.pool()->allocations(), 3u);
}

TEST(JpegDecoder, RowsStartOffTheBoundaryOfStreamingStores)
{
    // Wherever the allocator puts a buffer, the first row lands 16 bytes past a 32-byte boundary and
    // the image still fits in the buffer.
    alignas(32) std::array<uchar, 128> memory{};
    for (const int start : {0, 8, 16, 24, 32, 48}) {
        uchar* const given = memory.data() + start;
        const uchar* const placed = PixelBufferPool::PlacePixels(given);
        EXPECT_EQ(reinterpret_cast<quintptr>(placed) % 32, PixelBufferPool::RowPlacement) << start;
        EXPECT_GE(placed, given) << start;
        EXPECT_LT(placed - given, PixelBufferPool::RowPlacementSlack) << start;
    }
    // And so do the pictures the decoder hands out, at every scale.
    JpegDecoder decoder;
    for (const QSize shown : {QSize(), QSize(704, 512), QSize(352, 288), QSize(180, 128), QSize(88, 72)}) {
        const QImage image = decoder.decode(Picture704x576(), shown);
        ASSERT_FALSE(image.isNull()) << shown.width();
        EXPECT_EQ(reinterpret_cast<quintptr>(image.constBits()) % 32, PixelBufferPool::RowPlacement) << shown.width();
    }
}

TEST(JpegDecoder, PicturesOutliveTheirDecoder)
{
    QImage kept;
    {
        JpegDecoder decoder;
        kept = decoder.decode(Picture704x576(), {352, 288});
    }
    ASSERT_EQ(kept.size(), QSize(352, 288));
    ExpectBars(kept);
}
