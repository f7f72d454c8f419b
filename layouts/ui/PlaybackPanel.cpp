/*
 * Builds the transport panel in three rows and forwards its widgets' clicks and changes as its own
 * signals. The checkable buttons form one exclusive group, so a single state button shows pressed.
 * The event filter turns double-clicks on Rewind and Forward into signals of their own. Two button
 * sets share the first row: the play set (Rewind, Forward) and the pause set (the frame steps).
 * The Display methods switch between them and record the choice in m_pauseSet, which
 * SetPlaybackAllowed consults so it does not reshow Rewind and Forward over the pause set.
 */
#include "layouts/ui/PlaybackPanel.h"

#include "diagnostics/DebugLog.h"
#include "layouts/PlayState.h"
#include "layouts/ui/FittedButton.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

PlaybackPanel::PlaybackPanel(QWidget* parent, const QLocale& locale) : QWidget(parent), m_locale(locale)
{
    setObjectName(QStringLiteral("pnlPlayback"));
    // Three lines: the transport, the replay speed, the go-to time and date.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* speedRow = new QHBoxLayout;
    auto* gotoRow = new QHBoxLayout;
    column->addLayout(row);
    column->addLayout(speedRow);
    column->addLayout(gotoRow);
    // Exclusive: checking one state button unchecks the rest, so PressStateButton need only check
    // one.
    m_stateGroup = new QButtonGroup(this);
    m_stateGroup->setExclusive(true);

    // Shortcuts keep clear of the keys that steer cameras in full-screen view (arrows, Home, End, Page Up and
    // Down, Insert, Delete, the keypad).
    m_live = addButton(QStringLiteral("mmcmdLive"), tr("Live"), tr("Live pictures"), QKeySequence(tr("Ctrl+L")), true);
    m_rewind = addButton(QStringLiteral("mmcmdRewind"), tr("Rewind"), tr("Rewind (double-click: faster)"),
                         QKeySequence(tr("Ctrl+R")), true);
    // The frame steps are not checkable; they act once and stay out of the state group, leaving
    // the pressed state button as it was.
    m_frameReview = addButton(QStringLiteral("mmcmdFrameReview"), tr("Frame Back"), tr("One frame back"),
                              QKeySequence(tr("Ctrl+,")), false);
    m_play = addButton(QStringLiteral("mmcmdPlay"), tr("Play"), tr("Play recorded pictures"),
                       QKeySequence(tr("Ctrl+P")), true);
    m_pause = addButton(QStringLiteral("mmcmdPause"), tr("Pause"), tr("Pause"), QKeySequence(tr("Ctrl+Space")), true);
    m_forward = addButton(QStringLiteral("mmcmdForward"), tr("Forward"), tr("Fast forward (double-click: faster)"),
                          QKeySequence(tr("Ctrl+F")), true);
    m_frameAdvance = addButton(QStringLiteral("mmcmdFrameAdvance"), tr("Frame On"), tr("One frame forward"),
                               QKeySequence(tr("Ctrl+.")), false);
    for (QPushButton* b : {m_live, m_rewind, m_frameReview, m_play, m_pause, m_forward, m_frameAdvance})
        row->addWidget(b);
    connect(m_live, &QPushButton::clicked, this, &PlaybackPanel::liveClicked);
    connect(m_play, &QPushButton::clicked, this, &PlaybackPanel::playClicked);
    connect(m_rewind, &QPushButton::clicked, this, &PlaybackPanel::rewindClicked);
    connect(m_forward, &QPushButton::clicked, this, &PlaybackPanel::forwardClicked);
    connect(m_pause, &QPushButton::clicked, this, &PlaybackPanel::pauseClicked);
    connect(m_frameReview, &QPushButton::clicked, this, &PlaybackPanel::frameReviewClicked);
    connect(m_frameAdvance, &QPushButton::clicked, this, &PlaybackPanel::frameAdvanceClicked);
    // Only these two buttons have double-click meanings, and the filter checks for exactly them.
    m_rewind->installEventFilter(this);
    m_forward->installEventFilter(this);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("TrackBar1"));
    // The slider's range and the label's text both come from PlayState; the label starts with the
    // minimum's text so it matches before any change.
    m_slider->setRange(PlayState::SliderMinimum, PlayState::SliderMaximum);
    m_slider->setValue(PlayState::SliderMinimum);
    m_slider->setToolTip(tr("Replay speed"));
    m_slider->setAccessibleName(tr("Replay speed"));
    m_pace = new QLabel(PlayState::PaceLabel(PlayState::SliderMinimum), this);
    m_pace->setObjectName(QStringLiteral("lblPace"));
    // onSliderChanged updates the label and then re-emits. setValue emits valueChanged only when
    // the value actually changes, so setting the same position reports nothing.
    connect(m_slider, &QSlider::valueChanged, this, &PlaybackPanel::onSliderChanged);
    speedRow->addWidget(m_slider);
    speedRow->addWidget(m_pace);

    m_gotoTime = new QLineEdit(this);
    m_gotoTime->setObjectName(QStringLiteral("mskGotoTime"));
    m_gotoTime->setInputMask(GotoTime::TimeInputMask(GotoTime::TimeSeparator(m_locale)));
    m_gotoTime->setAccessibleName(tr("Go to time"));
    m_gotoDate = new QLineEdit(this);
    m_gotoDate->setObjectName(QStringLiteral("mskGotoDate"));
    m_gotoDate->setInputMask(GotoTime::DateInputMask(GotoTime::DateSeparator(m_locale)));
    m_gotoDate->setAccessibleName(tr("Go to date"));
    m_goto = addButton(QStringLiteral("mmcmdGoto"), tr("Goto"), tr("Play from the time and date given"),
                       QKeySequence(tr("Ctrl+G")), false);
    connect(m_goto, &QPushButton::clicked, this, &PlaybackPanel::gotoClicked);
    gotoRow->addWidget(m_gotoTime);
    gotoRow->addWidget(m_gotoDate);
    gotoRow->addWidget(m_goto);

    m_gotoMenu = new QMenu(this);
    m_gotoMenu->setObjectName(QStringLiteral("popupGotoTime"));
    connect(m_gotoMenu->addAction(GotoTime::CurrentTimeCaption()), &QAction::triggered, this,
            &PlaybackPanel::timeNowClicked);
    connect(m_gotoMenu->addAction(GotoTime::CurrentDateCaption()), &QAction::triggered, this,
            &PlaybackPanel::dateNowClicked);
    // Both fields share one popup menu, shown at the right-click point mapped to screen
    // coordinates.
    for (QLineEdit* field : {m_gotoTime, m_gotoDate}) {
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QLineEdit::customContextMenuRequested, this,
                [this, field](const QPoint& at) { m_gotoMenu->popup(field->mapToGlobal(at)); });
    }

    SetGotoTexts(GotoTime::SetGotoControlsToLocalTime(QDateTime::currentDateTime(), 2, m_locale));
    // Initial state: Live is pressed and the play set is shown. The step, forward and pause
    // buttons are disabled, and the speed and go-to widgets stay hidden until
    // EnablePlayControls(true).
    m_live->setChecked(true);
    DisplayPlayModeButtons();
    EnablePlayControls(false);
}

QPushButton* PlaybackPanel::addButton(const QString& name, const QString& text, const QString& hint,
                                      const QKeySequence& key, bool checkable)
{
    auto* button = new FittedButton(text, this);
    button->setObjectName(name);
    button->setShortcut(key);
    // For example, the hint "Pause" with Ctrl+Space reads "Pause (Ctrl+Space)", with the key
    // written in the platform's native form.
    button->setToolTip(tr("%1 (%2)", "hint (shortcut)").arg(hint, key.toString(QKeySequence::NativeText)));
    button->setCheckable(checkable);
    // Five of them share a line beside the pictures: each as wide as its caption, no wider.
    if (checkable)
        m_stateGroup->addButton(button);
    return button;
}

bool PlaybackPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click reports once as a double-click, not as a second click.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_rewind || watched == m_forward)) {
        if (watched == m_rewind)
            Q_EMIT rewindDoubleClicked();
        else
            Q_EMIT forwardDoubleClicked();
        // Consuming the event keeps the button from acting on it as a press. Every other event on
        // these buttons, single clicks included, passes on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlaybackPanel::onSliderChanged(int position)
{
    m_pace->setText(PlayState::PaceLabel(position));
    Q_EMIT sliderChanged(position);
}

void PlaybackPanel::DisplayPlayModeButtons()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("DisplayPlayModeButtons()"));
    // With the play set shown, Rewind and Forward reappear only if playback is allowed.
    m_pauseSet = false;
    m_frameReview->setVisible(false);
    m_frameAdvance->setVisible(false);
    m_rewind->setVisible(m_playbackAllowed);
    m_forward->setVisible(m_playbackAllowed);
}

void PlaybackPanel::DisplayPauseModeButtons()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("DisplayPauseModeButtons()"));
    // The pause set hides Rewind and Forward whatever the playback permission.
    m_pauseSet = true;
    m_rewind->setVisible(false);
    m_forward->setVisible(false);
    m_frameReview->setVisible(true);
    m_frameAdvance->setVisible(true);
}

void PlaybackPanel::EnablePlayControls(bool on)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("EnablePlayControls()"));
    // Live, Play and Rewind are not in this list, so they stay enabled either way; the speed and
    // go-to widgets are hidden rather than disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{m_frameReview, m_frameAdvance, m_forward, m_pause})
        w->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{m_slider, m_pace, m_goto, m_gotoTime, m_gotoDate})
        w->setVisible(on);
}

void PlaybackPanel::SetPlaybackAllowed(bool allowed)
{
    m_playbackAllowed = allowed;
    m_play->setVisible(allowed);
    // While the pause set is shown, Rewind and Forward stay hidden; the stored flag brings them
    // back at the next DisplayPlayModeButtons.
    if (!m_pauseSet) {
        m_rewind->setVisible(allowed);
        m_forward->setVisible(allowed);
    }
}

void PlaybackPanel::PressStateButton(bool playback, quint32 playMode)
{
    // Live unless in playback. In playback, any play mode other than Rewind, FastForward or
    // PauseOrStep presses Play.
    QPushButton* button = m_live;
    if (playback) {
        switch (playMode) {
        case PlayState::Rewind:
            button = m_rewind;
            break;
        case PlayState::FastForward:
            button = m_forward;
            break;
        case PlayState::PauseOrStep:
            button = m_pause;
            break;
        default:
            button = m_play;
            break;
        }
    }
    // The exclusive group unchecks the previous button. setChecked does not emit clicked, so no
    // transport action is reported.
    button->setChecked(true);
}

void PlaybackPanel::SetSliderPosition(int position)
{
    m_slider->setValue(position);
}

void PlaybackPanel::SetGotoTexts(const GotoTime::FieldTexts& texts)
{
    // Only fields given a value are written; an absent one keeps its text.
    if (texts.time)
        m_gotoTime->setText(*texts.time);
    if (texts.date)
        m_gotoDate->setText(*texts.date);
}

void PlaybackPanel::SetGotoControls(const QString& time, const QString& date)
{
    // The given texts are converted to this panel's locale form and then written as SetGotoTexts
    // writes them.
    SetGotoTexts(GotoTime::SetGotoControls(time, date, m_locale));
}
