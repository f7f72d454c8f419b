/*
 * Carries out the snapshot and clip commands against the window's Screen and Dialogs. A tile's
 * JPEG is turned into an image by decode, which keeps a one-entry cache. framed then adds the
 * caption and status bands through SnapshotFramer, and snapshots are encoded again at the source's
 * estimated quality and written through SafeFile. SaveAVI creates and opens an AviWriter,
 * PicturePainted feeds it the first tile's framed picture while m_recording is set, and StopAVI or
 * the destructor closes it.
 */
#include "recording/RecordingControl.h"

#include "diagnostics/DebugLog.h"
#include "platform/SafeFile.h"
#include "recording/SnapshotFramer.h"
#include "recording/SnapshotJpeg.h"
#include "recording/SnapshotNames.h"

#include <QList>
#include <thread>
#include <utility>

namespace {

void Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QString::fromLatin1(name) + QStringLiteral("()"));
}

} // namespace

RecordingControl::RecordingControl(Screen& screen, Dialogs& dialogs) : m_screen(screen), m_dialogs(dialogs) {}

RecordingControl::~RecordingControl()
{
    // A clip still running is finished; the window's parts may already be gone, so the screen is not asked.
    if (m_avi)
        m_avi->Close(Now());
}

std::chrono::milliseconds RecordingControl::Now()
{
    // The steady clock is not moved by wall-clock changes, so a clip is not stretched or cut when
    // the system time is set. WriteFrame and Close receive moments from this same clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QImage RecordingControl::decode(const QByteArray& jpeg)
{
    if (jpeg.isEmpty())
        return {};
    // In a multi-camera layout the first tile is recorded again for every other camera's picture: the
    // same JPEG is decoded once.
    if (jpeg.isSharedWith(m_lastJpeg))
        return m_lastPicture;
    // The cache matches the shared buffer, not the bytes: an equal JPEG held in another buffer is
    // decoded again. A null result is cached as well.
    m_lastPicture = m_decoder.decode(jpeg);
    m_lastJpeg = jpeg;
    return m_lastPicture;
}

bool RecordingControl::save(const QByteArray& jpeg, const QString& file)
{
    // Written whole beside the final name and renamed over it when complete: a full disk or a killed viewer
    // leaves no half picture under the chosen name, and a picture already there stays until the new one
    // is complete.
    QString error;
    // An empty JPEG, from a failed encode, is logged with empty reason text.
    if (jpeg.isEmpty() || !SafeFile::WriteWhole(file, jpeg, &error)) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("Could not save %1 : %2").arg(file, error));
        return false;
    }
    return true;
}

void RecordingControl::mnuSaveJPEGClick()
{
    if (!m_screen.fullView())
        SaveMultiDisplayedImage();
    else
        SaveDisplayedImage();
}

void RecordingControl::SaveDisplayedImage()
{
    Trace("SaveDisplayedImage");
    WriteDebugLine(Diagnostics::General, QStringLiteral("Saving JPEG Image"));
    // The picture is taken and encoded before the dialog opens, so the saved picture is the one on
    // screen when the command was given. A tile with no picture shows no dialog at all.
    const TileShot shot = m_screen.tile(1);
    const QImage picture = framed(shot);
    if (picture.isNull())
        return;
    const QByteArray jpeg = SnapshotJpeg::Encode(picture, SnapshotJpeg::EstimateQuality(shot.jpeg));
    const QString chosen = m_dialogs.chooseFile(JpegFilter);
    if (!chosen.isEmpty())
        save(jpeg, SnapshotNames::SnapshotFile(chosen));
}

QImage RecordingControl::framed(const TileShot& shot)
{
    const QImage picture = decode(shot.jpeg);
    return picture.isNull() ? QImage() : SnapshotFramer::Frame(picture, shot.pixelAspect, shot.caption, shot.status);
}

QImage RecordingControl::FramedTile(int tile)
{
    return framed(m_screen.tile(tile));
}

void RecordingControl::SaveMultiDisplayedImage()
{
    Trace("SaveMultiDisplayedImage");
    WriteDebugLine(Diagnostics::General, QStringLiteral("Saving Multiple JPEG Images"));
    // Camera n is bit n-1, for example camera 3 is 0x4. Cameras the unit reports as failed are
    // left out.
    const quint32 cameras = m_screen.layoutCameras() & ~m_screen.failedCameras();
    QList<std::pair<int, QByteArray>> kept;
    for (int camera = 1; camera <= 16; ++camera) {
        if (!(cameras & (1u << (camera - 1))))
            continue;
        const int tile = m_screen.firstTileOf(camera);
        // A camera the layout does not show has no tile (0), so it gets no file.
        if (tile < 1)
            continue;
        const TileShot shot = m_screen.tile(tile);
        const QImage picture = framed(shot);
        if (picture.isNull())
            continue;
        kept.append({camera, SnapshotJpeg::Encode(picture, SnapshotJpeg::EstimateQuality(shot.jpeg))});
    }
    // One dialog serves every camera: each file name is derived from the chosen name and the
    // camera number. The dialog is shown even when no camera had a picture.
    const QString chosen = m_dialogs.chooseFile(JpegFilter);
    if (chosen.isEmpty())
        return;
    for (const auto& [camera, jpeg] : kept)
        save(jpeg, SnapshotNames::CameraSnapshotFile(chosen, camera));
}

void RecordingControl::SaveAVI()
{
    Trace("SaveAVI");
    // Only one clip records at a time.
    if (m_recording || m_avi)
        return;
    const QString chosen = m_dialogs.chooseFile(AviFilter);
    if (chosen.isEmpty())
        return;
    const TileShot shot = m_screen.tile(1);
    const QImage picture = decode(shot.jpeg);
    if (picture.isNull())
        return;
    // The clip's frame size includes both text bands and the aspect correction. The writer keeps
    // it fixed, so later frames of another size are refused.
    const QSize frame = SnapshotFramer::FramedSize(picture.size(), shot.pixelAspect);
    auto avi = std::make_unique<AviWriter>(SnapshotNames::AviFile(chosen), frame.width(), frame.height());
    // On a cancelled choice or a failure the local writer is destroyed here and the recording
    // state is left untouched.
    if (!avi->Open(picture.size(), [this](QSize frameSize) { return m_dialogs.chooseCompression(frameSize); }))
        return;
    // m_avi is set before m_recording, so PicturePainted never sees recording without a writer.
    m_avi = std::move(avi);
    m_recording = true;
    m_aviRecordingStarted = true;
    m_screen.setRecording(true);
}

void RecordingControl::StopAVI(std::chrono::milliseconds stopped)
{
    Trace("StopAVI");
    if (!m_aviRecordingStarted || !m_avi)
        return;
    // Cleared first, so PicturePainted stops feeding the clip before it is closed.
    m_recording = false;
    m_screen.setRecording(false);
    // A frame being written is finished first; Close waits for it as well.
    while (m_avi->busy())
        std::this_thread::yield();
    // The last picture is held until the stop moment, so the clip's length matches the recording
    // time.
    m_avi->Close(stopped);
    m_avi.reset();
    m_aviRecordingStarted = false;
}

void RecordingControl::PicturePainted(std::chrono::milliseconds painted)
{
    if (!m_recording || !m_avi)
        return;
    const TileShot shot = m_screen.tile(1);
    const QImage picture = decode(shot.jpeg);
    if (picture.isNull())
        return;
    // The writer times the picture by when it was painted. A picture that falls on the previous
    // picture's 50 fps frame is dropped there, and recording continues.
    m_avi->WriteFrame(SnapshotFramer::Frame(picture, shot.pixelAspect, shot.caption, shot.status), painted);
}
