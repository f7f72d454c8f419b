// Zoom and statistics on the client display's tiles, with the real display thread decoding real JPEGs:
// what the wheel and a drag do to the view, and the scale the zoomed tile's pictures are then decoded at.
#include "viewing/ui/TileViewing.h"

#include "tests/video/VideoTestSupport.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TileOverlay.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TileViewingTest : public ::testing::Test
{
protected:
    TileViewingTest()
    {
        // Full: one 200x150 tile (a PAL picture's shape), where a 704x576 picture is decoded at 1/2 and fitted to
        // the tile.
        m_host.resize(200, 185);
        m_host.show();
        m_display = std::make_unique<TClientDisplay>(&m_host, m_client);
        m_display->tileCameras().setCamera(TClientDisplay::Full, 1, 1);
        m_display->publishTileCameras();
        m_viewing = std::make_unique<TileViewing>(*m_display, m_client);
    }
    ~TileViewingTest() override
    {
        m_viewing.reset();
        m_display.reset();
    }

    TilePicture& tile() { return *m_display->tilePicture(1); }
    // Hands a picture of camera 1 to the display thread and waits until tile 1 shows one of that size.
    bool pictureShownAt(QSize size)
    {
        m_client.displayThread().handOver(VideoTest::Record(1));
        return WaitFor([&] { return tile().image().size() == size; });
    }
    void wheel(QPointF at, int notches)
    {
        QWheelEvent event(at, tile().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&tile(), &event);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, tile().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&tile(), &event);
    }

    QWidget m_host;
    TTCPClient m_client;
    std::unique_ptr<TClientDisplay> m_display;
    std::unique_ptr<TileViewing> m_viewing;
};

TEST_F(TileViewingTest, WheelZoomsAndThePicturesAreDecodedAtTheScaleTheZoomNeeds)
{
    ASSERT_EQ(tile().size(), QSize(200, 150));
    ASSERT_TRUE(pictureShownAt({200, 150}));

    // One notch: the decode size grows by the zoom and the picture is kept at its 1/2 scale.
    wheel({100, 65}, 1);
    EXPECT_DOUBLE_EQ(m_viewing->zoom(1).factor(), 1.25);
    EXPECT_EQ(m_display->zoomedSize(1), QSize(250, 188));
    EXPECT_EQ(m_display->layoutSnapshot().zoomedSizes[0], QSize(250, 188));
    EXPECT_EQ(tile().view(), m_viewing->zoom(1).view());
    EXPECT_FALSE(m_display->tilePicture(1)->findChild<TileOverlay*>()->zoomText().isEmpty());
    ASSERT_TRUE(pictureShownAt({352, 288}));

    // Further in: past twice the tile, the full picture is decoded.
    wheel({100, 65}, 3);
    EXPECT_GT(m_viewing->zoom(1).factor(), 2.0);
    ASSERT_TRUE(pictureShownAt({704, 576}));

    // Reset: the whole picture, fitted to the tile again.
    m_viewing->resetZoomAction()->trigger();
    EXPECT_FALSE(m_viewing->zoom(1).zoomed());
    EXPECT_EQ(tile().view(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(m_display->zoomedSize(1).isEmpty());
    EXPECT_TRUE(m_display->tilePicture(1)->findChild<TileOverlay*>()->zoomText().isEmpty());
    ASSERT_TRUE(pictureShownAt({200, 150}));
}

TEST_F(TileViewingTest, DragPansTheZoomedViewAndClicksStillReachTheTile)
{
    QSignalSpy clicks(m_display.get(), &TClientDisplay::tileClicked);
    QSignalSpy doubleClicks(m_display.get(), &TClientDisplay::tileDoubleClicked);

    ASSERT_TRUE(pictureShownAt({200, 150}));
    // Not zoomed: a drag moves nothing.
    mouse(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {150, 50}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {150, 50}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(tile().view(), QRectF(0, 0, 1, 1));

    wheel({100, 65}, 4);
    const QRectF zoomed = tile().view();
    // Dragging to the left brings in what lies to the right.
    mouse(QEvent::MouseButtonPress, {150, 65}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {110, 65}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {100, 65}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {100, 65}, Qt::LeftButton, Qt::NoButton);
    // The move is measured against the picture's true-shape area (here the whole tile, which has its shape).
    const double shownWidth = tile().pictureArea().width();
    ASSERT_GT(shownWidth, 0.0);
    EXPECT_NEAR(tile().view().left() - zoomed.left(), 50.0 / shownWidth * zoomed.width(), 1e-9);
    EXPECT_DOUBLE_EQ(tile().view().top(), zoomed.top());
    EXPECT_EQ(tile().view(), m_viewing->zoom(1).view());
    // The decode size follows the zoom, not the pan.
    EXPECT_EQ(m_display->zoomedSize(1), m_viewing->zoom(1).decodeSize({200, 150}));

    // The presses and releases still select the tile, and a double-click still reaches the layout switch.
    EXPECT_EQ(clicks.count(), 2);
    mouse(QEvent::MouseButtonDblClick, {100, 65}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(TileViewingTest, ZoomFollowsTheTileSizeAndEndsWithItsCameraOrLayout)
{
    wheel({100, 65}, 2);
    ASSERT_TRUE(m_viewing->zoom(1).zoomed());
    // A larger panel: the same view, decoded for the larger tile.
    m_host.resize(400, 340);
    ASSERT_TRUE(WaitFor([&] { return tile().width() == 400; }));
    EXPECT_TRUE(m_viewing->zoom(1).zoomed());
    EXPECT_EQ(m_display->zoomedSize(1), m_viewing->zoom(1).decodeSize(tile().size()));

    // Another camera in the tile: the whole picture.
    m_display->tileCameras().setCamera(TClientDisplay::Full, 1, 2);
    m_display->publishTileCameras();
    EXPECT_FALSE(m_viewing->zoom(1).zoomed());
    EXPECT_TRUE(m_display->zoomedSize(1).isEmpty());

    // Another layout: the same.
    wheel({100, 65}, 2);
    ASSERT_TRUE(m_viewing->zoom(1).zoomed());
    m_display->SetDisplayMode(TClientDisplay::Quad);
    EXPECT_FALSE(m_viewing->zoom(1).zoomed());
}

TEST_F(TileViewingTest, StatisticsOverTheTileFromTheMenuAction)
{
    for (int i = 0; i < 3; ++i)
        Q_EMIT m_client.pictureReceived(1, 4000);
    ASSERT_TRUE(pictureShownAt({200, 150}));
    TileOverlay* overlay = m_display->tilePicture(1)->findChild<TileOverlay*>();
    EXPECT_TRUE(overlay->statsText().isEmpty());
    EXPECT_TRUE(overlay->isHidden());

    m_viewing->statisticsAction()->trigger();
    EXPECT_TRUE(m_viewing->statisticsShown());
    EXPECT_FALSE(overlay->isHidden());
    // The picture's own size, not the size it was decoded at; three arrived and one was painted.
    EXPECT_TRUE(overlay->statsText().contains(QStringLiteral("704x576"))) << overlay->statsText().toStdString();
    EXPECT_TRUE(overlay->statsText().contains(QStringLiteral("2 dropped"))) << overlay->statsText().toStdString();
    const TileStats::Figures figures = m_viewing->figures(1);
    EXPECT_EQ(figures.dropped, 2);
    EXPECT_GT(figures.kbitPerSecond, 0.0);

    m_viewing->statisticsAction()->trigger();
    EXPECT_TRUE(overlay->statsText().isEmpty());
    EXPECT_TRUE(overlay->isHidden());
}

} // namespace
