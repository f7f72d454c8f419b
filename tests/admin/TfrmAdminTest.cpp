/*
 * Exercises the Setup window, TfrmAdmin, on top of an AdminSession whose outgoing requests are
 * recorded rather than sent. Tests show the window for a session of identity 8 with four cameras,
 * apply e-mail replies straight to it, work controls found by object name, and decode the
 * change-email and MCI command requests it produced. Dialogs are answered through an environment
 * variable, and the log capture tells which dialog texts were shown. Further tests cover which
 * pages appear per identity and right, starting the network program, Ctrl-click on the e-mail box,
 * and the names a screen reader hears.
 */
#include "admin/ui/TfrmAdmin.h"

#include "../app/WindowParts.h"
#include "admin/AdminSession.h"
#include "admin/ui/AdminDialogs.h"
#include "protocol/StatusMessages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/admin/RecordingSender.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads a recorded request in the wire byte order, the same order RecordingSender uses.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// The main window's side: its address box, and the relay caption "Gate".
class MainWindow final : public TfrmAdmin::Owner
{
public:
    // Keeps a reference to the fixture's address, so changing that string later changes what
    // addressText returns.
    explicit MainWindow(const QString& address) : m_address(address) {}
    QString addressText() const override { return m_address; }
    QByteArray relayCaption() const override { return QByteArrayLiteral("Gate"); }
    bool onTop() const override { return false; }

private:
    const QString& m_address;
};

// The Setup window over an administration whose requests are recorded, for a session of identity 8 with
// four cameras and every right unless a test says otherwise.
class TfrmAdminTest : public ::testing::Test
{
protected:
    TfrmAdminTest()
    {
        // Every dialog is answered as accepted unless a test sets another answer. The variable is
        // unset in the destructor so the value does not carry into other tests.
        qputenv("VIDORA_DIALOG_ANSWER", "ok");
        facts.connected = true;
        facts.identityCode = 8;
        facts.cameraCount = 4;
        // Grants every right, including MCI, which one test removes to check the refusal.
        facts.accessRights.fill(1);
        facts.offeredRights.fill(true);
        // Sixteen titles are set although only four cameras exist, so the window has to limit
        // itself to cameraCount.
        for (int i = 0; i < 16; ++i)
            facts.titles[size_t(i)] = QStringLiteral("Cam%1").arg(i + 1);
        session.sender = &sender;
        session.address = QStringLiteral("127.0.0.2");
        admin = std::make_unique<AdminSession>(session);
    }
    ~TfrmAdminTest() override { qunsetenv("VIDORA_DIALOG_ANSWER"); }

    // Replaces any earlier window. program is the path of the network-administration program, and
    // empty means none is configured.
    void makeWindow(const QString& program = {})
    {
        // Showing the window sends the e-mail settings request, which the first test takes.
        window = std::make_unique<TfrmAdmin>(*admin, std::make_unique<MainWindow>(address), program);
        window->showForSession();
    }
    QList<QByteArray> changes() { return sender.takeOfType(MessageType::ChangeEmailRequest); }
    // If no change request was sent, this records a failed expectation and returns default
    // settings.
    Messages::EmailSettings lastChange()
    {
        const QList<QByteArray> sent = changes();
        EXPECT_FALSE(sent.isEmpty());
        return sent.isEmpty() ? Messages::EmailSettings{}
                              : Messages::ReadChangeEmailRequest(View(sent.back())).settings;
    }
    // Decodes each recorded MCI command to its command-line text, in the order sent.
    QStringList mciLines()
    {
        QStringList lines;
        for (const QByteArray& m : sender.takeOfType(MessageType::MCICommand))
            lines << QString::fromLatin1(Messages::ReadMCICommand(View(m)).commandLine);
        return lines;
    }
    template <typename T>
    T* w(const char* name)
    {
        return part<T>(*window, name);
    }
    // Applies an e-mail reply directly to the window, bypassing the network. Only flags and
    // version vary; the sender and both intervals are fixed.
    void reply(quint32 flags, quint32 version = 3)
    {
        Messages::EmailReply r;
        r.version = version;
        r.settings.flags = flags;
        r.settings.senderAddress = "from@unit";
        r.settings.pollingInterval = 10;
        r.settings.embargoInterval = 60;
        window->applyEmailReply(r);
    }

    LogCapture log;
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit;
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts;
    RecordingSender sender;
    FakeFeatureSession session{facts, table, countdowns};
    QString address = QStringLiteral("127.0.0.2");
    std::unique_ptr<AdminSession> admin;
    std::unique_ptr<TfrmAdmin> window;
};

} // namespace

TEST_F(TfrmAdminTest, TheReplyDecidesTheSubPagesTheSenderAndTheDialUpPage)
{
    makeWindow();
    EXPECT_EQ(sender.takeOfType(MessageType::EmailRequest).size(), 1); // on showing
    auto* inner = w<QTabWidget>("PageControl2");
    struct Case
    {
        quint32 flags;
        bool day, night, weekend, dialUp;
    };
    // 0x04 alone ticks e-mail and shows the Day page. 0x07 adds Night and Weekend, which stay
    // hidden with 0x03 because 0x04 is missing. 0x40 in 0x44 adds the Dial-Up page.
    for (const Case c : {Case{0x07, true, true, true, false}, Case{0x04, true, false, false, false},
                         Case{0x03, false, false, false, false}, Case{0x44, true, false, false, true}}) {
        reply(c.flags);
        EXPECT_EQ(inner->isTabVisible(1), c.day) << c.flags;
        EXPECT_EQ(inner->isTabVisible(2), c.night) << c.flags;
        EXPECT_EQ(inner->isTabVisible(3), c.weekend) << c.flags;
        // Identity 8 shows the Dial-Up page only when the reply says the unit has dial-up.
        EXPECT_EQ(window->pageControl()->isTabVisible(2), c.dialUp) << c.flags;
        EXPECT_EQ(w<QCheckBox>("chkEmailEnabled")->isChecked(), bool(c.flags & 0x04));
    }
    EXPECT_FALSE(w<QLineEdit>("txtSenderAddress")->isHidden());
    // A version 2 reply hides the sender address box that version 3 shows.
    reply(0x04, 2);
    EXPECT_TRUE(w<QLineEdit>("txtSenderAddress")->isHidden());
    // Applying a reply is not an edit: nothing is saved.
    EXPECT_FALSE(window->emailChanged());
    // Save with no edit sends nothing.
    window->cmdEmailSaveClick();
    EXPECT_TRUE(changes().isEmpty());
}

TEST_F(TfrmAdminTest, SavingBuildsTheRecordFromTheControls)
{
    makeWindow();
    reply(0x04); // Day only
    // Ticking the third Day alarm marks the settings as changed.
    w<QCheckBox>("chkDayAlm3")->click();
    ASSERT_TRUE(window->emailChanged());
    // Fifty characters, longer than the 39 that the e-mail Save keeps.
    const QString longSender(50, u's');
    w<QLineEdit>("txtSenderAddress")->setText(longSender);
    w<QLineEdit>("txtDNS")->setText(QStringLiteral("mail"));
    window->cmdEmailSaveClick();
    Messages::EmailSettings saved = lastChange();
    EXPECT_EQ(saved.flags, 0x14u); // enabled and the change marker; no night or weekend
    // Day alarm box 3 appears as 0x4 in the second mask.
    EXPECT_EQ(saved.alarmMasks, (Messages::ScheduleMasks{0, 0x4, 0, 0}));
    EXPECT_EQ(saved.senderAddress.size(), 39);
    EXPECT_EQ(saved.serverAddress, (std::array<quint8, 4>{0, 0, 0, 0}));

    // The Dial-Up page's Save keeps the whole sender.
    reply(0x44);
    w<QLineEdit>("txtSenderAddress")->setText(longSender);
    w<QCheckBox>("chkDialUpEnabled")->click(); // marks and saves at once
    saved = lastChange();
    EXPECT_EQ(saved.senderAddress, longSender.toLatin1());
    // The Dial-Up save sets 0x80 in the flags.
    EXPECT_EQ(saved.flags & 0x80u, 0x80u);

    // A server address part that is not a number saves nothing and says so.
    reply(0x04);
    // The tick marks the settings changed, so Save goes on to check the server text.
    w<QCheckBox>("chkDayAct1")->click();
    w<QLineEdit>("txtDNS")->setText(QStringLiteral("10.x.0.1"));
    window->cmdEmailSaveClick();
    EXPECT_TRUE(changes().isEmpty());
    EXPECT_TRUE(log.dialogShown(QStringLiteral("Not a whole number: the settings were not saved")));
}

TEST_F(TfrmAdminTest, AtMostFiveRecipients)
{
    makeWindow();
    reply(0x04);
    int shown = 0;
    DialogAnswer answer;
    // Each time the recipient dialog is shown, it enters r<n>@x, counting from 1, and accepts.
    answer.set(&window->recipientDialog(), [&shown](AdminDialog& d) {
        ++shown;
        static_cast<TfrmAddEditMailRecipient&>(d).enter(QStringLiteral("r%1@x").arg(shown));
        d.acceptButton()->click();
    });
    // On the sixth addition the dialog is still shown and filled, but its entry is refused with
    // the maximum notice.
    for (int i = 0; i < 6; ++i)
        w<QPushButton>("mmcmdAdd")->click();
    EXPECT_EQ(shown, 6);
    EXPECT_TRUE(log.dialogShown(QStringLiteral("Maximum of 5 e-mail recipients")));
    window->cmdEmailSaveClick();
    // Recipients are saved as one ';'-separated list of the first five.
    EXPECT_EQ(lastChange().recipients, QByteArray("r1@x;r2@x;r3@x;r4@x;r5@x"));
}

TEST_F(TfrmAdminTest, PagesFollowTheIdentityAndTheMciRight)
{
    facts.identityCode = 4;
    facts.accessRights[SessionState::MCI] = 0;
    makeWindow();
    // Identity 4 hides page 3 and shows page 4.
    EXPECT_FALSE(window->pageControl()->isTabVisible(3));
    EXPECT_TRUE(window->pageControl()->isTabVisible(4));
    // Without the MCI right, Set is refused by a dialog before any command is built.
    window->cmdCameraSetClick();
    EXPECT_TRUE(log.dialogShown(QStringLiteral("You must have MCI access")));
    EXPECT_TRUE(mciLines().isEmpty());
}

TEST_F(TfrmAdminTest, CameraTitlesAndSystemSettingsGoAsCommandLines)
{
    makeWindow();
    // Page 4 holds the camera titles; only the first cameraCount title boxes are visible there.
    window->pageControl()->setCurrentIndex(4);
    EXPECT_TRUE(w<QLineEdit>("txtCamTitle4")->isVisibleTo(window.get()));
    EXPECT_FALSE(w<QLineEdit>("txtCamTitle5")->isVisibleTo(window.get()));
    EXPECT_EQ(w<QLineEdit>("txtCamTitle2")->text(), QStringLiteral("Cam2"));
    window->cmdCameraSetClick(); // nothing edited: nothing sent, and still "Request sent"
    EXPECT_TRUE(mciLines().isEmpty());
    EXPECT_TRUE(log.dialogShown(QStringLiteral("Request sent")));
    w<QLineEdit>("txtCamTitle3")->setText(QStringLiteral("Three"));
    w<QLineEdit>("txtCamTitle1")->setText(QStringLiteral("One"));
    // Only edited titles are sent, in camera order whatever the edit order: 1 before 3.
    window->cmdCameraSetClick();
    EXPECT_EQ(mciLines(), (QStringList{QStringLiteral("M\\SET\\CAM_TITLE\\1\\One"),
                                       QStringLiteral("M\\SET\\CAM_TITLE\\3\\Three")}));

    // Close after an edit asks first; No keeps the window open with the edit.
    w<QLineEdit>("txtCamTitle2")->setText(QStringLiteral("Two"));
    qputenv("VIDORA_DIALOG_ANSWER", "no");
    window->cmdCameraCloseClick();
    EXPECT_TRUE(log.dialogShown(QStringLiteral("Abandon camera title changes?")));
    EXPECT_TRUE(window->isVisible());
    // The unsaved edit of camera 2 remains, recorded as 0x2 in changedTitles.
    EXPECT_EQ(window->changedTitles(), 0x2);
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    // With the answer set back to ok, Close drops the edit and hides the window.
    window->cmdCameraCloseClick();
    EXPECT_FALSE(window->isVisible());

    // Shown again to reach page 3, the system settings.
    window->showForSession();
    window->pageControl()->setCurrentIndex(3);
    w<QLineEdit>("txtRemotePortNumber")->setText(QStringLiteral("9000"));
    w<QPushButton>("cmdSendRemotePortNumber")->click();
    // An empty port is still sent, leaving that field empty between the separators.
    w<QLineEdit>("txtRemotePortNumber")->clear();
    w<QPushButton>("cmdSendRemotePortNumber")->click();
    w<QLineEdit>("txtRemoteRelayCaption")->setText(QStringLiteral("Door"));
    w<QPushButton>("cmdSendRemoteRelayCaption")->click();
    EXPECT_EQ(mciLines(),
              (QStringList{QStringLiteral("M\\SET\\PORT\\9000\\8234"), QStringLiteral("M\\SET\\PORT\\\\8234"),
                           QStringLiteral("M\\SET\\RELAY_NAME\\Door")}));
}

TEST_F(TfrmAdminTest, TheNetworkAdministrationProgramIsStartedWithTheAddressWhenItIsThere)
{
    QTemporaryDir folder;
    facts.identityCode = 10;
    // Not configured: the controls stay hidden.
    makeWindow();
    window->pageControl()->setCurrentIndex(3);
    EXPECT_FALSE(w<QPushButton>("cmdRemoteNetworkSupport")->isVisibleTo(window.get()));
    // A program that is not there: hidden too.
    makeWindow(folder.filePath(QStringLiteral("missing")));
    window->pageControl()->setCurrentIndex(3);
    EXPECT_FALSE(w<QPushButton>("cmdRemoteNetworkSupport")->isVisibleTo(window.get()));

    // touch(1) stands in for the program: its only argument, the address box's text, names the file it
    // creates, so no shell could have split or interpreted it.
    const QString touch = QStringLiteral("/usr/bin/touch");
    if (!QFile::exists(touch))
        GTEST_SKIP() << "no touch program";
    // The address contains a space, a semicolon and a command substitution, and it names a path
    // inside the temporary folder.
    address = folder.filePath(QStringLiteral("a b;$(x)"));
    makeWindow(touch);
    window->pageControl()->setCurrentIndex(3);
    QPushButton* setup = w<QPushButton>("cmdRemoteNetworkSupport");
    ASSERT_TRUE(setup->isVisibleTo(window.get()));
    setup->click();
    // The file is polled for rather than checked once, since the started program runs on its own.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(address); }));
}

TEST_F(TfrmAdminTest, CtrlOnEmailEnabledShowsTheHiddenIntervalFieldsOnlyWhenTicking)
{
    makeWindow();
    reply(0x00); // e-mail disabled: the box is about to become ticked
    auto* box = w<QCheckBox>("chkEmailEnabled");
    auto* polling = w<QLineEdit>("txtPollingInterval");
    auto* embargo = w<QLineEdit>("txtEmbargoInterval");
    ASSERT_TRUE(polling->isHidden());
    struct Case
    {
        bool ctrl;
        bool ticked;
        bool shown;
    };
    // Only Ctrl together with a box that turns ticked shows the fields. A plain click, or Ctrl on
    // a box that turns unticked, leaves them hidden, even right after they were shown.
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false},
                         Case{true, false, true}, Case{false, true, false}}) {
        box->setChecked(c.ticked);
        const Qt::KeyboardModifiers modifiers = c.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // Ctrl is held down across the click, and each mouse event also carries the modifier.
        QTest::keyPress(box, Qt::Key_Control, modifiers);
        QTest::mousePress(box, Qt::LeftButton, modifiers);
        QTest::mouseRelease(box, Qt::LeftButton, modifiers);
        QTest::keyRelease(box, Qt::Key_Control);
        EXPECT_EQ(!polling->isHidden(), c.shown) << c.ctrl << c.ticked;
        EXPECT_EQ(!embargo->isHidden(), c.shown) << c.ctrl << c.ticked;
    }
}

// A screen reader finds the Setup window as a window with its caption, and no label in it without a name.
TEST_F(TfrmAdminTest, TheWindowIsAnnouncedAsAWindowWithItsCaptionAndEveryLabelHasAName)
{
    makeWindow();
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->role(), QAccessible::Window);
    EXPECT_EQ(self->text(QAccessible::Name), QStringLiteral("System Setup"));
    QList<QLabel*> labels = window->findChildren<QLabel*>();
    // The dialogs it owns are windows of their own.
    labels.removeIf([this](const QLabel* label) { return label->window() != window.get(); });
    // More than ten labels guards against the filter leaving almost nothing to check.
    EXPECT_GT(labels.size(), 10);
    for (QLabel* label : labels) {
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(named, nullptr);
        EXPECT_FALSE(named->text(QAccessible::Name).trimmed().isEmpty()) << label->objectName().toStdString();
    }
}

// Each rights cell says whether the right is granted, not the name of the mark drawn in it.
TEST_F(TfrmAdminTest, RightsCellsAreAnnouncedAsGrantedOrNot)
{
    QTableWidget table(1, 3);
    // A first argument of false leaves the cell with no spoken name. The second argument is kept
    // in Qt::UserRole either way, as the last two checks show.
    table.setItem(0, 0, TfrmAdmin::RightsCell(true, 1));
    table.setItem(0, 1, TfrmAdmin::RightsCell(true, 0));
    table.setItem(0, 2, TfrmAdmin::RightsCell(false, 1));
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->tableInterface(), nullptr);
    const auto spoken = [&](int column) {
        QAccessibleInterface* cell = self->tableInterface()->cellAt(0, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    EXPECT_EQ(spoken(0), QStringLiteral("granted"));
    EXPECT_EQ(spoken(1), QStringLiteral("not granted"));
    EXPECT_EQ(spoken(2), QString());
    EXPECT_EQ(table.item(0, 1)->data(Qt::UserRole).toUInt(), 0u);
    EXPECT_EQ(table.item(0, 2)->data(Qt::UserRole).toUInt(), 1u);
}
