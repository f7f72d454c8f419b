#pragma once

#include "protocol/SearchMessages.h"
#include "protocol/StatusMessages.h"
#include "session/ControlTransportSession.h"
#include "session/FeatureSession.h"
#include "session/SessionState.h"
#include "session/SessionUnitCheck.h"
#include "session/UnitStatusSession.h"
#include "session/ViewerSettings.h"

#include <QObject>
#include <QString>
#include <memory>

class ConnectionLifecycle;
class ControlTransportChoice;
class InstanceRegistry;
class ReplyTable;
class RequestCountdowns;
class SessionCameras;
class SessionHandOverController;
class SessionTimers;
class SessionView;
class StartModes;
class TTCPClient;
class TTCPControlClient;
class TUDPMessageServer;

// The session core: one door through which every feature meets the unit. It owns the video channel
// client, both control transports and the choice between them, the reply table, the request countdowns and
// the facts of the session (through the connection lifecycle), and the ways a session starts from outside
// (start modes, hand-over). It holds no widget: the window it shows in is a SessionView.
//
// Built in two steps, because the window's picture display needs the video channel client before the
// camera selection, which the session then needs in turn: construct, then attach the window's side.
class Session : public QObject,
                public FeatureSession,
                public UnitStatusSession,
                private ControlTransportSession,
                private SessionUnitCheck
{
    Q_OBJECT

Q_SIGNALS:
    void loginStateChanged(int state);
    // The UDP service check's state for the test panel: "Checking", "Working" or "Failed".
    void udpStatusChanged(const QString& text);
    // This viewer's UDP base port could not be bound (another program holds it): replies, local commands and
    // hand-overs are not heard until it is.
    void udpPortUnavailable(quint16 port);
    // Another viewer of this user listens on the same UDP base port: each hears only some of the datagrams
    // sent to it.
    void udpPortShared(quint16 port);
    // The TCP control channel was accepted: requests held back until now can be sent.
    void controlChannelAccepted();
    // A connect reply or feature reply said whether the unit offers relay control.
    void relayOffered(bool offered);

public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    // Binds this viewer's UDP base port (replies, local control, discovery answers and hand-overs); false
    // (logged and signalled) when it cannot.
    bool listen(quint16 udpBasePort);
    // The window's side: creates the lifecycle, the start modes and the hand-over, and wires them.
    void attach(SessionView& view, SessionCameras& cameras, InstanceRegistry& registry);

    ViewerSettings& settings() { return m_settings; }
    const ViewerSettings& settings() const { return m_settings; }
    const SessionState& facts() const override;
    void takeSystemStatus(const Messages::SystemStatus& status) override;
    bool isLoggedIn() const override;
    bool controlReady() const override;
    // The logged-in user's own access word as the Setup window changed it (the unit's again at the next login).
    void setOwnRight(SessionState::Right right, bool granted);

    TTCPClient& videoClient() const { return *m_videoClient; }
    TUDPMessageServer& udp() const { return *m_udp; }
    TTCPControlClient& tcpControl() const { return *m_tcpControl; }
    ControlTransportChoice& transport() const { return *m_transport; }
    ReplyTable& replies() const override { return *m_replies; }
    SessionTimers& timers() const { return *m_timers; }
    RequestCountdowns& countdowns() const override;
    ConnectionLifecycle& lifecycle() const { return *m_lifecycle; }
    StartModes& startModes() const { return *m_startModes; }
    SessionHandOverController& handOver() const { return *m_handOver; }

    ControlRequestSender* requestSender(const char* name) override;
    QString unitAddress() const override;

    // Requests any feature may send over the current control transport.
    void SendSystemStatusRequest();
    void SendMCICommand(const QString& text) override;
    void SendRelayRequest(quint32 relay, quint32 action);
    void SendEventFilterRequest(const Messages::EventFilterRequest& body) override;
    void SendEventsRequest(const Messages::EventsRequest& body) override;
    void SendEventDataRequest(const Messages::EventDataRequest& body) override;
    void SendPosFilterRequest(const Messages::PosFilterRequest& body) override;
    void SendPosLinesRequest(const Messages::PosLinesRequest& body) override;
    void SendPosDataRequest(const Messages::PosDataRequest& body) override;
    void SendTelemetryCommand(const Messages::TelemetryCommand& command) override;
    void SendTelemetryStatusRequest() override;

private:
    // What the control transport asks (ControlTransportSession; isLoggedIn is shared with FeatureSession).
    quint32 unitVersion() const override;
    QByteArray userName() const override;
    quint16 unitTcpPort() const override;
    quint32 channelId() const override;
    bool forceTcp() const override;
    void armServiceCheck() override;
    void disarmServiceCheck() override;
    // Whether a datagram comes from the unit of the session (SessionUnitCheck).
    bool isSessionUnit(const QString& address) const override;

    void wireVideoChannel();
    void wireTransport();
    void wireLifecycle();

    ViewerSettings m_settings;
    SessionView* m_view = nullptr;
    // Declared in the order they depend on each other, so that teardown runs the other way round.
    std::unique_ptr<TUDPMessageServer> m_udp;
    std::unique_ptr<TTCPControlClient> m_tcpControl;
    std::unique_ptr<ReplyTable> m_replies;
    std::unique_ptr<SessionTimers> m_timers;
    std::unique_ptr<ControlTransportChoice> m_transport;
    std::unique_ptr<ConnectionLifecycle> m_lifecycle;
    std::unique_ptr<StartModes> m_startModes;
    std::unique_ptr<SessionHandOverController> m_handOver;
    // Last, so that it goes first: its display thread stops before anything it reports to is freed.
    std::unique_ptr<TTCPClient> m_videoClient;
};
