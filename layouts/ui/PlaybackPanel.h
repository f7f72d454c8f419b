#pragma once

#include "session/GotoTime.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;

// The transport of the main window: Live, Play, Rewind, Forward, Pause, the frame steps, the replay speed
// slider with its label, and the go-to time and date fields. It only shows state and reports the operator's
// actions; PlayState decides what they mean.
class PlaybackPanel : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void liveClicked();
    void playClicked();
    void rewindClicked();
    void forwardClicked();
    void pauseClicked();
    void frameReviewClicked();
    void frameAdvanceClicked();
    void rewindDoubleClicked();
    void forwardDoubleClicked();
    // The slider's position changed, by the operator or by SetSliderPosition.
    void sliderChanged(int position);
    void gotoClicked();
    void timeNowClicked();
    void dateNowClicked();

public:
    explicit PlaybackPanel(QWidget* parent = nullptr, const QLocale& locale = QLocale::system());

    QPushButton* mmcmdLive() const { return m_live; }
    QPushButton* mmcmdPlay() const { return m_play; }
    QPushButton* mmcmdRewind() const { return m_rewind; }
    QPushButton* mmcmdForward() const { return m_forward; }
    QPushButton* mmcmdPause() const { return m_pause; }
    QPushButton* mmcmdFrameReview() const { return m_frameReview; }
    QPushButton* mmcmdFrameAdvance() const { return m_frameAdvance; }
    QPushButton* mmcmdGoto() const { return m_goto; }
    QSlider* TrackBar1() const { return m_slider; }
    QLabel* lblPace() const { return m_pace; }
    QLineEdit* mskGotoTime() const { return m_gotoTime; }
    QLineEdit* mskGotoDate() const { return m_gotoDate; }
    QMenu* popupGotoTime() const { return m_gotoMenu; }

    void DisplayPlayModeButtons();
    void DisplayPauseModeButtons();
    void EnablePlayControls(bool on);
    // Rewind, Forward and Play are offered only when the session may play recordings.
    void SetPlaybackAllowed(bool allowed);
    // The button of the current state is shown pressed (Live, or the play mode's button).
    void PressStateButton(bool playback, quint32 playMode);
    void SetSliderPosition(int position);
    void SetGotoTexts(const GotoTime::FieldTexts& texts);
    // The go-to fields show a go-to time and date given by the command line or a connection file (time
    // "hh?mm?ss", date "dd?mm?yy"), written with this panel's separators and date order.
    void SetGotoControls(const QString& time, const QString& date);
    const QLocale& locale() const { return m_locale; }
    // Whether the frame-step buttons are the ones shown (the pause set).
    bool PauseSetShown() const { return m_pauseSet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(const QString& name, const QString& text, const QString& hint, const QKeySequence& key,
                           bool checkable);
    void onSliderChanged(int position);

    QLocale m_locale;
    QButtonGroup* m_stateGroup = nullptr;
    QPushButton* m_live = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_rewind = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_frameReview = nullptr;
    QPushButton* m_frameAdvance = nullptr;
    QPushButton* m_goto = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_pace = nullptr;
    QLineEdit* m_gotoTime = nullptr;
    QLineEdit* m_gotoDate = nullptr;
    QMenu* m_gotoMenu = nullptr;
    bool m_playbackAllowed = true;
    bool m_pauseSet = false;
};
