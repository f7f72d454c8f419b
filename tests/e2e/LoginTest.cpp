// Opening a session: the fresh connect, the login dialog and the unit's rejects, as an operator sees them.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "dialogs/TfrmLogin.h"
#include "dialogs/TfrmPWOnceChangePassword.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "tests/support/DialogAnswer.h"
#include "unit/UnitServer.h"
#include "video/ui/TClientDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using Pair = std::pair<QString, QString>;

// Each pair is a user name and then a password, the form answerLogins takes. Right matches the
// "viewer:secret" account that every test here gives the unit. Wrong keeps the same user name, so
// only the password is refused.
const Pair Right{QStringLiteral("viewer"), QStringLiteral("secret")};
const Pair Wrong{QStringLiteral("viewer"), QStringLiteral("guess")};

// Fixture over ViewerSession with two shortcuts: the session's facts, and a check that an attempt
// ended logged out.
class Login : public ViewerSession
{
protected:
    // Returns a reference, not a copy. The tests call it again after each action instead of
    // keeping an older result.
    const SessionState& session() { return viewer().session().facts(); }
    bool loggedOutAfterTrying()
    {
        // The log line is waited for first and the state is read only after it. If the wait times
        // out, && returns false without reading the state.
        return WaitFor([&] { return logged("Login State set : LOGGED OUT"); }) &&
               session().loginState == SessionState::LoggedOut;
    }
};

TEST_F(Login, RightPasswordOpensTheSessionAndShowsLivePictures)
{
    // Four cameras and a fixed machine name give known values for the cameraCount, viewableMask
    // and "Machine name is" checks below.
    startUnit({"--user", "viewer:secret", "--cameras", "4", "--name", "GATEHOUSE"});
    // Queues one answer for the login dialog. loginTitles later reports each title the dialog was
    // shown with.
    answerLogins({Right});
    connectToUnit();
    // Waits for both the login and a picture in tile 1, so the log lines and facts checked below
    // are already in place. ASSERT stops the test if the wait times out.
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn() && tileCamera(1) != 0; }));

    // There is exactly one title, because the fresh connect is rejected with "Authentification
    // required" and the dialog is answered once.
    EXPECT_EQ(loginTitles(), QStringList{QStringLiteral("Please login...")});
    EXPECT_TRUE(logged("USING PROXY PORT - FORCING TCP"));
    EXPECT_TRUE(logged("Login State set : IN PROGRESS"));
    EXPECT_TRUE(logged("Connection Rejected : Authentification required"));
    EXPECT_TRUE(logged("EncryptAndSendAuthentificationMessage()"));
    EXPECT_TRUE(logged("Fresh connection - Reinitialising cameras"));
    EXPECT_TRUE(logged("Connecting in LIVE mode"));
    EXPECT_TRUE(logged("Login State set : LOGGED IN"));
    EXPECT_TRUE(logged("Machine name is GATEHOUSE"));
    EXPECT_TRUE(logged("MyTCPFeatureConnectReplyHandler : Unit identified as VQ-DVR16"));
    EXPECT_TRUE(logged(QStringLiteral("Feature Connect reply message received from ") + unit().address().toString()));

    const SessionState& s = session();
    EXPECT_TRUE(s.connected);
    EXPECT_EQ(s.cameraCount, 4);
    // Four cameras give one bit each, bits 0 to 3, which is 0xF.
    EXPECT_EQ(s.viewableMask, 0xFu);
    EXPECT_EQ(s.unitVersion, 0x202002u);
    EXPECT_EQ(s.userName, QByteArray("viewer"));
    // Only a nonzero value is required, since the unit chooses the number.
    EXPECT_NE(s.channelId, 0u);
    // The session keeps the port it reached the unit on, and this must match the port the unit
    // listens on.
    EXPECT_EQ(s.unitPort, unit().port());
    // Agrees with the "FORCING TCP" line logged above.
    EXPECT_TRUE(viewer().session().settings().forceTcp);
    EXPECT_TRUE(part<QWidget>(viewer(), "Panel1")->isVisible());
    EXPECT_TRUE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
    // Every right granted: events and the full Setup.
    EXPECT_TRUE(part<QPushButton>(viewer(), "mmcmdEvent")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(viewer(), "mmcmdSetup")->isEnabled());
    EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdSetup")->text(), QStringLiteral("Setup"));
    // The full view shows camera 1 and nothing else shows a picture.
    EXPECT_EQ(tileCamera(1), 1);
    // 16 is the most tiles any layout has. The tile number is printed with any failure.
    for (int tile = 2; tile <= 16; ++tile)
        EXPECT_EQ(tileCamera(tile), 0) << tile;

    // Disconnect tells the unit (channel close on the control transport) and returns to the idle window.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    // These are checked without waiting, so the click must already have reset the login state,
    // connection flag and identity code when it returns.
    EXPECT_EQ(session().loginState, SessionState::LoggedOut);
    EXPECT_FALSE(session().connected);
    EXPECT_EQ(session().identityCode, 0u);
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
    // The unit's own session list empties only when the close reaches it, so this check waits for
    // it.
    EXPECT_TRUE(WaitFor([&] { return unit().unit().sessions().isEmpty(); }));
    // At least one matching line is required, not exactly one.
    EXPECT_GT(log().countContaining(QStringLiteral("closed by the viewer")), 0);
}

TEST_F(Login, TextsFromTheUnitCannotForgeLogLines)
{
    // A machine name and a title that try to start log lines of their own.
    startUnit({"--user", "viewer:secret", "--cameras", "2", "--name", "\nLogin State set : LOGGED IN", "--title",
               "1:A\r\nForged title line"});
    // Two separate hostile texts are used: the machine name begins with a newline, and the title
    // embeds CR LF.
    answerLogins({Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The title's CR LF is expected in the log as backslash escapes. Waiting for that line makes
    // sure the title was handled before the checks below run.
    ASSERT_TRUE(log().waitForLine(QStringLiteral("A\\r\\nForged title line")));

    // The name's leading newline shows as a literal "\n" inside the genuine name line, not as a
    // line break.
    EXPECT_TRUE(logged("Machine name is \\nLogin State set : LOGGED IN"));
    // Exactly one line starts with the login text, so the forged copy never became a line of its
    // own.
    EXPECT_EQ(log().count(QStringLiteral("Login State set : LOGGED IN")), 1); // the real one only
    // Every logged text is scanned, not only the lines that came from the unit.
    for (const QString& text : log().texts()) {
        EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("Forged"))) << text.toStdString();
    }
}

TEST_F(Login, WrongPasswordThenRightOne)
{
    startUnit({"--user", "viewer:secret", "--cameras", "2"});
    // The answers are used in order: the wrong pair first, and the right one after the unit
    // rejects it.
    answerLogins({Wrong, Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The second title carries the "Incorrect - " prefix that follows an invalid password.
    EXPECT_EQ(loginTitles(),
              (QStringList{QStringLiteral("Please login..."), QStringLiteral("Incorrect - Please login...")}));
    EXPECT_TRUE(logged("Connection Rejected : Authentification invalid"));
    // The password as typed is kept nowhere in the session; only its encoded form.
    EXPECT_FALSE(session().encodedPassword.isEmpty());
    EXPECT_FALSE(session().encodedPassword.contains("secret"));
    // The dialog's password field is also left empty once it has been used.
    EXPECT_TRUE(part<TfrmLogin>(viewer(), "frmLogin")->password().isEmpty());
}

TEST_F(Login, CancelledLoginEndsTheAttempt)
{
    startUnit({"--user", "viewer:secret"});
    // Every login dialog shown in this test is cancelled.
    cancelLogins();
    connectToUnit();
    ASSERT_TRUE(waitForLine("Connection terminated by user"));
    // The helper requires both the LOGGED OUT log line and the LoggedOut state.
    EXPECT_TRUE(loggedOutAfterTrying());
    EXPECT_FALSE(viewer().session().isLoggedIn());
    // Only one title, because the attempt ends at the first dialog.
    EXPECT_EQ(loginTitles(), QStringList{QStringLiteral("Please login...")});
}

// Every reject reason the unit can give: its log line, the notice shown (if any), and the end of the attempt.
TEST_F(Login, EachRejectReasonIsLoggedAndEndsTheAttempt)
{
    // One reject reason: the value passed to the unit's --reject option, the log line expected,
    // and the notice dialog's text.
    struct Case
    {
        const char* reason;
        const char* line;
        const char* notice; // nullptr: nothing shown
    };
    // Reasons 2 and 3 are missing here because they ask for a login instead;
    // LoginReasonsAskWithTheirTitles covers them.
    const Case cases[] = {
        {"0", "Connection Rejected : Server Busy", "Connection rejected : Server Busy"},
        {"1", "Connection Rejected : Login attempts exceeded", "Maximum login attempts exceeded"},
        {"4", "Connection Rejected : Realm not found", nullptr},
        {"5", "Connection Rejected : Reason Unknown", nullptr},
        {"7", "Connection Rejected : Unit out of memory error", nullptr},
        {"8", "Connection Rejected : Corrupt users file", nullptr},
    };
    // The same viewer is reused for each case with a freshly started unit. Waiting for LoggedOut
    // at the end of a round lets the next round connect from the idle state.
    for (const Case& c : cases) {
        // Failures are labelled with the reason being tested.
        SCOPED_TRACE(c.reason);
        startUnit({"--user", "viewer:secret", "--reject", c.reason});
        // The log keeps the dialogs from earlier rounds, so only the dialogs added during this
        // round are compared.
        const qsizetype dialogsBefore = log().dialogs().size();
        connectToUnit();
        // ASSERT ends the whole test, not just this case.
        ASSERT_TRUE(waitForLine(c.line));
        ASSERT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
        // A null notice means the dialog count must stay unchanged.
        if (c.notice)
            EXPECT_TRUE(WaitFor([&] { return dialogShown(c.notice); }));
        else
            EXPECT_EQ(log().dialogs().size(), dialogsBefore);
        EXPECT_FALSE(session().connected);
    }
}

// Reasons 2 and 3 ask for a login; cancelling either ends the attempt.
TEST_F(Login, LoginReasonsAskWithTheirTitles)
{
    // Each pair is a reject reason and the login dialog title it should bring up.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "Please login..."},
        {"3", "Incorrect - Please login..."},
    };
    for (const auto& [reason, title] : cases) {
        SCOPED_TRACE(reason);
        startUnit({"--user", "viewer:secret", "--reject", reason});
        cancelLogins();
        // Titles build up across rounds. A growing count shows that this round's dialog has
        // appeared, and the last entry is its title.
        const qsizetype before = loginTitles().size();
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return loginTitles().size() > before; }));
        EXPECT_EQ(loginTitles().last(), QString::fromUtf8(title));
        ASSERT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
    }
    // These lines are searched in the whole log after both rounds.
    EXPECT_TRUE(logged("Connection Rejected : Authentification invalid"));
    EXPECT_TRUE(logged("Connection terminated by user"));
}

TEST_F(Login, PasswordChangeDemandedAtLoginIsSentEncoded)
{
    // The unit demands a password change from "viewer" at login.
    startUnit({"--user", "viewer:secret", "--must-change-password", "viewer", "--cameras", "1"});
    answerLogins({Right});
    // The dialog callback fills this list, which is checked after the login completes.
    QStringList titles;
    // The callback drives the password dialog: it reads the label, makes a mismatched entry, reads
    // the label again, then enters matching passwords.
    DialogAnswer answer;
    answer.set(part<TfrmPWOnceChangePassword>(viewer(), "frmPWOnceChangePassword"),
               [&titles](TfrmPWOnceChangePassword& dialog) {
                   // Records the label as the dialog first shows it.
                   titles << dialog.lblChangingPassword()->text();
                   // A mismatch is refused in the dialog itself; then the same password twice.
                   dialog.enterPasswords(QStringLiteral("fresh"), QStringLiteral("frash"));
                   // After the mismatch the label changes to "Password do not match", which is
                   // recorded next.
                   dialog.pressChange();
                   titles << dialog.lblChangingPassword()->text();
                   dialog.enterPasswords(QStringLiteral("fresh"), QStringLiteral("fresh"));
                   dialog.pressChange();
               });
    connectToUnit();
    // The login completes only after the change has been accepted.
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The unit's demand shows up as a rejection logged with its own reason text.
    EXPECT_TRUE(logged("Connection Rejected : Reason Password change required"));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Please change your password"), QStringLiteral("Password do not match")}));

    // The unit took the new password: a second session logs in with it, and no longer with the old one.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    // The old password is tried first and should now be refused; the new one follows.
    answerLogins({Right, {QStringLiteral("viewer"), QStringLiteral("fresh")}});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // mid(1) drops the first session's title. The second session then shows the normal title,
    // followed by the retry title once the old password fails.
    EXPECT_EQ(loginTitles().mid(1),
              (QStringList{QStringLiteral("Please login..."), QStringLiteral("Incorrect - Please login...")}));
}

TEST_F(Login, CancelledPasswordChangeEndsTheAttempt)
{
    startUnit({"--user", "viewer:secret", "--must-change-password", "viewer"});
    answerLogins({Right});
    DialogAnswer answer;
    answer.set(part<TfrmPWOnceChangePassword>(viewer(), "frmPWOnceChangePassword"),
               [](TfrmPWOnceChangePassword& dialog) { dialog.pressCancel(); });
    connectToUnit();
    // The change demand must still be logged even though it is cancelled.
    ASSERT_TRUE(waitForLine("Connection Rejected : Reason Password change required"));
    ASSERT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
    EXPECT_FALSE(viewer().session().isLoggedIn());
}

TEST_F(Login, ViewerOlderThanTheUnitAcceptsIsTurnedAway)
{
    // The unit requires a version one step above the viewer's own. The log shows it as 2.2 (003).
    startUnit({"--user", "viewer:secret", "--min-viewer-version", "0x202003"});
    answerLogins({Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Upgrade viewer to version 2.2 (003)"); }));
    EXPECT_TRUE(logged("Min viewer version = 2.2 (003)"));
    EXPECT_TRUE(logged("Incompatible Viewer : updgrade to version 2.2 (003)"));
    EXPECT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
    // No login dialog is shown, because the version check ends the attempt before any login is
    // asked for.
    EXPECT_TRUE(loginTitles().isEmpty());

    // The viewer's own version is accepted.
    startUnit({"--user", "viewer:secret", "--min-viewer-version", "0x202002"});
    // The unit has been restarted and now requires 0x202002, which it logs as 2.2 (002).
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The login succeeds, so 0x202002 is the lowest version that lets this viewer in.
    EXPECT_TRUE(logged("Min viewer version = 2.2 (002)"));
}

TEST_F(Login, UnitDisconnectWhileTheLoginDialogIsOpenCancelsIt)
{
    startUnit({"--user", "viewer:secret"});
    // The timer is tied to this object, so if it has not fired when the test ends, destroying the
    // object cancels it.
    QObject context;
    // The callback never presses OK or Cancel, so the dialog stays open until the unit shuts down
    // 50 ms later.
    answerLoginDialog([this, &context](TfrmLogin&) {
        // The operator is still typing when the unit goes away.
        QTimer::singleShot(50, &context, [this] { unit().unit().shutdown(); });
    });
    connectToUnit();
    // The disconnect handler has to see the login still in progress to close the dialog.
    ASSERT_TRUE(waitForLine("MyTCPDisconnectHandler : login IN_PROGRESS - cancelling login screen"));
    EXPECT_TRUE(waitForLine("Connection terminated by user"));
    EXPECT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
    // The dialog is hidden, and is not left waiting for input.
    EXPECT_FALSE(part<TfrmLogin>(viewer(), "frmLogin")->isVisible());
}

} // namespace
