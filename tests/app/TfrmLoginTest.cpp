/*
 * Drives the login dialog through scripted answers: each test hands DialogAnswer a function that
 * runs while the dialog is open, typing, clicking or pressing its buttons, then checks what
 * Execute returned and what the dialog kept. Execute's text becomes the title, and it returns true
 * only when the dialog was left by logging in. The debug log is pointed at a temporary file so
 * tests can read back what was logged.
 */
#include "dialogs/TfrmLogin.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmInfo.h"
#include "tests/support/DialogAnswer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LoginTest : public ::testing::Test
{
protected:
    // m_info is declared before m_login, so the info dialog handed to the login dialog is built
    // before it and destroyed after it.
    LoginTest() : m_login(&m_info)
    {
        // The log is process-wide: its file is set here and cleared in the destructor, before
        // m_dir removes the folder.
        Diagnostics::DebugLog::instance().setFilePath(m_dir.filePath(QStringLiteral("debug.txt")));
        // Even with an unattended answer the login dialog waits for its user (here: the script).
        qputenv("VIDORA_DIALOG_ANSWER", "ok");
    }
    ~LoginTest() override
    {
        Diagnostics::DebugLog::instance().setFilePath(QString());
        qunsetenv("VIDORA_DIALOG_ANSWER");
    }
    // Reads the whole debug file; gives an empty string when the file cannot be opened.
    QString debugFile() const
    {
        QFile f(m_dir.filePath(QStringLiteral("debug.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    TfrmInfo m_info;
    TfrmLogin m_login;
    DialogAnswer m_answer;
};

TEST_F(LoginTest, ScriptTypesCredentialsAndLogsIn)
{
    bool wasVisible = false;
    QString titleSeen;
    // Visibility and title are sampled inside the script, while the dialog is still open.
    m_answer.set(&m_login, [&](TfrmLogin& d) {
        wasVisible = d.isVisible();
        titleSeen = d.lblTitle()->text();
        d.enterCredentials(QStringLiteral("demo"), QStringLiteral("secret"));
        d.pressLogin();
    });
    EXPECT_TRUE(m_login.Execute(QStringLiteral("Incorrect - Please login...")));
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(titleSeen, QStringLiteral("Incorrect - Please login..."));
    EXPECT_EQ(m_login.userName(), QStringLiteral("demo"));
    EXPECT_EQ(m_login.password(), QStringLiteral("secret"));
    EXPECT_EQ(m_login.txtPassword()->echoMode(), QLineEdit::Password);
    // Never logged as a dialog answer, and the password never reaches the debug file.
    EXPECT_FALSE(debugFile().contains(QStringLiteral("secret")));
}

TEST_F(LoginTest, FieldsAreEmptiedOnEveryShowing)
{
    QString seenUser;
    m_answer.set(&m_login, [&](TfrmLogin& d) {
        // Fields filled before Execute are cleared when the dialog opens; joining user name and
        // password lets one empty check cover both.
        seenUser = d.userName() + d.password();
        d.pressCancel();
    });
    m_login.enterCredentials(QStringLiteral("left"), QStringLiteral("over"));
    EXPECT_FALSE(m_login.Execute(QStringLiteral("Please login...")));
    EXPECT_TRUE(seenUser.isEmpty());
}

TEST_F(LoginTest, EmptyUserNameIsRefused)
{
    bool stillOpen = false;
    m_answer.set(&m_login, [&](TfrmLogin& d) {
        d.enterCredentials(QString(), QStringLiteral("pw"));
        d.pressLogin();
        // A Login press with an empty user name leaves the dialog open, so Cancel is still needed
        // to end Execute with false.
        stillOpen = d.isVisible();
        d.pressCancel();
    });
    EXPECT_FALSE(m_login.Execute(QStringLiteral("Please login...")));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(debugFile().contains(QStringLiteral("D\tInformation\tYou must enter a Username")));
}

TEST_F(LoginTest, EnterMovesFromUserNameToPasswordThenLogsIn)
{
    m_answer.set(&m_login, [](TfrmLogin& d) {
        // Key clicks go straight to each field; the second Return ends Execute with a login.
        QTest::keyClicks(d.txtUsername(), QStringLiteral("operator"));
        QTest::keyClick(d.txtUsername(), Qt::Key_Return);
        QTest::keyClicks(d.txtPassword(), QStringLiteral("pw"));
        QTest::keyClick(d.txtPassword(), Qt::Key_Return);
    });
    EXPECT_TRUE(m_login.Execute(QStringLiteral("Please login...")));
    EXPECT_EQ(m_login.userName(), QStringLiteral("operator"));
    EXPECT_EQ(m_login.password(), QStringLiteral("pw"));
}

TEST_F(LoginTest, CtrlClickWithoutConfiguredAccountsDoesNothing)
{
    bool stillOpen = false;
    m_answer.set(&m_login, [&](TfrmLogin& d) {
        // With no test accounts set, Ctrl-clicks on both labels neither fill the fields nor close
        // the dialog.
        QTest::mouseClick(d.lblUsername(), Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseClick(d.lblPassword(), Qt::LeftButton, Qt::ControlModifier);
        stillOpen = d.isVisible() && d.userName().isEmpty();
        d.pressCancel();
    });
    EXPECT_FALSE(m_login.Execute(QStringLiteral("Please login...")));
    EXPECT_TRUE(stillOpen);
}

TEST_F(LoginTest, CtrlClickUsesTheConfiguredAccounts)
{
    // With two accounts set, a Ctrl-click on the password label picks the second pair and logs in
    // by itself, with no Login press.
    m_login.setTestAccounts({QStringLiteral("tester1"), QStringLiteral("pw1")},
                            {QStringLiteral("tester2"), QStringLiteral("pw2")});
    m_answer.set(&m_login,
                 [](TfrmLogin& d) { QTest::mouseClick(d.lblPassword(), Qt::LeftButton, Qt::ControlModifier); });
    EXPECT_TRUE(m_login.Execute(QStringLiteral("Please login...")));
    EXPECT_EQ(m_login.userName(), QStringLiteral("tester2"));
    EXPECT_EQ(m_login.password(), QStringLiteral("pw2"));
    // A plain click on the label is just a click.
    m_answer.set(&m_login, [](TfrmLogin& d) {
        QTest::mouseClick(d.lblUsername(), Qt::LeftButton);
        d.pressCancel();
    });
    EXPECT_FALSE(m_login.Execute(QStringLiteral("Please login...")));
}

} // namespace
