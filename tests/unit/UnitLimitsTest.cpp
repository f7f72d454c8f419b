/*
 * Checks the unit's limits from outside: each test starts a unit with command-line options and
 * drives it through test clients over its port. Video sessions and control channels over
 * --max-sessions are refused as busy and closed, while the accepted ones keep going. A viewer that
 * stops reading has pictures dropped once its queue passes --max-queued-kb; the drops are counted
 * on the session and reported in the log and as trace lines. Idle limits run on a TestClock given
 * to the unit, so time moves only with advance and connections close only when enforceIdleLimits
 * is called; a silent unit keeps them open.
 */
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/VideoTestSession.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"
#include "unit/VideoSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Message type codes the clients wait for; each wait matches on the type alone.
constexpr quint32 ConnectRejectType = 2;
constexpr quint32 ImageType = 6;
constexpr quint32 NudgeType = 7;
constexpr quint32 DisconnectType = 8;
constexpr quint32 ControlConnectRejectType = 54;
constexpr quint32 ControlConnectReplyType = 55;
constexpr quint32 FeatureConnectReplyType = 66;

// Wraps a received message for reading in wire byte order.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// The "unit" lines of a trace file with that name.
QList<QJsonObject> TraceNotes(const QString& path, const QString& name)
{
    QList<QJsonObject> notes;
    QFile file(path);
    // A missing or unreadable file gives an empty list, and the callers then fail on it.
    if (!file.open(QIODevice::ReadOnly))
        return notes;
    while (!file.atEnd()) {
        // A line that is not a JSON object reads as an empty object, so it matches nothing.
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.value(QStringLiteral("dir")).toString() == u"unit" &&
            line.value(QStringLiteral("name")).toString() == name)
            notes << line.value(QStringLiteral("fields")).toObject();
    }
    return notes;
}

} // namespace

TEST(UnitLimits, VideoChannelOverTheLimitIsBusyWhileTheOthersStream)
{
    // Two places: the third connection is over the limit.
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--max-sessions", "2"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    VideoTestSession first, second;
    for (VideoTestSession* s : {&first, &second}) {
        ASSERT_TRUE(s->open(unit));
        // Each session must receive a picture before the third connects, so both places are held
        // and streaming.
        s->client.send(Messages::BuildLiveRequest(s->client.channelId(), {0x1, 0}));
        ASSERT_TRUE(s->client.waitFor(ImageType).has_value());
    }

    UnitTestClient third;
    ASSERT_TRUE(third.connectTo(unit.address(), unit.port()));
    // The refusal comes on the first Connect, before any login, and the unit then closes the
    // connection.
    third.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    const auto reject = third.waitFor(ConnectRejectType);
    ASSERT_TRUE(reject.has_value());
    EXPECT_EQ(Messages::ReadConnectReject(View(*reject)).reason, quint32(RejectReasons::ServerBusy));
    EXPECT_TRUE(third.waitClosed(3000));

    // The sessions already open go on streaming.
    for (VideoTestSession* s : {&first, &second}) {
        // Cleared so that the picture awaited next is one sent after the refusal.
        s->client.clearReceived();
        EXPECT_TRUE(s->client.waitFor(ImageType).has_value());
        EXPECT_TRUE(s->client.isConnected());
    }
    // A place freed is a place to take.
    first.client.close();
    // The unit sees the close on its own schedule; waiting for the count to drop keeps the fourth
    // connection from racing it.
    ASSERT_TRUE(WaitFor([&] { return unit.unit().openSessionCount() == 1; }));
    UnitTestClient fourth;
    ASSERT_TRUE(fourth.connectTo(unit.address(), unit.port()));
    const auto answer = fourth.login("u", "p");
    ASSERT_TRUE(answer.has_value());
    // A feature reply rather than a busy reject: the freed place was taken.
    EXPECT_EQ(View(*answer).type(), FeatureConnectReplyType);
}

TEST(UnitLimits, ControlChannelOverTheLimitIsBusy)
{
    RunningUnit unit({"--user", "u:p", "--max-sessions", "1", "--status-period", "0"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    // With --max-sessions 1 this video login holds the one place, yet the control channel below is
    // still accepted.
    ASSERT_EQ(View(*video.login("u", "p")).type(), FeatureConnectReplyType);
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    control.send(Messages::BuildControlConnectRequest(0, {"u"}));
    ASSERT_TRUE(control.waitFor(ControlConnectReplyType).has_value());

    UnitTestClient second;
    ASSERT_TRUE(second.connectTo(unit.address(), unit.port()));
    second.send(Messages::BuildControlConnectRequest(0, {"u"}));
    // A second control channel for the same user is refused as busy and closed.
    const auto reject = second.waitFor(ControlConnectRejectType);
    ASSERT_TRUE(reject.has_value());
    EXPECT_EQ(Messages::ReadControlConnectReject(View(*reject)).reason, quint32(RejectReasons::ServerBusy));
    EXPECT_TRUE(second.waitClosed(3000));
    // The accepted channel still answers.
    control.send(Messages::BuildSystemStatusRequest(video.channelId(), {}));
    // A reply of type 12 to the status request shows the first control channel was not disturbed.
    EXPECT_TRUE(control.waitFor(12).has_value());
}

TEST(UnitLimits, PicturesForAViewerThatDoesNotReadAreDroppedCountedAndTold)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.jsonl"));
    // The bound set by --max-queued-kb 64.
    constexpr qint64 BoundBytes = 64 * 1024;
    // Past the bound one more picture may be queued (the check comes before each picture); far below what
    // an unbounded queue reaches while the pictures below are dropped (16 cameras x 60/s).
    constexpr qint64 OnePictureMargin = 512 * 1024;
    LogCapture log;
    RunningUnit unit(QStringList{QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"),
                                 QStringLiteral("16"), QStringLiteral("--fps"), QStringLiteral("60"),
                                 QStringLiteral("--pool-frames"), QStringLiteral("2"),
                                 QStringLiteral("--max-queued-kb"), QStringLiteral("64"), QStringLiteral("--trace"),
                                 trace, QStringLiteral("--status-period"), QStringLiteral("0")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*client.login("u", "p")).type(), FeatureConnectReplyType);
    // Reading stops before pictures are asked for, so the unit's sends back up into its queue from
    // the start.
    client.stopReading();
    QElapsedTimer elapsed;
    elapsed.start();
    client.send(Messages::BuildLiveRequest(client.channelId(), {0xFFFF, 2}));
    // The login made exactly one session, and its counters are read directly.
    ASSERT_EQ(unit.unit().sessions().size(), 1);
    const VideoSession* session = unit.unit().sessions().first();

    qint64 mostQueued = 0;
    const bool dropped = WaitFor(
        [&] {
            // The peak is taken only at each poll of WaitFor, so it can fall short of the true
            // peak.
            mostQueued = qMax(mostQueued, session->queuedBytes());
            return session->droppedPictures() >= 300;
        },
        30000);
    ASSERT_TRUE(dropped) << session->droppedPictures() << " dropped, " << session->queuedBytes() << " queued";
    EXPECT_LE(mostQueued, BoundBytes + OnePictureMargin);

    // Told in the log and the trace, at most once a second, not once a picture.
    const qint64 seconds = elapsed.elapsed() / 1000 + 1;
    const qsizetype logLines = log.countContaining(QStringLiteral("the viewer is not reading"));
    EXPECT_GE(logLines, 1);
    EXPECT_LE(logLines, seconds);
    const QList<QJsonObject> notes = TraceNotes(trace, QStringLiteral("PicturesDropped"));
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_LE(notes.size(), seconds);
    qint64 told = 0;
    for (const QJsonObject& note : notes) {
        told += note.value(QStringLiteral("dropped")).toInteger();
        EXPECT_EQ(note.value(QStringLiteral("channel_id")).toInteger(), client.channelId());
        // Each note carries the drops since the previous note and the running total, so the total
        // must equal the sum so far.
        EXPECT_EQ(note.value(QStringLiteral("dropped_total")).toInteger(), told);
    }
    // Drops after the last note are counted on the session but not yet reported, so the reported
    // count may be lower.
    EXPECT_LE(told, session->droppedPictures());
    // Dropping pictures does not close the viewer.
    EXPECT_TRUE(client.isConnected());
}

TEST(UnitLimits, IdleConnectionsAreClosedOnTheUnitsClockAndAnAskingSessionIsNot)
{
    // The unit reads time from this clock, so the idle limits see only the advances made below.
    TestClock clock;
    LogCapture log;
    RunningUnit unit(
        {"--user", "u:p", "--cameras", "1", "--login-timeout", "30", "--request-timeout", "60", "--status-period", "0"},
        &clock);
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitServer& server = unit.unit();

    UnitTestClient silent; // connects and says nothing
    ASSERT_TRUE(silent.connectTo(unit.address(), unit.port()));
    // Waits until the unit has registered the silent connection before the others arrive.
    ASSERT_TRUE(WaitFor([&] { return server.waitingConnectionCount() == 1; }));
    UnitTestClient challenged; // takes the challenge and never answers it
    ASSERT_TRUE(challenged.connectTo(unit.address(), unit.port()));
    challenged.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    // The ConnectReject is the challenge; this client never answers it.
    ASSERT_TRUE(challenged.waitFor(ConnectRejectType).has_value());
    UnitTestClient control; // a control channel never accepted
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    control.send(Messages::BuildControlConnectRequest(0, {"nobody"}));
    // The refused control channel stays open until its own time limit closes it.
    ASSERT_TRUE(control.waitFor(ControlConnectRejectType).has_value());
    VideoTestSession idle; // logs in and never asks for pictures
    ASSERT_TRUE(idle.open(unit));
    VideoTestSession asking; // logs in and asks
    ASSERT_TRUE(asking.open(unit));
    asking.client.send(Messages::BuildLiveRequest(asking.client.channelId(), {0x1, 0}));
    ASSERT_TRUE(asking.client.waitFor(NudgeType).has_value()); // the stream's keep-alive: the request was taken

    // Just short of the login limit nothing is closed.
    clock.advance(29999);
    server.enforceIdleLimits();
    EXPECT_EQ(server.waitingConnectionCount(), 1);
    // Three sessions: idle, asking and the challenged connection, which counts as a session until
    // it is closed.
    EXPECT_EQ(server.openSessionCount(), 3);
    EXPECT_EQ(server.openControlChannelCount(), 1);

    // Exactly 30000 ms closes them, so the login limit takes effect at 30 s, not after it.
    clock.advance(1);
    server.enforceIdleLimits();
    EXPECT_TRUE(silent.waitClosed(3000));
    // The challenged connection gets a Disconnect before it is closed.
    EXPECT_TRUE(challenged.waitFor(DisconnectType).has_value());
    EXPECT_TRUE(challenged.waitClosed(3000));
    EXPECT_TRUE(control.waitClosed(3000));
    EXPECT_EQ(server.openSessionCount(), 2);

    // The request limit counts from the login.
    clock.advance(30000);
    server.enforceIdleLimits();
    EXPECT_TRUE(idle.client.waitFor(DisconnectType).has_value());
    EXPECT_TRUE(idle.client.waitClosed(3000));
    EXPECT_EQ(server.openSessionCount(), 1);

    // The session that asked goes on: pictures after the checks, and no Disconnect before them.
    clock.advance(1000);
    // takeThrough returns everything received up to and including the first picture, so a
    // Disconnect before it would show here.
    const auto stream = asking.client.takeThrough(ImageType);
    ASSERT_TRUE(stream.has_value());
    EXPECT_TRUE(UnitTestClient::OfType(*stream, DisconnectType).isEmpty());
    EXPECT_TRUE(asking.client.isConnected());

    // Each kind of close is logged once, with its limit in the text.
    EXPECT_EQ(log.countContaining(QStringLiteral("sent nothing within 30 s; closed")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("did not log in within 30 s; closed")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("was not accepted within 30 s; closed")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("asked for no pictures within 60 s of its login; closed")), 1);
}

TEST(UnitLimits, ASilentUnitKeepsItsConnectionsOpen)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--silent-after", "1", "--login-timeout", "30"}, &clock);
    ASSERT_TRUE(unit.ok());
    // The clock moves on 1001 ms before the client connects.
    clock.advance(1001);
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    ASSERT_TRUE(WaitFor([&] { return unit.unit().waitingConnectionCount() == 1; }));
    clock.advance(60000);
    unit.unit().enforceIdleLimits();
    // Twice the login timeout has passed and the check has run, yet the waiting connection stays.
    EXPECT_EQ(unit.unit().waitingConnectionCount(), 1);
    EXPECT_TRUE(client.isConnected());
}
