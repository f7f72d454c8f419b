#pragma once

#include "recording/RecordingControl.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// The window's side of snapshots and clips: the picture save dialog and the compression dialog around
// RecordingControl. Tests answer both through the hooks below instead of dialogs.
class RecordingUi : public QObject
{
    Q_OBJECT

public:
    // `hooks` without the two dialogs, which this class fills.
    RecordingUi(QWidget* window, RecordingControl::Hooks hooks);

    RecordingControl& control() { return *m_control; }

    // The picture menu's items and the display's "a picture was painted".
    void mnuSaveJPEGClick() { m_control->mnuSaveJPEGClick(); }
    void mnuSaveAVIClick() { m_control->mnuSaveAVIClick(); }
    void mnuStopAVIClick() { m_control->mnuStopAVIClick(); }
    void PicturePainted() { m_control->PicturePainted(); }

    std::function<QString(const QString& filter)> fileNameForTests;
    std::function<std::optional<AviCompression>(QSize frameSize)> compressionForTests;

private:
    QString chooseFile(const QString& filter);
    std::optional<AviCompression> chooseCompression(QSize frameSize);

    QPointer<QWidget> m_window;
    QString m_lastFolder;
    AviCompression m_lastCompression;
    std::unique_ptr<RecordingControl> m_control;
};
