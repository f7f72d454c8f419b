#include "session/ReplyTable.h"

#include "protocol/StatusMessages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"

#include <QObject>
#include <gtest/gtest.h>
#include <span>

namespace {

// Both transports with the one table over them; datagrams are handed to the UDP server as its socket would.
class ReplyTableTest : public ::testing::Test
{
protected:
    void receiveUdp(QByteArray datagram, const QString& from)
    {
        udp.ProcessMessage(from, std::span<char>(datagram.data(), size_t(datagram.size())));
    }

    // The TCP control channel hands a reply to the handler in its slot for the type.
    void receiveTcp(MessageType type, QByteArray message)
    {
        Wire::ConvertMessageToIntelByteFormat(message, Wire::Transport::Tcp);
        const auto& handler = tcp.Handlers[size_t(TTCPControlClient::SlotForType(TypeNumber(type)))];
        ASSERT_TRUE(handler);
        handler(&tcp, ControlTransport::Tcp, Wire::MessageView(message, Wire::ByteOrder::Host),
                QStringLiteral("127.0.0.9"));
    }

    static QByteArray status() { return Messages::BuildSystemStatus(7, Messages::SystemStatus{}); }

    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit{QStringLiteral("127.0.0.2")};
    ReplyTable table{udp, tcp, sessionUnit};
    QStringList calls;
};

TEST_F(ReplyTableTest, OneRegistrationServesBothTransports)
{
    table.add(MessageType::MCIReply, [this](QObject*, int transport, const Wire::MessageView& m, const QString& from) {
        calls << QStringLiteral("%1 %2 %3").arg(transport).arg(m.type()).arg(from);
    });
    receiveUdp(Messages::BuildMCIReply(7, Messages::MCIReply{}), QStringLiteral("127.0.0.5"));
    receiveTcp(MessageType::MCIReply, Messages::BuildMCIReply(7, Messages::MCIReply{}));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("2 21 127.0.0.5"), QStringLiteral("1 21 127.0.0.9")}));
}

// A status or a service check answer that changes what the viewer believes is taken over UDP only from the
// session's unit; the TCP control channel only ever talks to that unit.
TEST_F(ReplyTableTest, SessionUnitOnlyRepliesFromOtherHostsAreDropped)
{
    table.add(
        MessageType::SystemStatus,
        [this](QObject*, int transport, const Wire::MessageView&, const QString& from) {
            calls << QStringLiteral("%1 %2").arg(transport).arg(from);
        },
        ReplyTable::Senders::SessionUnit);
    LogCapture log;
    receiveUdp(status(), QStringLiteral("127.0.0.66"));
    receiveUdp(status(), QStringLiteral("127.0.0.2"));
    receiveTcp(MessageType::SystemStatus, status());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("2 127.0.0.2"), QStringLiteral("1 127.0.0.9")}));
    EXPECT_EQ(log.count(QStringLiteral("UDP : message type 12 from 127.0.0.66 ignored - not the unit of this session")),
              1);
}

TEST_F(ReplyTableTest, UnregisteredTypesKeepTheirHandlerNotDefinedLine)
{
    LogCapture log;
    receiveUdp(status(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(log.count(QStringLiteral("Handler not defined")), 1);
    EXPECT_FALSE(table.has(MessageType::SystemStatus));
    EXPECT_FALSE(tcp.Handlers[size_t(TTCPControlClient::SlotForType(TypeNumber(MessageType::SystemStatus)))]);
}

} // namespace
