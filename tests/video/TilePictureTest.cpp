#include "video/ui/TilePicture.h"

#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Every pixel tells its own position, so a wrong source pixel cannot go unnoticed.
QImage Numbered(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

int Nearest(int i, int count, int sourceCount)
{
    return int((qint64(2 * i + 1) * sourceCount) / (qint64(2) * count));
}

// Paints into a tile-sized image at an offset inside a larger device, as a tile inside its window.
QImage Painted(const QImage& picture, QSize tile, TilePicture::PaintScratch& scratch)
{
    QImage device(tile + QSize(4, 4), QImage::Format_RGB32);
    device.fill(Qt::black);
    QPainter painter(&device);
    TilePicture::PaintPicture(painter, QRect(QPoint(2, 2), tile), picture, scratch);
    return device;
}

int WrongPixels(const QImage& device, const QImage& picture, QSize tile)
{
    int wrong = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (device.pixel(x + 2, y + 2) !=
                picture.pixel(Nearest(x, tile.width(), picture.width()), Nearest(y, tile.height(), picture.height())))
                ++wrong;
    return wrong;
}

} // namespace

TEST(TilePicture, PaintStretchesThePictureOverTheTileByNearestPixel)
{
    struct Case
    {
        QSize picture;
        QSize tile;
    };
    const Case cases[] = {
        {{704, 512}, {704, 512}}, // decoded to the tile's size: a plain blit
        {{704, 576}, {704, 512}}, // same width, fewer rows
        {{176, 128}, {180, 128}}, // a few columns short
        {{352, 288}, {180, 128}}, // reduced in both directions
        {{88, 72}, {300, 200}},   // enlarged
    };
    for (const Case& c : cases) {
        const QImage picture = Numbered(c.picture);
        TilePicture::PaintScratch scratch;
        const QImage device = Painted(picture, c.tile, scratch);
        EXPECT_EQ(WrongPixels(device, picture, c.tile), 0) << c.picture.width() << "x" << c.picture.height();
        // Nothing outside the tile is touched.
        EXPECT_EQ(device.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(device.pixel(c.tile.width() + 2, c.tile.height() + 2), qRgb(0, 0, 0));
    }
}

TEST(TilePicture, TheScratchFollowsANewPictureAndANewTileSize)
{
    TilePicture::PaintScratch scratch;
    const QImage first = Numbered({352, 288});
    Painted(first, {180, 128}, scratch);
    const uchar* memory = scratch.scaled.constBits();

    // Another picture of the same size: the same memory, the new picture's pixels.
    QImage second = Numbered({352, 288});
    second.invertPixels();
    const QImage device = Painted(second, {180, 128}, scratch);
    EXPECT_EQ(WrongPixels(device, second, {180, 128}), 0);
    EXPECT_EQ(scratch.scaled.constBits(), memory);

    // The same picture changed in place is scaled again.
    second.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(WrongPixels(Painted(second, {180, 128}, scratch), second, {180, 128}), 0);

    // The tile grows: the picture fills the new size.
    EXPECT_EQ(WrongPixels(Painted(second, {352, 200}, scratch), second, {352, 200}), 0);
}

TEST(TilePicture, PicturesOfOtherFormatsStillFillTheTile)
{
    const QImage picture = Numbered({100, 80}, QImage::Format_RGB888);
    TilePicture::PaintScratch scratch;
    const QImage device = Painted(picture, {50, 40}, scratch);
    // Qt's own scaling may round the source position the other way: within a pixel of the nearest.
    int far = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const QRgb pixel = device.pixel(x + 2, y + 2);
            if (std::abs(qRed(pixel) - Nearest(x, 50, 100)) > 1 || std::abs(qGreen(pixel) - Nearest(y, 40, 80)) > 1)
                ++far;
        }
    EXPECT_EQ(far, 0);
}
