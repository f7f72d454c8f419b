/*
 * Runs one simulated unit. The constructor builds the unit's model, user store, login throttle and
 * services around one shared context, and start binds the TCP listener, the UDP control socket and
 * the discovery socket. Each accepted TCP connection waits in m_waitingLinks until its first
 * message; route then hands the link to a new VideoSession or ControlChannel, chosen by the
 * message type. Datagrams from either UDP socket go to the control service. A one-second timer
 * closes connections that waited too long, and the session registry's lookups are answered by
 * searching the session and channel lists.
 */
#include "unit/UnitServer.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageType.h"
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "protocol/SharedUdpPort.h"
#include "unit/AdminService.h"
#include "unit/ChannelKind.h"
#include "unit/ControlChannel.h"
#include "unit/ControlService.h"
#include "unit/EventService.h"
#include "unit/LoginThrottle.h"
#include "unit/PosService.h"
#include "unit/TcpLink.h"
#include "unit/TelemetryCameras.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/UserStore.h"
#include "unit/VideoSession.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

namespace {

// How often the idle limits are checked; the limits themselves are whole seconds.
constexpr int LimitCheckPeriodMs = 1000;

} // namespace

UnitServer::UnitServer(const UnitOptions& options, int index, PictureSource* pictures, TraceWriter* trace,
                       QObject* parent)
    : QObject(parent)
{
    // The context keeps the options by address, so the UnitOptions passed in must outlive the
    // server.
    m_context.options = &options;
    m_context.address = options.addressOf(index);
    m_context.addressText = m_context.address.toString();
    m_state = std::make_unique<UnitState>(options, index);
    m_users = std::make_unique<UserStore>(m_state->unitId(), m_state->applicationVersion());
    // Each user is flagged to change its password when its name is in mustChangePassword, compared
    // without regard to case.
    for (const UnitUser& user : options.users)
        m_users->add(user, options.mustChangePassword.contains(user.name, Qt::CaseInsensitive));
    m_throttle = std::make_unique<LoginThrottle>(options.maxFailedLogins, options.lockoutSeconds);
    m_context.state = m_state.get();
    m_context.users = m_users.get();
    m_context.throttle = m_throttle.get();
    m_context.pictures = pictures;
    m_context.trace = trace;

    m_tcp = new QTcpServer(this);
    m_udp = new QUdpSocket(this);
    m_discovery = new QUdpSocket(this);
    // Order matters: the control service needs the UDP socket made just above, and the event and
    // POS services below need the control service.
    m_control = new ControlService(m_context, *this, m_udp, this);
    m_events = new EventService(m_context, *m_control, this);
    m_pos = new PosService(m_context, *m_control, this);
    // The context's event log pointer is set only once EventService exists, after the control
    // service was built.
    m_context.events = &m_events->log();
    m_telemetry = std::make_unique<TelemetryCameras>(m_context, *m_control);
    m_context.telemetry = m_telemetry.get();
    m_limitTimer = new QTimer(this);
    m_limitTimer->setInterval(LimitCheckPeriodMs);
    connect(m_limitTimer, &QTimer::timeout, this, &UnitServer::enforceIdleLimits);
    connect(m_tcp, &QTcpServer::newConnection, this, &UnitServer::acceptConnections);
    // The flag tells readDatagrams which socket the datagrams came from; only the discovery socket
    // filters them.
    connect(m_udp, &QUdpSocket::readyRead, this, [this] { readDatagrams(m_udp, false); });
    connect(m_discovery, &QUdpSocket::readyRead, this, [this] { readDatagrams(m_discovery, true); });
    // Users, e-mail settings and the state file; owned as a child like the other services.
    new AdminService(m_context, *m_control, this);
}

UnitServer::~UnitServer()
{
    // The children use the model, users and throttle; they go before those members do.
    const QObjectList children = this->children();
    // The list is copied before deleting, because each deleted child leaves the live children
    // list.
    qDeleteAll(children);
}

void UnitServer::setClock(const Clock& clock)
{
    m_state->setClock(clock);
}

quint16 UnitServer::port() const
{
    return m_context.options->port;
}

bool UnitServer::start(QString* error)
{
    const UnitOptions& options = *m_context.options;
    const QHostAddress address = m_context.address;
    if (!m_tcp->listen(address, options.port)) {
        *error = QStringLiteral("TCP %1:%2: %3").arg(address.toString()).arg(options.port).arg(m_tcp->errorString());
        return false;
    }
    // Port sharing (same user only) lets a viewer bound to the wildcard address at the same port, and the other
    // units' discovery sockets, live beside this unit.
    QString reason;
    if (!SharedUdpPort::Bind(*m_udp, address, options.port, &reason)) {
        *error = QStringLiteral("UDP %1:%2: %3").arg(address.toString()).arg(options.port).arg(reason);
        return false;
    }
    if (!SharedUdpPort::Bind(*m_discovery, options.discoveryAddress, options.port, &reason)) {
        *error = QStringLiteral("discovery %1:%2: %3")
                     .arg(options.discoveryAddress.toString())
                     .arg(options.port)
                     .arg(reason);
        return false;
    }
    m_context.startedMs = m_state->clock().elapsedMs();
    // The log reads the unit's clock, which a test may have set after construction.
    m_events->buildLog(qint32(m_state->nowMs() / 1000));
    m_pos->open(qint32(m_state->nowMs() / 1000));
    m_limitTimer->start();
    WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit %1: \"%2\" (unit ID %3) listening on port %4")
                                             .arg(m_context.addressText, Diagnostics::Printable(m_state->name()),
                                                  Diagnostics::Printable(m_state->unitId()))
                                             .arg(options.port));
    return true;
}

QString UnitServer::listeningText() const
{
    // A state file may hold many users: the first few name the unit well enough on one line.
    constexpr qsizetype NamesShown = 8;
    const QList<UserStore::User>& stored = m_users->users();
    QStringList names;
    for (qsizetype i = 0; i < qMin(stored.size(), NamesShown); ++i)
        names << Diagnostics::Printable(stored[i].name);
    // With 10 stored users the line names the first 8, then "and 2 more".
    if (stored.size() > NamesShown)
        names << QStringLiteral("and %1 more").arg(stored.size() - NamesShown);
    // With noLogin set, "no login" is shown even if users are stored.
    const QString users = m_context.options->noLogin ? QStringLiteral("no login")
                          : stored.isEmpty()         ? QStringLiteral("no users")
                                                     : QStringLiteral("users ") + names.join(QStringLiteral(", "));
    return QStringLiteral("vidora-unit: \"%1\" listens on %2 port %3 (TCP and UDP), %4 cameras, %5")
        .arg(Diagnostics::Printable(m_state->name()), m_context.addressText)
        .arg(port())
        .arg(m_state->cameraCount())
        .arg(users);
}

void UnitServer::shutdown()
{
    // The listener is closed and the timer stopped first, so no new connection arrives and no idle
    // check closes one while the others are shut down.
    m_tcp->close();
    m_limitTimer->stop();
    for (TcpLink* link : std::as_const(m_waitingLinks))
        link->closeAfterWriting();
    for (VideoSession* session : std::as_const(m_sessions))
        session->shutdown();
    for (ControlChannel* channel : std::as_const(m_controlChannels))
        channel->shutdown();
}

void UnitServer::acceptConnections()
{
    const UnitOptions& options = *m_context.options;
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // Room for a video and a control channel per viewer arriving at once; beyond that it is a flood of
        // connections that say nothing, and as nothing tells what they are for, no reject fits.
        if (m_waitingLinks.size() >= 2 * qsizetype(options.maxSessions)) {
            WriteDebugLine(Diagnostics::General,
                           QStringLiteral("vidora-unit %1: connection from %2:%3 closed at once: %4 connections "
                                          "have not said what they are for yet")
                               .arg(m_context.addressText, socket->peerAddress().toString())
                               .arg(socket->peerPort())
                               .arg(m_waitingLinks.size()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* link = new TcpLink(socket, m_context.trace, m_context.addressText, this);
        // The opening time is what enforceIdleLimits compares with the login timeout.
        link->setOpenedMs(m_state->clock().elapsedMs());
        // One client holding many idle connections must not keep everyone else from logging in.
        const QString group = LoginThrottle::AddressGroup(link->peerAddress());
        // The new link is not in m_waitingLinks yet, so with the default limit of 8 and 8
        // connections from its group already not logged in, this ninth one is turned away. A link
        // turned away never enters the waiting list, so it is neither counted nor timed out later.
        if (const int waiting = preLoginCount(group); waiting >= options.maxPreLoginPerAddress) {
            turnAway(link, waiting);
            continue;
        }
        m_waitingLinks << link;
        link->nameChannelByFirstMessage();
        connect(link, &TcpLink::messageReceived, this,
                [this, link](quint32 type, const Wire::MessageView& message) { route(link, type, message); });
        // A link that closes before its first message is dropped from the waiting list and deleted
        // here.
        connect(link, &TcpLink::closed, this, [this, link] {
            m_waitingLinks.removeOne(link);
            link->deleteLater();
        });
    }
}

void UnitServer::turnAway(TcpLink* link, int waiting)
{
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: connection from %2 turned away: %3 connections from its address "
                                  "are not logged in yet (Server Busy)")
                       .arg(m_context.addressText, link->peerText())
                       .arg(waiting));
    // The link is its own receiver, so it deletes itself once closed, without any list to leave.
    connect(link, &TcpLink::closed, link, &QObject::deleteLater);
    // Nothing tells yet what the connection is for: the video channel's reject is what a viewer waits for
    // first.
    Messages::ConnectReject reject;
    // The reject carries the unit ID as challenge, the unit's application version and the least
    // viewer version the options allow.
    reject.version = 2;
    reject.reason = RejectReasons::ServerBusy;
    reject.challenge = m_state->unitId();
    reject.applicationVersion = m_state->applicationVersion();
    reject.minimumViewerVersion = m_context.options->minViewerVersion;
    link->send(Messages::BuildConnectReject(0, reject));
    link->closeAfterWriting();
}

int UnitServer::preLoginCount(const QString& group) const
{
    const auto inGroup = [&group](const QHostAddress& peer) {
        return LoginThrottle::AddressGroup(peer) == group;
    };
    int count = 0;
    for (const TcpLink* link : m_waitingLinks)
        count += inGroup(link->peerAddress()) ? 1 : 0;
    for (const VideoSession* session : m_sessions)
        count += session->isOpen() && !session->loggedIn() && inGroup(session->peerAddress()) ? 1 : 0;
    for (const ControlChannel* channel : m_controlChannels)
        count += channel->isOpen() && !channel->accepted() && inGroup(channel->peerAddress()) ? 1 : 0;
    return count;
}

void UnitServer::route(TcpLink* link, quint32 type, const Wire::MessageView& message)
{
    // A silent unit ignores the message; the link stays in the waiting list, and enforceIdleLimits
    // does not close it either.
    if (m_context.silent())
        return;
    m_waitingLinks.removeOne(link);
    // From here on the link belongs to the session or channel it opens.
    link->disconnect(this);
    const int limit = m_context.options->maxSessions;
    // Any type that is not a video request opens a control channel.
    const bool video = ChannelKind::IsVideoRequest(type);
    if (video) {
        // The count is taken before the new session joins the list: with a limit of 32 and 32
        // open, the 33rd is still made and listed, but turned away instead of handled, and it
        // leaves the list when it finishes.
        const int open = openSessionCount();
        auto* session = new VideoSession(link, m_context, *this, this);
        m_sessions << session;
        connect(session, &VideoSession::finished, this, [this, session] {
            m_sessions.removeOne(session);
            session->deleteLater();
        });
        if (open >= limit)
            session->turnAway(open);
        else
            session->handle(type, message);
    } else {
        const int open = openControlChannelCount();
        auto* channel = new ControlChannel(link, m_context, *this, *m_control, this);
        m_controlChannels << channel;
        connect(channel, &ControlChannel::finished, this, [this, channel] {
            m_controlChannels.removeOne(channel);
            channel->deleteLater();
        });
        if (open >= limit)
            channel->turnAway(open);
        else
            channel->handle(type, message);
    }
}

void UnitServer::enforceIdleLimits()
{
    // A silent unit (--silent-after) keeps its connections open, as that fault promises.
    if (m_context.silent())
        return;
    const int timeout = m_context.options->loginTimeoutSeconds;
    const qint64 now = m_state->clock().elapsedMs();
    // Copies: closing a connection may take it out of its list at once.
    const QList<TcpLink*> waiting = m_waitingLinks;
    for (TcpLink* link : waiting) {
        // With a 60 s timeout, a link opened at elapsed 5,000 ms is closed at the first check at
        // or after 65,000 ms; a timeout of 0 disables this.
        if (timeout > 0 && now - link->openedMs() >= qint64(timeout) * 1000) {
            WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit %1: %2 sent nothing within %3 s; closed")
                                                     .arg(m_context.addressText, link->peerText())
                                                     .arg(timeout));
            m_waitingLinks.removeOne(link);
            link->abort();
            link->deleteLater();
        }
    }
    const QList<VideoSession*> sessions = m_sessions;
    // Sessions and channels apply their own login and request timeouts.
    for (VideoSession* session : sessions)
        session->enforceIdleLimits();
    const QList<ControlChannel*> channels = m_controlChannels;
    for (ControlChannel* channel : channels)
        channel->enforceIdleLimits();
}

int UnitServer::openSessionCount() const
{
    // Sessions still in the list but no longer open do not count toward the limit.
    return int(std::count_if(m_sessions.begin(), m_sessions.end(), [](const VideoSession* s) { return s->isOpen(); }));
}

int UnitServer::openControlChannelCount() const
{
    return int(std::count_if(m_controlChannels.begin(), m_controlChannels.end(),
                             [](const ControlChannel* c) { return c->isOpen(); }));
}

void UnitServer::readDatagrams(QUdpSocket* socket, bool discovery)
{
    QByteArray buffer;
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        // An empty datagram gets a one-byte buffer and is read as zero bytes.
        buffer.resize(qMax<qint64>(size, 1));
        QHostAddress from;
        quint16 port = 0;
        const qint64 read = socket->readDatagram(buffer.data(), buffer.size(), &from, &port);
        if (read < 0)
            break;
        const QByteArrayView datagram(buffer.constData(), read);
        // Only HelloRequest passes on the discovery socket; the UDP control socket passes every
        // datagram.
        if (discovery &&
            Wire::MessageView(datagram, Wire::ByteOrder::Wire).type() != TypeNumber(MessageType::HelloRequest))
            continue; // broadcasts for others (a viewer hears its own requests too)
        m_control->handleDatagram(datagram, from, port,
                                  discovery ? QStringLiteral("discovery") : QStringLiteral("udp"));
    }
}

VideoSession* UnitServer::sessionByChannel(quint32 channelId, const QHostAddress& peer) const
{
    for (VideoSession* session : m_sessions) {
        // Only a logged-in session with the same channel ID and the same peer address matches; the
        // first such session is returned.
        if (session->loggedIn() && session->channelId() == channelId && session->peerAddress().isEqual(peer))
            return session;
    }
    return nullptr;
}

ControlChannel* UnitServer::controlChannelFor(const VideoSession* session) const
{
    for (ControlChannel* channel : m_controlChannels) {
        // The first channel that reports delivering for the session is returned, or null if none
        // does.
        if (channel->delivers(session))
            return channel;
    }
    return nullptr;
}

bool UnitServer::viewerWatching(const VideoSession* session) const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(), [session](const VideoSession* s) {
        // True when another session from the same address, not this one, is sending pictures.
        return s != session && s->sendingPictures() && s->peerAddress().isEqual(session->peerAddress());
    });
}

quint32 UnitServer::newChannelId() const
{
    // Random ids: a control datagram is tied to its session only by this number (and the address).
    for (;;) {
        const quint32 id = QRandomGenerator::system()->generate();
        // Zero and the two highest 32-bit values are never handed out; a draw that hits one, or an
        // ID already held by a session or control channel, is drawn again.
        if (id == 0 || id >= 0xFFFFFFFEu)
            continue;
        bool used = false;
        for (VideoSession* s : m_sessions)
            used = used || s->channelId() == id;
        for (ControlChannel* c : m_controlChannels)
            used = used || c->channelId() == id;
        if (!used)
            return id;
    }
}
