// Pictures on screen in their true shape: a circle painted into a unit-sized JPEG, decoded as the display
// thread decodes it and painted by the real display, must come out round in the grabbed tile.
#include "video/JpegDecoder.h"
#include "video/JpegEncoder.h"
#include "video/PixelShape.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"

#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

namespace {

TEST(PixelShape, UnitPicturesAreFourByThreeOnScreen)
{
    struct Row
    {
        QSize picture;
        double pixelAspect;
        bool field;
        double aspect;
    };
    const Row rows[] = {
        {{704, 576}, PixelAspect::Pal, false, 704.0 * 59.0 / 54.0 / 576.0},
        {{704, 288}, PixelAspect::Pal, true, 704.0 * 59.0 / 54.0 / 576.0},
        {{352, 288}, PixelAspect::Pal, false, 352.0 * 59.0 / 54.0 / 288.0},
        {{704, 480}, PixelAspect::Ntsc, false, 4.0 / 3.0},
        {{704, 240}, PixelAspect::Ntsc, true, 4.0 / 3.0},
        {{352, 240}, PixelAspect::Ntsc, false, 4.0 / 3.0},
        {{576, 288}, 1.0, false, 2.0},
        {{577, 288}, 1.0, true, 577.0 / 576.0},
        {{0, 288}, PixelAspect::Pal, false, 0.0},
        {{704, 576}, 0.0, false, 0.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PixelShape::IsField(row.picture), row.field) << row.picture.width() << "x" << row.picture.height();
        EXPECT_NEAR(PixelShape::DisplayAspect(row.picture, row.pixelAspect), row.aspect, 1e-9)
            << row.picture.width() << "x" << row.picture.height();
    }
}

TEST(PixelShape, FitIsCentredWithBarsOnTheLongSide)
{
    struct Row
    {
        QRect target;
        double aspect;
        QRect fitted;
    };
    const Row rows[] = {
        {{10, 20, 400, 200}, 4.0 / 3.0, {76, 20, 267, 200}}, // pillarbox
        {{0, 0, 400, 400}, 2.0, {0, 100, 400, 200}},         // letterbox
        {{0, 0, 300, 225}, 4.0 / 3.0, {0, 0, 300, 225}},     // exact
        {{5, 5, 300, 200}, 0.0, {5, 5, 300, 200}},           // unknown shape: the whole tile
        {{0, 0, 1000, 1}, 0.001, {499, 0, 1, 1}},            // never empty
    };
    for (const Row& row : rows)
        EXPECT_EQ(PixelShape::FitCentred(row.target, row.aspect), row.fitted) << row.aspect;
}

// A picture of `size` whose circle is round on screen for `pixelAspect`: in the picture's own pixels it
// is an ellipse, narrower by the pixel aspect and, in a field, half as high. Radius in shown lines.
QByteArray CircleJpeg(QSize size, double pixelAspect, double radiusFraction)
{
    const double lineScale = PixelShape::IsField(size) ? 0.5 : 1.0;
    const double shownLines = size.height() / lineScale;
    const double ry = radiusFraction * shownLines * lineScale;
    const double rx = radiusFraction * shownLines / pixelAspect;
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(20, 20, 60));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 210, 40));
        painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), rx, ry);
    }
    std::vector<uchar> rgb(size_t(size.width()) * size_t(size.height()) * 3);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(rgb.data() + size_t(y) * size_t(size.width()) * 3, image.constScanLine(y),
                    size_t(size.width()) * 3);
    return JpegEncoder::EncodeRgb(rgb.data(), size.width(), size.height(), 90);
}

// The width over height of the yellow circle's bounding box inside `area` of `grab`; 0 when none is seen.
double CircleShape(const QImage& grab, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            if (c.red() > 170 && c.green() > 140 && c.blue() < 120)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box.height() > 0 ? double(box.width()) / double(box.height()) : 0.0;
}

struct ShapeCase
{
    const char* name;
    QSize picture;
    double pixelAspect;
    int mode;
    bool zoomed;
    bool stretch;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrueShapeTest : public ::testing::TestWithParam<ShapeCase>
{
protected:
    TrueShapeTest()
    {
        m_host.resize(1024, 768);
        m_display = std::make_unique<TClientDisplay>(&m_host, m_client);
    }

    // The picture decoded for tile 1 as the display thread decodes it, then shown by the display.
    void showCircle(const ShapeCase& c)
    {
        m_display->setPixelAspect(c.pixelAspect);
        m_display->setStretchToFill(c.stretch);
        m_display->SetDisplayMode(c.mode);
        TilePicture* tile = m_display->tilePicture(1);
        const QByteArray jpeg = CircleJpeg(c.picture, c.pixelAspect, c.zoomed ? 0.12 : 0.3);
        JpegDecoder decoder;
        DecodedPicture picture;
        picture.camera = m_display->tileCameras().camera(c.mode, 1);
        picture.tiles[0] = true;
        picture.jpeg = jpeg;
        if (c.zoomed) {
            // Twice the tile, centred: the circle stays whole in view.
            tile->setView(QRectF(0.25, 0.25, 0.5, 0.5));
            picture.image = decoder.decodeKeepingScale(jpeg, tile->size() * 2);
        } else {
            picture.image = decoder.decode(jpeg, tile->size());
        }
        ASSERT_FALSE(picture.image.isNull()) << decoder.lastError().toStdString();
        picture.sourceSize = decoder.lastSourceSize();
        m_display->showPicture(picture);
    }

    QWidget m_host;
    TTCPClient m_client;
    std::unique_ptr<TClientDisplay> m_display;
};

TEST_P(TrueShapeTest, CircleIsRoundUnlessStretched)
{
    const ShapeCase& c = GetParam();
    showCircle(c);
    const TilePicture* tile = m_display->tilePicture(1);
    ASSERT_TRUE(tile->hasImage());
    const double shape = CircleShape(m_host.grab().toImage(), tile->geometry());
    ASSERT_GT(shape, 0.0);
    if (!c.stretch) {
        EXPECT_NEAR(shape, 1.0, 0.03);
        // Fitted without distortion: the bars take up the difference, centred in the tile.
        EXPECT_LE(std::abs(tile->pictureArea().center().x() - tile->rect().center().x()), 1);
        EXPECT_LE(std::abs(tile->pictureArea().center().y() - tile->rect().center().y()), 1);
    } else {
        // The old look: the tile's shape, which is wider than the picture's for every unit picture.
        EXPECT_GT(shape, 1.06);
        EXPECT_EQ(tile->pictureArea(), tile->rect());
    }
}

const ShapeCase Cases[] = {
    {"PalFrameFull", {704, 576}, PixelAspect::Pal, TClientDisplay::Full, false, false},
    {"PalFieldFull", {704, 288}, PixelAspect::Pal, TClientDisplay::Full, false, false},
    {"PalQuarterFull", {352, 288}, PixelAspect::Pal, TClientDisplay::Full, false, false},
    {"NtscFrameFull", {704, 480}, PixelAspect::Ntsc, TClientDisplay::Full, false, false},
    {"NtscFieldFull", {704, 240}, PixelAspect::Ntsc, TClientDisplay::Full, false, false},
    {"PalFrameSixteen", {704, 576}, PixelAspect::Pal, TClientDisplay::Sixteen, false, false},
    {"PalFieldSixteen", {704, 288}, PixelAspect::Pal, TClientDisplay::Sixteen, false, false},
    {"PalFrameZoomed", {704, 576}, PixelAspect::Pal, TClientDisplay::Full, true, false},
    {"PalFieldZoomed", {704, 288}, PixelAspect::Pal, TClientDisplay::Full, true, false},
    {"PalFrameFullStretched", {704, 576}, PixelAspect::Pal, TClientDisplay::Full, false, true},
    {"PalFieldSixteenStretched", {704, 288}, PixelAspect::Pal, TClientDisplay::Sixteen, false, true},
    {"NtscFrameFullStretched", {704, 480}, PixelAspect::Ntsc, TClientDisplay::Full, false, true},
};

INSTANTIATE_TEST_SUITE_P(Pictures, TrueShapeTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
