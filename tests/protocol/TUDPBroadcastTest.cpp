#include "protocol/TUDPBroadcast.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class TUDPBroadcastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        // Set before each test because BroadcastAddress reads the variable at each call, as the
        // first test shows by changing it between calls.
        qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255");
    }
};

TEST_F(TUDPBroadcastTest, BroadcastAddressComesFromTheEnvironment)
{
    EXPECT_EQ(TUDPBroadcast::BroadcastAddress(), QHostAddress(QStringLiteral("127.255.255.255")));
    qputenv("VIDORA_BROADCAST_ADDRESS", "not an address");
    // A value that does not parse falls back to the limited broadcast address, the same result as
    // an unset variable.
    EXPECT_EQ(TUDPBroadcast::BroadcastAddress(), QHostAddress(QHostAddress::Broadcast));
    qunsetenv("VIDORA_BROADCAST_ADDRESS");
    EXPECT_EQ(TUDPBroadcast::BroadcastAddress(), QHostAddress(QHostAddress::Broadcast));
    qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255"); // nothing later in this process may reach the network
}

TEST_F(TUDPBroadcastTest, SendsOneDatagramToTheBroadcastAddress)
{
    // A unit hears discovery on the wildcard address of its port.
    QUdpSocket unit;
    // Port 0 lets the system choose the port, and the wildcard address is what lets this socket
    // hear datagrams sent to the broadcast address.
    ASSERT_TRUE(unit.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress));
    TUDPBroadcast broadcaster;
    QStringList messages;
    broadcaster.OnMessageBox = [&](const QString& text) {
        messages << text;
    };

    const QByteArray payload("discovery datagram");
    // The first port is the local one the broadcaster binds, with 0 meaning any, and the second is
    // the destination; the bind failure test relies on this order.
    broadcaster.BroadcastSend(payload, 0, unit.localPort());

    ASSERT_TRUE(WaitFor([&] { return unit.hasPendingDatagrams(); }));
    QByteArray received(int(unit.pendingDatagramSize()), '\0');
    unit.readDatagram(received.data(), received.size());
    EXPECT_EQ(received, payload);
    // An empty list shows the send reported no failure.
    EXPECT_TRUE(messages.isEmpty());
    // Sent once: the next datagram to arrive is one sent after the broadcast.
    QUdpSocket sentinel;
    // Had the broadcast gone out twice, its second copy would be read here before the sentinel.
    sentinel.writeDatagram(QByteArray("sentinel"), QHostAddress::LocalHost, unit.localPort());
    ASSERT_TRUE(WaitFor([&] { return unit.hasPendingDatagrams(); }));
    QByteArray next(int(unit.pendingDatagramSize()), '\0');
    unit.readDatagram(next.data(), next.size());
    EXPECT_EQ(next, QByteArray("sentinel"));
}

TEST_F(TUDPBroadcastTest, BindFailureIsShown)
{
    QUdpSocket occupant;
    // DontShareAddress keeps the port exclusive, so the broadcaster's bind to the same local port
    // must fail.
    ASSERT_TRUE(occupant.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    TUDPBroadcast broadcaster;
    QStringList messages;
    broadcaster.OnMessageBox = [&](const QString& text) {
        messages << text;
    };
    broadcaster.BroadcastSend(QByteArray("x"), occupant.localPort(), occupant.localPort());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Failed to bind a local address")});
}

TEST_F(TUDPBroadcastTest, ListeningSocketHandsOnEveryDatagram)
{
    TUDPBroadcast broadcaster;
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::AnyIPv4, 0));
    const quint16 port = probe.localPort();
    probe.close(); // a port that was free a moment ago
    ASSERT_TRUE(broadcaster.Listen(port));
    EXPECT_EQ(broadcaster.ListeningPort(), port);

    QList<QByteArray> received;
    // The hook is handed the socket and reads each datagram itself; the wait below checks that
    // both arrived, in sending order.
    broadcaster.OnDataReceived = [&](QUdpSocket& socket) {
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(datagram.data(), datagram.size());
        received << datagram;
    };
    QUdpSocket sender;
    sender.writeDatagram(QByteArray("one"), QHostAddress::LocalHost, port);
    sender.writeDatagram(QByteArray("two"), QHostAddress::LocalHost, port);
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QList<QByteArray>{"one", "two"}));

    // A failed Listen leaves ListeningPort at 0 rather than at the earlier port.
    EXPECT_FALSE(broadcaster.Listen(0));
    EXPECT_EQ(broadcaster.ListeningPort(), 0);
}

} // namespace
