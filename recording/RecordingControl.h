#pragma once

#include "recording/AviWriter.h"
#include "video/JpegDecoder.h"
#include "video/PixelShape.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// Snapshots and AVI clips of what the tiles show: "Save Snapshot" (the full-view picture, or one file per
// camera of a multi-camera layout), "Save AVI" and "Stop AVI". Every saved picture is the tile's JPEG
// decoded at its own size, in its true shape, and framed with the tile's caption and status text; a clip
// holds each picture from the moment it was painted to the next. No widgets: the window gives its screen
// (tiles, layout, the video channel's recording flag) and the save and compression dialogs.
class RecordingControl
{
public:
    // What a tile shows now.
    struct TileShot
    {
        QByteArray jpeg; // empty: no picture
        QString caption;
        QString status;
        double pixelAspect = PixelAspect::Pal; // of the unit's pictures
    };

    // The window's tiles and layout as recording sees them, and the video channel's recording flag.
    class Screen
    {
    public:
        virtual ~Screen() = default;
        virtual bool fullView() const = 0;             // the layout is full view
        virtual quint32 layoutCameras() const = 0;     // the current layout's camera mask
        virtual quint32 failedCameras() const = 0;     // as the unit reports them
        virtual int firstTileOf(int camera) const = 0; // the first tile of the layout showing it, 0 if none
        virtual TileShot tile(int tile) const = 0;     // tile 1..16
        virtual void setRecording(bool on) = 0;        // the video channel's recording flag
    };

    // The two questions asked of the person saving.
    class Dialogs
    {
    public:
        virtual ~Dialogs() = default;
        virtual QString chooseFile(const QString& filter) = 0; // the picture save dialog; empty: cancelled
        virtual std::optional<AviCompression> chooseCompression(QSize frameSize) = 0; // nothing: cancelled
    };

    static inline const QString JpegFilter = QStringLiteral("Jpeg files (*.jpg)|*.jpg");
    static inline const QString AviFilter = QStringLiteral("AVI files (*.avi)|*.avi");

    RecordingControl(Screen& screen, Dialogs& dialogs);
    ~RecordingControl();

    void mnuSaveJPEGClick();
    void mnuSaveAVIClick() { SaveAVI(); }
    void mnuStopAVIClick() { StopAVI(); }

    void SaveDisplayedImage();
    // The tile's picture framed as Save Snapshot frames it (for the clipboard); null when the tile has none.
    QImage FramedTile(int tile);
    void SaveMultiDisplayedImage();
    void SaveAVI();
    void StopAVI() { StopAVI(Now()); }
    void StopAVI(std::chrono::milliseconds stopped);
    // After every decoded picture has been painted: while recording, the first tile's picture is framed and
    // written to the clip at the moment it was painted.
    void PicturePainted() { PicturePainted(Now()); }
    void PicturePainted(std::chrono::milliseconds painted);

    bool AviRecordingStarted() const { return m_aviRecordingStarted; }
    const AviWriter* recorder() const { return m_avi.get(); }

    // The steady clock that clips are timed by.
    static std::chrono::milliseconds Now();

private:
    // The tile's picture at its own size, or a null image.
    QImage decode(const QByteArray& jpeg);
    QImage framed(const TileShot& shot);
    bool save(const QByteArray& jpeg, const QString& file);

    Screen& m_screen;
    Dialogs& m_dialogs;
    JpegDecoder m_decoder;
    QByteArray m_lastJpeg;
    QImage m_lastPicture;
    std::unique_ptr<AviWriter> m_avi;
    bool m_recording = false; // the flag the video channel keeps
    bool m_aviRecordingStarted = false;
};
