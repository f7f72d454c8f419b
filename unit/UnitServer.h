#pragma once

#include "protocol/Wire.h"
#include "unit/SessionRegistry.h"
#include "unit/UnitContext.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>

class Clock;
class ControlChannel;
class ControlService;
class EventService;
class PosService;
class LoginThrottle;
class PictureSource;
class TelemetryCameras;
class QTcpServer;
class QTimer;
class QUdpSocket;
class TcpLink;
class TraceWriter;
class UnitState;
class UserStore;
class VideoSession;
struct UnitOptions;

// One simulated unit on its own address: the TCP listener (video channels and TCP control channels), the
// UDP control socket, the discovery socket and the unit's model, users and control service.
class UnitServer : public QObject, public SessionRegistry
{
    Q_OBJECT

public:
    UnitServer(const UnitOptions& options, int index, PictureSource* pictures, TraceWriter* trace,
               QObject* parent = nullptr);
    ~UnitServer() override;

    // Binds the sockets; false with a reason when an address or port is not available.
    bool start(QString* error);
    // Where the unit listens and who may log in, for the operator who started it: its address, port,
    // name, cameras and user names (never a password).
    QString listeningText() const;
    // Tells every viewer (Disconnect on video channels) and closes every connection.
    void shutdown();

    // Where the unit reads the time; it must outlive the server.
    void setClock(const Clock& clock);

    QHostAddress address() const { return m_context.address; }
    quint16 port() const;
    UnitState& state() { return *m_state; }
    UserStore& users() { return *m_users; }
    ControlService& control() { return *m_control; }
    EventService& events() { return *m_events; }
    PosService& pos() { return *m_pos; }
    UnitContext& context() { return m_context; }

    QList<VideoSession*> sessions() const override { return m_sessions; }
    VideoSession* sessionByChannel(quint32 channelId, const QHostAddress& peer) const override;
    ControlChannel* controlChannelFor(const VideoSession* session) const override;
    quint32 newChannelId() const override;
    bool viewerWatching(const VideoSession* session) const override;

    // Closes what has waited too long: connections that never said what they are for, logins and control
    // connects not made, logged-in channels that never asked for pictures. Runs every second on a timer;
    // times are read from the unit's clock, so a test may move its clock and call it at once.
    void enforceIdleLimits();
    // Video channels and TCP control channels neither closed nor closing: what the session limit counts.
    int openSessionCount() const;
    int openControlChannelCount() const;
    int waitingConnectionCount() const { return int(m_waitingLinks.size()); }
    // TCP connections from the address group (LoginThrottle::AddressGroup) that have not logged in yet:
    // waiting for their first message, logging in on a video or data channel, or awaiting their control
    // connect.
    int preLoginCount(const QString& group) const;

private:
    void acceptConnections();
    void route(TcpLink* link, quint32 type, const Wire::MessageView& message);
    // Over the limit of connections not logged in from the link's address: Server Busy, then closed.
    void turnAway(TcpLink* link, int waiting);
    void readDatagrams(QUdpSocket* socket, bool discovery);

    UnitContext m_context;
    std::unique_ptr<UnitState> m_state;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<LoginThrottle> m_throttle;
    // Outlives the sessions (children) that draw live pictures from it.
    std::unique_ptr<TelemetryCameras> m_telemetry;
    QTcpServer* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    QUdpSocket* m_discovery = nullptr;
    ControlService* m_control = nullptr;
    EventService* m_events = nullptr;
    PosService* m_pos = nullptr;
    QTimer* m_limitTimer = nullptr;
    QList<TcpLink*> m_waitingLinks; // accepted, first message not yet come
    QList<VideoSession*> m_sessions;
    QList<ControlChannel*> m_controlChannels;
};
