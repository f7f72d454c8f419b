/*
 * Tests that run ConnectionLifecycle against fakes for the video channel, control requests, view,
 * cameras and a running export. Unit messages are built as bytes, passed through RoundTrip as the
 * video channel would receive them, and given to the lifecycle's handlers. settle then drains any
 * queued work. The five-second timer is called by hand, so the connect limit and watchdogs advance
 * in exact 5 s steps. Expected login answers are computed with LoginDigest from the same
 * challenge, key and version the rejects carry.
 */
#include "session/ConnectionLifecycle.h"

#include "platform/CoreDumpGuard.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "session/UnitIdentity.h"
#include "tests/protocol/RoundTrip.h"
#include "tests/session/SessionFakes.h"
#include "tests/support/FakeRunningExport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostInfo>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Carried by every reply and copied into the fake channel's control, so ids match when the
// lifecycle compares them.
constexpr quint32 ChannelId = 41;
// Challenge, KeyText and UnitVersion go into every reject and into digest(), so the expected
// answers match what the lifecycle computes.
constexpr quint32 Challenge = 0x1234;
const QByteArray KeyText("0123456789ABCDEF");
constexpr quint32 UnitVersion = 0x202000;

// The lifecycle with fakes all round, as the session wires it but without a window or a socket.
class LifecycleTest : public ::testing::Test
{
protected:
    LifecycleTest() { view.address = QStringLiteral("127.0.0.2"); }

    // Whatever the lifecycle left for the event loop (notices, dialogs, disconnects).
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void connect()
    {
        life.mmcmdInitialConnectionClick();
        settle();
    }

    void reject(quint32 reason, quint32 minimumViewerVersion = 0)
    {
        // minimumViewerVersion is 0 unless a test asks for more; the upgrade test sets it above
        // the viewer's own version.
        Messages::ConnectReject body;
        body.reason = reason;
        body.digestParameter = Challenge;
        body.challenge = KeyText;
        body.applicationVersion = UnitVersion;
        body.minimumViewerVersion = minimumViewerVersion;
        QByteArray bytes = Messages::BuildConnectReject(ChannelId, body);
        life.MyTCPConnectRejectHandler(QStringLiteral("127.0.0.2"),
                                       RoundTrip::Receive(bytes, RoundTrip::Receiver::VideoChannel));
        settle();
    }

    // Four cameras, all viewable.
    template <typename Reply>
    static Reply ReplyBody(quint32 rights)
    {
        // Rights bit i becomes accessRights[i] across twelve rights, so 0xFFF grants all of them.
        Reply body;
        body.unit.cameraCount = 4;
        body.unit.viewableMask = 0xF;
        body.unit.applicationVersion = UnitVersion;
        body.unit.identityCode = 3;
        body.accessRightCount = 12;
        for (int i = 0; i < 12; ++i)
            body.accessRights[size_t(i)] = (rights >> i) & 1;
        return body;
    }

    void reply(quint32 rights = 0xFFF)
    {
        QByteArray bytes = Messages::BuildConnectReply(ChannelId, ReplyBody<Messages::ConnectReply>(rights));
        // The video channel client keeps the id of the reply it received.
        channel.control().channelId = ChannelId;
        life.MyTCPConnectReplyHandler(QStringLiteral("127.0.0.2"),
                                      RoundTrip::Receive(bytes, RoundTrip::Receiver::VideoChannel));
        settle();
    }

    void featureReply(quint32 featureFlags)
    {
        // The same four-camera unit with all twelve rights, plus the feature flags under test.
        auto body = ReplyBody<Messages::FeatureConnectReply>(0xFFF);
        body.featureFlags = featureFlags;
        QByteArray bytes = Messages::BuildFeatureConnectReply(ChannelId, body);
        channel.control().channelId = ChannelId;
        life.MyTCPFeatureConnectReplyHandler(QStringLiteral("127.0.0.2"),
                                             RoundTrip::Receive(bytes, RoundTrip::Receiver::VideoChannel));
        settle();
    }

    static QByteArray digest(const char* user, const char* password)
    {
        return LoginDigest::MakeDigestResponse(user, password, Challenge, KeyText, UnitVersion);
    }

    int loginState() const { return life.session().loginState; }

    FakeVideoChannel channel;
    FakeControlRequests control;
    FakeSessionView view;
    FakeSessionCameras cameras;
    ViewerSettings settings;
    FakeRunningExport running;
    // Declared last, so every fake it takes by reference already exists.
    ConnectionLifecycle life{channel, control, view, cameras, settings};
};

// The channel opens on port 8234, while the configured UDP base port (8240) only goes into the
// control's udpPort.
TEST_F(LifecycleTest, ConnectOpensTheVideoChannelToTheTypedUnit)
{
    settings.udpBasePort = 8240;
    connect();
    EXPECT_EQ(channel.openedTo, QStringList{QStringLiteral("127.0.0.2:8234")});
    EXPECT_EQ(channel.control().udpPort, 8240u);
    EXPECT_EQ(control.unit, QStringLiteral("127.0.0.2:8234"));
    EXPECT_EQ(loginState(), SessionState::InProgress);
}

// An address of only spaces counts as empty: a warning appears, no channel opens, and the session
// stays logged out.
TEST_F(LifecycleTest, EmptyAddressWarnsAndOpensNothing)
{
    view.address = QStringLiteral("  ");
    connect();
    EXPECT_EQ(view.warnings, QStringList{QStringLiteral("Invalid IP Address|You must specify a unit to connect to")});
    EXPECT_EQ(channel.opened, 0);
    EXPECT_EQ(loginState(), SessionState::LoggedOut);
}

// Every reject reason: its log line, what the operator is shown or asked, and whether the session ends.
TEST_F(LifecycleTest, EveryRejectReason)
{
    // No loginAnswers are queued, so each login or password dialog comes back cancelled, logs
    // "Connection terminated by user" and ends the session. Reasons 0 and 1 show a notice instead,
    // and a fresh view each round keeps the lists per reason.
    struct Case
    {
        quint32 reason;
        const char* line;
        const char* notice;     // shown before the session ends; nullptr for none
        const char* loginTitle; // the login dialog's title when it is asked for
        bool asksForNewPassword;
    };
    const Case cases[] = {
        {0, "Connection Rejected : Server Busy", "Connection rejected : Server Busy", nullptr, false},
        {1, "Connection Rejected : Login attempts exceeded", "Maximum login attempts exceeded", nullptr, false},
        {2, "Connection Rejected : Authentification required", nullptr, "Please login...", false},
        {3, "Connection Rejected : Authentification invalid", nullptr, "Incorrect - Please login...", false},
        {4, "Connection Rejected : Realm not found", nullptr, nullptr, false},
        {5, "Connection Rejected : Reason Unknown", nullptr, nullptr, false},
        {6, "Connection Rejected : Reason Password change required", nullptr, nullptr, true},
        {7, "Connection Rejected : Unit out of memory error", nullptr, nullptr, false},
        {8, "Connection Rejected : Corrupt users file", nullptr, nullptr, false},
        {42, "Connection Rejected : Unrecognized case", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeSessionView fresh;
        fresh.address = QStringLiteral("127.0.0.2");
        view = fresh;
        connect();
        const int closesBefore = channel.closed;
        LogCapture log;
        reject(c.reason);

        EXPECT_EQ(log.count(QString::fromLatin1(c.line)), 1);
        EXPECT_EQ(view.notices, c.notice ? QStringList{QString::fromLatin1(c.notice)} : QStringList{});
        EXPECT_EQ(view.loginTitles, c.loginTitle ? QStringList{QString::fromLatin1(c.loginTitle)} : QStringList{});
        EXPECT_EQ(!view.newPasswordTitles.isEmpty(), c.asksForNewPassword);
        // A cancelled login or password question ends the session as every other reject does.
        EXPECT_EQ(loginState(), SessionState::LoggedOut);
        EXPECT_GT(channel.closed, closesBefore);
        EXPECT_EQ(log.count(QStringLiteral("Connection terminated by user")), c.loginTitle ? 1 : 0);
    }
}

// A minimum above ViewerVersion yields the upgrade notice in place of the login dialog, and the
// session ends.
TEST_F(LifecycleTest, TooOldViewerIsToldToUpgrade)
{
    connect();
    reject(2, Versions::ViewerVersion + 1);
    ASSERT_EQ(view.notices.size(), 1);
    EXPECT_TRUE(view.notices.first().startsWith(QStringLiteral("Upgrade viewer to version ")));
    EXPECT_TRUE(view.loginTitles.isEmpty());
    EXPECT_EQ(loginState(), SessionState::LoggedOut);
}

// Queued answers are used in order, one per challenge, each sent as its own digest. The reply then
// logs in, starts live video ("live 15 2") and asks for System Status under ChannelId.
TEST_F(LifecycleTest, WrongThenRightPassword)
{
    view.loginAnswers = {SessionView::Credentials{QStringLiteral("guard"), QStringLiteral("wrong")},
                         SessionView::Credentials{QStringLiteral("guard"), QStringLiteral("right")}};
    connect();
    reject(2);
    reject(3);
    EXPECT_EQ(view.loginTitles,
              (QStringList{QStringLiteral("Please login..."), QStringLiteral("Incorrect - Please login...")}));
    ASSERT_EQ(channel.logins.size(), 2u);
    EXPECT_EQ(channel.logins[0], std::make_pair(QByteArray("guard"), digest("guard", "wrong")));
    EXPECT_EQ(channel.logins[1], std::make_pair(QByteArray("guard"), digest("guard", "right")));
    EXPECT_EQ(loginState(), SessionState::InProgress);

    reply();
    EXPECT_EQ(loginState(), SessionState::LoggedIn);
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_TRUE(view.videoShown);
    EXPECT_EQ(channel.requests, QStringList{QStringLiteral("live 15 2")});
    EXPECT_EQ(control.sent.last(), QStringLiteral("SystemStatusRequest %1").arg(ChannelId));
    EXPECT_EQ(life.session().userName, QByteArray("guard"));
}

// Credentials given for the session answer the first challenge without a dialog; a second
// challenge falls back to the operator.
TEST_F(LifecycleTest, CredentialsOfAStartedSessionAnswerOnlyTheFirstChallenge)
{
    life.setSessionCredentials(QStringLiteral("guard"), QStringLiteral("given"));
    connect();
    reject(2);
    EXPECT_TRUE(view.loginTitles.isEmpty());
    ASSERT_EQ(channel.logins.size(), 1u);
    EXPECT_EQ(channel.logins[0].second, digest("guard", "given"));
    reject(2);
    EXPECT_EQ(view.loginTitles, QStringList{QStringLiteral("Please login...")});
}

// Setting session credentials holds the guard once. It is released after the password is used for
// the login, or when Disconnect ends the session before any challenge.
TEST_F(LifecycleTest, NoCoreDumpsWhileAStartedSessionsPasswordIsHeld)
{
    struct Case
    {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"used for the login",
         [this] {
             reject(2);
         }},
        {"never used: the session ended",
         [this] {
             life.mmcmdDisconnectClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        life.setSessionCredentials(QStringLiteral("guard"), QStringLiteral("given"));
        EXPECT_EQ(CoreDumpGuard::held(), 1);
        connect();
        c.end();
        EXPECT_EQ(CoreDumpGuard::held(), 0);
    }
}

// A reopened channel (live <-> playback) is challenged like any other: the viewer answers from the session's
// encoded password by itself, once per connection; a refusal brings the login dialog.
TEST_F(LifecycleTest, ReopenedChannelAnswersItsChallengeFromTheSessionOnce)
{
    const SessionView::Credentials right{QStringLiteral("guard"), QStringLiteral("right")};
    view.loginAnswers = {right, right, right};
    connect();
    reject(2);
    reply();
    ASSERT_EQ(loginState(), SessionState::LoggedIn);
    ASSERT_EQ(view.loginTitles.size(), 1);

    struct Step
    {
        const char* what;
        bool reopen; // a new connection first
        quint32 reason;
        qsizetype logins;
        QStringList titles;
    };
    const QString first = QStringLiteral("Please login...");
    const QString incorrect = QStringLiteral("Incorrect - Please login...");
    // Counts are cumulative: each step adds one login, and a dialog appears only on a refusal or
    // on a second challenge within the same connection.
    const Step steps[] = {
        {"reopened: answered from the session", true, 2, 2, {first}},
        {"refused: the operator is asked", false, 3, 3, {first, incorrect}},
        {"reopened again: answered again", true, 2, 4, {first, incorrect}},
        {"a second challenge on that connection: the operator is asked", false, 2, 5, {first, incorrect, first}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reopen) {
            reply();
            life.CloseVideoChannel();
            life.ReopenVideoChannel(true);
        }
        reject(step.reason);
        EXPECT_EQ(view.loginTitles, step.titles);
        ASSERT_EQ(qsizetype(channel.logins.size()), step.logins);
        // The answer from the kept encoded password is the one the password itself gives.
        EXPECT_EQ(channel.logins.back(), std::make_pair(QByteArray("guard"), digest("guard", "right")));
    }
}

// The new password is sent in encoded form and also kept as the session's encodedPassword; the
// session stays in progress awaiting the unit.
TEST_F(LifecycleTest, PasswordChangeSendsTheEncodedNewPassword)
{
    view.loginAnswers = {SessionView::Credentials{QStringLiteral("guard"), QStringLiteral("old")}};
    view.newPasswordAnswer = QStringLiteral("n3w-secret");
    connect();
    reject(2);
    reject(6);
    EXPECT_EQ(view.newPasswordTitles, QStringList{QStringLiteral("Please change your password")});
    const QByteArray encoded = LoginDigest::EncodePassword("guard", "n3w-secret", KeyText, UnitVersion);
    EXPECT_EQ(channel.passwordChanges, QList<QByteArray>{encoded});
    EXPECT_EQ(life.session().encodedPassword, encoded);
    EXPECT_EQ(loginState(), SessionState::InProgress);
}

// A disconnect from the unit closes the channel once, sends ChannelClose for the id, logs out and
// forgets the camera count.
TEST_F(LifecycleTest, UnitsDisconnectEndsTheSession)
{
    connect();
    reply();
    ASSERT_EQ(loginState(), SessionState::LoggedIn);
    const int closes = channel.closed;
    life.MyTCPDisconnectHandler(QStringLiteral("127.0.0.2"), Wire::MessageView());
    EXPECT_EQ(loginState(), SessionState::LoggedOut);
    EXPECT_FALSE(view.controlsEnabled);
    EXPECT_EQ(channel.closed, closes + 1);
    EXPECT_EQ(control.sent.last(), QStringLiteral("ChannelClose %1 0").arg(ChannelId));
    EXPECT_EQ(life.session().cameraCount, 0);
}

TEST_F(LifecycleTest, UnitsDisconnectDuringTheLoginCancelsTheDialog)
{
    connect();
    view.loginOpen = true;
    life.MyTCPDisconnectHandler(QStringLiteral("127.0.0.2"), Wire::MessageView());
    EXPECT_GE(view.loginCancels, 1);
    // The dialog's own cancel path ends the session.
    EXPECT_EQ(loginState(), SessionState::InProgress);
}

// A unit that accepts the connection and never answers: the attempt ends at the connect limit, reported as the
// watchdog reports a silent unit. The ticks are the five-second timer's, driven by hand.
TEST_F(LifecycleTest, UnansweredConnectEndsAtTheConnectLimit)
{
    static_assert(ConnectionLifecycle::DefaultConnectLimitSeconds == 20);
    struct Case
    {
        const char* name;
        quint32 limit;
        int ticksSurvived; // five-second ticks that still wait for the unit
    };
    // A tick ends the attempt once elapsed time passes the limit. With 20 s, four ticks (20 s)
    // still wait and the fifth (25 s) ends it. With 7 s, one tick (5 s) waits and the second (10
    // s) ends it.
    const Case cases[] = {{"default", ConnectionLifecycle::DefaultConnectLimitSeconds, 4}, {"shortened", 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.notices.clear();
        life.setConnectLimitSeconds(c.limit);
        LogCapture log;
        connect();
        const int closes = channel.closed;
        for (int i = 0; i < c.ticksSurvived; ++i)
            life.FiveSecondTimerTimer();
        EXPECT_EQ(loginState(), SessionState::InProgress);
        EXPECT_TRUE(view.notices.isEmpty());
        life.FiveSecondTimerTimer();
        EXPECT_EQ(loginState(), SessionState::LoggedOut);
        EXPECT_EQ(channel.closed, closes + 1);
        EXPECT_EQ(view.notices, QStringList{QStringLiteral("Connection to unit timed out")});
        EXPECT_TRUE(
            log.inOrder({QStringLiteral("Connection timed out : no reply to connect or login within %1 s").arg(c.limit),
                         QStringLiteral("mmcmdDisconnectClick()")}));
        // Over: later ticks report nothing more.
        life.FiveSecondTimerTimer();
        EXPECT_EQ(view.notices.size(), 1);
    }
}

// The limit runs from Connect until logged in; the time the operator spends in the login and password dialogs
// does not count, and each answer gives the unit the whole limit again.
TEST_F(LifecycleTest, ConnectLimitPausesWhileTheOperatorIsAsked)
{
    // Timeline: 15 s pass, then 10 ticks (50 s) run inside the dialog and do not count. After the
    // answer, 15 s pass before the password question, then 20 s after its answer, which is not
    // past the 20 s limit, so no notice appears.
    const auto tick = [this](int n) {
        for (int i = 0; i < n; ++i)
            life.FiveSecondTimerTimer();
    };
    connect();
    tick(3); // 15 s of the 20 without an answer
    view.whileAsking = [&] {
        tick(10);
    };
    view.loginAnswers.push_back(SessionView::Credentials{QStringLiteral("guard"), QStringLiteral("pw")});
    reject(2);
    ASSERT_EQ(view.loginTitles.size(), 1);
    EXPECT_EQ(channel.logins.size(), 1u);
    EXPECT_EQ(loginState(), SessionState::InProgress);
    view.newPasswordAnswer = QStringLiteral("n3w-secret");
    tick(3);
    reject(6);
    EXPECT_EQ(channel.passwordChanges.size(), 1);
    EXPECT_EQ(loginState(), SessionState::InProgress);
    tick(4);
    EXPECT_TRUE(view.notices.isEmpty());
    reply();
    ASSERT_EQ(loginState(), SessionState::LoggedIn);
    // Logged in: the connect limit is over; the no-picture watchdog, which would act now, is switched off.
    life.imageTimeoutOption().setMode(ImageTimeoutOption::Ignore);
    tick(10);
    EXPECT_TRUE(view.notices.isEmpty());
    EXPECT_EQ(loginState(), SessionState::LoggedIn);
}

// A reply with cameras but an empty viewable mask gives the no-cameras notice. Ten further ticks
// (50 s) add nothing, so the attempt is no longer timed.
TEST_F(LifecycleTest, NoCamerasLeavesNothingForTheConnectLimit)
{
    connect();
    Messages::ConnectReply body;
    body.unit.cameraCount = 4; // none of them viewable
    QByteArray bytes = Messages::BuildConnectReply(ChannelId, body);
    life.MyTCPConnectReplyHandler(QStringLiteral("127.0.0.2"),
                                  RoundTrip::Receive(bytes, RoundTrip::Receiver::VideoChannel));
    settle();
    ASSERT_EQ(view.notices, QStringList{QStringLiteral("This unit has no attached cameras")});
    for (int i = 0; i < 10; ++i)
        life.FiveSecondTimerTimer();
    EXPECT_EQ(view.notices, QStringList{QStringLiteral("This unit has no attached cameras")});
}

TEST_F(LifecycleTest, DisconnectWithAnExportRunningAsksFirst)
{
    // connect comes first in each round; after the question, the export is marked stopped and
    // Disconnect is pressed again so the next round starts from a closed session.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        life.setRunningExport(running);
        connect();
        reply();
        running.running = true;
        running.cancels = 0;
        view.answerYes = yes;
        view.questions.clear();
        life.mmcmdDisconnectClick();
        EXPECT_EQ(view.questions, QStringList{QStringLiteral("File export in progress")});
        EXPECT_EQ(running.cancels, yes ? 1 : 0);
        EXPECT_EQ(loginState(), yes ? SessionState::LoggedOut : SessionState::LoggedIn);
        running.running = false;
        life.mmcmdDisconnectClick();
    }
}

// A silent export is cancelled without a question, so the session ends at once.
TEST_F(LifecycleTest, AnExportWhoseDataChannelFellSilentIsCancelledWithoutAsking)
{
    life.setRunningExport(running);
    connect();
    reply();
    running.running = true;
    running.silent = true;
    view.questions.clear();
    life.mmcmdDisconnectClick();
    EXPECT_TRUE(view.questions.isEmpty());
    EXPECT_EQ(running.cancels, 1);
    EXPECT_FALSE(running.running);
    EXPECT_EQ(loginState(), SessionState::LoggedOut);
}

TEST_F(LifecycleTest, FeatureButtonsFollowVersionAndRights)
{
    struct Case
    {
        quint32 version;
        quint32 rights; // bit per right, in the unit's order
        bool available, event, setup;
        const char* caption;
    };
    const quint32 event = 1u << SessionState::Event, pwd = 1u << SessionState::PWD, admin = 1u << SessionState::Admin;
    // Below FirstReportedVersion there are no feature buttons. Otherwise Event follows the Event
    // right, and Setup is enabled if the password or admin right is held. The caption reads
    // "Password" only in the event-and-password case.
    const Case cases[] = {
        {Versions::FirstReportedVersion - 1, 0xFFF, false, false, false, ""},
        {Versions::FirstReportedVersion, 0, true, false, false, "Setup"},
        {Versions::FirstReportedVersion, event | pwd, true, true, true, "Password"},
        {Versions::FirstReportedVersion, pwd | admin, true, false, true, "Setup"},
    };
    for (const Case& c : cases) {
        SessionState session;
        session.unitVersion = c.version;
        for (int i = 0; i < SessionState::RightCount; ++i)
            session.accessRights[size_t(i)] = (c.rights >> i) & 1;
        const SessionView::FeatureButtons b = ConnectionLifecycle::FeatureButtonsFor(session);
        EXPECT_EQ(b.available, c.available);
        EXPECT_EQ(b.eventEnabled, c.event);
        EXPECT_EQ(b.setupEnabled, c.setup);
        EXPECT_EQ(b.setupCaption, QString::fromLatin1(c.caption));
    }
}

// A host name is looked up beside the event loop: Connect returns at once, and a Disconnect meanwhile
// leaves the answer with nothing to do.
// An administration start suspends the stream: the pause goes twice, the second no sooner than 2 ms after
// the first, and the full tile says why no pictures come.
TEST_F(LifecycleTest, AdministrationStartPausesTwiceApartOnASlowLink)
{
    life.setSessionRequest(SessionState::Administration);
    connect();
    reply();
    // The second pause is timed, so the test waits for it instead of settling.
    ASSERT_TRUE(WaitFor([&] { return channel.requests.size() >= 2; }));
    const QString pause = QStringLiteral("play 15 3 0");
    EXPECT_EQ(channel.requests, (QStringList{pause, pause}));
    ASSERT_EQ(channel.playTimes.size(), 2u);
    // The gap is measured on the fake channel's own timestamps of each play request.
    EXPECT_GE(channel.playTimes[1] - channel.playTimes[0], std::chrono::milliseconds(2));
    EXPECT_EQ(view.tileNotices, QStringList{QStringLiteral(
                                    "1|Connected using slow link - Image stream suspended|Change camera to resume")});
    EXPECT_EQ(loginState(), SessionState::LoggedIn);
}

TEST_F(LifecycleTest, SecondPauseOfAnEndedSessionIsNeverSent)
{
    life.setSessionRequest(SessionState::Administration);
    connect();
    QByteArray bytes = Messages::BuildConnectReply(ChannelId, ReplyBody<Messages::ConnectReply>(0xFFF));
    life.MyTCPConnectReplyHandler(QStringLiteral("127.0.0.2"),
                                  RoundTrip::Receive(bytes, RoundTrip::Receiver::VideoChannel));
    // No settle here, so only the first pause has gone out before Disconnect.
    ASSERT_EQ(channel.requests.size(), 1);
    life.mmcmdDisconnectClick();
    // A timer of the same length started after the pause's goes off after it.
    bool waited = false;
    // Started after the lifecycle's pause timer with the same length, so once it fires, the second
    // pause would have been due.
    QTimer::singleShot(ConnectionLifecycle::AdministrationPauseGapMs, [&waited] { waited = true; });
    ASSERT_TRUE(WaitFor([&] { return waited; }));
    settle();
    EXPECT_EQ(channel.requests.size(), 1);
}

// Every reply says whether the unit offers relay control; only a feature reply with the relay flag does.
TEST_F(LifecycleTest, EveryReplySaysWhetherTheRelayIsOffered)
{
    struct Case
    {
        const char* what;
        bool feature;
        quint32 flags;
        bool offered;
    };
    const Case cases[] = {
        {"feature reply with the relay flag", true, Messages::RelayFeatureFlag, true},
        {"connect reply", false, 0, false},
        {"feature reply without it", true, Messages::PosTextFeatureFlag, false},
    };
    QObject context;
    QList<bool> offers;
    // The context object ends the connection when the test ends; each round expects exactly one
    // relayOffered signal.
    QObject::connect(&life, &ConnectionLifecycle::relayOffered, &context, [&offers](bool on) { offers << on; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        offers.clear();
        connect();
        if (c.feature)
            featureReply(c.flags);
        else
            reply();
        EXPECT_EQ(offers, QList<bool>{c.offered});
        EXPECT_EQ(life.session().relayAvailable, c.offered);
    }
}

// The unit's System Status is what the session knows of its cameras from then on.
TEST_F(LifecycleTest, SystemStatusBecomesTheSessionsFacts)
{
    Messages::SystemStatus status;
    status.cameraCount = 4;
    // With four cameras, the viewable bit for camera 9 (0x100) is dropped, leaving 0x5, and the
    // fifth title is cleared.
    status.viewableMask = 0x105; // camera 9 is past the count
    status.telemetryMask = 0x1;
    status.failMask = 0x2;
    status.unitTime.seconds = 1700000000;
    status.titles[0] = "Gate";
    status.titles[3] = "Yard";
    status.titles[4] = "Past the count";

    // Before a session there is nothing to keep it for.
    life.TakeSystemStatus(status);
    EXPECT_EQ(life.session().viewableMask, 0u);

    connect();
    reply();
    life.TakeSystemStatus(status);
    const SessionState& facts = life.session();
    EXPECT_EQ(facts.viewableMask, 0x5u);
    EXPECT_EQ(facts.telemetryMask, 0x1u);
    EXPECT_EQ(facts.failedMask, 0x2u);
    EXPECT_EQ(facts.unitTime.toU64(), status.unitTime.toU64());
    EXPECT_EQ(facts.titles[0], QStringLiteral("Gate"));
    EXPECT_EQ(facts.titles[3], QStringLiteral("Yard"));
    EXPECT_TRUE(facts.titles[4].isEmpty());
    EXPECT_EQ(facts.channelId, ChannelId);
}

TEST_F(LifecycleTest, HostNameIsResolvedWithoutBlocking)
{
    view.address = QStringLiteral("localhost");
    life.mmcmdInitialConnectionClick();
    // Nothing opens during the call itself; the channel opens only once the lookup answers in the
    // event loop.
    EXPECT_EQ(channel.opened, 0);
    const QDeadlineTimer deadline(10000);
    while (channel.opened == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(channel.openedTo, QStringList{QStringLiteral("127.0.0.1:8234")});

    life.mmcmdInitialConnectionClick();
    life.mmcmdDisconnectClick();
    // The name is in Qt's lookup cache now, so answers come back in the order they were asked for: this
    // one follows the lifecycle's, which came after the Disconnect and must not open the channel.
    QObject context;
    bool answered = false;
    QHostInfo::lookupHost(QStringLiteral("localhost"), &context, [&answered](const QHostInfo&) { answered = true; });
    const QDeadlineTimer later(10000);
    while (!answered && !later.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Still one open: the answer to the lookup made before Disconnect opened nothing.
    EXPECT_EQ(channel.opened, 1);
}

} // namespace
