/*
 * Drives a TTCPFileClient against a loopback QTcpServer that plays the unit, writing wire messages
 * by hand through the accepted peer socket. The fixture points the client's control at the
 * server's port. Its Data and NoData handlers turn each dispatched message into a string in
 * events, so tests compare both the order and the content of what the client raised. Every test
 * first opens the channel, which takes the connect and waits for the client's 104-byte connect
 * message.
 */
#include "diagnostics/DebugLog.h"
#include "export/TTCPFileClient.h"
#include "protocol/SessionMessages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// A unit's side of one data channel that the test writes by hand.
class FakeUnit : public ::testing::Test
{
protected:
    FakeUnit()
    {
        EnsureApplication();
        // Port 0 lets the system pick a free port, and serverPort() below reads the one it picked.
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        client.control().log = &Diagnostics::DebugLog::instance();
        client.control().address = QStringLiteral("127.0.0.1");
        client.control().port = server.serverPort();
        client.FreshConnection = 0;
        // The payload is whatever follows the header, read as Latin-1, so Data("one") records
        // "Data:one".
        client.OnTCPFileData = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
            events << QStringLiteral("Data:") + QString::fromLatin1(m.bytes().sliced(Wire::HeaderSize).toByteArray());
        };
        client.OnTCPFileNoData = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
            // Records the signed 32-bit value at byte 28, where the NoData builder puts its
            // status: NoData(-104) records "NoData:-104".
            events << QStringLiteral("NoData:%1").arg(m.i32(28));
        };
    }

    // Opens the channel and takes the connect on the unit's side.
    bool open()
    {
        client.OpenConnection();
        if (!WaitFor([this] { return server.hasPendingConnections(); }))
            return false;
        peer = server.nextPendingConnection();
        // The 104 connect bytes stay unread in the peer's buffer, so a test can decode them.
        return WaitFor([this] { return peer->bytesAvailable() >= 104; });
    }
    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
    bool waitEvents(qsizetype count)
    {
        return WaitFor([&] { return events.size() >= count; });
    }

    static QByteArray Data(const QByteArray& payload) { return Messages::BuildData(7, Messages::Data{payload}); }
    static QByteArray NoData(qint32 status) { return Messages::BuildNoData(7, Messages::NoData{quint32(status)}); }

    QTcpServer server;
    TTCPFileClient client;
    QPointer<QTcpSocket> peer;
    QStringList events;
    LogCapture log;
};

} // namespace

TEST_F(FakeUnit, ADataMessageSplitAcrossReadsIsDispatchedOnceWhenComplete)
{
    ASSERT_TRUE(open());
    const QByteArray message = Data(QByteArray(5000, 'x'));
    send(message.left(20)); // fewer than the 32 bytes a Data message needs before its length is trusted
    // Waiting until the client has taken the 20 bytes off its socket makes the split real: the
    // client must keep the partial message and finish it from later reads.
    ASSERT_TRUE(WaitFor([&] { return client.socket()->bytesAvailable() == 0; }));
    send(message.mid(20, 3000));
    send(message.mid(3020));
    // The NoData after the rest proves the data message ended exactly where its length says; a
    // misread boundary would spoil or lose the second event.
    send(NoData(0));
    ASSERT_TRUE(waitEvents(2));
    EXPECT_EQ(events, (QStringList{QStringLiteral("Data:") + QString(5000, u'x'), QStringLiteral("NoData:0")}));
}

TEST_F(FakeUnit, MessagesOfOneReadAreRaisedInOrderAndImagesRaiseNothing)
{
    ASSERT_TRUE(open());
    // One write carries four messages, so a single read holds several; the image must be consumed
    // without an event while the others keep their order.
    send(Data("one") + Messages::BuildImage(7, Messages::Image{"picture"}) + Data("two") + NoData(-104));
    ASSERT_TRUE(waitEvents(3));
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("Data:one"), QStringLiteral("Data:two"), QStringLiteral("NoData:-104")}));
}

TEST_F(FakeUnit, AnEmptySlotLogsAndDropsTheMessage)
{
    client.OnTCPFileData = nullptr;
    ASSERT_TRUE(open());
    // The NoData still being raised shows the dropped message was skipped by its full length.
    send(Data("lost") + NoData(0));
    ASSERT_TRUE(waitEvents(1));
    EXPECT_EQ(events, QStringList{QStringLiteral("NoData:0")});
    EXPECT_EQ(log.count(QStringLiteral("TCPFileClient: OnTCPFileData Handler not defined")), 1);
}

TEST_F(FakeUnit, TheDataRequestCarriesTheChannelIdOfTheLatestConnectAnswer)
{
    client.OnTCPFileConnectReject = [](TTCPFileClient&, const QString&, const Wire::MessageView&) {
    };
    client.OnTCPFileFeatureConnectReply = [](TTCPFileClient& c, const QString&, const Wire::MessageView&) {
        c.RequestData();
    };
    client.control().requestStart = {1000, 0x80};
    client.control().requestEnd = {2000, 0x80};
    client.control().cameraMask = 0b101;
    ASSERT_TRUE(open());
    // Reading exactly the 104 connect bytes leaves the peer empty, so the next 56 bytes are the
    // request alone.
    const Messages::Connect connect = Messages::ReadConnect(Wire::MessageView(peer->read(104), Wire::ByteOrder::Wire));
    EXPECT_EQ(connect.mode, 3u);
    // Two connect answers with different channel ids; the request must carry 0x222 from the later
    // one, not 0x111.
    send(Messages::BuildConnectReject(0x111, Messages::ConnectReject{}));
    send(Messages::BuildFeatureConnectReply(0x222, Messages::FeatureConnectReply{}));
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 56; }));
    const QByteArray request = peer->read(56);
    const Wire::MessageView view(request, Wire::ByteOrder::Wire);
    EXPECT_EQ(view.type(), 47u);
    EXPECT_EQ(view.header().channelId, 0x222u);
    EXPECT_EQ(view.header().length, 52u);
    const Messages::DataRequest read = Messages::ReadDataRequest(view);
    EXPECT_EQ(read.start, (UnitClock::UnitTime{1000, 0x80}));
    EXPECT_EQ(read.end, (UnitClock::UnitTime{2000, 0x80}));
    EXPECT_EQ(read.cameraMask, 0b101u);
}

TEST_F(FakeUnit, ASocketErrorIsReportedAndLeavesTheStateAlone)
{
    int errors = 0;
    client.OnTCPFileError = [&](TTCPFileClient&, const QString&, int, SocketErrorKind kind) {
        ++errors;
        EXPECT_EQ(kind, SocketErrorKind::Connect);
    };
    // With nothing listening the connect itself fails, so exactly one error of kind Connect is
    // reported and the state stays Connecting.
    server.close(); // nothing listens on the port any more
    client.OpenConnection();
    ASSERT_TRUE(WaitFor([&] { return errors > 0; }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(client.control().socketState, TCPFILE_CONTROL::Connecting);
}
