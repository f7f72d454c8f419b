// The main window's side of snapshots, AVI clips and sound: the picture menu's three recording items, the
// tiles they frame and the video channel's recording flag; the audio player, the audio switch (the AUDIO
// command-line switch and the test panel's box), its indicator, mute and volume.
#include "app/TfrmController.h"
#include "audio/AudioPlayer.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/ui/TestPanel.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "recording/ui/RecordingScreen.h"
#include "recording/ui/RecordingUi.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>

void TfrmController::wireRecording()
{
    m_recording = new RecordingUi(this, std::make_unique<RecordingScreen>(*m_display, *m_session));
    connect(m_popupCameras, &CameraPopupMenu::saveSnapshotClicked, m_recording, &RecordingUi::mnuSaveJPEGClick);
    connect(m_popupCameras, &CameraPopupMenu::saveAviClicked, m_recording, &RecordingUi::mnuSaveAVIClick);
    connect(m_popupCameras, &CameraPopupMenu::stopAviClicked, m_recording, &RecordingUi::mnuStopAVIClick);
    connect(m_display.get(), &TClientDisplay::pictureDecoded, m_recording, &RecordingUi::PicturePainted);

    // The selected tile's picture, framed as a snapshot, to the clipboard. A text field with the focus
    // keeps Ctrl+C for its own copy.
    auto* copy = new QAction(tr("Copy Picture"), this);
    copy->setObjectName(QStringLiteral("mnuCopyPicture"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] {
        const int tile = m_selection->layout().ActiveTile(m_display->displayMode());
        const QImage picture = m_recording->control().FramedTile(tile);
        if (picture.isNull())
            return;
        QGuiApplication::clipboard()->setImage(picture);
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("Copied the picture of tile %1 to the clipboard").arg(tile));
    });
    m_popupCameras->addAction(copy);
    addAction(copy);
}

void TfrmController::wireAudio()
{
    m_audio = new AudioPlayer(this);
    m_audio->setObjectName(QStringLiteral("audioPlayer"));
    m_session->videoClient().displayThread().setAudioSink(
        [feed = m_audio->feed()](const ImageRecordReader::AudioBlock& block) {
            feed->SetSampleRate(block.sampleRate);
            feed->PlayAdpcmBlock(block.samples, block.stepIndex, block.predictor);
        });

    // The indicator at the bottom left, shown while the sound is switched on.
    m_imgNotes = new QLabel(QStringLiteral("\u266B"), this);
    m_imgNotes->setObjectName(QStringLiteral("imgNotes"));
    m_imgNotes->setToolTip(tr("Audio enabled"));
    statusBar()->insertWidget(0, m_imgNotes);
    auto* mute = new QCheckBox(tr("Mute"), this);
    mute->setObjectName(QStringLiteral("chkMute"));
    auto* volume = new QSlider(Qt::Horizontal, this);
    volume->setObjectName(QStringLiteral("trkVolume"));
    volume->setAccessibleName(tr("Volume"));
    volume->setRange(0, 100);
    volume->setValue(m_audio->volume());
    volume->setMaximumWidth(100);
    statusBar()->addPermanentWidget(mute);
    statusBar()->addPermanentWidget(volume);
    connect(mute, &QCheckBox::toggled, m_audio, &AudioPlayer::setMuted);
    connect(volume, &QSlider::valueChanged, m_audio, &AudioPlayer::setVolume);

    // The test panel's "Audio Enabled" box reports to setAudioEnabled.
    setAudioEnabled(m_session->settings().audioEnabled);
}

void TfrmController::setAudioEnabled(bool on)
{
    // The sound output opens when the sound is first switched on, so that a viewer that never plays any
    // leaves the device alone. No device: one log line, and the pictures' sound is ignored.
    if (on)
        m_audio->Open();
    m_session->settings().audioEnabled = on;
    m_session->videoClient().setAudioEnabled(on);
    m_pnlTesting->chkAudioEnabled()->setChecked(on);
    m_imgNotes->setVisible(on);
}
