#pragma once

#include "recording/RecordingControl.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The window's side of snapshots and clips: the picture save dialog and the compression dialog around
// RecordingControl. Tests answer both through the hooks below instead of dialogs.
class RecordingUi : public QObject, private RecordingControl::Dialogs
{
    Q_OBJECT

public:
    // The screen is the window's; the dialogs are this class's.
    RecordingUi(QWidget* window, std::unique_ptr<RecordingControl::Screen> screen);
    ~RecordingUi() override;

    RecordingControl& control() { return *m_control; }

    // The picture menu's items and the display's "a picture was painted".
    void mnuSaveJPEGClick() { m_control->mnuSaveJPEGClick(); }
    void mnuSaveAVIClick() { m_control->mnuSaveAVIClick(); }
    void mnuStopAVIClick() { m_control->mnuStopAVIClick(); }
    void PicturePainted() { m_control->PicturePainted(); }

    std::function<QString(const QString& filter)> fileNameForTests;
    std::function<std::optional<AviCompression>(QSize frameSize)> compressionForTests;

private:
    QString chooseFile(const QString& filter) override;
    std::optional<AviCompression> chooseCompression(QSize frameSize) override;

    QPointer<QWidget> m_window;
    QString m_lastFolder;
    AviCompression m_lastCompression;
    std::unique_ptr<RecordingControl::Screen> m_screen;
    std::unique_ptr<RecordingControl> m_control;
};
