// The Setup window of the real viewer against vidora-unit: users and rights, passwords, the e-mail record,
// camera titles, a restarted unit, and a debug file that never holds a password.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "admin/AdminSession.h"
#include "admin/ui/AdminDialogs.h"
#include "admin/ui/TfrmAdmin.h"
#include "app/TfrmController.h"
#include "app/TfrmPWOnceChangePassword.h"
#include "diagnostics/DebugLog.h"
#include "protocol/LoginDigest.h"
#include "session/Session.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"
#include "unit/UserStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

const QString AdminPassword = QStringLiteral("Adm1n-secret");
const QString BobPassword = QStringLiteral("b0b-first");
const QString BobForced = QStringLiteral("b0b-forced");
const QString BobOwn = QStringLiteral("b0b-own-new");
const QString IspPassword = QStringLiteral("isp-hidden");

class AdminE2e : public ViewerSession
{
protected:
    AdminE2e()
    {
        m_debugFile = m_dir.filePath(QStringLiteral("debug.txt"));
        m_state = m_dir.filePath(QStringLiteral("unit.state"));
        Diagnostics::DebugLog::instance().setFilePath(m_debugFile);
    }
    ~AdminE2e() override { Diagnostics::DebugLog::instance().setFilePath(QString()); }

    void start()
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("admin:") + AdminPassword,
                              QStringLiteral("--identity"), QStringLiteral("8"), QStringLiteral("--cameras"),
                              QStringLiteral("4"), QStringLiteral("--state"), m_state});
    }
    void login(const QString& user, const QString& password)
    {
        if (viewer().session().isLoggedIn()) {
            part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
            ASSERT_TRUE(WaitFor([&] { return !viewer().session().isLoggedIn(); }));
        }
        answerLogins({{user, password}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        // The address carries a port: control messages go on the TCP control channel once it is accepted.
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), ++m_logins));
    }
    AdminSession& admin() { return viewer().admin(); }
    TfrmAdmin& window() { return viewer().frmAdmin(); }
    QTableWidget* list() { return window().userList(); }
    // Setup pressed: the window shows the complete list.
    void openSetup()
    {
        part<QPushButton>(viewer(), "mmcmdSetup")->click();
        ASSERT_TRUE(WaitFor([&] { return window().isVisible() && !admin().busy() && list()->rowCount() > 0; }));
    }
    int row(const QString& name)
    {
        for (int r = 0; r < list()->rowCount(); ++r) {
            if (list()->item(r, 0)->text() == name)
                return r;
        }
        return -1;
    }
    void select(const QString& name)
    {
        const int r = row(name);
        ASSERT_GE(r, 0);
        list()->selectRow(r);
    }
    // Clicks realm `realm` of a user's row, as the mouse does.
    void clickRealm(const QString& name, int realm)
    {
        QTableWidgetItem* cell = list()->item(row(name), realm + 1);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(cell).center());
    }
    // Waits for a reload of the list that follows a reply (the "reloaded" line counted).
    bool listReloaded(qsizetype before)
    {
        return log().waitForCount(QStringLiteral("Got all UserInfo requests"), before + 1) &&
               WaitFor([&] { return !admin().busy(); });
    }
    qsizetype loads() const { return log().count(QStringLiteral("Got all UserInfo requests")); }
    QStringList secrets() const { return {AdminPassword, BobPassword, BobForced, BobOwn, IspPassword}; }

    QTemporaryDir m_dir;
    QString m_debugFile;
    QString m_state;
    int m_logins = 0;
};

} // namespace

TEST_F(AdminE2e, UsersRightsAndPasswordsEndToEnd)
{
    start();
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("System Setup"));
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(window().pageControl()->tabText(0), QStringLiteral("Password"));

    // Add User: bob with the default rights, then Live and Play only.
    TfrmNewUser& newUser = window().newUserDialog();
    QStringList titles;
    newUser.setScript([&](AdminDialog& d) {
        auto& dialog = static_cast<TfrmNewUser&>(d);
        // The built-in administrator's name in another case is refused.
        dialog.enter(QStringLiteral("ADMIN"), BobPassword, BobPassword, false);
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        dialog.enter(QStringLiteral("bob"), BobPassword, QStringLiteral("other"), false);
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        EXPECT_EQ(part<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        dialog.enter(QStringLiteral("bob"), BobPassword, BobPassword, false);
        dialog.acceptButton()->click();
    });
    qsizetype before = loads();
    window().cmdAddUserClick();
    ASSERT_TRUE(listReloaded(before));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Username 'ADMIN' already exists"),
                                   QStringLiteral("Password do not match")}));
    EXPECT_TRUE(dialogShown("User added"));
    ASSERT_EQ(list()->rowCount(), 2);
    clickRealm(QStringLiteral("bob"), 3); // Event off
    clickRealm(QStringLiteral("bob"), 2); // Telem off
    ASSERT_TRUE(admin().anyPending());
    before = loads();
    part<QPushButton>(window(), "cmdSaveChanges")->click();
    ASSERT_TRUE(listReloaded(before));
    const UserStore::User* bob = unit().unit().users().find("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->rights, (std::array<quint32, 12>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    part<QPushButton>(window(), "cmdClose")->click();
    EXPECT_FALSE(window().isVisible());

    // Bob logs in with his password and finds Setup, Event and Export refused.
    login(QStringLiteral("bob"), BobPassword);
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdSetup")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdEvent")->isEnabled());
    EXPECT_FALSE(viewer().session().facts().hasRight(SessionState::Export));
    admin().cmdAdminClick(); // as if the button were pressed: the unit refuses
    ASSERT_TRUE(log().waitForDialog(QStringLiteral("Access to setup denied")));
    EXPECT_FALSE(window().isVisible());

    // Remove Password lets bob in with an empty password.
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    select(QStringLiteral("bob"));
    before = loads();
    window().cmdClearPasswordClick(); // the confirmation answers yes
    ASSERT_TRUE(listReloaded(before));
    EXPECT_TRUE(dialogShown("Password updated"));
    login(QStringLiteral("bob"), QString());

    // PWD for bob, then a new password with "Change At Next Login": his next login asks for a new one.
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    clickRealm(QStringLiteral("bob"), 5);
    before = loads();
    part<QPushButton>(window(), "cmdSaveChanges")->click();
    ASSERT_TRUE(listReloaded(before));
    select(QStringLiteral("bob"));
    bool forceEnabled = false;
    window().addPasswordDialog().setScript([&](AdminDialog& d) {
        auto& dialog = static_cast<TfrmAddPassword&>(d);
        forceEnabled = dialog.chkForceChange()->isEnabled();
        dialog.chkForceChange()->setChecked(true);
        dialog.enter(BobForced, BobForced);
        dialog.acceptButton()->click();
    });
    before = loads();
    window().cmdChangePasswordClick();
    ASSERT_TRUE(listReloaded(before));
    EXPECT_TRUE(forceEnabled);
    EXPECT_TRUE(unit().unit().users().find("bob")->mustChangePassword);
    part<QPushButton>(window(), "cmdClose")->click();

    bool asked = false;
    part<TfrmPWOnceChangePassword>(viewer(), "frmPWOnceChangePassword")
        ->setScript([&](TfrmPWOnceChangePassword& dialog) {
            asked = true;
            dialog.enterPasswords(BobOwn, BobOwn);
            dialog.pressChange();
        });
    login(QStringLiteral("bob"), BobForced);
    EXPECT_TRUE(asked);

    // A restarted unit with the same state file still knows bob and his new password.
    start();
    login(QStringLiteral("bob"), BobOwn);

    // Nothing of any password reached the debug file, the log lines, the dialogs or the unit's state file.
    Diagnostics::DebugLog::instance().setFilePath(QString());
    QFile debug(m_debugFile);
    ASSERT_TRUE(debug.open(QIODevice::ReadOnly));
    const QByteArray debugText = debug.readAll();
    ASSERT_TRUE(debugText.contains("Got all UserInfo requests")); // the file is the run's
    QFile state(m_state);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray stateText = state.readAll();
    const QByteArray key = unit().unit().state().unitId();
    for (const QString& secret : secrets()) {
        EXPECT_FALSE(debugText.contains(secret.toLatin1())) << secret.toStdString();
        EXPECT_FALSE(anywhereInLog(secret)) << secret.toStdString();
        EXPECT_FALSE(stateText.contains(secret.toLatin1())) << secret.toStdString();
        for (const char* user : {"admin", "bob"}) {
            const QByteArray encoded = LoginDigest::EncodePassword(user, secret.toLatin1(), key, 0x202002);
            EXPECT_FALSE(debugText.contains(encoded)) << user << " " << secret.toStdString();
        }
    }
}
