/*
 * Runs the viewer's TCP control client and UDP message server against a simulated unit started in
 * the test process, and checks which messages come back on which transport. The fixture starts the
 * unit, opens the UDP server on the unit's port and sends every UDP handler into one recorder. A
 * login on the video channel then passes the server's base port, and this must happen before any
 * UDP request so the unit knows where to answer. Each test sends requests and polls the recorded
 * replies by message type, then reads the transport number, first body word and sender address.
 */
#include "protocol/MessageType.h"
#include "protocol/StatusMessages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

// The viewer's two control transports against a simulated unit running in the test process.
namespace {

// One received message as the handlers see it. firstBodyWord is the word at byte 28, which follows
// the header fields; in these tests it carries the camera count or the reject reason.
struct Reply
{
    int transport;
    quint32 type;
    quint32 firstBodyWord;
    QString address;
};

// Builds a handler that appends each message to replies and ignores the QObject argument. The
// vector is held by reference, so it must outlive every transport the handler is installed in.
ControlTransport::MessageHandler Recorder(std::vector<Reply>& replies)
{
    return [&replies](QObject*, int transport, const Wire::MessageView& message, const QString& address) {
        replies.push_back({transport, message.type(), message.u32(28), address});
    };
}

// Returns true once any reply recorded so far has the type, so replies that arrived before the
// call count too. It gives up at the 5000 limit passed to WaitFor.
bool WaitForType(std::vector<Reply>& replies, quint32 type)
{
    return WaitFor(
        [&] { return std::any_of(replies.begin(), replies.end(), [&](const Reply& r) { return r.type == type; }); },
        5000);
}

class TransportsAgainstUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loopback broadcast address keeps discovery within this host, where the unit runs.
        qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255");
        ASSERT_TRUE(m_unit.ok()) << m_unit.error().toStdString();
        // The UDP server is initialised with the unit's port. BasePort() must then be non-zero,
        // because the login below hands it to the unit.
        m_server.Initialise(m_unit.port());
        ASSERT_NE(m_server.BasePort(), 0);
        for (auto& handler : m_server.Handlers)
            handler = Recorder(m_udpReplies);
        // The video channel's login tells the unit where this viewer's UDP answers go.
        ASSERT_TRUE(m_video.connectTo(m_unit.address(), m_unit.port()));
        const auto answer = m_video.login("u", "p", m_server.BasePort());
        ASSERT_TRUE(answer.has_value());
        ASSERT_NE(m_video.channelId(), 0u);
    }

    QString UnitAddress() const { return m_unit.address().toString(); }

    // As the first member it is built before SetUp runs, so ok() can be checked at once. Its four
    // cameras are the 4 the status tests expect as the first body word.
    RunningUnit m_unit{"--user", "u:p", "--cameras", "4", "--status-period", "0", "--name", "YARD"};
    QObject m_owner;
    // m_owner is declared just above, so the parent exists when the server is built.
    TUDPMessageServer m_server{&m_owner};
    UnitTestClient m_video;
    std::vector<Reply> m_udpReplies;
};

TEST_F(TransportsAgainstUnit, UdpRequestsAreAnsweredToTheBasePort)
{
    m_server.SendSystemStatusRequest(UnitAddress(), m_video.channelId());
    ASSERT_TRUE(WaitForType(m_udpReplies, TypeNumber(MessageType::SystemStatus)));
    const Reply& status = m_udpReplies.back();
    // Transport 2 marks replies taken in by the UDP server; replies taken in by the TCP client
    // carry 1.
    EXPECT_EQ(status.transport, 2);
    EXPECT_EQ(status.firstBodyWord, 4u); // camera count, in host order
    EXPECT_EQ(status.address, UnitAddress());

    m_server.SendServiceCheck(UnitAddress(), m_video.channelId());
    EXPECT_TRUE(WaitForType(m_udpReplies, TypeNumber(MessageType::ServiceCheckReply)));
    m_server.SendLiveImageControlRequest(UnitAddress(), m_video.channelId(), 0x1, 2);
    EXPECT_TRUE(WaitForType(m_udpReplies, TypeNumber(MessageType::ImageControlReply)));
}

TEST_F(TransportsAgainstUnit, DiscoveryFindsTheUnit)
{
    // The hello is not addressed to the unit, so only the reply's sender address shows that the
    // unit was found.
    m_server.SendUDPHelloRequest(m_server.BasePort());
    ASSERT_TRUE(WaitForType(m_udpReplies, TypeNumber(MessageType::Hello)));
    EXPECT_EQ(m_udpReplies.back().transport, 2);
    EXPECT_EQ(m_udpReplies.back().address, UnitAddress());
}

TEST_F(TransportsAgainstUnit, TcpControlChannelHandshakeAndStatus)
{
    TTCPControlClient client(&m_owner);
    std::vector<Reply> tcpReplies;
    client.OnTCPControlConnectReply = Recorder(tcpReplies);
    client.OnTCPControlConnectReject = Recorder(tcpReplies);
    // Every message slot from FirstMessageSlot up to SlotCount records into tcpReplies. The
    // connect reply and the reject have their own handler fields, set just above.
    for (int slot = TTCPControlClient::FirstMessageSlot; slot < TTCPControlClient::SlotCount; ++slot)
        client.Handlers[std::size_t(slot)] = Recorder(tcpReplies);
    // The connection settings must be in Control() before Connect(). channelId is only read once
    // the unit's ControlConnectReply has arrived.
    client.Control().hostAddress = UnitAddress();
    client.Control().port = m_unit.port();
    client.Control().userName = "u";
    client.Connect();
    ASSERT_TRUE(WaitForType(tcpReplies, TypeNumber(MessageType::ControlConnectReply)));
    const quint32 controlChannel = client.Control().channelId;
    EXPECT_NE(controlChannel, 0u);

    client.SendSystemStatusRequest(UnitAddress(), controlChannel);
    ASSERT_TRUE(WaitForType(tcpReplies, TypeNumber(MessageType::SystemStatus)));
    EXPECT_EQ(tcpReplies.back().transport, 1);
    EXPECT_EQ(tcpReplies.back().firstBodyWord, 4u);
    // The relay request names the video channel, not the control one. The reply must still come
    // back over TCP and never reach the UDP recorder.
    client.SendRelayRequest(UnitAddress(), m_video.channelId());
    EXPECT_TRUE(WaitForType(tcpReplies, TypeNumber(MessageType::RelayReply)));
    EXPECT_TRUE(std::none_of(m_udpReplies.begin(), m_udpReplies.end(), [](const Reply& r) {
        return r.type == TypeNumber(MessageType::RelayReply);
    })) << "answers stay on the transport asked on";

    client.CloseSocket();
    // Closing the socket puts the client back in StateIdle straight away, so the state can be
    // checked at once.
    EXPECT_EQ(client.Control().state, TTCPControlClient::StateIdle);
}

TEST_F(TransportsAgainstUnit, TcpControlChannelForAnUnknownUserIsRejected)
{
    TTCPControlClient client(&m_owner);
    std::vector<Reply> tcpReplies;
    client.OnTCPControlConnectReply = Recorder(tcpReplies);
    client.OnTCPControlConnectReject = Recorder(tcpReplies);
    client.Control().hostAddress = UnitAddress();
    client.Control().port = m_unit.port();
    // A user missing from the unit's "--user u:p" list is turned away at the connect step.
    client.Control().userName = "stranger";
    client.Connect();
    ASSERT_TRUE(WaitForType(tcpReplies, TypeNumber(MessageType::ControlConnectReject)));
    EXPECT_EQ(tcpReplies.back().firstBodyWord, 2u); // authentication required
    EXPECT_EQ(tcpReplies.back().transport, 1);
}

} // namespace
