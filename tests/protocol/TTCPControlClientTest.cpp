/*
 * Tests TTCPControlClient against a local QTcpServer that plays the unit. The fixture starts the
 * listener, points the client's control record at it and puts a recording lambda in every handler
 * slot. Each test connects, reads the 58-byte connect request on the unit side, then writes
 * messages through the accepted peer socket. Because sockets deliver through the event loop, the
 * tests wait with WaitFor until the handlers have run. A message carrying Sentinel is often sent
 * last, so that receiving it shows which messages were handed on before it.
 */
#include "protocol/TTCPControlClient.h"

#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One handler call, as recorded. channelIdInRecord is read from the client's control record at
// call time, so it shows whether the record was updated before the handler ran.
struct Received
{
    int slot;
    QObject* sender;
    int transport;
    quint32 type;
    quint32 firstBodyWord;
    quint32 channelIdInRecord; // the control record's channel id when the handler ran
    QString address;
};

// The first body word of a message sent after the ones under test, to show that nothing else came first.
constexpr quint32 Sentinel = 0x5E5E;

// Builds a message in wire order and writes firstBodyWord at offset 28, the first word after the
// 28-byte header. The total size is length + 4, so UnitMessage(type, 28) gives 32 bytes: the
// header plus that one word.
QByteArray UnitMessage(quint32 type, quint32 length, quint32 channelId = 3, quint32 firstBodyWord = 0)
{
    return Wire::MessageWriter(type, length, channelId).u32(28, firstBodyWord).take();
}

class TTCPControlClientTest : public ::testing::Test
{
protected:
    // EnsureApplication comes first so the sockets have an application to run under. Listening on
    // port 0 lets the system pick a free port, which is then read back with serverPort.
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_unit.listen(QHostAddress::LocalHost, 0));
        m_client.Control().hostAddress = QStringLiteral("127.0.0.1");
        m_client.Control().port = m_unit.serverPort();
        m_client.Control().userName = "operator";
        // record(slot) returns a handler that has its slot index built in. Slots 0 and 1 are the
        // reject and reply handlers, and the loop fills every message slot from FirstMessageSlot
        // up to SlotCount.
        const auto record = [this](int slot) {
            return
                [this, slot](QObject* sender, int transport, const Wire::MessageView& message, const QString& address) {
                    // Every message handed on by this channel must already be in host order.
                    EXPECT_EQ(message.order(), Wire::ByteOrder::Host);
                    m_received.push_back({slot, sender, transport, message.type(), message.u32(28),
                                          m_client.Control().channelId, address});
                };
        };
        m_client.OnTCPControlConnectReject = record(0);
        m_client.OnTCPControlConnectReply = record(1);
        for (int slot = TTCPControlClient::FirstMessageSlot; slot < TTCPControlClient::SlotCount; ++slot)
            m_client.Handlers[std::size_t(slot)] = record(slot);
    }

    // Connects, accepts on the unit side and reads the ControlConnectRequest.
    QByteArray ConnectAndReadRequest()
    {
        m_client.Connect();
        // Connect switches the state to connecting before it returns, before any socket event has
        // run.
        EXPECT_EQ(m_client.Control().state, TTCPControlClient::StateConnecting);
        if (!WaitFor([&] { return m_unit.hasPendingConnections(); }))
            return {};
        // nextPendingConnection returns a socket owned by the server. Clearing its parent leaves
        // ownership with the unique_ptr alone, so it is not deleted twice.
        m_peer.reset(m_unit.nextPendingConnection());
        m_peer->setParent(nullptr);
        // 58 bytes is the connect request: a length word of 54 plus the 4-byte magic. On a timeout
        // an empty array is returned, so the callers' size checks fail instead of reading a
        // missing peer.
        if (!WaitFor([&] { return m_peer->bytesAvailable() >= 58; }))
            return {};
        return m_peer->read(58);
    }

    void UnitSends(const QByteArray& bytes)
    {
        m_peer->write(bytes);
        // flush starts the write at once, but the client still only sees the bytes through the
        // event loop, so callers wait afterwards.
        m_peer->flush();
    }

    bool WaitForReceived(size_t count)
    {
        return WaitFor([&] { return m_received.size() >= count; });
    }

    QObject m_owner;
    // Declared after m_owner, which it is given at construction, so it is built after m_owner and
    // destroyed before it.
    TTCPControlClient m_client{&m_owner};
    QTcpServer m_unit;
    std::unique_ptr<QTcpSocket> m_peer;
    std::vector<Received> m_received;
};

TEST_F(TTCPControlClientTest, HandshakeSendsTheUserAndTakesTheReplyChannel)
{
    LogCapture log;
    const QByteArray request = ConnectAndReadRequest();
    ASSERT_EQ(request.size(), 58);
    // Header layout: magic at 0, the length at 4, channel id 0 at 8 because no reply has assigned
    // one yet, and the type at 24. The user name is in a 30-byte text field at 28.
    EXPECT_EQ(Wire::ReadBE32(request, 0), Wire::MessageMagic);
    EXPECT_EQ(Wire::ReadBE32(request, 4), 54u);
    EXPECT_EQ(Wire::ReadBE32(request, 8), 0u);
    EXPECT_EQ(Wire::ReadBE32(request, 16), 1u);
    EXPECT_EQ(Wire::ReadBE32(request, 24), TypeNumber(MessageType::ControlConnectRequest));
    EXPECT_EQ(Wire::ReadText(request, 28, 30), QByteArray("operator"));
    EXPECT_EQ(m_client.Control().state, TTCPControlClient::StateConnected);
    EXPECT_EQ(m_client.Control().statusText, QStringLiteral("Write to host"));
    EXPECT_TRUE(log.contains(1, QStringLiteral("TCPControlClient: Connecting to host")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: Connected to host")));
    EXPECT_TRUE(log.contains(4, QStringLiteral("TCPControlClient: SocketConnected")));
    EXPECT_TRUE(log.contains(2, QStringLiteral("TCPControlClient: NegotiateConnection()")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: Send Connect Message")));

    // The reply carries channel id 77 in its header. The handler already sees 77 in the record, so
    // the client stores the channel before it calls the handler.
    UnitSends(UnitMessage(TypeNumber(MessageType::ControlConnectReply), 28, 77));
    ASSERT_TRUE(WaitForReceived(1));
    const Received& reply = m_received.front();
    EXPECT_EQ(reply.slot, 1);
    EXPECT_EQ(reply.transport, 1);
    EXPECT_EQ(reply.sender, &m_client);
    EXPECT_EQ(reply.channelIdInRecord, 77u);
    EXPECT_EQ(reply.address, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: Reply Message")));
    EXPECT_EQ(m_client.Control().statusText, QStringLiteral("Read from host"));
}

TEST_F(TTCPControlClientTest, RejectCarriesItsReason)
{
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    UnitSends(UnitMessage(TypeNumber(MessageType::ControlConnectReject), 28, 12, 3));
    ASSERT_TRUE(WaitForReceived(1));
    EXPECT_EQ(m_received.front().slot, 0);
    // The word was written big-endian and is read back as 3 through the host-order view, so the
    // body was converted as well as the header.
    EXPECT_EQ(m_received.front().firstBodyWord, 3u); // converted on this channel
    EXPECT_EQ(m_received.front().channelIdInRecord, 12u);
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: Reject Message")));
}

TEST_F(TTCPControlClientTest, LongUserNameIsCutTo29Characters)
{
    m_client.Control().userName = QByteArray(40, 'n');
    const QByteArray request = ConnectAndReadRequest();
    ASSERT_EQ(request.size(), 58);
    // Only the first 29 of the 40 characters appear in the 30-byte field.
    EXPECT_EQ(Wire::ReadText(request, 28, 30), QByteArray(29, 'n'));
}

TEST_F(TTCPControlClientTest, EmptyHandshakeSlotsWriteTheirLines)
{
    m_client.OnTCPControlConnectReject = nullptr;
    m_client.OnTCPControlConnectReply = nullptr;
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    // The image control reply comes after the two handshake messages. Its arrival in a handler
    // therefore means both earlier messages were processed, since the stream is handled in order.
    UnitSends(UnitMessage(TypeNumber(MessageType::ControlConnectReject), 28) +
              UnitMessage(TypeNumber(MessageType::ControlConnectReply), 28) +
              UnitMessage(TypeNumber(MessageType::ImageControlReply), 28));
    ASSERT_TRUE(WaitForReceived(1));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: OnTCPControlConnectReject Handler not defined")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: OnTCPControlConnectReply Handler not defined")));
}

TEST_F(TTCPControlClientTest, MessageSplitAcrossSegmentsIsHandledOnceWhenComplete)
{
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    Messages::SystemStatus status;
    status.cameraCount = 4;
    status.viewableMask = 0xF;
    struct SplitCase
    {
        const char* name;
        QByteArray message;
        qsizetype firstSegment;
        int slot;
        quint32 firstBodyWord;
    };
    const std::vector<SplitCase> cases = {
        {"system status 300 + 268", Messages::BuildSystemStatus(5, status), 300, 6, 4},
        {"config data reply", UnitMessage(TypeNumber(MessageType::ConfigDataReply), 144, 5, 9), 70, 25, 9},
    };
    for (const SplitCase& c : cases) {
        m_received.clear();
        log.clear();
        UnitSends(c.message.first(c.firstSegment));
        // Waiting for the log line that reports the first segment's byte count proves that segment
        // was read. Only then does the empty m_received show that the partial message was held
        // back, not that it had simply not arrived yet.
        ASSERT_TRUE(WaitFor([&] {
            return log.contains(
                QStringLiteral("TTCPControlClient : ReadAndProcessMessage : %1Bytes read").arg(c.firstSegment));
        })) << c.name;
        EXPECT_TRUE(m_received.empty()) << c.name;
        UnitSends(c.message.sliced(c.firstSegment));
        ASSERT_TRUE(WaitForReceived(1)) << c.name;
        EXPECT_EQ(m_received.front().slot, c.slot) << c.name;
        EXPECT_EQ(m_received.front().transport, 1) << c.name;
        EXPECT_EQ(m_received.front().firstBodyWord, c.firstBodyWord) << c.name;
    }
    // 300 + 268 = 568, so the first case's split covers the whole system status message.
    ASSERT_EQ(Messages::BuildSystemStatus(5, status).size(), 568);
    // Nothing more came of the last message: the next message on the stream is the next one handled.
    UnitSends(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 3, Sentinel));
    ASSERT_TRUE(WaitForReceived(2));
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received.back().firstBodyWord, Sentinel);
}

TEST_F(TTCPControlClientTest, StreamSkipsGarbageUnknownTypesAndServiceCheckReplies)
{
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    // With the relay reply's handler cleared, its arrival logs "Handler not defined". The service
    // check reply and type 13 have no slot, so they are skipped without that line.
    m_client.Handlers[TTCPControlClient::SlotForType(TypeNumber(MessageType::RelayReply))] = nullptr;
    UnitSends(QByteArray("\x01\x02\x03", 3) + UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 3, 1) +
              UnitMessage(13, 156) + UnitMessage(TypeNumber(MessageType::ServiceCheckReply), 28) +
              UnitMessage(TypeNumber(MessageType::RelayReply), 28) +
              UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 3, 2));
    UnitSends(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 3, Sentinel));
    ASSERT_TRUE(WaitForReceived(3));
    // WaitForReceived only waits for at least three entries; the exact count shows that nothing
    // else slipped in before the sentinel.
    ASSERT_EQ(m_received.size(), 3u) << "only the two image control replies come before the sentinel";
    EXPECT_EQ(m_received[2].firstBodyWord, Sentinel);
    m_received.pop_back();
    for (const Received& r : m_received) {
        EXPECT_EQ(r.slot, 7);
        EXPECT_EQ(r.transport, 1);
        EXPECT_EQ(r.type, TypeNumber(MessageType::ImageControlReply));
    }
    EXPECT_EQ(m_received[0].firstBodyWord, 1u);
    EXPECT_EQ(m_received[1].firstBodyWord, 2u);
    EXPECT_EQ(log.count(QStringLiteral("Handler not defined")), 1); // the relay reply, not the service check
}

TEST_F(TTCPControlClientTest, EveryMessageSlotReceivesItsType)
{
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    QByteArray stream;
    std::vector<int> expected;
    for (int slot = TTCPControlClient::FirstMessageSlot; slot < TTCPControlClient::SlotCount; ++slot) {
        // The reserved slot has no message type to send, so it is left out of both the stream and
        // the expected order.
        if (slot == TTCPControlClient::ReservedSlot)
            continue;
        const quint32 type = TTCPControlClient::SlotTypes[std::size_t(slot)];
        EXPECT_EQ(TTCPControlClient::SlotForType(type), slot);
        // A length of 92 gives a 96-byte message for each slot.
        stream += UnitMessage(type, 28 + 64);
        expected.push_back(slot);
    }
    UnitSends(stream);
    ASSERT_TRUE(WaitForReceived(expected.size()));
    std::vector<int> slots;
    for (const Received& r : m_received)
        slots.push_back(r.slot);
    EXPECT_EQ(slots, expected);
    EXPECT_EQ(TTCPControlClient::SlotForType(0), -1);
    EXPECT_EQ(TTCPControlClient::SlotForType(TypeNumber(MessageType::ServiceCheckReply)), -1);
    EXPECT_EQ(TTCPControlClient::SlotForType(TypeNumber(MessageType::ChangeSessionRequest)), -1);
}

TEST_F(TTCPControlClientTest, MalformedMessagesOnTheStreamAreDropped)
{
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    QByteArray hello = UnitMessage(TypeNumber(MessageType::Hello), 80);
    // Overwriting the 32 bytes at offset 52 leaves the text there without a terminator. The
    // message must be dropped while the image control reply behind it is still handed on.
    hello.replace(52, 32, QByteArray(32, 'x'));
    UnitSends(hello + UnitMessage(TypeNumber(MessageType::ImageControlReply), 28));
    ASSERT_TRUE(WaitForReceived(1));
    EXPECT_EQ(m_received.front().slot, 7);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "TTCPControlClient : ReadAndProcessMessage : Text without terminator at offset 52, Type = 19 dropped")));
}

TEST_F(TTCPControlClientTest, RequestsTravelOnTheSocket)
{
    LogCapture log;
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    m_client.SendSystemStatusRequest(QStringLiteral("127.0.0.1"), 77);
    m_client.SendChannelClose(QStringLiteral("127.0.0.1"), 0, {0});
    m_client.SendEventFilterRequest(QStringLiteral("127.0.0.1"), 77, {});
    // The channel close does not travel: the next request follows the event filter request directly.
    m_client.SendSystemStatusRequest(QStringLiteral("127.0.0.1"), Sentinel);
    ASSERT_TRUE(WaitFor([&] { return m_peer->bytesAvailable() >= 32 + 64 + 32; }));
    const QByteArray bytes = m_peer->readAll();
    // Expected layout: the 32-byte status request at 0, the 64-byte event filter request at 32 and
    // the 32-byte status request at 96. Sentinel was passed as the last request's channel id, so
    // it is read at 96 + 8.
    ASSERT_EQ(bytes.size(), 32 + 64 + 32);
    EXPECT_EQ(Wire::ReadBE32(bytes, 96 + 8), Sentinel);
    EXPECT_EQ(Wire::ReadBE32(bytes, 24), TypeNumber(MessageType::SystemStatusRequest));
    EXPECT_EQ(Wire::ReadBE32(bytes, 8), 77u);
    EXPECT_EQ(Wire::ReadBE32(bytes, 32 + 24), TypeNumber(MessageType::EventFilterRequest));
    EXPECT_TRUE(log.contains(2, QStringLiteral("TCPControlClient: SendUDPMessageViaTCPControl()")));
    EXPECT_TRUE(log.contains(1, QStringLiteral("TCPControlClient: SendUDPMessageViaTCPControl()")));
    EXPECT_TRUE(log.contains(QStringLiteral("TTCPControlClient::SendUDPViaTCPEventFilterRequest : Sending Filter "
                                            "Request#########################################")));
}

TEST_F(TTCPControlClientTest, CloseSocketEndsTheConnection)
{
    ASSERT_EQ(ConnectAndReadRequest().size(), 58);
    // CloseSocket makes the state idle before it returns.
    m_client.CloseSocket();
    EXPECT_EQ(m_client.Control().state, TTCPControlClient::StateIdle);
    ASSERT_TRUE(WaitFor([&] { return m_peer->state() == QAbstractSocket::UnconnectedState || m_peer->atEnd(); }));
    // What the unit still sends after the close reaches no handler.
    UnitSends(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28));
    // The closed socket answers what arrives with a reset: once the unit side sees it, the bytes are gone.
    ASSERT_TRUE(WaitFor([&] { return m_peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(m_received.empty());
}

TEST_F(TTCPControlClientTest, SocketErrorRaisesTheErrorSlot)
{
    // Closing the server after taking its port leaves a port that refuses connections, so Connect
    // fails with a socket error.
    const quint16 closedPort = m_unit.serverPort();
    m_unit.close();
    QStringList errors;
    m_client.OnTCPControlError = [&](TTCPControlClient& sender, const QString& text) {
        EXPECT_EQ(&sender, &m_client);
        errors << text;
    };
    LogCapture log;
    m_client.Control().port = closedPort;
    m_client.Connect();
    ASSERT_TRUE(WaitFor([&] { return !errors.isEmpty(); }));
    EXPECT_FALSE(errors.front().isEmpty());
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCPControlClient: Error Message")));
    EXPECT_TRUE(WaitFor([&] { return m_client.Control().state == TTCPControlClient::StateIdle; }));

    m_client.OnTCPControlError = nullptr;
    // A second failure with no error handler must log "Handler not defined" rather than call
    // anything.
    m_client.Connect();
    EXPECT_TRUE(WaitFor(
        [&] { return log.contains(8, QStringLiteral("TCPControlClient: OnTCPControlError Handler not defined")); }));
}

TEST(TTCPControlClient, StartsIdleWithTheDefaultHost)
{
    EnsureApplication();
    // No fixture here: a parentless client is checked straight after construction. CloseSocket on
    // a client that never connected leaves the state at 0.
    TTCPControlClient client(nullptr);
    EXPECT_TRUE(client.HasSocket());
    EXPECT_EQ(client.Control().state, 0);
    EXPECT_EQ(client.Control().hostAddress, QStringLiteral("0.0.0.0"));
    client.CloseSocket();
    EXPECT_EQ(client.Control().state, 0);
}

} // namespace
