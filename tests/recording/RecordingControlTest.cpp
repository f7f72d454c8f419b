/*
 * Drives recording control through a fake window that stands in for both the screen and the
 * dialogs, and checks the JPEG snapshots and AVI clips it writes. FakeWindow keeps a 16-tile
 * layout of camera numbers and encoded pictures, answers the file and compression dialogs from
 * preset fields, and logs what it was asked. Snapshots go through the save-JPEG actions. Clips
 * follow a start, PicturePainted calls and a stop, with explicit moments so frame times can be
 * checked exactly. The written files are reloaded and checked for framed size, white bands at top
 * and bottom, quality, colour and frame times.
 */
#include "recording/RecordingControl.h"

#include "recording/SnapshotJpeg.h"
#include "tests/recording/RecordingTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// A window as far as recording sees it: a layout of tiles with their JPEGs and labels, and the dialogs.
struct FakeWindow final : RecordingControl::Screen, RecordingControl::Dialogs
{
    // Whether the window shows one camera full size. False selects the multi-camera snapshot,
    // which writes one file per camera.
    bool full = true;
    // Tiles are numbered 1 to 16, and camera 0 marks an empty tile.
    std::array<int, 16> tileCameras{}; // camera of tile n at n-1
    // Bit n-1 set marks camera n as failed, the same bit layout that layoutCameras uses.
    quint32 failed = 0;
    std::array<RecordingControl::TileShot, 16> tiles;
    QString chosen;
    QStringList filters;
    // This is the answer chooseCompression gives; an empty optional acts as a cancelled dialog.
    std::optional<AviCompression> compression = AviCompression{QStringLiteral("mjpeg"), 60};
    int compressionAsked = 0;
    QString watchedFolder; // its files are noted while the compression is asked
    QStringList filesWhileAsked;
    // One entry per setRecording call, in order, so a start and then a stop reads {true, false}.
    QList<bool> recordingFlags;

    bool fullView() const override { return full; }
    // Sets bit n-1 for each camera n on any tile; for example, cameras 1, 2 and 4 give 0b1011. A
    // camera shown on two tiles sets its bit only once.
    quint32 layoutCameras() const override
    {
        quint32 mask = 0;
        for (int camera : tileCameras)
            if (camera > 0)
                mask |= 1u << (camera - 1);
        return mask;
    }
    quint32 failedCameras() const override { return failed; }
    // Returns the 1-based number of the lowest tile showing the camera, or 0 when no tile shows
    // it.
    int firstTileOf(int camera) const override
    {
        for (int i = 0; i < 16; ++i)
            if (tileCameras[size_t(i)] == camera)
                return i + 1;
        return 0;
    }
    // tile must be 1 to 16, since the index is tile-1 with no check.
    RecordingControl::TileShot tile(int tile) const override { return tiles[size_t(tile - 1)]; }
    void setRecording(bool on) override { recordingFlags << on; }
    QString chooseFile(const QString& filter) override
    {
        filters << filter;
        return chosen;
    }
    // Lists the watched folder's files, hidden ones included, at the moment of asking, so a test
    // can see what exists while the dialog is open.
    std::optional<AviCompression> chooseCompression(QSize) override
    {
        ++compressionAsked;
        if (!watchedFolder.isEmpty())
            filesWhileAsked = QDir(watchedFolder).entryList(QDir::Files | QDir::Hidden);
        return compression;
    }

    // Square pixels unless told: the framed size is the picture's, a field's height doubled.
    void show(int tile, int camera, QSize size, int quality = 70, QColor colour = Qt::blue, double pixelAspect = 1.0)
    {
        tileCameras[size_t(tile - 1)] = camera;
        // The picture is JPEG-encoded at the given quality, so the saved snapshot's quality can be
        // measured afterwards.
        tiles[size_t(tile - 1)] = {SnapshotJpeg::Encode(SolidPicture(size, colour), quality),
                                   QStringLiteral("Camera %1").arg(camera), QStringLiteral("09:30:00 13/12/2026"),
                                   pixelAspect};
    }
};

QImage Load(const QString& file)
{
    // Reads the file as JPEG whatever its suffix. A failed load leaves a null image, which the
    // tests check for.
    QImage image;
    image.load(file, "JPG");
    return image;
}

} // namespace

TEST(RecordingControl, FullViewSnapshotsHaveTheTrueShapeAndKeepTheirQuality)
{
    QTemporaryDir dir;
    struct Case
    {
        QSize picture;
        double pixelAspect;
        QSize snapshot;
    };
    // With square pixels the framed height is the picture's (a field's doubled) plus 100 band
    // rows, so 352x144 gives 288 + 100 = 388. Both PAL pictures reach the same 769x676, because
    // the 704x288 field is first doubled to 576.
    const Case cases[] = {{{704, 576}, PixelAspect::Pal, {769, 676}},
                          {{704, 288}, PixelAspect::Pal, {769, 676}},
                          {{704, 480}, PixelAspect::Ntsc, {704, 628}},
                          {{352, 144}, 1.0, {352, 388}}};
    for (const auto& [picture, pixelAspect, snapshot] : cases) {
        FakeWindow window;
        window.show(1, 1, picture, 55, Qt::blue, pixelAspect);
        window.chosen = dir.filePath(QStringLiteral("shot%1.jpg").arg(picture.width()));
        RecordingControl control(window, window);
        control.mnuSaveJPEGClick();
        EXPECT_EQ(window.filters, QStringList{RecordingControl::JpegFilter});
        const QString saved = dir.filePath(QStringLiteral("shot%1.jpg").arg(picture.width()));
        const QImage image = Load(saved);
        ASSERT_FALSE(image.isNull()) << saved.toStdString();
        EXPECT_EQ(image.size(), snapshot);
        EXPECT_GT(WhitePixels(image, 0, 50), 50);
        EXPECT_GT(WhitePixels(image, snapshot.height() - 50, snapshot.height()), 50);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The estimate from the saved file equals the quality the tile was encoded at (55), so the
        // framed snapshot is written at the tile's own quality.
        EXPECT_EQ(SnapshotJpeg::EstimateQuality(file.readAll()), 55);
    }
}

TEST(RecordingControl, NoPictureOrACancelledDialogSavesNothing)
{
    QTemporaryDir dir;
    FakeWindow window;
    window.chosen = dir.filePath(QStringLiteral("none.jpg"));
    RecordingControl control(window, window);
    control.SaveDisplayedImage(); // the full-view tile holds no picture: not even the dialog
    EXPECT_TRUE(window.filters.isEmpty());
    window.show(1, 1, {352, 144});
    // An empty chosen name stands for a cancelled file dialog: the dialog is asked once, but no
    // file is written.
    window.chosen.clear();
    control.SaveDisplayedImage();
    EXPECT_EQ(window.filters.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(RecordingControl, MultiCameraSnapshotSkipsTheFailedCamera)
{
    QTemporaryDir dir;
    FakeWindow window;
    window.full = false;
    for (int camera = 1; camera <= 4; ++camera)
        window.show(camera, camera, {352, 144}, 70, QColor(0, 60 * camera, 0));
    // Bit 2 marks camera 3 as failed, so no file is written for it.
    window.failed = 1u << 2;
    window.chosen = dir.filePath(QStringLiteral("yard.jpg"));
    RecordingControl control(window, window);
    control.mnuSaveJPEGClick();
    EXPECT_EQ(window.filters, QStringList{RecordingControl::JpegFilter});
    // Each camera's file takes the base of the chosen name with _CamNN and a .JPG suffix, here
    // yard_Cam01.JPG.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("yard_Cam01.JPG"), QStringLiteral("yard_Cam02.JPG"),
                           QStringLiteral("yard_Cam04.JPG")}));
    for (const int camera : {1, 2, 4}) {
        const QImage image = Load(dir.filePath(QStringLiteral("yard_Cam%1.JPG").arg(camera, 2, 10, QLatin1Char('0'))));
        ASSERT_EQ(image.size(), QSize(352, 388)) << camera;
        EXPECT_GT(WhitePixels(image, 0, 50), 50) << camera;
        EXPECT_GT(WhitePixels(image, 338, 388), 50) << camera;
        // Each file shows its own camera's picture.
        EXPECT_NEAR(image.pixelColor(176, 194).green(), 60 * camera, 12) << camera;
    }
}

TEST(RecordingControl, SaveAviTwiceStartsOneClipAndStopFinishesIt)
{
    QTemporaryDir dir;
    FakeWindow window;
    window.show(1, 1, {352, 144});
    window.chosen = dir.filePath(QStringLiteral("clip.avi"));
    RecordingControl control(window, window);
    control.mnuSaveAVIClick();
    ASSERT_TRUE(control.AviRecordingStarted());
    EXPECT_EQ(window.recordingFlags, QList<bool>{true});
    // A second Save AVI while a clip runs starts nothing new: the file and compression dialogs
    // stay at one ask each.
    control.mnuSaveAVIClick();
    EXPECT_EQ(window.filters, QStringList{RecordingControl::AviFilter});
    EXPECT_EQ(window.compressionAsked, 1);

    // Pictures painted a tenth of a second apart, and stopped half a second after the last.
    const std::chrono::milliseconds start = RecordingControl::Now();
    for (int n = 0; n < 30; ++n) {
        window.show(1, 1, {352, 144}, 70, QColor(0, 0, 100 + 5 * n));
        // Explicit moments make the frame times exact: picture n lands at 100*n ms from start.
        control.PicturePainted(start + std::chrono::milliseconds(100 * n));
    }
    // A change of resolution: skipped until the size returns.
    window.show(1, 1, {704, 288});
    // The 704x288 picture frames larger than the clip's 352x388, so it is dropped and frameCount
    // stays at 30.
    control.PicturePainted(start + std::chrono::milliseconds(3000));
    EXPECT_EQ(control.recorder()->frameCount(), 30);
    // The stop comes 500 ms after the last picture at 2900. The held copy is therefore written at
    // 3380, one 20 ms frame of the 50 frames-per-second stream before the stop, which gives 3400
    // ms in all.
    control.StopAVI(start + std::chrono::milliseconds(3400));
    EXPECT_FALSE(control.AviRecordingStarted());
    // Stopping also releases the recorder, so recorder() is null and later paints find no clip.
    EXPECT_EQ(control.recorder(), nullptr);
    EXPECT_EQ(window.recordingFlags, (QList<bool>{true, false}));

    const ClipContents clip = ReadClip(dir.filePath(QStringLiteral("clip.avi")));
    ASSERT_TRUE(clip.opened);
    EXPECT_EQ(clip.codec, QStringLiteral("mjpeg"));
    EXPECT_EQ(clip.size, QSize(352, 388));
    // The last picture is held until the stop: the clip lasts as long as it was recorded.
    EXPECT_EQ(clip.keyFrames, 31);
    ASSERT_EQ(clip.pts.size(), 31);
    EXPECT_EQ(clip.pts[29], 2900);
    EXPECT_EQ(clip.pts[30], 3380);
    EXPECT_EQ(clip.durationMs, 3400);
}

TEST(RecordingControl, StopWithoutAClipDoesNothing)
{
    FakeWindow window;
    RecordingControl control(window, window);
    // With no clip running, the stop neither calls setRecording nor changes the started state.
    control.mnuStopAVIClick();
    EXPECT_TRUE(window.recordingFlags.isEmpty());
    EXPECT_FALSE(control.AviRecordingStarted());
    control.PicturePainted(); // not recording: nothing asked of the tiles either
}

TEST(RecordingControl, ACancelledCompressionDialogStartsNoClip)
{
    QTemporaryDir dir;
    FakeWindow window;
    window.show(1, 1, {320, 120});
    window.chosen = dir.filePath(QStringLiteral("c.avi"));
    window.compression.reset();
    window.watchedFolder = dir.path();
    // Preset to a non-empty list, so the later empty-list check fails unless chooseCompression
    // actually ran.
    window.filesWhileAsked = {QStringLiteral("not asked")};
    RecordingControl control(window, window);
    control.SaveAVI();
    EXPECT_FALSE(control.AviRecordingStarted());
    EXPECT_TRUE(window.recordingFlags.isEmpty());
    // Nothing is created for a clip the operator cancels, not even while the dialog is open.
    EXPECT_EQ(window.filesWhileAsked, QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The next Save AVI asks again.
    window.compression = AviCompression{QStringLiteral("rawvideo"), 50};
    control.SaveAVI();
    ASSERT_TRUE(control.AviRecordingStarted());
    // The restarted clip frames the 320x120 field as 320 wide and 120*2 + 100 = 340 high.
    EXPECT_EQ(control.recorder()->frameSize(), QSize(320, 340));
}

TEST(RecordingControl, AClipStillRunningIsFinishedWhenTheControlGoes)
{
    QTemporaryDir dir;
    FakeWindow window;
    window.show(1, 1, {352, 144});
    window.chosen = dir.filePath(QStringLiteral("left.avi"));
    {
        // Scoped so that destroying the control, with its clip still running, finishes the file
        // before it is read.
        RecordingControl control(window, window);
        control.SaveAVI();
        // Ahead of the clock, so that closing does not hold the last picture.
        const std::chrono::milliseconds start = RecordingControl::Now() + std::chrono::minutes(1);
        for (int n = 0; n < 3; ++n)
            control.PicturePainted(start + std::chrono::milliseconds(100 * n));
    }
    // Frame times count from the first picture, so the one-minute offset still gives 0, 100 and
    // 200.
    EXPECT_EQ(ReadClip(dir.filePath(QStringLiteral("left.avi"))).pts, (QList<qint64>{0, 100, 200}));
}

// The unit's round marker in a full frame and in a field: round in the snapshot and in the clip's frames.
TEST(RecordingControl, TheRoundMarkerIsRoundInSnapshotsAndClipFrames)
{
    struct Case
    {
        QSize picture;
        bool field;
    };
    // One full frame and one field, both with PAL pixel aspect. The field must be doubled in
    // height and both must be scaled in width for the marker to stay round.
    for (const auto& [picture, field] : {Case{{704, 576}, false}, Case{{704, 288}, true}}) {
        SCOPED_TRACE(picture.height());
        QTemporaryDir dir;
        FakeWindow window;
        window.show(1, 1, picture);
        // The tile's JPEG is replaced with the marker picture, while the camera and labels set by
        // show() are kept.
        window.tiles[0].jpeg = SnapshotJpeg::Encode(MarkerPicture(picture, PixelAspect::Pal, field), 90);
        window.tiles[0].pixelAspect = PixelAspect::Pal;
        RecordingControl control(window, window);
        window.chosen = dir.filePath(QStringLiteral("marker.jpg"));
        control.SaveDisplayedImage();
        window.chosen = dir.filePath(QStringLiteral("marker.avi"));
        control.SaveAVI();
        // One paint at the default moment gives the clip its first frame, which is the frame
        // measured below.
        control.PicturePainted();
        control.StopAVI();

        const QImage snapshot = Load(dir.filePath(QStringLiteral("marker.jpg")));
        const QImage clipFrame = ReadClip(dir.filePath(QStringLiteral("marker.avi"))).firstPicture;
        for (const QImage& framed : {snapshot, clipFrame}) {
            const QRect marker = MarkerBounds(framed);
            ASSERT_FALSE(marker.isEmpty());
            // The same tolerance applies to the snapshot and to the clip frame, so both paths must
            // correct the aspect in the same way.
            EXPECT_NEAR(double(marker.width()) / marker.height(), 1.0, 0.03)
                << marker.width() << "x" << marker.height();
        }
    }
}
