#pragma once

#include "recording/AviWriter.h"
#include "video/JpegDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Snapshots and AVI clips of what the tiles show: "Save Snapshot" (the full-view picture, or one file per
// camera of a multi-camera layout), "Save AVI" and "Stop AVI". Every saved picture is the tile's JPEG
// decoded at its own size and framed with the tile's caption and status text. No widgets: the window
// fills the hooks (tiles, layout, the save and compression dialogs, the video channel's recording flag).
class RecordingControl
{
public:
    // What a tile shows now.
    struct TileShot
    {
        QByteArray jpeg; // empty: no picture
        QString caption;
        QString status;
    };

    struct Hooks
    {
        std::function<bool()> fullView;                           // the layout is full view
        std::function<quint32()> layoutCameras;                   // the current layout's camera mask
        std::function<quint32()> failedCameras;                   // as the unit reports them
        std::function<int(int camera)> firstTileOf;               // the first tile of the layout showing it, 0 if none
        std::function<TileShot(int tile)> tile;                   // tile 1..16
        std::function<QString(const QString& filter)> chooseFile; // the picture save dialog; empty: cancelled
        AviWriter::CompressionChooser chooseCompression;          // the compression dialog; nothing: cancelled
        std::function<void(bool)> setRecording;                   // the video channel's recording flag
    };

    static inline const QString JpegFilter = QStringLiteral("Jpeg files (*.jpg)|*.jpg");
    static inline const QString AviFilter = QStringLiteral("AVI files (*.avi)|*.avi");

    explicit RecordingControl(Hooks hooks);
    ~RecordingControl();

    void mnuSaveJPEGClick();
    void mnuSaveAVIClick() { SaveAVI(); }
    void mnuStopAVIClick() { StopAVI(); }

    void SaveDisplayedImage();
    // The tile's picture framed as Save Snapshot frames it (for the clipboard); null when the tile has none.
    QImage FramedTile(int tile);
    void SaveMultiDisplayedImage();
    void SaveAVI();
    void StopAVI();
    // After every decoded picture has been painted: while recording, the first tile's picture is framed and
    // written to the clip.
    void PicturePainted();

    bool AviRecordingStarted() const { return m_aviRecordingStarted; }
    const AviWriter* recorder() const { return m_avi.get(); }

private:
    // The tile's picture at its own size, or a null image.
    QImage decode(const QByteArray& jpeg);
    QImage framed(const TileShot& shot);
    bool save(const QByteArray& jpeg, const QString& file);

    Hooks m_hooks;
    JpegDecoder m_decoder;
    QByteArray m_lastJpeg;
    QImage m_lastPicture;
    std::unique_ptr<AviWriter> m_avi;
    bool m_recording = false; // the flag the video channel keeps
    bool m_aviRecordingStarted = false;
};
