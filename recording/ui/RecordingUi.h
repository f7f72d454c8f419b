#pragma once

#include "recording/RecordingControl.h"

#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

// The window's side of snapshots and clips: the questions RecordingControl asks (the picture save dialog
// and the compression dialog) around it.
class RecordingUi : public QObject, private RecordingControl::Dialogs
{
    Q_OBJECT

public:
    // Who answers the save and compression questions: the operator through dialogs unless replaced.
    using Prompts = RecordingControl::Dialogs;

    // The screen is the window's; the dialogs are this class's.
    RecordingUi(QWidget* window, std::unique_ptr<RecordingControl::Screen> screen);
    ~RecordingUi() override;

    RecordingControl& control() { return *m_control; }
    // Replaces who answers the questions (a scripted answerer, for instance).
    void setPrompts(std::unique_ptr<Prompts> prompts);

    // The picture menu's items and the display's "a picture was painted".
    void mnuSaveJPEGClick() { m_control->mnuSaveJPEGClick(); }
    void mnuSaveAVIClick() { m_control->mnuSaveAVIClick(); }
    void mnuStopAVIClick() { m_control->mnuStopAVIClick(); }
    void PicturePainted() { m_control->PicturePainted(); }

private:
    QString chooseFile(const QString& filter) override { return m_prompts->chooseFile(filter); }
    std::optional<AviCompression> chooseCompression(QSize frameSize) override
    {
        return m_prompts->chooseCompression(frameSize);
    }

    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<RecordingControl::Screen> m_screen;
    std::unique_ptr<RecordingControl> m_control;
};
