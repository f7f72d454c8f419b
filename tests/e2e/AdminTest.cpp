// The Setup window of the real viewer against vidora-unit: users and rights, passwords, the e-mail record,
// camera titles, a restarted unit, and a debug file that never holds a password.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "admin/AdminRules.h"
#include "admin/AdminSession.h"
#include "admin/ui/AdminDialogs.h"
#include "admin/ui/TfrmAdmin.h"
#include "app/TfrmController.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmPWOnceChangePassword.h"
#include "protocol/LoginDigest.h"
#include "session/Session.h"
#include "tests/support/DialogAnswer.h"
#include "unit/StateFile.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"
#include "unit/UserStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// These passwords are fixed so that secrets() can search the debug file, the log and the unit's
// state file for each of them.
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
    // Resetting the path stops later tests from writing into a folder that is about to be removed.
    ~AdminE2e() override { Diagnostics::DebugLog::instance().setFilePath(QString()); }

    void start()
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("admin:") + AdminPassword,
                              QStringLiteral("--identity"), QStringLiteral("8"), QStringLiteral("--cameras"),
                              QStringLiteral("4"), QStringLiteral("--state"), m_state});
    }
    // The unit starts with this e-mail record in its state file.
    void startWithEmail(const Messages::EmailSettings& email)
    {
        QString error;
        // The e-mail record is placed in the state file before the unit starts, stored as base64
        // of a change-e-mail request.
        ASSERT_TRUE(StateFile::WriteSection(
            m_state, 0, QStringLiteral("admin"),
            {{QStringLiteral("email"), QString::fromLatin1(Messages::BuildChangeEmailRequest(0, {email}).toBase64())}},
            &error))
            << error.toStdString();
        start();
    }
    void login(const QString& user, const QString& password)
    {
        // Any current session is closed first, and the wait ensures the next login is not mistaken
        // for the old one.
        if (viewer().session().isLoggedIn()) {
            part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
            ASSERT_TRUE(WaitFor([&] { return !viewer().session().isLoggedIn(); }));
        }
        // The credentials are queued for the login prompt that the connection raises.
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
        // The window is considered ready only once it is shown, the admin session is idle, and at
        // least one user row has arrived.
        ASSERT_TRUE(WaitFor([&] { return window().isVisible() && !admin().busy() && list()->rowCount() > 0; }));
    }
    int row(const QString& name)
    {
        // Users are matched by the text in column 0; -1 means not found.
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
        // Column 0 holds the name, so realm n is in column n + 1. An unknown name gives row -1,
        // and the null item is then caught below.
        QTableWidgetItem* cell = list()->item(row(name), realm + 1);
        ASSERT_NE(cell, nullptr);
        // The click goes to the centre of the cell on the viewport, so the table handles it
        // exactly as it would a user's mouse click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(cell).center());
    }
    // Waits for a reload of the list that follows a reply (the "reloaded" line counted).
    bool listReloaded(qsizetype before)
    {
        // The caller must take `before` before it triggers the change, otherwise the reload may
        // already be counted and this would pass early.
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
    DialogAnswer newUserAnswer;
    newUserAnswer.set(&newUser, [&](AdminDialog& d) {
        // The answer runs while the dialog is open; each rejected attempt leaves its reason in the
        // dialog's title.
        auto& dialog = static_cast<TfrmNewUser&>(d);
        // The built-in administrator's name in another case is refused.
        dialog.enter(QStringLiteral("ADMIN"), BobPassword, BobPassword, false);
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        dialog.enter(QStringLiteral("bob"), BobPassword, QStringLiteral("other"), false);
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        EXPECT_EQ(part<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        // Only this third attempt is accepted and closes the dialog.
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
    // Realm clicks are only pending until Save Changes is pressed.
    clickRealm(QStringLiteral("bob"), 3); // Event off
    clickRealm(QStringLiteral("bob"), 2); // Telem off
    ASSERT_TRUE(admin().anyPending());
    before = loads();
    part<QPushButton>(window(), "cmdSaveChanges")->click();
    ASSERT_TRUE(listReloaded(before));
    const UserStore::User* bob = unit().unit().users().find("bob");
    ASSERT_NE(bob, nullptr);
    // These are the rights the unit stored for bob after the two clicks and the save.
    EXPECT_EQ(bob->rights, (std::array<quint32, 12>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    part<QPushButton>(window(), "cmdClose")->click();
    EXPECT_FALSE(window().isVisible());

    // Bob logs in with his password and finds Setup, Event and Export refused.
    login(QStringLiteral("bob"), BobPassword);
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdSetup")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdEvent")->isEnabled());
    EXPECT_FALSE(viewer().session().facts().hasRight(SessionState::Export));
    // Calling the handler directly bypasses the disabled button, so the refusal shown comes from
    // the unit and not from the viewer.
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
    // The empty password is accepted after the clear.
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
    DialogAnswer passwordAnswer;
    passwordAnswer.set(&window().addPasswordDialog(), [&](AdminDialog& d) {
        auto& dialog = static_cast<TfrmAddPassword&>(d);
        // This records whether the force-change box could be ticked for bob after the realm change
        // saved above.
        forceEnabled = dialog.chkForceChange()->isEnabled();
        dialog.chkForceChange()->setChecked(true);
        dialog.enter(BobForced, BobForced);
        dialog.acceptButton()->click();
    });
    before = loads();
    window().cmdChangePasswordClick();
    ASSERT_TRUE(listReloaded(before));
    EXPECT_TRUE(forceEnabled);
    // The unit itself keeps the must-change mark for bob.
    EXPECT_TRUE(unit().unit().users().find("bob")->mustChangePassword);
    part<QPushButton>(window(), "cmdClose")->click();

    bool asked = false;
    DialogAnswer changeAnswer;
    // The viewer's own change-password dialog is answered when bob's login raises it.
    changeAnswer.set(part<TfrmPWOnceChangePassword>(viewer(), "frmPWOnceChangePassword"),
                     [&](TfrmPWOnceChangePassword& dialog) {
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
    // This confirms the file belongs to this run, so the absence checks below are meaningful.
    ASSERT_TRUE(debugText.contains("Got all UserInfo requests")); // the file is the run's
    QFile state(m_state);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray stateText = state.readAll();
    // The unit's id is the key for the encoded form of each password, which is searched for as
    // well as the plain text.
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

// The end of a session takes its windows with it: Disconnect hides the Setup window and the event panel.
TEST_F(AdminE2e, DisconnectHidesTheSetupWindowAndTheEventPanel)
{
    start();
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    auto* events = part<QWidget>(viewer(), "pnlEvents");
    part<QPushButton>(viewer(), "mmcmdEvent")->click();
    // The panel must really be shown before the disconnect, or the later check would prove
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return events->isVisibleTo(&viewer()); }));

    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    // The disconnect is synchronous: the session has ended by the time click() returns.
    ASSERT_FALSE(viewer().session().isLoggedIn());
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(events->isVisibleTo(&viewer()));
}

TEST_F(AdminE2e, EmailRecordRoundTripsThroughTheUnit)
{
    // The unit starts with e-mail on, the night and weekend schedules in use and a sender.
    Messages::EmailSettings seeded;
    seeded.flags = Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailWeekendSchedule;
    seeded.recipients = "a@x";
    seeded.senderAddress = "old@x";
    seeded.pollingInterval = 10;
    seeded.embargoInterval = 60;
    startWithEmail(seeded);
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    QTabWidget* pages = window().pageControl();
    EXPECT_TRUE(pages->isTabVisible(1));
    // Both pages are offered because e-mail is on and this unit identity includes dial-up.
    EXPECT_TRUE(pages->isTabVisible(2)); // identity 8: Dial-Up
    // This counts lines that contain the text, so every EmailReply line counts, whatever else the
    // line holds.
    const auto replies = [&] {
        return log().countContaining(QStringLiteral("Received EmailReply"));
    };
    qsizetype before = replies();
    // Opening the e-mail page sends a request; its reply fills the fields, so the fields are read
    // only after a new reply.
    pages->setCurrentIndex(1);
    ASSERT_TRUE(WaitFor([&] { return replies() > before; }));
    auto* sender = part<QLineEdit>(window(), "txtSenderAddress");
    ASSERT_EQ(sender->text(), QStringLiteral("old@x"));
    auto* inner = part<QTabWidget>(window(), "PageControl2");
    EXPECT_TRUE(inner->isTabVisible(1) && inner->isTabVisible(2) && inner->isTabVisible(3));

    // Every field of the e-mail page.
    const auto type = [&](const char* name, const QString& text) {
        auto* field = part<QLineEdit>(window(), name);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    };
    type("txtDNS", QStringLiteral("192.168.1.20"));
    part<QRadioButton>(window(), "rdoUseSMTPServer")->click();
    part<QCheckBox>(window(), "chkSendImage")->click();
    type("txtSenderAddress", QStringLiteral("unit@depot"));
    type("txtPollingInterval", QStringLiteral("15"));
    type("txtEmbargoInterval", QStringLiteral("90"));
    DialogAnswer recipientAnswer;
    // The recipient dialog is answered with "b@y", which joins the seeded recipient as "a@x;b@y".
    recipientAnswer.set(&window().recipientDialog(), [](AdminDialog& d) {
        static_cast<TfrmAddEditMailRecipient&>(d).enter(QStringLiteral("b@y"));
        d.acceptButton()->click();
    });
    part<QPushButton>(window(), "mmcmdAdd")->click();
    part<QCheckBox>(window(), "chkDayAlm2")->click();
    part<QCheckBox>(window(), "chkNightAct3")->click();
    part<QCheckBox>(window(), "chkWeekendCamFail4")->click();
    part<QCheckBox>(window(), "chkWeekendKeyword1")->click();
    part<QCheckBox>(window(), "chkNightEvent2")->click();
    // As the expected masks show, index 1 is day, 2 night and 3 weekend, and camera n is bit n -
    // 1; so chkNightAct3 gives 0x4 and "all" gives 0xFFFF.
    part<QPushButton>(window(), "lblDayActAll")->click();
    ASSERT_TRUE(window().emailChanged());
    const auto saved = [&] {
        return log().count(QStringLiteral("ChangeEmailReply received - Data Saved"));
    };
    qsizetype savedBefore = saved();
    before = replies();
    part<QPushButton>(window(), "cmdEmailSave")->click();
    // A save is confirmed by both the saved message and a fresh reply, so the changed flag is read
    // after the refresh.
    ASSERT_TRUE(WaitFor([&] { return saved() > savedBefore && replies() > before; }));
    EXPECT_FALSE(window().emailChanged());

    // The Dial-Up page's fields.
    pages->setCurrentIndex(2);
    part<QCheckBox>(window(), "chkDialUpEnabled")->click(); // saves at once
    ASSERT_TRUE(WaitFor([&] { return saved() > savedBefore + 1; }));
    // The dial-up fields take input only once dial-up is on.
    ASSERT_TRUE(WaitFor([&] { return part<QLineEdit>(window(), "txtISPNumber")->isEnabled(); }));
    type("txtISPNumber", QStringLiteral("0800123"));
    type("txtLocalNumber", QStringLiteral("555"));
    type("txtModemInitString", QStringLiteral("ATZ"));
    type("txtISPLogon", QStringLiteral("depot"));
    type("txtISPPassword", IspPassword);
    EXPECT_EQ(part<QLineEdit>(window(), "txtISPPassword")->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(window().dialUpChanged());
    before = replies();
    part<QPushButton>(window(), "cmdDialUpSave")->click();
    ASSERT_TRUE(WaitFor([&] { return saved() > savedBefore + 2 && replies() > before; }));

    // A fresh EmailRequest: what the window shows is what was entered, every field.
    pages->setCurrentIndex(0);
    before = replies();
    pages->setCurrentIndex(1);
    ASSERT_TRUE(WaitFor([&] { return replies() > before; }));
    const std::optional<Messages::EmailSettings> shown = window().emailRecord(true);
    ASSERT_TRUE(shown);
    Messages::EmailSettings expected;
    // These are the three seeded flags, the three set on the pages, and EmailChangeMarker.
    expected.flags = Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailWeekendSchedule |
                     Messages::EmailChangeMarker | Messages::EmailServerIsSmtp | Messages::EmailAttachImages |
                     Messages::EmailDialUpEnabled;
    expected.serverAddress = {192, 168, 1, 20};
    expected.alarmMasks = {0, 0x2, 0, 0};
    expected.activityMasks = {0, 0xFFFF, 0x4, 0};
    expected.cameraFailMasks = {0, 0, 0, 0x8};
    expected.keywordMasks = {0, 0, 0, 0x1};
    expected.systemEventFlags = {0, 0, 0x4, 0}; // Night: Panic Alarm
    expected.recipients = "a@x;b@y";
    expected.pollingInterval = 15;
    expected.embargoInterval = 90;
    expected.ispNumber = "0800123";
    expected.localNumber = "555";
    expected.modemInit = "ATZ";
    expected.ispLogon = "depot";
    expected.ispPassword = IspPassword.toLatin1();
    expected.senderAddress = "unit@depot";
    // Each field is compared on its own before the whole record, so that a failure names the field
    // that differs.
    EXPECT_EQ(shown->flags, expected.flags);
    EXPECT_EQ(shown->serverAddress, expected.serverAddress);
    EXPECT_EQ(shown->alarmMasks, expected.alarmMasks);
    EXPECT_EQ(shown->activityMasks, expected.activityMasks);
    EXPECT_EQ(shown->cameraFailMasks, expected.cameraFailMasks);
    EXPECT_EQ(shown->keywordMasks, expected.keywordMasks);
    EXPECT_EQ(shown->systemEventFlags, expected.systemEventFlags);
    EXPECT_EQ(shown->recipients.toStdString(), expected.recipients.toStdString());
    EXPECT_EQ(shown->pollingInterval, expected.pollingInterval);
    EXPECT_EQ(shown->embargoInterval, expected.embargoInterval);
    EXPECT_EQ(shown->ispNumber.toStdString(), expected.ispNumber.toStdString());
    EXPECT_EQ(shown->localNumber.toStdString(), expected.localNumber.toStdString());
    EXPECT_EQ(shown->modemInit.toStdString(), expected.modemInit.toStdString());
    EXPECT_EQ(shown->ispLogon.toStdString(), expected.ispLogon.toStdString());
    // EXPECT_TRUE is used here so that a mismatch never prints the password.
    EXPECT_TRUE(shown->ispPassword == expected.ispPassword); // never printed
    EXPECT_EQ(shown->senderAddress.toStdString(), expected.senderAddress.toStdString());
    EXPECT_EQ(*shown, expected);
    EXPECT_EQ(part<QListWidget>(window(), "lstEmailAddresses")->count(), 2);

    // The Dial-Up page follows the reply's flag.
    Messages::EmailReply without;
    without.settings = expected;
    // A reply applied straight to the window hides the Dial-Up page; Abandon then asks the unit
    // again, and the page returns.
    window().applyEmailReply(without);
    EXPECT_FALSE(pages->isTabVisible(2));
    before = replies();
    part<QPushButton>(window(), "cmdEmailAbandon")->click();
    ASSERT_TRUE(WaitFor([&] { return replies() > before; }));
    EXPECT_TRUE(pages->isTabVisible(2));
    // The dial-up account's password is in no log line either.
    Diagnostics::DebugLog::instance().setFilePath(QString());
    QFile debug(m_debugFile);
    ASSERT_TRUE(debug.open(QIODevice::ReadOnly));
    EXPECT_FALSE(debug.readAll().contains(IspPassword.toLatin1()));
    EXPECT_FALSE(anywhereInLog(IspPassword));
}

// Close on the e-mail and dial-up pages asks before changes are lost: No keeps the window and the changes,
// Yes closes it.
TEST_F(AdminE2e, CloseAsksBeforeEmailOrDialUpChangesAreLost)
{
    // E-mail and the dial-up account on, so that their fields take typing.
    Messages::EmailSettings seeded;
    seeded.flags = Messages::EmailEnabled | Messages::EmailDialUpEnabled;
    seeded.senderAddress = "unit@depot";
    startWithEmail(seeded);
    login(QStringLiteral("admin"), AdminPassword);
    struct Case
    {
        int page;
        const char* field;
        const char* close;
        const char* question;
        bool (TfrmAdmin::*changed)() const;
    };
    const Case cases[] = {
        {1, "txtSenderAddress", "cmdEmailClose", "Abandon e-mail changes?", &TfrmAdmin::emailChanged},
        {2, "txtISPLogon", "cmdDialUpClose", "Abandon Dial-up changes?", &TfrmAdmin::dialUpChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        openSetup();
        QTabWidget* pages = window().pageControl();
        // The e-mail page asks for the record that both pages show.
        pages->setCurrentIndex(0);
        const qsizetype before = log().countContaining(QStringLiteral("Received EmailReply"));
        pages->setCurrentIndex(1);
        ASSERT_TRUE(WaitFor([&] { return log().countContaining(QStringLiteral("Received EmailReply")) > before; }));
        pages->setCurrentIndex(c.page);
        auto* field = part<QLineEdit>(window(), c.field);
        ASSERT_TRUE(field->isEnabled());
        QTest::keyClicks(field, QStringLiteral("x"));
        ASSERT_TRUE((window().*c.changed)());
        // The answer to the close question comes from this environment variable; each case resets
        // it to "ok" at the end.
        qputenv("VIDORA_DIALOG_ANSWER", "no");
        part<QPushButton>(window(), c.close)->click();
        EXPECT_TRUE(dialogShown(c.question));
        EXPECT_TRUE(window().isVisible());
        // Answering No keeps both the window and the unsaved change.
        EXPECT_TRUE((window().*c.changed)());
        qputenv("VIDORA_DIALOG_ANSWER", "yes");
        part<QPushButton>(window(), c.close)->click();
        EXPECT_FALSE(window().isVisible());
        qputenv("VIDORA_DIALOG_ANSWER", "ok");
    }
}

TEST_F(AdminE2e, CameraTitlesFromTheCamerasPageShowAfterTheNextConnect)
{
    start();
    login(QStringLiteral("admin"), AdminPassword);
    openSetup();
    QTabWidget* pages = window().pageControl();
    pages->setCurrentIndex(4);
    // Title fields are shown only for the unit's four cameras.
    EXPECT_TRUE(part<QLineEdit>(window(), "txtCamTitle4")->isVisibleTo(&window()));
    EXPECT_FALSE(part<QLineEdit>(window(), "txtCamTitle5")->isVisibleTo(&window()));
    EXPECT_EQ(window().changedTitles(), 0);
    auto* title = part<QLineEdit>(window(), "txtCamTitle2");
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    QTest::keyClicks(title, QStringLiteral("Yard"));
    window().cmdCameraSetClick();
    ASSERT_TRUE(log().waitForDialog(QStringLiteral("Request sent")));
    // The unit stores the new title at once, but the viewer shows it only after the next login.
    ASSERT_TRUE(WaitFor([&] { return unit().unit().state().title(2) == QByteArray("Yard"); }));
    part<QPushButton>(window(), "cmdCameraClose")->click();
    EXPECT_FALSE(window().isVisible());

    login(QStringLiteral("admin"), AdminPassword);
    // The titles list is zero-based, so camera 2 is at index 1.
    EXPECT_EQ(viewer().session().facts().titles[1], QStringLiteral("Yard"));
    // And the System page's command lines reach the unit too.
    openSetup();
    pages->setCurrentIndex(3);
    auto* name = part<QLineEdit>(window(), "txtSystemName");
    // setText is used rather than typing, because this button sends whatever the field holds.
    name->setText(QStringLiteral("Depot"));
    part<QPushButton>(window(), "mmcmdSendSystemName")->click();
    ASSERT_TRUE(WaitFor([&] { return unit().unit().state().name() == QByteArray("Depot"); }));
}

TEST_F(AdminE2e, AUserWithOnlyThePasswordRightChangesTheOwnPassword)
{
    startUnit(QStringList{QStringLiteral("--user"),
                          QStringLiteral("pat:") + BobPassword + QStringLiteral(":110001000000"),
                          QStringLiteral("--state"), m_state});
    login(QStringLiteral("pat"), BobPassword);
    QPushButton* setup = part<QPushButton>(viewer(), "mmcmdSetup");
    ASSERT_TRUE(setup->isEnabled());
    // For this user the Setup button reads "Password", and clicking it goes straight to a password
    // change.
    EXPECT_EQ(setup->text(), QStringLiteral("Password"));
    QStringList titles;
    DialogAnswer changeAnswer;
    changeAnswer.set(&window().changePasswordDialog(), [&](AdminDialog& d) {
        auto& dialog = static_cast<TfrmChangePassword&>(d);
        dialog.enter(QStringLiteral("wrong"), BobOwn, BobOwn);
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        dialog.enter(BobPassword, BobOwn, QStringLiteral("other"));
        dialog.acceptButton()->click();
        titles << dialog.title()->text();
        dialog.enter(BobPassword, BobOwn, BobOwn);
        dialog.acceptButton()->click();
    });
    setup->click(); // "Change your Password?" is answered yes
    ASSERT_TRUE(log().waitForDialog(QStringLiteral("Password updated")));
    EXPECT_TRUE(dialogShown("Change your Password?"));
    // The old password is checked before the two new ones are compared.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Old password incorrect"), QStringLiteral("Password do not match")}));
    EXPECT_FALSE(window().isVisible());
    // The unit took it: the next session opens with the new password.
    login(QStringLiteral("pat"), BobOwn);
    for (const QString& secret : {BobPassword, BobOwn})
        EXPECT_FALSE(anywhereInLog(secret)) << secret.toStdString();
}

TEST_F(AdminE2e, TheOwnExportWordShapesTheFileExportMenuAtOnce)
{
    // A unit of an identity that offers the Export realm.
    startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("admin:") + AdminPassword,
                          QStringLiteral("--cameras"), QStringLiteral("4"), QStringLiteral("--state"), m_state});
    login(QStringLiteral("admin"), AdminPassword);
    QAction* fileExport = part<QMenu>(viewer(), "mnuFileExport")->menuAction();
    const auto shownInPictureMenu = [&] {
        part<QAction>(viewer(), "actPictureMenu")->trigger();
        auto* menu = part<QMenu>(viewer(), "popupCameras");
        const bool shown = fileExport->isVisible();
        menu->hide();
        return shown;
    };
    ASSERT_TRUE(shownInPictureMenu());

    openSetup();
    clickRealm(QStringLiteral("admin"), AdminRules::Export);
    // The menu follows the unsaved right at once, and the session's Export right reads the same
    // pending value.
    EXPECT_FALSE(shownInPictureMenu()) << "the change counts before it is saved";
    EXPECT_FALSE(viewer().session().facts().hasRight(SessionState::Export)) << "Copy asks the same word";
    clickRealm(QStringLiteral("admin"), AdminRules::Export);
    EXPECT_TRUE(shownInPictureMenu());

    // Unsaved and left: the next login brings the unit's word again.
    clickRealm(QStringLiteral("admin"), AdminRules::Export);
    ASSERT_FALSE(shownInPictureMenu());
    // Abandoning drops the change, and the next login reads the right stored on the unit.
    part<QPushButton>(window(), "cmdAbandonChanges")->click();
    ASSERT_TRUE(WaitFor([&] { return !admin().busy(); }));
    login(QStringLiteral("admin"), AdminPassword);
    EXPECT_TRUE(shownInPictureMenu());
}
