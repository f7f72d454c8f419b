// What a unit grants without the password, and how it slows guessing: a connect without a digest is never
// a login, the TCP control channel is bound to a logged-in session of its user and address, answers after
// failed logins are held back, and one address cannot fill the unit with idle connections.
#include "protocol/ConnectModes.h"
#include "protocol/LoginDigest.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/WaitFor.h"
#include "unit/ControlChannel.h"
#include "unit/LoginThrottle.h"
#include "unit/UnitServer.h"
#include "unit/VideoSession.h"

#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr quint32 ConnectRejectType = 2;
constexpr quint32 FeatureReplyType = 66;
constexpr quint32 ControlRejectType = 54;
constexpr quint32 ControlReplyType = 55;
constexpr quint32 MsgFailType = 22;

Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

quint32 RejectReason(const std::optional<QByteArray>& answer)
{
    if (!answer || View(*answer).type() != ConnectRejectType)
        return 0xFFFF;
    return Messages::ReadConnectReject(View(*answer)).reason;
}

// A connect as a viewer reopening its channel sends it: the user's name, no digest.
QByteArray ConnectNaming(const QByteArray& user, quint32 mode)
{
    Messages::Connect connect;
    connect.userName = user;
    connect.mode = mode;
    return Messages::BuildConnect(0, connect);
}

// Answers the challenge in `reject` for the user and password on the client's connection.
void Answer(UnitTestClient& client, const QByteArray& rejectBytes, const QByteArray& user, const QByteArray& password,
            quint32 mode)
{
    const Messages::ConnectReject reject = Messages::ReadConnectReject(View(rejectBytes));
    Messages::Connect access;
    access.userName = user;
    access.mode = mode;
    access.response = LoginDigest::MakeDigestResponse(user, password, reject.digestParameter, reject.challenge,
                                                      reject.applicationVersion);
    client.send(Messages::BuildConnect(0, access));
}

struct ChannelKind
{
    const char* name;
    quint32 mode;
};
constexpr ChannelKind VideoAndData[] = {
    {"live video", ConnectModes::Live}, {"recorded video", ConnectModes::Playback}, {"data", ConnectModes::Data}};

std::optional<QByteArray> ControlConnect(UnitTestClient& control, const QByteArray& user)
{
    control.send(Messages::BuildControlConnectRequest(0, {user}));
    return control.waitForAny({ControlRejectType, ControlReplyType});
}

} // namespace

TEST(UnitLoginSecurity, ConnectNamingALoggedInUserWithoutDigestIsChallengedOnEveryChannel)
{
    RunningUnit unit({"--user", "alice:secret"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient owner;
    ASSERT_TRUE(owner.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*owner.login("alice", "secret")).type(), FeatureReplyType);
    // While alice's channel is open, and after it has closed: a name alone is never a login.
    for (const bool ownerOpen : {true, false}) {
        if (!ownerOpen) {
            owner.close();
            ASSERT_TRUE(WaitFor([&] { return unit.unit().sessions().isEmpty(); }));
        }
        for (const ChannelKind& kind : VideoAndData) {
            UnitTestClient other;
            ASSERT_TRUE(other.connectTo(unit.address(), unit.port()));
            other.send(ConnectNaming("alice", kind.mode));
            EXPECT_EQ(RejectReason(other.waitForAny({ConnectRejectType, FeatureReplyType})), 2u)
                << kind.name << (ownerOpen ? " beside the open session" : " after it closed");
        }
    }
}

TEST(UnitLoginSecurity, WrongPasswordAfterARightLoginIsRefusedOnEveryChannel)
{
    RunningUnit unit({"--user", "alice:secret", "--user", "bob:hunter2", "--status-period", "0"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient alice;
    ASSERT_TRUE(alice.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*alice.login("alice", "secret")).type(), FeatureReplyType);

    struct Attempt
    {
        const char* user;
        const char* password;
    };
    // The logged-in user's name with a wrong password, and another user's.
    for (const Attempt& attempt : {Attempt{"alice", "guess"}, Attempt{"bob", "guess"}}) {
        for (const ChannelKind& kind : VideoAndData) {
            UnitTestClient guesser;
            ASSERT_TRUE(guesser.connectTo(unit.address(), unit.port()));
            guesser.send(ConnectNaming(attempt.user, kind.mode));
            const auto challenge = guesser.waitFor(ConnectRejectType);
            ASSERT_EQ(RejectReason(challenge), 2u) << attempt.user << " on " << kind.name;
            Answer(guesser, *challenge, attempt.user, attempt.password, kind.mode);
            EXPECT_EQ(RejectReason(guesser.waitForAny({ConnectRejectType, FeatureReplyType}, 20000)), 3u)
                << attempt.user << " on " << kind.name;
        }
    }
    // bob has no session: his name opens no control channel, though alice's session is open at that address.
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    const auto answer = ControlConnect(control, "bob");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(View(*answer).type(), ControlRejectType);
}

TEST(UnitLoginSecurity, ControlConnectIsRefusedWithoutASessionFromThatAddress)
{
    RunningUnit unit({"--user", "alice:secret"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient alice;
    ASSERT_TRUE(alice.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*alice.login("alice", "secret")).type(), FeatureReplyType);
    alice.close();
    ASSERT_TRUE(WaitFor([&] { return unit.unit().sessions().isEmpty(); }));
    // The login happened at this address a moment ago; without an open session it counts for nothing.
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    const auto answer = ControlConnect(control, "alice");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(View(*answer).type(), ControlRejectType);
}

TEST(UnitLoginSecurity, ControlChannelsOwnIdOnlyReadsStatus)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*video.login("u", "p")).type(), FeatureReplyType);
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    const auto accepted = ControlConnect(control, "u");
    ASSERT_TRUE(accepted && View(*accepted).type() == ControlReplyType);
    const quint32 controlId = View(*accepted).header().channelId;

    struct Case
    {
        const char* what;
        QByteArray request;
        quint32 answerType;
    };
    const Case cases[] = {
        {"status by the control channel's id", Messages::BuildSystemStatusRequest(controlId, {}), 12},
        {"pictures by the control channel's id",
         Messages::BuildImageControlRequest(controlId, Messages::LiveImageControl(0x1, 0)), MsgFailType},
        {"a channel close by the control channel's id", Messages::BuildChannelClose(controlId, {0}), MsgFailType},
        {"pictures by the session's id",
         Messages::BuildImageControlRequest(video.channelId(), Messages::LiveImageControl(0x1, 0)), 10},
    };
    for (const Case& c : cases) {
        control.clearReceived();
        control.send(c.request);
        const auto answer = control.waitForAny({12, MsgFailType, 10});
        ASSERT_TRUE(answer.has_value()) << c.what;
        EXPECT_EQ(View(*answer).type(), c.answerType) << c.what;
        if (c.answerType == MsgFailType) {
            EXPECT_EQ(Messages::ReadMsgFail(View(*answer)).reason, 5u) << c.what;
        }
    }
    EXPECT_TRUE(video.isConnected()) << "the refused close did not reach the session";
}

// A control channel opened by naming the user carries the unit's own messages for a session (which hold
// the session's id) only once the viewer named that id on it: an intruder at the viewer's address who opens
// one first learns nothing.
TEST(UnitLoginSecurity, UnsolicitedStatusGoesOnlyToAControlChannelThatNamedTheSession)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "1"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*video.login("u", "p")).type(), FeatureReplyType);
    UnitTestClient intruder;
    ASSERT_TRUE(intruder.connectTo(unit.address(), unit.port()));
    const auto accepted = ControlConnect(intruder, "u");
    ASSERT_TRUE(accepted && View(*accepted).type() == ControlReplyType);
    // Status goes out every second; two periods without one on the intruder's channel.
    EXPECT_FALSE(intruder.waitFor(12, 2500).has_value());

    UnitTestClient viewer;
    ASSERT_TRUE(viewer.connectTo(unit.address(), unit.port()));
    ASSERT_TRUE(ControlConnect(viewer, "u").has_value());
    viewer.send(Messages::BuildImageControlRequest(video.channelId(), Messages::LiveImageControl(0x1, 0)));
    ASSERT_TRUE(viewer.waitFor(10).has_value());
    const auto status = viewer.waitFor(12, 3000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(View(*status).header().channelId, video.channelId());
    EXPECT_FALSE(intruder.waitFor(12, 1500).has_value());
}

// A control datagram names its session by the channel id, and counts only from the session's address.
TEST(UnitLoginSecurity, UdpRequestsCountOnlyFromTheSessionsAddress)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*video.login("u", "p")).type(), FeatureReplyType);
    QUdpSocket stranger; // another loopback address: another host as far as the unit can tell
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.77")), 0));
    stranger.writeDatagram(Messages::BuildChannelClose(video.channelId(), {0}), unit.address(), unit.port());
    ASSERT_TRUE(WaitFor([&] { return stranger.hasPendingDatagrams(); }));
    QByteArray answer(int(stranger.pendingDatagramSize()), Qt::Uninitialized);
    stranger.readDatagram(answer.data(), answer.size());
    ASSERT_EQ(View(answer).type(), MsgFailType);
    EXPECT_EQ(Messages::ReadMsgFail(View(answer)).reason, 5u);
    EXPECT_TRUE(video.isConnected());
    EXPECT_EQ(unit.unit().openSessionCount(), 1);
}

TEST(UnitLoginSecurity, ControlChannelEndsWhenItsUserHasHadNoSessionForTheGrace)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--status-period", "0"}, &clock);
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    auto video = std::make_unique<UnitTestClient>();
    ASSERT_TRUE(video->connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*video->login("u", "p")).type(), FeatureReplyType);
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*ControlConnect(control, "u")).type(), ControlReplyType);

    video.reset();
    ASSERT_TRUE(WaitFor([&] { return unit.unit().sessions().isEmpty(); }));
    unit.unit().enforceIdleLimits(); // the session is gone: the grace starts
    clock.advance(ControlChannel::SessionGraceMs - 1000);
    unit.unit().enforceIdleLimits();
    // A reopened channel within the grace keeps the control channel.
    UnitTestClient reopened;
    ASSERT_TRUE(reopened.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*reopened.login("u", "p")).type(), FeatureReplyType);
    clock.advance(2000);
    unit.unit().enforceIdleLimits();
    EXPECT_EQ(unit.unit().openControlChannelCount(), 1);

    LogCapture log;
    reopened.close();
    ASSERT_TRUE(WaitFor([&] { return unit.unit().sessions().isEmpty(); }));
    unit.unit().enforceIdleLimits();
    clock.advance(ControlChannel::SessionGraceMs);
    unit.unit().enforceIdleLimits();
    EXPECT_TRUE(control.waitClosed(3000));
    EXPECT_EQ(log.countContaining(QStringLiteral("has had no session from that address")), 1);
}

TEST(UnitLoginSecurity, AnswersAreHeldAfterFailuresAndTheRealUserStillGetsIn)
{
    RunningUnit unit({"--user", "alice:secret"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    LogCapture log;
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    std::optional<QByteArray> challenge = client.waitFor(ConnectRejectType);
    ASSERT_TRUE(challenge.has_value());
    // Each refusal carries a new challenge, on the same connection.
    for (int failure = 1; failure <= LoginThrottle::FreeFailures + 1; ++failure) {
        Answer(client, *challenge, "alice", "guess", ConnectModes::Live);
        challenge = client.waitFor(ConnectRejectType, 20000);
        ASSERT_EQ(RejectReason(challenge), 3u) << failure;
    }
    EXPECT_EQ(log.countContaining(QStringLiteral("held for")), 0) << "the free failures are answered at once";

    // The right password now waits too, then gets in; what is sent meanwhile is dropped.
    Answer(client, *challenge, "alice", "secret", ConnectModes::Live);
    ASSERT_TRUE(WaitFor([&] { return log.countContaining(QStringLiteral("held for")) > 0; }));
    EXPECT_EQ(log.countContaining(QStringLiteral("held for 250 ms after failed logins")), 1);
    client.send(Messages::BuildLiveRequest(1, {0x1, 0}));
    const auto reply = client.waitForAny({ConnectRejectType, FeatureReplyType}, 20000);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(View(*reply).type(), FeatureReplyType);
    EXPECT_EQ(log.countContaining(QStringLiteral("dropped: its login answer is held")), 1);

    // The success cleared the count: the next login is answered without waiting.
    UnitTestClient again;
    ASSERT_TRUE(again.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*again.login("alice", "secret")).type(), FeatureReplyType);
    EXPECT_EQ(log.countContaining(QStringLiteral("held for")), 1);
}

TEST(UnitLoginSecurity, IdleConnectionsBeyondTheLimitOfAnAddressGetServerBusy)
{
    RunningUnit unit({"--user", "u:p", "--max-pre-login", "4"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    // Idle, challenged and half-logged-in control connections all count as not logged in.
    std::vector<std::unique_ptr<UnitTestClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<UnitTestClient>());
        ASSERT_TRUE(idle.back()->connectTo(unit.address(), unit.port()));
    }
    idle[1]->send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    ASSERT_TRUE(idle[1]->waitFor(ConnectRejectType).has_value());
    const QString loopback = LoginThrottle::AddressGroup(QHostAddress(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(WaitFor([&] { return unit.unit().preLoginCount(loopback) == 4; }));

    LogCapture log;
    UnitTestClient refused;
    ASSERT_TRUE(refused.connectTo(unit.address(), unit.port()));
    EXPECT_EQ(RejectReason(refused.waitFor(ConnectRejectType)), 0u) << "Server Busy";
    EXPECT_TRUE(refused.waitClosed(3000));
    EXPECT_EQ(log.countContaining(QStringLiteral("are not logged in yet (Server Busy)")), 1);

    // Logged in, a connection no longer counts: room for one more.
    ASSERT_EQ(View(*idle[0]->login("u", "p")).type(), FeatureReplyType);
    ASSERT_TRUE(WaitFor([&] { return unit.unit().preLoginCount(loopback) == 3; }));
    UnitTestClient next;
    ASSERT_TRUE(next.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*next.login("u", "p")).type(), FeatureReplyType);
}

// ---- The throttle itself ---------------------------------------------------------------------------

TEST(LoginThrottle, AddressGroups)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.2", true},
        {"127.0.0.1", "127.255.1.9", true},
        {"127.0.0.1", "::1", true},
        {"::ffff:127.0.0.5", "127.0.0.1", true},
        {"10.0.0.1", "10.0.0.1", true},
        {"10.0.0.1", "10.0.0.2", false},
        {"10.0.0.1", "127.0.0.1", false},
        {"::ffff:10.0.0.1", "10.0.0.1", true},
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginThrottle::AddressGroup(QHostAddress(QString::fromLatin1(c.a))) ==
                      LoginThrottle::AddressGroup(QHostAddress(QString::fromLatin1(c.b))),
                  c.same)
            << c.a << " / " << c.b;
}

TEST(LoginThrottle, DelayDoublesAfterTheFreeFailuresUpToTheCap)
{
    const std::pair<int, qint64> table[] = {{0, 0},    {1, 0},    {3, 0},      {4, 250},    {5, 500},
                                            {6, 1000}, {9, 8000}, {10, 16000}, {11, 16000}, {1000, 16000}};
    for (const auto& [failures, delay] : table)
        EXPECT_EQ(LoginThrottle::DelayForFailures(failures), delay) << failures;
}

TEST(LoginThrottle, CountsPerUserAndPerAddressGroupDecayAndClearOnSuccess)
{
    const QHostAddress here(QStringLiteral("10.1.1.1"));
    const QHostAddress elsewhere(QStringLiteral("10.9.9.9"));
    LoginThrottle throttle(0, 300);
    qint64 now = 1000;
    for (int i = 0; i < 5; ++i)
        throttle.recordFailure("Alice", here, now);
    // The user's count follows the name to any address, whatever its case...
    EXPECT_EQ(throttle.delayMs("ALICE", elsewhere, now), 500);
    // ...and the address group's count covers every name tried from it.
    EXPECT_EQ(throttle.delayMs("bob", here, now), 500);
    EXPECT_EQ(throttle.delayMs("bob", elsewhere, now), 0);
    // Forgotten after the quiet spell, not before.
    EXPECT_EQ(throttle.delayMs("alice", elsewhere, now + LoginThrottle::ForgetAfterMs - 1), 500);
    EXPECT_EQ(throttle.delayMs("alice", elsewhere, now + LoginThrottle::ForgetAfterMs), 0);
    EXPECT_EQ(throttle.delayMs("bob", here, now + LoginThrottle::ForgetAfterMs), 0);

    now += LoginThrottle::ForgetAfterMs;
    for (int i = 0; i < 4; ++i)
        throttle.recordFailure("alice", here, now);
    EXPECT_EQ(throttle.delayMs("alice", here, now), 250) << "a fresh count after the quiet spell";
    throttle.recordSuccess("alice", here);
    EXPECT_EQ(throttle.delayMs("alice", elsewhere, now), 0);
    EXPECT_EQ(throttle.delayMs("bob", here, now), 0);
}

TEST(LoginThrottle, LockOutKeepsItsOwnLimitPerAddress)
{
    const QHostAddress here(QStringLiteral("10.1.1.1"));
    LoginThrottle throttle(2, 300);
    EXPECT_FALSE(throttle.recordFailure("a", here, 0));
    EXPECT_FALSE(throttle.isLockedOut(here, 0));
    EXPECT_TRUE(throttle.recordFailure("b", here, 10));
    EXPECT_TRUE(throttle.isLockedOut(here, 10 + 299999));
    EXPECT_FALSE(throttle.isLockedOut(QHostAddress(QStringLiteral("10.1.1.2")), 10));
    EXPECT_FALSE(throttle.isLockedOut(here, 10 + 300000));
}

TEST(LoginThrottle, ManyNamesDoNotGrowItWithoutBound)
{
    LoginThrottle throttle(0, 300);
    const QHostAddress here(QStringLiteral("10.1.1.1"));
    const int names = int(LoginThrottle::MaximumEntries) + 100;
    for (int i = 0; i < names; ++i) {
        for (int k = 0; k <= LoginThrottle::FreeFailures; ++k)
            throttle.recordFailure(QByteArray::number(i), here, i);
    }
    // The stalest names went; the newest are still counted (asked from another address, so that only the
    // name's count speaks).
    const QHostAddress elsewhere(QStringLiteral("10.2.2.2"));
    EXPECT_EQ(throttle.delayMs("0", elsewhere, names), 0);
    EXPECT_EQ(throttle.delayMs(QByteArray::number(names - 1), elsewhere, names), 250);
}

TEST(LoginThrottle, AnswersHeldSideBySideEachWaitLonger)
{
    const QHostAddress here(QStringLiteral("10.1.1.1"));
    LoginThrottle throttle(0, 300);
    for (int i = 0; i <= LoginThrottle::FreeFailures; ++i)
        throttle.recordFailure("alice", here, 0);
    // Three guesses sent at once on three connections: each held answer raises the next one's delay.
    qint64 delays[3] = {};
    for (qint64& delay : delays) {
        delay = throttle.delayMs("alice", here, 1);
        throttle.holdAnswer("alice", here, 1);
    }
    EXPECT_EQ(delays[0], 250);
    EXPECT_EQ(delays[1], 500);
    EXPECT_EQ(delays[2], 1000);
    // Released just before its check, a wrong answer counts once, not twice.
    throttle.releaseAnswer("alice", here);
    throttle.recordFailure("alice", here, 2);
    EXPECT_EQ(throttle.delayMs("alice", here, 2), 2000);
}

TEST(LoginThrottle, AFloodOfMadeUpNamesDoesNotPushOutAGuessedOne)
{
    const QHostAddress elsewhere(QStringLiteral("10.2.2.2"));
    LoginThrottle throttle(0, 300);
    for (int k = 0; k <= LoginThrottle::FreeFailures + 1; ++k)
        throttle.recordFailure("admin", QHostAddress(QStringLiteral("10.1.1.1")), 0);
    // Every later name fails once: none of them is within reach of a delay, so they go first.
    for (int i = 0; i < int(LoginThrottle::MaximumEntries) + 100; ++i)
        throttle.recordFailure(QByteArray::number(i), QHostAddress(quint32(0x0b000000 + i)), 1 + i);
    EXPECT_EQ(throttle.delayMs("admin", elsewhere, 5000), 500);
}
