#pragma once

#include "protocol/Wire.h"
#include "unit/UnitContext.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>

class Clock;
class ControlChannel;
class ControlService;
class LoginLedger;
class PictureSource;
class QTcpServer;
class QUdpSocket;
class TcpLink;
class TraceWriter;
class UnitState;
class UserStore;
class VideoSession;
struct UnitOptions;

// One simulated unit on its own address: the TCP listener (video channels and TCP control channels), the
// UDP control socket, the discovery socket and the unit's model, users and control service.
class UnitServer : public QObject
{
    Q_OBJECT

public:
    UnitServer(const UnitOptions& options, int index, PictureSource* pictures, TraceWriter* trace,
               QObject* parent = nullptr);
    ~UnitServer() override;

    // Binds the sockets; false with a reason when an address or port is not available.
    bool start(QString* error);
    // Tells every viewer (Disconnect on video channels) and closes every connection.
    void shutdown();

    // Where the unit reads the time; it must outlive the server.
    void setClock(const Clock& clock);

    QHostAddress address() const { return m_context.address; }
    quint16 port() const;
    UnitState& state() { return *m_state; }
    UserStore& users() { return *m_users; }
    ControlService& control() { return *m_control; }
    UnitContext& context() { return m_context; }

    QList<VideoSession*> sessions() const { return m_sessions; }
    // The logged-in session with that channel id, when the request comes from the session's address.
    VideoSession* sessionByChannel(quint32 channelId, const QHostAddress& peer) const;
    ControlChannel* controlChannelFor(const VideoSession* session) const;

private:
    void acceptConnections();
    void route(TcpLink* link, quint32 type, const Wire::MessageView& message);
    void readDatagrams(QUdpSocket* socket, bool discovery);
    quint32 newChannelId() const;

    UnitContext m_context;
    std::unique_ptr<UnitState> m_state;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<LoginLedger> m_ledger;
    QTcpServer* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    QUdpSocket* m_discovery = nullptr;
    ControlService* m_control = nullptr;
    QList<VideoSession*> m_sessions;
    QList<ControlChannel*> m_controlChannels;
};
