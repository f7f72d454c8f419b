/*
 * Runs TTCPClient against FakeUnit, a loopback server on a free port, so that real socket traffic
 * passes both ways. Each Channel wires a client to its own FakeUnit and PictureStats, and open()
 * returns only once the client reports Connected and the unit holds the first connect message.
 * Tests then push built messages from the unit and check the handler slots the client calls, the
 * log lines it writes, its stats counters and the messages it sends back, which FakeUnit cuts
 * apart by their length words.
 */
#include "video/TTCPClient.h"

#include "VideoTestSupport.h"
#include "diagnostics/DebugLog.h"
#include "protocol/SessionMessages.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace VideoTest;

namespace {

// A stand-in for a unit: accepts one connection on a free loopback port, records what it receives and
// sends whatever the test asks.
class FakeUnit
{
public:
    FakeUnit()
    {
        // Port 0 lets the system pick a free port, which port() reads back so each Channel gets
        // its own server.
        m_server.listen(QHostAddress::LocalHost, 0);
        // Only the most recent pending connection is kept in m_peer, and m_received is never
        // cleared, so everything one client sends stays in order for messages().
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // QPointer clears itself when the socket object is destroyed, so connected() reports
            // false rather than touching a deleted socket.
            m_peer = m_server.nextPendingConnection();
            // Appends every byte as it arrives; message boundaries are found later by messages(),
            // because a read may hold part of a message or several messages.
            QObject::connect(m_peer, &QIODevice::readyRead, m_peer, [this] { m_received += m_peer->readAll(); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool connected() const { return m_peer && m_peer->state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes)
    {
        // Requires an accepted connection, so tests call send only after open() has succeeded.
        m_peer->write(bytes);
        m_peer->flush();
    }
    // Starts an orderly close from the unit side, which the client sees as the peer closing.
    void closeConnection() { m_peer->disconnectFromHost(); }
    // Stops accepting, so a later connection attempt by the client is refused.
    void stopListening() { m_server.close(); }

    // The messages received so far, cut by their length words.
    std::vector<QByteArray> messages() const
    {
        std::vector<QByteArray> list;
        qsizetype at = 0;
        // The length word is read at offset 4 and counts the bytes after itself, so the whole
        // message is that value plus 4; for example a fresh connect with length 100 makes 104
        // bytes.
        while (m_received.size() - at >= Wire::HeaderSize) {
            const qsizetype total = qsizetype(Wire::ReadBE32(m_received, at + 4)) + 4;
            // Stops at a length shorter than a header, which would otherwise never move 'at'
            // forward, or at a message whose bytes have not all arrived yet; a later call picks it
            // up.
            if (total < Wire::HeaderSize || m_received.size() - at < total)
                break;
            list.push_back(m_received.sliced(at, total));
            at += total;
        }
        return list;
    }
    bool waitForMessages(size_t count)
    {
        // Re-cuts the whole buffer on every poll, so it also counts messages that were split
        // across reads.
        return WaitFor([&] { return messages().size() >= count; });
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_received;
};

struct Channel
{
    PictureStats stats;
    LogCapture log;
    FakeUnit unit;
    // Members are built in declaration order, so stats, log and unit exist before the client is
    // made with stats, and the client is destroyed first.
    std::unique_ptr<TTCPClient> client = std::make_unique<TTCPClient>(nullptr, stats);

    Channel()
    {
        // The control block must be filled before OpenConnection reads it; udpPort is checked
        // later both in the connect body and in the log.
        client->control().log = &Diagnostics::DebugLog::instance();
        client->control().address = QStringLiteral("127.0.0.1");
        client->control().port = unit.port();
        client->control().udpPort = 8235;
    }

    // Opens the channel and waits for the connect message.
    bool open()
    {
        client->OpenConnection();
        // Both conditions matter: Connected alone does not mean the unit has parsed the connect
        // message that the tests read with messages().front().
        return WaitFor([&] { return client->control().socketState == TCP_CONTROL::Connected; }) &&
               unit.waitForMessages(1);
    }
};

// The Read* helpers need a view in wire byte order; the fields they return are in host order.
Wire::MessageView WireView(const QByteArray& message)
{
    return Wire::MessageView(message, Wire::ByteOrder::Wire);
}

QByteArray NudgeMessage(quint32 mask, quint32 kind = 0)
{
    // Nudges are built with channel id 0, so they reach the client before and after a channel id
    // is assigned.
    return Messages::BuildNudge(0, Messages::Nudge{mask, kind});
}

QByteArray ImageMessage(const QByteArray& record)
{
    // Channel id 77 matches the id the reply tests assign, so image messages look like they belong
    // to the open channel.
    return Messages::BuildImage(77, Messages::Image{record});
}

} // namespace

TEST(TTCPClient, FreshConnectOpensASessionAndLaterConnectsCarryTheUserName)
{
    Channel c;
    ASSERT_TRUE(c.open());
    const QByteArray fresh = c.unit.messages().front();
    // A fresh connect is 104 bytes: length 100 plus the 4 bytes up to and including the length
    // word.
    ASSERT_EQ(fresh.size(), 104);
    const Wire::MessageHeader header = Wire::ReadHeader(fresh, Wire::ByteOrder::Wire);
    EXPECT_EQ(header.type, 1u);
    EXPECT_EQ(header.length, 100u);
    EXPECT_EQ(header.version, 3u);
    // A fresh connect carries this channel id, while the normal connect below carries 0.
    EXPECT_EQ(header.channelId, 0xFFFFFFFEu);
    const Messages::Connect body = Messages::ReadConnect(WireView(fresh));
    EXPECT_EQ(body.udpPort, 8235u);
    EXPECT_EQ(body.mode, 0u);
    EXPECT_TRUE(body.userName.isEmpty());
    EXPECT_TRUE(
        c.log.inOrder({QStringLiteral("TCPClient: Connecting to host"), QStringLiteral("TCPClient: Connected to host"),
                       QStringLiteral("TCPClient: SocketConnected : FreshConnection = TRUE"),
                       QStringLiteral("TCPClient: SocketConnected : FreshConnection = 1"),
                       QStringLiteral("TCPClient: NegotiateFreshConnection()"),
                       QStringLiteral("TCPClient: Send Fresh Connect Message"),
                       QStringLiteral("TCPClient: NegotiateConnection : udp_port = 8235")}));

    // Reopening within the session: a normal connect with the logged-in user's name and the mode.
    c.client->CloseSocket();
    // Checked without waiting: CloseSocket must return the state to Idle before it returns.
    EXPECT_EQ(c.client->control().socketState, TCP_CONTROL::Idle);
    // A second Channel gives a new client and a new unit, so messages().front() is the first
    // connect of the reopened session.
    Channel again;
    // With FreshConnection cleared, the client takes the NegotiateConnection path and sends the
    // user name and mode.
    again.client->FreshConnection = 0;
    again.client->control().userName = "alice";
    again.client->control().mode = 1;
    ASSERT_TRUE(again.open());
    const QByteArray normal = again.unit.messages().front();
    EXPECT_EQ(Wire::ReadHeader(normal, Wire::ByteOrder::Wire).channelId, 0u);
    EXPECT_EQ(Messages::ReadConnect(WireView(normal)).userName, QByteArray("alice"));
    EXPECT_EQ(Messages::ReadConnect(WireView(normal)).mode, 1u);
    EXPECT_TRUE(again.log.inOrder({QStringLiteral("TCPClient: SocketConnected : FreshConnection = FALSE"),
                                   QStringLiteral("TCPClient: SocketConnected : FreshConnection = 0"),
                                   QStringLiteral("TCPClient: NegotiateConnection()"),
                                   QStringLiteral("TCPClient: Send Connect Message")}));
}

TEST(TTCPClient, RepliesStoreTheChannelIdBeforeTheirHandlerRuns)
{
    Messages::ConnectReply reply;
    reply.unit.cameraCount = 16;
    reply.accessRightCount = 12;
    Messages::FeatureConnectReply feature;
    feature.unit.cameraCount = 9;
    feature.featureFlags = Messages::PosTextFeatureFlag;
    Messages::ConnectReject reject;
    reject.reason = 3;
    reject.challenge = "nonce";

    struct Case
    {
        const char* name;
        // A pointer to the handler member lets one loop body install and test each of the three
        // reply slots.
        TTCPClient::MessageEvent TTCPClient::*slot;
        QByteArray message;
        QString logLine;
        // Each case reads one body field back so the test proves the handler was given the whole
        // message and not only its header.
        std::function<quint32(const Wire::MessageView&)> field; // read in host order
        quint32 expected;
    };
    const Case cases[] = {
        {"reply", &TTCPClient::OnTCPConnectReply, Messages::BuildConnectReply(77, reply),
         QStringLiteral("TCPClient: Reply Message"),
         [](const Wire::MessageView& v) { return Messages::ReadConnectReply(v).unit.cameraCount; }, 16},
        {"feature", &TTCPClient::OnTCPFeatureConnectReply, Messages::BuildFeatureConnectReply(77, feature),
         QStringLiteral("TCPClient: FeatureReply Message"),
         [](const Wire::MessageView& v) { return Messages::ReadFeatureConnectReply(v).featureFlags; }, 0x800},
        {"reject", &TTCPClient::OnTCPConnectReject, Messages::BuildConnectReject(77, reject),
         QStringLiteral("TCPClient: Reject Message"),
         [](const Wire::MessageView& v) { return Messages::ReadConnectReject(v).reason; }, 3},
    };
    for (const Case& k : cases) {
        Channel c;
        // The handler records the channel id it can see at call time, which shows the id was
        // stored before the handler ran.
        quint32 channelIdSeen = 0;
        quint32 fieldSeen = 0;
        QString peerSeen;
        (c.client.get()->*k.slot) = [&](TTCPClient& sender, const QString& peer, const Wire::MessageView& message) {
            channelIdSeen = sender.control().channelId;
            fieldSeen = k.field(message);
            peerSeen = peer;
        };
        ASSERT_TRUE(c.open()) << k.name;
        c.unit.send(k.message);
        // Waiting for a non-zero id relies on every case's message being built with channel id 77.
        ASSERT_TRUE(WaitFor([&] { return channelIdSeen != 0; })) << k.name;
        EXPECT_EQ(channelIdSeen, 77u) << k.name;
        EXPECT_EQ(fieldSeen, k.expected) << k.name;
        // The peer string passed to handlers is the address the client was configured to connect
        // to.
        EXPECT_EQ(peerSeen, QStringLiteral("127.0.0.1")) << k.name;
        EXPECT_TRUE(c.log.contains(k.logLine)) << k.name;
    }
}

TEST(TTCPClient, EmptySlotsWriteTheirLineAndStoreNoChannelId)
{
    Channel c;
    ASSERT_TRUE(c.open());
    // All four messages go in one write with no handlers installed; the image message comes last
    // and writes two lines, one for each of its two slots.
    c.unit.send(Messages::BuildConnectReply(55, Messages::ConnectReply{}) + NudgeMessage(1) +
                Messages::BuildDisconnect(0, {}) + ImageMessage(Record(1)));
    const QString lines[] = {
        QStringLiteral("TCPClient: OnTCPConnectReply Handler not defined"),
        QStringLiteral("TCPClient: OnTCPNudge Handler not defined"),
        QStringLiteral("TCPClient: OnTCPDisconnect Handler not defined"),
        QStringLiteral("TCPClient: OnTCPImageDisplayNudge Handler not defined"),
        QStringLiteral("TCPClient: OnTCPReportImageData Handler not defined"),
    };
    // The report line belongs to the last message, so once it appears the lines before it have
    // been written too.
    ASSERT_TRUE(WaitFor([&] { return c.log.contains(lines[4]); }));
    for (const QString& line : lines)
        EXPECT_EQ(c.log.count(line), 1) << line.toStdString();
    // With no connect-reply handler the reply is logged only as missing, and the channel id of 55
    // is not stored.
    EXPECT_FALSE(c.log.contains(QStringLiteral("TCPClient: Reply Message")));
    EXPECT_EQ(c.client->control().channelId, 0u);

    // The peer closing the connection goes through the disconnecting slot, which also logs its
    // missing handler.
    c.unit.closeConnection();
    ASSERT_TRUE(
        WaitFor([&] { return c.log.contains(QStringLiteral("TCPClient: OnTCPDisconnecting Handler not defined")); }));
}

TEST(TTCPClient, StreamIsCutIntoMessagesWhateverTheReadBoundaries)
{
    Channel c;
    std::vector<quint32> masks;
    c.client->OnTCPNudge = [&](TTCPClient&, const QString&, const Wire::MessageView& message) {
        masks.push_back(Messages::ReadNudge(message).cameraMask);
    };
    ASSERT_TRUE(c.open());

    // Two in one read, in order.
    c.unit.send(NudgeMessage(1) + NudgeMessage(2));
    ASSERT_TRUE(WaitFor([&] { return masks.size() == 2; }));
    EXPECT_EQ(masks, (std::vector<quint32>{1, 2}));

    // Split over three reads, the header split in the middle: dispatched once, at its last byte.
    // Each piece is read before the next is sent: the client reads on readyRead, before this counter.
    int reads = 0;
    // Qt calls slots in the order they were connected, so when this counter rises the client has
    // already consumed the piece.
    QObject::connect(c.client->socket(), &QTcpSocket::readyRead, c.client->socket(), [&reads] { ++reads; });
    const QByteArray split = NudgeMessage(3);
    // The first 10 bytes leave the header incomplete; after 30 bytes the message is still
    // incomplete, so no nudge may be dispatched until the last piece arrives.
    c.unit.send(split.first(10));
    ASSERT_TRUE(WaitFor([&] { return reads == 1; }));
    c.unit.send(split.sliced(10, 20));
    ASSERT_TRUE(WaitFor([&] { return reads == 2; }));
    EXPECT_EQ(masks.size(), 2u);
    c.unit.send(split.sliced(30));
    ASSERT_TRUE(WaitFor([&] { return masks.size() == 3; }));
    EXPECT_EQ(masks.back(), 3u);

    // Garbage before a magic word, a type the channel does not take, a NoData.
    QByteArray imageControlReply = NudgeMessage(0);
    // Overwrites a word at offset 24 so this message becomes one the channel does not take; it
    // must be skipped without swallowing the nudges around it.
    Wire::WriteBE32(imageControlReply, 24, 10);
    QByteArray noData = Messages::BuildNoData(0, Messages::NoData{1});
    // The three stray bytes come before any magic word, so the client has to find the start of the
    // next message; only nudges 4, 5 and 6 reach the handler.
    c.unit.send(QByteArray("\x01\x02\x03", 3) + NudgeMessage(4) + imageControlReply + NudgeMessage(5) + noData +
                NudgeMessage(6));
    ASSERT_TRUE(WaitFor([&] { return masks.size() == 6; }));
    EXPECT_EQ(masks, (std::vector<quint32>{1, 2, 3, 4, 5, 6}));
    // NoData is logged once and is not passed to the nudge handler.
    EXPECT_EQ(c.log.count(QStringLiteral("Data channel NO_DATA message received via video channel")), 1);
}

TEST(TTCPClient, RequestsCarryTheirFieldsAndTheAssignedChannelId)
{
    Channel c;
    // An empty handler is enough: with a handler installed, the reply's channel id is stored,
    // unlike the missing-handler test above.
    c.client->OnTCPConnectReply = [](TTCPClient&, const QString&, const Wire::MessageView&) {
    };
    ASSERT_TRUE(c.open());
    c.unit.send(Messages::BuildConnectReply(77, Messages::ConnectReply{}));
    ASSERT_TRUE(WaitFor([&] { return c.client->control().channelId == 77; }));

    c.client->AccessConnection("bob", "0123456789abcdef0123456789abcdef");
    c.client->ChangePassword("encoded-password");
    c.client->RequestLive(0x000F, 2);
    const UnitClock::UnitTime from{1'700'000'000, 0x80};
    c.client->RequestPlay(0x0003, 1, -4, from, UnitClock::UnitTime::fromU64(UnitClock::OpenEnd));
    // Five messages in all: the fresh connect from open() at index 0, then the four requests in
    // the order they were sent.
    ASSERT_TRUE(c.unit.waitForMessages(5));
    const auto messages = c.unit.messages();

    const Messages::Connect access = Messages::ReadConnect(WireView(messages[1]));
    // Access connects and password changes go out with channel id 0, while live and play requests
    // carry the assigned 77.
    EXPECT_EQ(Wire::ReadHeader(messages[1], Wire::ByteOrder::Wire).channelId, 0u);
    EXPECT_EQ(access.userName, QByteArray("bob"));
    EXPECT_EQ(access.response, QByteArray("0123456789abcdef0123456789abcdef"));

    const Wire::MessageHeader password = Wire::ReadHeader(messages[2], Wire::ByteOrder::Wire);
    // The password change is type 39 with length 60, so the whole message is 64 bytes.
    EXPECT_EQ(password.type, 39u);
    EXPECT_EQ(password.length, 60u);
    EXPECT_EQ(password.channelId, 0u);
    EXPECT_EQ(Messages::ReadPasswordChange(WireView(messages[2])).encodedPassword, QByteArray("encoded-password"));

    EXPECT_EQ(Wire::ReadHeader(messages[3], Wire::ByteOrder::Wire).channelId, 77u);
    EXPECT_EQ(Messages::ReadLiveRequest(WireView(messages[3])), (Messages::LiveRequest{0x000F, 2}));

    EXPECT_EQ(Wire::ReadHeader(messages[4], Wire::ByteOrder::Wire).channelId, 77u);
    const Messages::PlayRequest play = Messages::ReadPlayRequest(WireView(messages[4]));
    EXPECT_EQ(play.cameraMask, 0x0003u);
    EXPECT_EQ(play.playMode, 1u);
    EXPECT_EQ(play.speed, -4);
    EXPECT_EQ(play.from, from);
    // OpenEnd passes through fromU64 and toU64 unchanged, so the play request's end time is open.
    EXPECT_EQ(play.to.toU64(), UnitClock::OpenEnd);

    EXPECT_TRUE(c.log.inOrder(
        {QStringLiteral("TCPClient: AccessConnection()"), QStringLiteral("TCPClient: Send Connect Message"),
         QStringLiteral("TCPClient: ChangePassword()"), QStringLiteral("TCPClient: Send Password Change"),
         QStringLiteral("TCPClient: RequestLive()"), QStringLiteral("TCPClient: Send Live Request"),
         QStringLiteral("TCPClient: RequestPlay()"), QStringLiteral("TCPClient: Send Play Request")}));
}

TEST(TTCPClient, PicturesReachTheDisplayThreadAndReportTheirTime)
{
    Channel c;
    std::vector<DecodedPicture> shown;
    int displayNudges = 0;
    std::vector<std::pair<quint8, quint64>> reports;
    // The lambda's context object is the client, so the picture is delivered in the client's
    // thread, where shown is read.
    QObject::connect(&c.client->displayThread(), &TDisplayThread::showPicture, c.client.get(),
                     [&](const DecodedPicture& picture) { shown.push_back(picture); });
    c.client->OnTCPImageDisplayNudge = [&](TTCPClient&, const QString&) {
        ++displayNudges;
    };
    c.client->OnTCPReportImageData = [&](TTCPClient&, quint8 flag, quint64 time) {
        reports.emplace_back(flag, time);
    };
    TileLayoutSnapshot quad;
    quad.displayMode = 1;
    quad.tileCount = 4;
    // A four-tile layout showing cameras 1 to 4; camera 2 falls on tile index 1, and its image is
    // sized to that tile, 352 by 288.
    quad.tileCameras = {1, 2, 3, 4};
    quad.tileSizes.fill(QSize(352, 288));
    c.client->displayThread().setLayout(quad);
    ASSERT_TRUE(c.open());

    const QByteArray record = Record(2, "Yard");
    c.unit.send(ImageMessage(record));
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.front().camera, 2);
    EXPECT_TRUE(shown.front().tiles[1]);
    EXPECT_EQ(shown.front().image.size(), QSize(352, 288));
    EXPECT_EQ(shown.front().jpeg, record);
    EXPECT_EQ(displayNudges, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 2);
    // The reported time is the one in the record's information block, read here by the same
    // helper.
    EXPECT_EQ(reports[0].second, ImageRecord::ReadInfoBlock(record)->time.toU64());
    EXPECT_EQ(c.stats.received.load(), 1u);
    EXPECT_EQ(c.stats.handedOver.load(), 1u);
}

TEST(TTCPClient, TinyImagesAndFarInformationBlocksAreNotShown)
{
    Channel c;
    int displayNudges = 0;
    int reports = 0;
    c.client->OnTCPImageDisplayNudge = [&](TTCPClient&, const QString&) {
        ++displayNudges;
    };
    c.client->OnTCPReportImageData = [&](TTCPClient&, quint8, quint64) {
        ++reports;
    };
    ASSERT_TRUE(c.open());

    // Twenty bytes are too short to be a picture: the display nudge still fires, but the picture
    // is counted as dropped and never handed over.
    c.unit.send(ImageMessage(QByteArray(20, '\xFF')));
    ASSERT_TRUE(WaitFor([&] { return displayNudges == 1; }));
    EXPECT_EQ(c.stats.handedOver.load(), 0u);
    EXPECT_EQ(c.stats.dropped.load(), 1u);

    // The information block pushed beyond the first 1,900 body bytes by a comment segment before it.
    QByteArray far = Record(1);
    // An FF FE comment segment whose length word of 2000 covers itself plus 1998 payload bytes;
    // inserted before the information block, it moves that block past the first 1,900 body bytes.
    QByteArray comment(2 + 2000, '\0');
    comment[0] = char(0xFF);
    comment[1] = char(0xFE);
    Wire::WriteBE16(comment, 2, 2000);
    far.insert(ImageRecord::InfoBlockBodyOffset, comment);
    c.unit.send(ImageMessage(far));
    ASSERT_TRUE(WaitFor([&] { return displayNudges == 2; }));
    // The picture still causes a display nudge, but no time report, because the information block
    // is not found within the bytes searched.
    EXPECT_EQ(reports, 0);
}

TEST(TTCPClient, OnePicturePerCameraWaitsAndNewerOnesReplaceIt)
{
    Channel c;
    TileLayoutSnapshot sixteen;
    sixteen.displayMode = 7;
    sixteen.tileCount = 16;
    for (int i = 0; i < 16; ++i)
        sixteen.tileCameras[size_t(i)] = i + 1;
    sixteen.tileSizes.fill(QSize(176, 144));
    c.client->displayThread().setLayout(sixteen);
    ASSERT_TRUE(c.open());

    // Bursts wait in the socket and are then read in one go.
    const auto readBurst = [&](const QByteArray& burst) {
        // Pausing reads lets the whole burst collect in the socket, so the client then reads all
        // the pictures at once, which is the case being tested.
        c.client->setStopReading(true);
        c.unit.send(burst);
        // Waits until every byte of the burst is buffered before resuming, so that no part of the
        // burst is read separately.
        ASSERT_TRUE(WaitFor([&] { return c.client->socket()->bytesAvailable() == burst.size(); }));
        c.client->setStopReading(false);
    };

    // One picture of each of ten cameras: each may wait for the decoder, none is lost.
    QByteArray differentCameras;
    for (quint8 camera = 1; camera <= 10; ++camera)
        differentCameras += ImageMessage(Record(camera));
    readBurst(differentCameras);
    // Ten different cameras each have their own waiting slot, so all ten are handed over and later
    // all ten are decoded.
    EXPECT_EQ(c.stats.received.load(), 10u);
    EXPECT_EQ(c.stats.handedOver.load(), 10u);
    ASSERT_TRUE(WaitFor([&] { return c.stats.decoded.load() == 10; }));

    // Ten full-size pictures of one camera, read in one go: each is handed over (replacing the one still
    // waiting, if the workers have not taken it yet), and every picture is decoded or dropped, none is both.
    QByteArray oneCamera;
    for (int i = 0; i < 10; ++i)
        oneCamera += ImageMessage(Record(1));
    readBurst(oneCamera);
    EXPECT_EQ(c.stats.received.load(), 20u);
    EXPECT_EQ(c.stats.handedOver.load(), 20u);
    // The total includes the ten decoded from the first burst; each later picture ends up either
    // decoded or replaced and dropped.
    ASSERT_TRUE(WaitFor([&] { return c.stats.decoded.load() + c.stats.dropped.load() == 20; }));
    EXPECT_TRUE(ServePostedEvents());
    // Checked again after pending events have been served, so a late event cannot count any
    // picture twice.
    EXPECT_EQ(c.stats.decoded.load() + c.stats.dropped.load(), 20u);
}

TEST(TTCPClient, DisconnectMessagePeerCloseAndErrors)
{
    Channel c;
    int disconnects = 0;
    int disconnecting = 0;
    c.client->OnTCPDisconnect = [&](TTCPClient&, const QString&, const Wire::MessageView&) {
        ++disconnects;
    };
    c.client->OnTCPDisconnecting = [&](TTCPClient&, const QString&) {
        ++disconnecting;
    };
    ASSERT_TRUE(c.open());
    c.unit.send(Messages::BuildDisconnect(0, {}));
    ASSERT_TRUE(WaitFor([&] { return disconnects == 1; }));
    EXPECT_TRUE(c.log.contains(QStringLiteral("TCPClient: Disconnect Message")));
    // A Disconnect message only calls OnTCPDisconnect; the socket stays open, so the disconnecting
    // slot is not called.
    EXPECT_EQ(disconnecting, 0);

    c.unit.closeConnection();
    ASSERT_TRUE(WaitFor([&] { return disconnecting == 1; }));
    // The peer's close calls OnTCPDisconnecting and returns the state to Idle.
    EXPECT_EQ(c.client->control().socketState, TCP_CONTROL::Idle);

    // Nobody listens any more: the connection attempt fails with an error event.
    int errorCode = -1;
    SocketErrorKind kind = SocketErrorKind::General;
    c.client->OnTCPError = [&](TTCPClient&, const QString&, int code, SocketErrorKind errorKind) {
        errorCode = code;
        kind = errorKind;
    };
    c.unit.stopListening();
    c.client->OpenConnection();
    ASSERT_TRUE(WaitFor([&] { return errorCode != -1; }));
    EXPECT_EQ(errorCode, int(QAbstractSocket::ConnectionRefusedError));
    // A refused connection is reported as a connect-kind error carrying Qt's socket error code.
    EXPECT_EQ(kind, SocketErrorKind::Connect);
    c.client->CloseSocket();
    // CloseSocket after a failed attempt still leaves the state at Idle.
    EXPECT_EQ(c.client->control().socketState, TCP_CONTROL::Idle);
}

TEST(TTCPClient, DestructionStopsPromptlyWhilePicturesKeepArriving)
{
    // Held on the heap so that the client can be destroyed on its own while the unit and stats
    // stay alive.
    auto c = std::make_unique<Channel>();
    TileLayoutSnapshot full;
    full.tileCameras[0] = 1;
    // A single full-size tile keeps decoding slow enough that pictures are still queued when the
    // client is destroyed.
    full.tileSizes[0] = QSize(704, 576);
    c->client->displayThread().setLayout(full);
    ASSERT_TRUE(c->open());
    const QByteArray picture = ImageMessage(Record(1));
    for (int i = 0; i < 20; ++i)
        c->unit.send(picture);
    // Waiting for one decode ensures the display thread is working when destruction begins.
    ASSERT_TRUE(WaitFor([&] { return c->stats.decoded.load() >= 1; }));
    c->client.reset(); // closes the socket and joins the display thread; a hang here is the failure
    // Destroying the client closes its socket, which the fake unit sees as the connection going
    // away.
    EXPECT_TRUE(WaitFor([&] { return !c->unit.connected(); }));
}
