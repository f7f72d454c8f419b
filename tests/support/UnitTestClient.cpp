/*
 * A test client that feeds the bytes read from a TCP socket into a StreamReassembler; each whole
 * message comes back through handleMessage() and is appended to a queue. The wait helpers serve
 * events through WaitFor and take matching messages out of that queue, so each message is returned
 * at most once. login() builds on these waits to perform the connect and digest exchange, and it
 * stores the channel id or the reject's values. UdpTestPeer uses the same take helpers on
 * datagrams.
 */
#include "tests/support/UnitTestClient.h"

#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <algorithm>

void UnitTestClient::handleMessage(quint32, const Wire::MessageView& message)
{
    // The whole message is copied, header included, because TypeOf reads the type from offset 24
    // of these bytes.
    m_received.push_back(message.bytes().toByteArray());
}

UnitTestClient::UnitTestClient()
{
    EnsureApplication();
    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("UnitTestClient");
    config.overrunLine = QStringLiteral("UnitTestClient: Overrun");
    // Types 1 to 86 are all accepted, so the client can queue any of them.
    for (quint32 t = 1; t <= 86; ++t)
        config.acceptedTypes.push_back(t);
    m_reassembler = std::make_unique<StreamReassembler>(std::move(config), static_cast<StreamReceiver&>(*this));
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
        // Reads until the socket is empty, writing straight into the reassembler's free space and
        // committing exactly the number of bytes read.
        while (m_socket.bytesAvailable() > 0) {
            const std::span<char> space = m_reassembler->writeSpace();
            const qint64 n = m_socket.read(space.data(), qint64(space.size()));
            if (n <= 0)
                break;
            m_reassembler->commit(n);
        }
    });
}

UnitTestClient::~UnitTestClient()
{
    // Signals are disconnected before the abort, so the readyRead lambda cannot run while this
    // object is being torn down; the reassembler it uses is destroyed before the socket.
    m_socket.disconnect();
    m_socket.abort();
}

bool UnitTestClient::connectTo(const QHostAddress& address, quint16 port, int timeoutMs)
{
    m_socket.connectToHost(address, port);
    // False if no connection is made within the time limit; the attempt to connect is left
    // running.
    return WaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

void UnitTestClient::send(const QByteArray& bytes)
{
    m_socket.write(bytes);
    // The flush pushes the bytes out now, without waiting for the event loop.
    m_socket.flush();
}

void UnitTestClient::close()
{
    m_socket.abort();
}

bool UnitTestClient::waitClosed(int timeoutMs)
{
    return WaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

void UnitTestClient::stopReading()
{
    // After this, incoming data no longer reaches the reassembler, so nothing new is queued.
    QObject::disconnect(&m_socket, &QTcpSocket::readyRead, &m_socket, nullptr);
    // A bounded read buffer makes the socket stop taking bytes from the kernel once it is full.
    m_socket.setReadBufferSize(1024);
}

bool UnitTestClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

namespace {

// Waits for the first received message of one of the types and takes it out of the list.
std::optional<QByteArray> TakeFirst(std::deque<QByteArray>& received, std::initializer_list<quint32> types,
                                    int timeoutMs)
{
    std::optional<QByteArray> found;
    WaitFor(
        [&] {
            // The scan goes from the front, so the oldest matching message is taken even when
            // later messages of other types are queued ahead of it.
            for (auto it = received.begin(); it != received.end(); ++it) {
                const quint32 type = UnitTestClient::TypeOf(*it);
                if (std::find(types.begin(), types.end(), type) != types.end()) {
                    found = *it;
                    // Erasing invalidates the iterator, which is safe only because the condition
                    // returns right away.
                    received.erase(it);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Waits for a sentinel message and takes everything received up to and including it out of the list.
std::optional<QList<QByteArray>> TakeThrough(std::deque<QByteArray>& received,
                                             const std::function<bool(const QByteArray&)>& isSentinel, int timeoutMs)
{
    std::optional<QList<QByteArray>> taken;
    WaitFor(
        [&] {
            const auto sentinel = std::find_if(received.begin(), received.end(), isSentinel);
            if (sentinel == received.end())
                return false;
            // The sentinel itself is included: sentinel + 1 is the end of the copied and erased
            // range.
            taken.emplace(received.begin(), sentinel + 1);
            received.erase(received.begin(), sentinel + 1);
            return true;
        },
        timeoutMs);
    return taken;
}

} // namespace

std::optional<QByteArray> UnitTestClient::waitForAny(std::initializer_list<quint32> types, int timeoutMs)
{
    return TakeFirst(m_received, types, timeoutMs);
}

std::optional<QByteArray> UnitTestClient::waitFor(quint32 type, int timeoutMs)
{
    return waitForAny({type}, timeoutMs);
}

quint32 UnitTestClient::TypeOf(const QByteArray& message)
{
    // A message shorter than the header has type 0, which no wait asks for.
    return message.size() >= Wire::HeaderSize ? Wire::ReadBE32(message, 24) : 0;
}

QList<QByteArray> UnitTestClient::OfType(const QList<QByteArray>& messages, quint32 type)
{
    QList<QByteArray> out;
    for (const QByteArray& message : messages) {
        if (TypeOf(message) == type)
            out << message;
    }
    return out;
}

QList<QByteArray> UnitTestClient::waitForCount(quint32 type, qsizetype count, int timeoutMs)
{
    const auto received = [&] {
        return std::count_if(m_received.begin(), m_received.end(),
                             [&](const QByteArray& message) { return TypeOf(message) == type; });
    };
    // The wait ignores its own result: on time-out the function still takes what has arrived, so
    // the caller checks the size.
    WaitFor([&] { return received() >= count; }, timeoutMs);
    QList<QByteArray> out;
    // Every message of the type is removed, even beyond the count; for example, with a count of 2
    // and 3 queued, all 3 are returned.
    for (auto it = m_received.begin(); it != m_received.end();) {
        if (TypeOf(*it) == type) {
            out << *it;
            it = m_received.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

std::optional<QList<QByteArray>> UnitTestClient::takeThrough(const std::function<bool(const QByteArray&)>& isSentinel,
                                                             int timeoutMs)
{
    return TakeThrough(m_received, isSentinel, timeoutMs);
}

std::optional<QList<QByteArray>> UnitTestClient::takeThrough(quint32 sentinelType, int timeoutMs)
{
    return takeThrough([sentinelType](const QByteArray& message) { return TypeOf(message) == sentinelType; },
                       timeoutMs);
}

std::optional<QByteArray> UnitTestClient::login(const QByteArray& user, const QByteArray& password, quint16 udpPort,
                                                quint32 mode)
{
    Messages::Connect fresh;
    fresh.udpPort = udpPort;
    fresh.mode = mode;
    // The first connect has no user and no response; the unit answers with a message of type 2, 3
    // or 66.
    send(Messages::BuildConnect(Messages::FreshConnectChannelId, fresh));
    auto answer = waitForAny({2, 3, 66});
    if (!answer)
        return answer;
    const Wire::MessageView view(*answer, Wire::ByteOrder::Wire);
    // Type 2 is read as a ConnectReject; its challenge and digest parameter are kept for the
    // tests.
    if (view.type() == 2) {
        const Messages::ConnectReject reject = Messages::ReadConnectReject(view);
        m_key = reject.challenge;
        m_challenge = reject.digestParameter;
        // Only a reject with reason 2 leads to the second connect; any other reject is returned as
        // it stands.
        if (reject.reason != 2)
            return answer;
        Messages::Connect access;
        access.udpPort = udpPort;
        access.mode = mode;
        access.userName = user;
        access.response = LoginDigest::MakeDigestResponse(user, password, reject.digestParameter, reject.challenge,
                                                          reject.applicationVersion);
        // The second connect carries the user name and the digest, which is computed from the
        // password and the reject's values. It is sent on channel 0.
        send(Messages::BuildConnect(0, access));
        answer = waitForAny({2, 3, 66});
        if (!answer)
            return answer;
    }
    // A final reject updates the stored values again; any other answer sets channelId() from its
    // header.
    const Wire::MessageView last(*answer, Wire::ByteOrder::Wire);
    if (last.type() == 2) {
        const Messages::ConnectReject reject = Messages::ReadConnectReject(last);
        m_key = reject.challenge;
        m_challenge = reject.digestParameter;
    } else {
        m_channelId = last.header().channelId;
    }
    return answer;
}

UdpTestPeer::UdpTestPeer()
{
    EnsureApplication();
    // Port 0 lets the system choose a free port, which port() then reports.
    m_socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { drain(); });
}

void UdpTestPeer::drain()
{
    while (m_socket.hasPendingDatagrams()) {
        // At least 1 byte is reserved even when the reported size is 0 or negative; left(n) then
        // trims the buffer to the datagram's real length.
        QByteArray data(qMax<qint64>(1, m_socket.pendingDatagramSize()), '\0');
        const qint64 n = m_socket.readDatagram(data.data(), data.size());
        if (n >= 0)
            m_received.push_back(data.left(n));
    }
}

void UdpTestPeer::send(const QByteArray& bytes, const QHostAddress& to, quint16 port)
{
    m_socket.writeDatagram(bytes, to, port);
}

std::optional<QByteArray> UdpTestPeer::waitFor(quint32 type, int timeoutMs)
{
    return TakeFirst(m_received, {type}, timeoutMs);
}

std::optional<QList<QByteArray>> UdpTestPeer::takeThrough(quint32 sentinelType, int timeoutMs)
{
    return TakeThrough(
        m_received, [sentinelType](const QByteArray& m) { return UnitTestClient::TypeOf(m) == sentinelType; },
        timeoutMs);
}

QList<QByteArray> UdpTestPeer::takeAll()
{
    // Draining first also collects datagrams that have arrived but whose readyRead has not yet
    // been served.
    drain();
    QList<QByteArray> all(m_received.begin(), m_received.end());
    m_received.clear();
    return all;
}
