#pragma once

#include "platform/CoreDumpGuard.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "protocol/Wire.h"
#include "session/ControlRequests.h"
#include "session/RunningExport.h"
#include "session/SessionState.h"
#include "session/SessionView.h"
#include "session/SilenceWatchdog.h"
#include "session/ViewerSettings.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class SessionCameras;
class VideoChannel;

// A session with one unit, from Connect to its end: opening the video channel, answering the unit's
// rejects (login, wrong password, password change, busy, incompatible viewer), taking in its connect reply,
// asking for the first pictures, and ending the session by the operator, by the unit or by silence.
// The session owns it; it reaches the window only through the session's view.
//
// Modal dialogs never run inside a video channel handler: the handler takes what it needs from the message
// and the dialog follows from the event loop, so the channel keeps reading (and can end the dialog) while
// it is open.
class ConnectionLifecycle : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void loginStateChanged(int state);
    // Connect was pressed with this address text (it joins the recent addresses).
    void addressUsed(const QString& text);
    // A connect is under way: this viewer's UDP port must be listening.
    void connecting();
    // A fresh connect reply of a unit that offers the TCP control channel: true when TCP is forced, false
    // when UDP is to be checked.
    void controlTransportChosen(bool tcp);
    // Logged in with TCP forced: the TCP control channel opens.
    void tcpControlChannelWanted();
    // The session ended: the TCP control channel closes and every countdown is disarmed.
    void sessionEnded();
    // A connect reply or feature reply said whether the unit offers relay control; either way the relay
    // button hides until the unit's status shows it.
    void relayOffered(bool offered);

public:
    ConnectionLifecycle(VideoChannel& channel, ControlRequests& control, SessionView& view, SessionCameras& cameras,
                        ViewerSettings& settings, QObject* parent = nullptr);
    ~ConnectionLifecycle() override;

    // The file export beside the session, once the window has made one; it outlives the lifecycle.
    void setRunningExport(RunningExport& running) { m_export = &running; }
    void cancelExport();

    const SessionState& session() const { return m_session; }
    bool isLoggedIn() const { return m_session.loginState == SessionState::LoggedIn; }
    // The Setup window changed the logged-in user's own access word: it counts at once, until the next login.
    void setOwnRight(SessionState::Right right, bool granted)
    {
        m_session.accessRights[size_t(right)] = granted ? 1 : 0;
    }

    ControlRequests& controlRequests() { return m_control; }

    // A user name and password given with a session on the command line or in a connection file: used once,
    // for the first login the unit asks for in the next session.
    void setSessionCredentials(const QString& userName, const QString& password);
    // The session request of the next Connect (live, playback, ...).
    void setSessionRequest(SessionState::Request request) { m_session.sessionRequest = request; }
    // The next Connect plays forward from this time (a go-to start) instead of where playback last left off.
    void setGotoStart(const UnitClock::UnitTime& from)
    {
        m_session.sessionRequest = SessionState::CommandLinePlay;
        m_gotoStart = from;
    }
    // The camera a started session shows first; 0 for the layout's own cameras.
    void setStartCamera(int camera) { m_startCamera = camera; }
    // The live resolution a started session asks for; -1 keeps the current one.
    void setStartResolution(int resolution) { m_startResolution = resolution; }

    // Operations.
    void mmcmdInitialConnectionClick();
    void mmcmdDisconnectClick();
    void ResetControlsForNewConnection();
    void EnableFeatures();
    void IdentifyUnit(quint32 identityCode);
    void SetVideoStandard(quint32 code);
    void EncryptAndSendAuthentificationMessage(const QByteArray& userName, const QByteArray& password,
                                               const QByteArray& keyText, quint32 challengeNumber);
    // Switching between live and recorded pictures closes the video channel and opens it again in the other
    // mode: a normal connect naming the user, whose challenge is answered from the session's encoded
    // password, and whose reply asks for the pictures.
    void CloseVideoChannel();
    void ReopenVideoChannel(bool playback);
    void SendChannelClose();

    // Video channel handlers.
    void MyTCPConnectRejectHandler(const QString& peer, const Wire::MessageView& message);
    void MyTCPConnectReplyHandler(const QString& peer, const Wire::MessageView& message);
    void MyTCPFeatureConnectReplyHandler(const QString& peer, const Wire::MessageView& message);
    void MyTCPDisconnectHandler(const QString& peer, const Wire::MessageView& message);
    void MyTCPDisconnectingHandler(const QString& peer);
    void MyTCPErrorHandler(const QString& peer, int errorCode);
    void MyTCPNudgeHandler(const QString& peer, const Wire::MessageView& message);
    void MyTCPImageDisplayNudgeHandler(const QString& peer);
    void MyTCPReportImageDataHandler(quint8 flagByte, quint64 pictureTime);

    // Connecting and logging in must be over within this long, or the session ends as timed out: a unit that
    // accepts the connection and never answers would hold the viewer forever. The operator's time in the
    // login and password dialogs does not count.
    static constexpr quint32 DefaultConnectLimitSeconds = 20;
    // An administration session pauses the stream: the play mode of the pause, and the time between its
    // two requests.
    static constexpr quint32 PauseMode = 3;
    static constexpr int AdministrationPauseGapMs = 2;
    void setConnectLimitSeconds(quint32 seconds) { m_connectLimitSeconds = seconds; }
    quint32 connectLimitSeconds() const { return m_connectLimitSeconds; }

    // The no-picture watchdog and the connect limit, ticked every five seconds.
    void FiveSecondTimerTimer();
    QTimer& fiveSecondTimer() { return m_fiveSecondTimer; }
    ImageTimeoutOption& imageTimeoutOption() { return m_imageTimeout; }
    quint32 silenceSeconds() const { return m_videoWatchdog.seconds(); }

    // The time and flag byte of the picture on screen.
    quint64 pictureTime() const { return m_pictureTime; }
    quint8 pictureFlag() const { return m_pictureFlag; }

    // Whether a control datagram from this address comes from the unit of the session.
    bool isSessionUnit(const QString& address) const;

    // The unit's System Status: its masks, clock and titles become the session's facts.
    void TakeSystemStatus(const Messages::SystemStatus& status);

    // The Events and Setup buttons for the unit's version and the user's rights.
    static SessionView::FeatureButtons FeatureButtonsFor(const SessionState& session);

    // The log line of a reject reason.
    static QString RejectLogLine(quint32 reason);

    // While a file export runs: asks whether disconnecting may cancel it, and cancels it. False to stay.
    bool askToCancelExport();
    bool isExportRunning() const { return m_export && m_export->isRunning(); }

private:
    enum class ReplyKind
    {
        Connect,
        Feature
    };

    void setLoginState(SessionState::LoginState state);
    // Sets the unit's address and port from the address box's text, then runs `next`: at once for an
    // address or a proxy port, after the host name lookup for a name (never blocking the event loop).
    void resolveAddress(const QString& text, std::function<void()> next);
    void openVideoChannel();
    void handleReply(ReplyKind kind, const QString& peer, const Wire::MessageView& message);
    void takeAccessRights(quint32 count, const Messages::AccessWords& rights);
    void noCamerasAttached();
    void askForPictures();
    void askForLogin(const QString& title, const Messages::ConnectReject& reject);
    void askForNewPassword(const Messages::ConnectReject& reject);
    void showNoticeThenDisconnect(const QString& notice);
    void clearSessionFacts();
    // Runs `work` from the event loop, unless the session it belongs to has ended or been replaced by then.
    void later(std::function<void()> work);
    // The same, no sooner than `milliseconds` from now.
    void after(int milliseconds, std::function<void()> work);
    void writeFreshConnection(const char* where, const char* setting);
    // The command line's password is wiped once used or when the session ends.
    void forgetSessionCredentials();
    // Answers the challenge of a video channel reopened within the session from the kept encoded password;
    // false when that is not the case here (a fresh login, no password kept, already answered once).
    bool answerReopenChallenge(const Messages::ConnectReject& reject);
    // The connect limit's count: from Connect (or a reopened channel) until logged in, paused while a dialog
    // waits for the operator.
    void startConnectClock();
    void stopConnectClock() { m_connectClockRunning = false; }
    // True when the connect limit ended the session at this tick.
    bool tickConnectClock();

    VideoChannel& m_client;
    SessionView& m_view;
    SessionCameras& m_selection;
    ViewerSettings& m_settings;
    ControlRequests& m_control;
    SessionState m_session;
    // Bumped by Connect and Disconnect, so that a dialog or notice of an earlier session never acts later.
    quint64 m_generation = 0;

    std::optional<std::pair<QByteArray, QByteArray>> m_sessionCredentials;
    // No core file while the session's password is held in clear.
    std::optional<CoreDumpGuard> m_noCoreDumps;
    // The challenge of a video channel reopened within the session has been answered from the session's
    // encoded password: once per connection, so that a refusal brings the login dialog, not a loop.
    bool m_reopenAnswered = false;

    int m_startCamera = 0;
    int m_startResolution = -1;
    std::optional<UnitClock::UnitTime> m_gotoStart;
    quint64 m_pictureTime = 0;
    quint8 m_pictureFlag = 0;

    bool m_connectClockRunning = false;
    quint32 m_connectSeconds = 0;
    quint32 m_connectLimitSeconds = DefaultConnectLimitSeconds;

    QTimer m_fiveSecondTimer;
    SilenceWatchdog m_videoWatchdog{QStringLiteral("MaxMsgTimeout = ")};
    ImageTimeoutOption m_imageTimeout;
    RunningExport* m_export = nullptr;
};
