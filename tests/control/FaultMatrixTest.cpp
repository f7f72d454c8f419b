// The fault matrix: every fault vidora-unit can put on, one row each, and what the viewer answers (its log
// lines in order, the notice it shows, whether the session is up at the end); and the unit killed while
// pictures stream in. The unit listens on the standard port so that the faults of the UDP side reach the
// viewer as they would from a real unit.
#include "../app/WindowParts.h"
#include "ControlFixture.h"
#include "app/TfrmController.h"
#include "dialogs/TfrmLogin.h"
#include "dialogs/TfrmPWOnceChangePassword.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionTimers.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/VideoTestSession.h"
#include "unit/UnitServer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <functional>

namespace {

using Login = std::pair<QString, QString>;
const Login Right{QStringLiteral("viewer"), QStringLiteral("secret")};
const Login Wrong{QStringLiteral("viewer"), QStringLiteral("wrong")};

class FaultMatrix;

// What the test does beyond connecting and answering the login dialog.
enum class Drive
{
    Nothing,
    // The one-second tick by hand: six ticks after the login time out the UDP service check.
    ServiceCheckTicks,
    // The unit's clock moved past --silent-after once logged in, then the no-picture watchdog ticked fast.
    SilenceThenWatchdog,
    // The login dialog left open while the unit's clock passes --login-timeout 30 and it checks its limits.
    LoginLeftOpen,
};

// Only these put the unit on the test's clock: a unit on it sends pictures only as the test moves it.
bool OnTestClock(Drive drive)
{
    return drive == Drive::SilenceThenWatchdog || drive == Drive::LoginLeftOpen;
}

struct Fault
{
    const char* name;
    std::vector<const char*> options; // besides the user viewer:secret
    QList<Login> logins;
    Drive drive;
    std::vector<const char*> lines; // the viewer's answer in its log, in this order
    const char* notice;             // shown to the operator, or nullptr
    bool sessionUp;                 // at the end
    std::function<void(FaultMatrix&)> prepare = {};
};

QStringList List(const std::vector<const char*>& texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FaultMatrix : public ControlFixture, public ::testing::WithParamInterface<Fault>
{
public:
    // The unit reads the clock below: it goes first.
    ~FaultMatrix() override { m_unit.reset(); }
    TfrmController& window() { return viewer(); }
    RunningUnit& runningUnit() { return unit(); }
    // Another viewer's session, held for the length of the test.
    std::unique_ptr<VideoTestSession> other;
    TestClock clock; // the unit's, for the rows that move it
    QObject context;
    DialogAnswer passwordAnswer;
    template <class Answer>
    void answerLogin(Answer answer)
    {
        answerLoginDialog(std::move(answer));
    }
};

const Fault Faults[] = {
    {"ignore_service_check",
     {"--ignore-service-check"},
     {Right},
     Drive::ServiceCheckTicks,
     {"Timed out waiting for UDP Service Reply", "CONTROL CHANNEL USING TCP", "Connected in Control mode"},
     nullptr,
     true},
    {"no_udp",
     {"--no-udp"},
     {Right},
     Drive::ServiceCheckTicks,
     {"Timed out waiting for UDP Service Reply", "CONTROL CHANNEL USING TCP", "Connected in Control mode"},
     nullptr,
     true},
    {"silent_after",
     {"--cameras", "1", "--interval", "1", "--silent-after", "3"},
     {Right},
     Drive::SilenceThenWatchdog,
     {"Connection timed out"},
     "Connection to unit timed out",
     false},
    {"reject",
     {"--reject", "0"},
     {Right},
     Drive::Nothing,
     {"Connection Rejected : Server Busy"},
     "Connection rejected : Server Busy",
     false},
    {"min_viewer_version",
     {"--min-viewer-version", "0x202003"},
     {Right},
     Drive::Nothing,
     {"Min viewer version = 2.2 (003)", "Incompatible Viewer : updgrade to version 2.2 (003)"},
     "Upgrade viewer to version 2.2 (003)",
     false},
    {"refuse_control",
     {"--refuse-control", "4"},
     {Right},
     Drive::Nothing,
     {"MyMsgFailHandler()", "UDP : Msg Fail message received : Invalid Length"},
     nullptr,
     true},
    {"max_failed_logins",
     {"--max-failed-logins", "1"},
     {Wrong, Right},
     Drive::Nothing,
     {"Connection Rejected : Login attempts exceeded"},
     "Maximum login attempts exceeded",
     false},
    {"must_change_password",
     {"--must-change-password", "viewer"},
     {Right},
     Drive::Nothing,
     {"Connection Rejected : Reason Password change required"},
     nullptr,
     true,
     [](FaultMatrix& test) {
         test.passwordAnswer.set(part<TfrmPWOnceChangePassword>(test.window(), "frmPWOnceChangePassword"),
                                 [](TfrmPWOnceChangePassword& dialog) {
                                     dialog.enterPasswords(QStringLiteral("fresh"), QStringLiteral("fresh"));
                                     dialog.pressChange();
                                 });
     }},
    {"max_sessions",
     {"--max-sessions", "1", "--user", "u:p"}, // u:p for the other viewer
     {Right},
     Drive::Nothing,
     {"Connection Rejected : Server Busy"},
     "Connection rejected : Server Busy",
     false,
     [](FaultMatrix& test) {
         test.other = std::make_unique<VideoTestSession>();
         ASSERT_TRUE(test.other->open(test.runningUnit()));
     }},
    {"login_timeout",
     {"--login-timeout", "30"},
     {},
     Drive::LoginLeftOpen,
     {"MyTCPDisconnectHandler : login IN_PROGRESS - cancelling login screen", "Connection terminated by user"},
     nullptr,
     false,
     [](FaultMatrix& test) {
         // The operator never answers: while the dialog waits, the unit's clock passes the limit.
         test.answerLogin([&test](TfrmLogin&) {
             QTimer::singleShot(0, &test.context, [&test] {
                 test.clock.advance(30001);
                 test.runningUnit().unit().enforceIdleLimits();
             });
         });
     }},
    {"failed_cameras",
     {"--cameras", "2", "--failed", "0x1"},
     {Right},
     Drive::Nothing,
     {"Nudge CAM FAIL, mask = 0001"},
     nullptr,
     true},
    {"reply_connect", {"--reply", "connect"}, {Right}, Drive::Nothing, {"TCPClient: Reply Message"}, nullptr, true},
    {"reply_generic",
     {"--reply", "generic"},
     {Right},
     Drive::Nothing,
     {"MyTCPConnectReplyHandler : Unit identity not known - assume Generic"},
     nullptr,
     true},
};

TEST_P(FaultMatrix, ViewerAnswers)
{
    const Fault& fault = GetParam();
    const QStringList options = List(fault.options);
    ASSERT_NO_FATAL_FAILURE(
        startStandardUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret")} + options,
                          OnTestClock(fault.drive) ? &clock : nullptr));
    Session& session = viewer().session();
    if (fault.drive == Drive::ServiceCheckTicks)
        session.timers().timerGeneralMessageTimout().stop();
    QTimer& watchdog = session.lifecycle().fiveSecondTimer();
    if (fault.drive == Drive::SilenceThenWatchdog)
        watchdog.stop(); // no tick before the unit is silent
    if (fault.prepare) {
        ASSERT_NO_FATAL_FAILURE(fault.prepare(*this));
    }

    if (!fault.logins.isEmpty())
        answerLogins(fault.logins);
    connectByAddress();
    switch (fault.drive) {
    case Drive::Nothing:
        break;
    case Drive::ServiceCheckTicks:
        ASSERT_TRUE(WaitFor([&] { return session.isLoggedIn(); }));
        ASSERT_TRUE(waitForLine("Starting UDPServiceCheck timeout"));
        for (int second = 1; second <= 6; ++second)
            session.timers().timerGeneralMessageTimoutTimer();
        break;
    case Drive::SilenceThenWatchdog:
        ASSERT_TRUE(WaitFor([&] { return session.isLoggedIn(); }));
        clock.advance(3001);
        watchdog.setInterval(50);
        watchdog.start();
        break;
    case Drive::LoginLeftOpen:
        break; // the login dialog's script moves the clock while the dialog waits
    }

    const QStringList lines = List(fault.lines);
    for (const QString& line : lines)
        ASSERT_TRUE(log().waitForLine(line, 10000)) << line.toStdString();
    EXPECT_TRUE(log().inOrder(lines));
    if (fault.notice) {
        EXPECT_TRUE(WaitFor([&] { return dialogShown(fault.notice); }));
    }
    EXPECT_TRUE(WaitFor([&] { return session.isLoggedIn() == fault.sessionUp; }));
    if (fault.sessionUp) {
        // Pictures flow (camera 1 failed shows none, by design).
        EXPECT_TRUE(WaitFor([&] { return tileCamera(1) != 0 || options.contains(QStringLiteral("--failed")); }));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultMatrix, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// The unit's process killed while pictures stream in: the video channel's socket error is logged, the
// session stays until the no-picture watchdog finds the silence, and the viewer answers as it does for a
// silent unit; nothing crashes and the viewer connects again afterwards.
class UnitKilled : public ControlFixture
{};

TEST_F(UnitKilled, MidStreamTheWatchdogEndsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--no-login"})); // brings up the viewer
    UnitChildProcess doomed(
        RunningUnit::ToList({"--user", "viewer:secret", "--cameras", "1", "--fps", "25", "--interval", "1"}));
    ASSERT_TRUE(doomed.ok()) << doomed.error().toStdString();
    Session& session = viewer().session();
    QTimer& watchdog = session.lifecycle().fiveSecondTimer();
    watchdog.stop(); // no tick while pictures stream in

    answerLogins({Right});
    part<QComboBox>(viewer(), "cboIPADDR")->setEditText(doomed.endpoint());
    part<QPushButton>(viewer(), "mmcmdInitialConnection")->click();
    ASSERT_TRUE(WaitFor([&] { return session.isLoggedIn(); }));
    ASSERT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }));

    ASSERT_EQ(::kill(pid_t(doomed.process().processId()), SIGKILL), 0);
    ASSERT_TRUE(waitForLine("MyTCPErrorHandler()", 10000));
    EXPECT_TRUE(session.isLoggedIn()); // a socket error alone leaves the session as it is
    watchdog.setInterval(50);
    watchdog.start();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Connection to unit timed out"); }));
    EXPECT_TRUE(log().inOrder({QStringLiteral("MyTCPErrorHandler()"), QStringLiteral("Connection timed out")}));
    EXPECT_FALSE(session.isLoggedIn());

    // The viewer is whole: the in-process unit takes the next session.
    answerLogins({Right});
    connectByAddress();
    ASSERT_TRUE(WaitFor([&] { return session.isLoggedIn(); }));
    EXPECT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }));
}

} // namespace
