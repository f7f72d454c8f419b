// vidora-unit's own moving disc, as the real viewer shows and keeps it: decoded and painted in a tile in
// Full, in Sixteen and zoomed, then in a snapshot and a clip frame of the same session. Round within 3 %
// everywhere; only "Stretch to fill" draws it out of shape.
#include "../app/WindowParts.h"
#include "../recording/RecordingTestSupport.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "recording/ui/RecordingUi.h"
#include "session/Session.h"
#include "tests/support/DiscShape.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TileViewing.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

std::optional<DiscShape::Disc> FindDisc(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return DiscShape::Find(rgb.width(), rgb.height(), [&](int x, int y) {
        const QRgb p = rgb.pixel(x, y);
        return DiscShape::DiscColour(qRed(p), qGreen(p), qBlue(p));
    });
}

// Saves snapshots and clips under one name in the test's folder, clips in Motion JPEG.
class SavingPrompts final : public RecordingUi::Prompts
{
public:
    explicit SavingPrompts(QString path) : m_path(std::move(path)) {}
    QString chooseFile(const QString&) override { return m_path; }
    std::optional<AviCompression> chooseCompression(QSize) override
    {
        return AviCompression{QStringLiteral("mjpeg"), 90};
    }

private:
    QString m_path;
};

class UnitDisc : public ViewerSession
{
protected:
    TClientDisplay& display() { return *part<TClientDisplay>(viewer()); }
    CameraPopupMenu& menu() { return *part<CameraPopupMenu>(viewer(), "popupCameras"); }

    void chooseLayout(int mode)
    {
        for (QAction* item : part<QMenu>(viewer(), "mnuLayout")->actions())
            if (item->data().isValid() && item->data().toInt() == mode)
                item->trigger();
        ASSERT_EQ(display().displayMode(), mode);
    }

    // The disc as the tile shows it, once the tile has painted a picture decoded for what it shows now.
    std::optional<DiscShape::Disc> discInTile(int tile)
    {
        QSignalSpy painted(&display(), &TClientDisplay::picturePainted);
        const bool fresh = WaitFor(
            [&] {
                for (const QList<QVariant>& call : painted)
                    if (call.at(0).toInt() == tile)
                        return true;
                return false;
            },
            20000);
        EXPECT_TRUE(fresh) << "no picture in tile " << tile;
        TilePicture* picture = display().tilePicture(tile);
        const QImage grabbed = picture->grab().toImage();
        const auto disc = FindDisc(grabbed);
        EXPECT_TRUE(disc && disc->whole(grabbed.width(), grabbed.height())) << "tile " << tile;
        return disc;
    }

    void expectRound(const std::optional<DiscShape::Disc>& disc, const char* where)
    {
        ASSERT_TRUE(disc) << where;
        EXPECT_NEAR(disc->shape, 1.0, 0.03)
            << where << ": " << disc->right - disc->left + 1 << " x " << disc->bottom - disc->top + 1;
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(UnitDisc, RoundInTilesZoomedSnapshotsAndClipsAndStretchedOnlyWhenAskedTo)
{
    ASSERT_TRUE(m_files.isValid());
    // One picture per camera, so that the disc stands still at the left of the band, where the zoom below
    // keeps it in view.
    startUnit(
        {"--no-login", "--cameras", "16", "--fps", "5", "--pool-frames", "1", "--events", "0", "--status-period", "0"});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    viewer().resize(1600, 1000);

    chooseLayout(TClientDisplay::Full);
    const auto full = discInTile(1);
    expectRound(full, "Full");

    // Sixteen on a large window, so that each tile's disc is some twenty pixels across or more.
    viewer().resize(3000, 2000);
    chooseLayout(TClientDisplay::Sixteen);
    for (int tile : {1, 7, 16})
        expectRound(discInTile(tile), ("Sixteen, tile " + std::to_string(tile)).c_str());

    // Zoomed about the left edge at the disc's height, which keeps the disc in view: larger, and still round.
    viewer().resize(1600, 1000);
    chooseLayout(TClientDisplay::Full);
    ASSERT_TRUE(full);
    TilePicture* tile = display().tilePicture(1);
    const QPointF at(0.0, (full->top + full->bottom) / 2.0 / tile->devicePixelRatioF());
    QWheelEvent wheel(at, tile->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(tile, &wheel);
    ASSERT_TRUE(part<TileViewing>(viewer())->zoom(1).zoomed());
    const auto zoomed = discInTile(1);
    expectRound(zoomed, "zoomed");
    ASSERT_TRUE(zoomed);
    EXPECT_GT(zoomed->bottom - zoomed->top, 3 * (full->bottom - full->top) / 2);

    // The snapshot and a clip frame of the same picture.
    viewer().recording().setPrompts(std::make_unique<SavingPrompts>(m_files.filePath(QStringLiteral("disc.jpg"))));
    menu().mnuSaveSnapshot()->trigger();
    expectRound(FindDisc(QImage(m_files.filePath(QStringLiteral("disc.jpg")))), "snapshot");
    viewer().recording().setPrompts(std::make_unique<SavingPrompts>(m_files.filePath(QStringLiteral("disc.avi"))));
    menu().mnuSaveAvi()->trigger();
    ASSERT_TRUE(viewer().recording().control().AviRecordingStarted());
    ASSERT_TRUE(WaitFor([&] { return viewer().recording().control().recorder()->frameCount() >= 2; }, 20000));
    menu().mnuStopAvi()->trigger();
    const ClipContents clip = ReadClip(m_files.filePath(QStringLiteral("disc.avi")));
    ASSERT_TRUE(clip.opened);
    expectRound(FindDisc(clip.firstPicture), "clip frame");

    // Stretched to fill, the tiles take the older, wider shape and the disc with them.
    part<TileViewing>(viewer())->resetZoom(1);
    menu().mnuStretchToFill()->trigger();
    ASSERT_TRUE(display().stretchToFill());
    const auto stretched = discInTile(1);
    ASSERT_TRUE(stretched);
    EXPECT_GT(std::abs(stretched->shape - 1.0), 0.06) << "Full stretched";
    viewer().resize(3000, 2000);
    chooseLayout(TClientDisplay::Sixteen);
    const auto stretchedSixteen = discInTile(6);
    ASSERT_TRUE(stretchedSixteen);
    EXPECT_GT(std::abs(stretchedSixteen->shape - 1.0), 0.06) << "Sixteen stretched";
}
