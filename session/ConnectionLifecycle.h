#pragma once

#include "session/ControlRequests.h"
#include "session/SessionState.h"
#include "session/SilenceWatchdog.h"
#include "protocol/SessionMessages.h"
#include "protocol/Wire.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class CameraSelection;
class TClientDisplay;
class TTCPClient;
class TfrmController;
enum class SocketErrorKind : quint8;

// A session with one unit, from Connect to its end: opening the video channel, answering the unit's
// rejects (login, wrong password, password change, busy, incompatible viewer), taking in its connect reply,
// asking for the first pictures, and ending the session by the operator, by the unit or by silence.
// The main window owns it and passes its Connect and Disconnect clicks and the video channel's events on.
//
// Modal dialogs never run inside a video channel handler: the handler takes what it needs from the message
// and the dialog follows from the event loop, so the channel keeps reading (and can end the dialog) while
// it is open.
class ConnectionLifecycle : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void loginStateChanged(int state);

public:
    ConnectionLifecycle(TfrmController& window, TClientDisplay& display, CameraSelection& selection,
                        QObject* parent = nullptr);
    ~ConnectionLifecycle() override;

    const SessionState& session() const { return m_session; }
    bool isLoggedIn() const { return m_session.loginState == SessionState::LoggedIn; }

    // The control transport; replaced when the UDP message server and the TCP control channel arrive.
    void setControlRequests(std::unique_ptr<ControlRequests> requests);
    ControlRequests& controlRequests() { return *m_control; }

    // Hook points for the parts that come with other areas of the window.
    std::function<void(quint16 udpBasePort)> OnSetLocalBroadcastPort; // UDP message server listens
    std::function<void(const QString& address)> OnStoreRecentAddress; // recent addresses and the box
    // A fresh connect reply of a unit that offers the TCP control channel: true when TCP is forced, false
    // when UDP is to be checked.
    std::function<void(bool tcp)> OnControlTransportChosen;
    std::function<void()> OnOpenTCPControlChannel;
    std::function<void()> OnCloseTCPControlChannel;
    std::function<void()> OnDisarmCountdowns;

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
    // mode: a normal connect naming the user, whose reply asks for the pictures.
    void CloseVideoChannel();
    void ReopenVideoChannel(bool playback);
    void SendChannelClose();

    // Video channel handlers.
    void MyTCPConnectRejectHandler(TTCPClient& sender, const QString& peer, const Wire::MessageView& message);
    void MyTCPConnectReplyHandler(TTCPClient& sender, const QString& peer, const Wire::MessageView& message);
    void MyTCPFeatureConnectReplyHandler(TTCPClient& sender, const QString& peer, const Wire::MessageView& message);
    void MyTCPDisconnectHandler(TTCPClient& sender, const QString& peer, const Wire::MessageView& message);
    void MyTCPDisconnectingHandler(TTCPClient& sender, const QString& peer);
    void MyTCPErrorHandler(TTCPClient& sender, const QString& peer, int errorCode, SocketErrorKind kind);
    void MyTCPNudgeHandler(TTCPClient& sender, const QString& peer, const Wire::MessageView& message);
    void MyTCPImageDisplayNudgeHandler(TTCPClient& sender, const QString& peer);
    void MyTCPReportImageDataHandler(TTCPClient& sender, quint8 flagByte, quint64 pictureTime);

    // The no-picture watchdog, ticked every five seconds.
    void FiveSecondTimerTimer();
    QTimer& fiveSecondTimer() { return m_fiveSecondTimer; }
    ImageTimeoutOption& imageTimeoutOption() { return m_imageTimeout; }
    quint32 silenceSeconds() const { return m_videoWatchdog.seconds(); }

    // The time and flag byte of the picture on screen.
    quint64 pictureTime() const { return m_pictureTime; }
    quint8 pictureFlag() const { return m_pictureFlag; }

    // Whether a control datagram from this address comes from the unit of the session.
    bool isSessionUnit(const QString& address) const;

    // The texts of the reject reasons: the log line, and the notice shown (empty when none).
    static QString RejectLogLine(quint32 reason);

private:
    enum class ReplyKind
    {
        Connect,
        Feature
    };

    void setLoginState(SessionState::LoginState state);
    // While a file export runs: asks whether disconnecting may cancel it, and cancels it. False to stay.
    bool askToCancelExport();
    void parseAddress(const QString& text);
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
    void writeFreshConnection(const char* where, const char* setting);

    TfrmController& m_window;
    TClientDisplay& m_display;
    TTCPClient& m_client;
    std::unique_ptr<ControlRequests> m_control;
    SessionState m_session;
    // Bumped by Connect and Disconnect, so that a dialog or notice of an earlier session never acts later.
    quint64 m_generation = 0;

    std::optional<std::pair<QByteArray, QByteArray>> m_sessionCredentials;
    bool m_sessionCredentialsUsed = false;

    CameraSelection& m_selection;
    int m_startCamera = 0;
    int m_startResolution = -1;
    std::optional<UnitClock::UnitTime> m_gotoStart;
    quint64 m_pictureTime = 0;
    quint8 m_pictureFlag = 0;

    QTimer m_fiveSecondTimer;
    SilenceWatchdog m_videoWatchdog{QStringLiteral("MaxMsgTimeout = ")};
    ImageTimeoutOption m_imageTimeout;
};
