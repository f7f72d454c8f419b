#include "app/TfrmController.h"

#include "WindowParts.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/ui/TestPanel.h"
#include "diagnostics/ui/TfrmDebug.h"
#include "dialogs/TfrmInfo.h"
#include "layouts/ui/CameraSelection.h"
#include "platform/InstanceRegistry.h"
#include "protocol/SharedUdpPort.h"
#include "protocol/TUDPMessageServer.h"
#include "search/ui/TfrmPOS.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "tests/support/FakeRunningExport.h"
#include "tests/support/InstanceNumber.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Every controller gets its own runtime and configuration folders; the log is captured for each test.
class ControllerTest : public ::testing::Test
{
protected:
    ControllerTest()
    {
        qputenv("VIDORA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("VIDORA_CONFIG_DIR", m_config.path().toLocal8Bit());
    }
    ~ControllerTest() override
    {
        for (const char* name : {"VIDORA_RUNTIME_DIR", "VIDORA_CONFIG_DIR", "VIDORA_DIALOG_ANSWER"})
            qunsetenv(name);
    }

    std::unique_ptr<TfrmController> makeController(QStringList args = {QStringLiteral("vidora")})
    {
        return std::make_unique<TfrmController>(args);
    }

    // A message box or information dialog with this caption and text was shown.
    bool dialog(const QString& caption, const QString& text) const
    {
        for (const LogCapture::Dialog& d : m_log.dialogs())
            if (d.caption == caption && d.text == text)
                return true;
        return false;
    }

    static void typeHidden(QWidget* target, const char* letters)
    {
        for (const char* p = letters; *p; ++p)
            QTest::keyClick(target, Qt::Key(Qt::Key_A + (*p - 'A')), CtrlAlt);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    LogCapture m_log;
};

TEST_F(ControllerTest, StartsAsTheFirstInstanceAndPreparesItsFolders)
{
    auto c = makeController();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Vidora (01)"));
    EXPECT_EQ(c->session().settings().udpBasePort, 8234);
    EXPECT_EQ(c->session().facts().unitAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(InstanceRegistry(m_runtime.path()).titles(), QStringList{QStringLiteral("Vidora (01)")});

    c->show();
    // Shown: the recent-address store and the settings file exist, the idle picture shows instead of video.
    QSettings recent(m_config.filePath(QStringLiteral("QX/VQRC.ini")), QSettings::IniFormat);
    EXPECT_EQ(recent.value(QStringLiteral("LastUpdated")).toInt(), 15);
    EXPECT_TRUE(recent.contains(QStringLiteral("RecentIP15")));
    EXPECT_TRUE(QFile::exists(m_config.filePath(QStringLiteral("vidora.ini"))));
    EXPECT_FALSE(part<QWidget>(*c, "Panel1")->isVisible());
    EXPECT_TRUE(part<QLabel>(*c, "imgIdle")->isVisible());
    EXPECT_EQ(part<QLabel>(*c, "imgIdle")->geometry(), QRect(60, 60, 400, 286));
    EXPECT_FALSE(part<QWidget>(*c, "pnlTesting")->isVisible());
    EXPECT_GE(c->width(), TfrmController::MinWidth);
    EXPECT_EQ(c->minimumSize(), QSize(780, 580));
    EXPECT_TRUE(m_log.contains(Diagnostics::General, QStringLiteral("Drop files facility is enabled in this build")));
    EXPECT_TRUE(m_log.contains(Diagnostics::General, QStringLiteral("Parameter (0) = vidora")));

    c.reset();
    EXPECT_TRUE(InstanceRegistry(m_runtime.path()).titles().isEmpty());
}

TEST_F(ControllerTest, IdlePictureFromTheConfigurationFolder)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(m_config.filePath(QStringLiteral("vidora.png"))));
    auto c = makeController();
    c->show();
    EXPECT_FALSE(part<QLabel>(*c, "imgIdle")->pixmap().isNull());
}

TEST_F(ControllerTest, SwitchesIgnoreLetterCase)
{
    auto plain = makeController();
    EXPECT_FALSE(plain->session().settings().forceTcp);
    EXPECT_FALSE(plain->session().settings().audioEnabled);
    plain.reset();
    auto c = makeController({QStringLiteral("vidora"), QStringLiteral("tcp_only"), QStringLiteral("Audio")});
    EXPECT_TRUE(c->session().settings().forceTcp);
    EXPECT_TRUE(c->session().settings().audioEnabled);
}

TEST_F(ControllerTest, MenusOfferLanguageAndLayouts)
{
    auto c = makeController();
    QMenu* language = part<QMenu>(*c->menuBar(), "mnuLanguage");
    QMenu* layouts = part<QMenu>(*c->menuBar(), "mnuLayout");
    ASSERT_TRUE(language && layouts);
    EXPECT_EQ(language->title(), QStringLiteral("Language"));
    ASSERT_FALSE(language->actions().isEmpty());
    EXPECT_EQ(language->actions().first()->text(), QStringLiteral("English"));

    QStringList captions;
    for (QAction* a : layouts->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Full"), QStringLiteral("Quad"), QStringLiteral("Five Plus One"),
                                     QStringLiteral("Six"), QStringLiteral("Nine"), QStringLiteral("Eight Plus Two"),
                                     QStringLiteral("Twelve Plus One"), QStringLiteral("Sixteen"),
                                     QStringLiteral("Aspect Ratio")}));
    // Without a session a layout is chosen for the next one.
    auto* selection = part<CameraSelection>(*c);
    auto* display = part<TClientDisplay>(*c);
    ASSERT_TRUE(selection && display);
    const CameraLayout& layout = selection->layout();
    layouts->actions().at(7)->trigger();
    EXPECT_EQ(layout.CurrentMode(), CameraLayout::Sixteen);
    // The display toolbar's Full and Multi are wired to the same layout operations, and the menu follows.
    display->toolbarAction(TClientDisplay::ToolbarButton::Full)->trigger();
    EXPECT_EQ(layout.CurrentMode(), CameraLayout::Full);
    display->toolbarAction(TClientDisplay::ToolbarButton::Multi)->trigger();
    EXPECT_EQ(layout.CurrentMode(), CameraLayout::Sixteen);
}

TEST_F(ControllerTest, LanguageSwitchShowsPleaseWaitThenHidesIt)
{
    auto c = makeController();
    TfrmInfo* info = part<TfrmInfo>(*c, "frmInfo");
    ASSERT_NE(info, nullptr);
    part<QMenu>(*c->menuBar(), "mnuLanguage")->actions().first()->trigger();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->text(), QStringLiteral("Please Wait..."));
    EXPECT_TRUE(dialog(QStringLiteral("Information"), QStringLiteral("Please Wait...")));
    EXPECT_TRUE(WaitFor([&] { return !info->isVisible(); }));
}

TEST_F(ControllerTest, HiddenKeysOpenTheDebugWindowAndTestPanel)
{
    auto c = makeController();
    c->show();
    auto* address = part<QComboBox>(*c, "cboIPADDR");
    TfrmDebug* debug = topLevelPart<TfrmDebug>("frmDebug");
    ASSERT_TRUE(address && debug);
    typeHidden(address, "KWIKWIVR");
    EXPECT_FALSE(debug->isVisible());
    typeHidden(address, "KWIVR");
    EXPECT_TRUE(debug->isVisible());
    typeHidden(part<QPushButton>(*c, "mmcmdDisconnect"), "ZOMAF");
    EXPECT_TRUE(part<QWidget>(*c, "pnlTesting")->isVisible());
    // Plain typing is left to the focused control (emptied of the address it offers at start).
    address->setEditText(QString());
    QTest::keyClicks(address, QStringLiteral("kwivr"));
    EXPECT_EQ(address->currentText(), QStringLiteral("kwivr"));
}

// The debug window's "Send MCI" and "System Name" reach the controller's SendMCICommand. (The transport is
// TCP and never connected here, so nothing leaves the process.)
TEST_F(ControllerTest, TheTestPanelReachesTheWindowsSessionAndStore)
{
    auto c = makeController({QStringLiteral("vidora"), QStringLiteral("AUDIO")});
    c->show();
    typeHidden(part<QPushButton>(*c, "mmcmdDisconnect"), "ZOMAF");
    auto* panel = part<QWidget>(*c, "pnlTesting");
    ASSERT_TRUE(panel->isVisible());

    part<QPushButton>(*panel, "cmdUDPPort")->click();
    EXPECT_TRUE(m_log.contains(Diagnostics::General, QStringLiteral("UDP Base Port = 8234")));
    part<QPushButton>(*panel, "cmdCreateInstanceList")->click();
    EXPECT_EQ(part<QListWidget>(*panel, "lstPreviousInstances")->item(0)->text(), QStringLiteral("01"));

    // The AUDIO switch shows in the box; unticking it switches the sound off.
    auto* audio = part<QCheckBox>(*panel, "chkAudioEnabled");
    EXPECT_TRUE(audio->isChecked());
    audio->click();
    EXPECT_FALSE(c->session().settings().audioEnabled);

    part<QPushButton>(*panel, "cmdStopSocketRead")->click();
    EXPECT_TRUE(c->session().videoClient().stopReading());

    // The store made at start-up holds no OEM value: nothing is written.
    part<QSpinBox>(*panel, "txtOEM")->setValue(2);
    EXPECT_TRUE(m_log.contains(Diagnostics::General, QStringLiteral("SetOEMVersion : ValueExists(OEM) failed")));

    part<QPushButton>(*panel, "cmdGetBitmapPositions")->click();
    const QStringList positions = part<QPlainTextEdit>(*panel, "memoBMPPos")->toPlainText().split(u'\n');
    EXPECT_TRUE(positions.contains(TestPanel::BitmapPositionLine(
        QStringLiteral("pnlTesting"), QRect(panel->mapTo(c.get(), QPoint(0, 0)), panel->size()))));

    // Pos Text fills the Text window's pane.
    part<QPushButton>(*panel, "Button2")->click();
    const QStringList pane = c->frmPOS().Memo1()->toPlainText().split(u'\n');
    EXPECT_EQ(pane.size(), 50);
    EXPECT_EQ(pane.back(), QStringLiteral("12345678901234567890123456789012345678901234567890"));

    part<QPushButton>(*panel, "Button1")->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ControllerTest, DebugWindowCommandsGoThroughSendMCICommand)
{
    auto c = makeController({QStringLiteral("vidora"), QStringLiteral("TCP_ONLY")});
    part<QComboBox>(*c, "cboIPADDR")->setEditText(QStringLiteral("127.0.0.250"));
    c->mmcmdInitialConnectionClick();
    c->mmcmdDisconnectClick();
    TfrmDebug* debug = topLevelPart<TfrmDebug>("frmDebug");
    ASSERT_NE(debug, nullptr);
    for (QPushButton* button : {debug->cmdSendMCI(), debug->cmdSystemName()})
        button->click();
    EXPECT_EQ(m_log.count(Diagnostics::FunctionTrace, QStringLiteral("SendMCICommand()")), 2);
    EXPECT_EQ(m_log.count(QStringLiteral("TCP : MCICommand not on the control channel: not connected")), 2);
    EXPECT_EQ(m_log.countContaining(QStringLiteral("Debug: SendMCICommand Handler not defined")), 0);
}

TEST_F(ControllerTest, CtrlAltCPressesConnect)
{
    auto c = makeController();
    c->show();
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    auto* address = part<QComboBox>(*c, "cboIPADDR");
    // No recent address yet: the box offers this machine. Emptied here, so that nothing is sent to it.
    EXPECT_EQ(address->currentText(), QStringLiteral("127.0.0.1"));
    address->setEditText(QString());
    QTest::keyClick(address, Qt::Key_C, CtrlAlt);
    EXPECT_TRUE(m_log.contains(Diagnostics::FunctionTrace, QStringLiteral("mmcmdInitialConnectionClick()")));
    // Nothing in the address box: nothing to connect to.
    EXPECT_TRUE(dialog(QStringLiteral("Invalid IP Address"), QStringLiteral("You must specify a unit to connect to")));
    EXPECT_EQ(m_log.countContaining(QStringLiteral("Login State set : IN PROGRESS")), 0);
}

// Tab goes through the window's controls as the eye reads them: row by row, left to right (the pictures,
// on the left of the lower half, take no focus).
TEST_F(ControllerTest, TabFollowsTheVisualOrder)
{
    auto c = makeController();
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.get()));
    // As in a session: the session's controls take part.
    part<QWidget>(*c, "pnlControlButtons")->setEnabled(true);
    struct Stop
    {
        QString name;
        QPoint centre;
    };
    QList<Stop> chain;
    QWidget* w = c.get();
    for (int guard = 0; guard < 500; ++guard) {
        w = w->nextInFocusChain();
        if (w == c.get())
            break;
        if (w->isVisibleTo(c.get()) && w->isEnabledTo(c.get()) && (w->focusPolicy() & Qt::TabFocus) != 0 &&
            w->focusProxy() == nullptr)
            chain.append(
                {w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                 w->mapTo(c.get(), w->rect().center())});
    }
    ASSERT_GE(chain.size(), 12); // the address row, the list and the session controls
    QStringList out;
    for (const Stop& stop : chain)
        out << QStringLiteral("%1@%2,%3").arg(stop.name).arg(stop.centre.x()).arg(stop.centre.y());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QPoint a = chain.at(i - 1).centre;
        const QPoint b = chain.at(i).centre;
        const bool sameRow = std::abs(a.y() - b.y()) <= 12;
        EXPECT_TRUE(sameRow ? b.x() > a.x() : b.y() > a.y())
            << chain.at(i - 1).name.toStdString() << " then " << chain.at(i).name.toStdString() << "\n"
            << out.join(QLatin1Char(' ')).toStdString();
    }
}

// The picture menu, which the mouse opens with a right-click on a picture, opens from the keyboard too:
// Shift+F10, and the menu key (a context menu request from the keyboard) on a control without its own.
TEST_F(ControllerTest, MenuKeyAndShiftF10OpenThePictureMenu)
{
    auto c = makeController();
    c->show();
    c->activateWindow(); // shortcuts belong to the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.get()));
    auto* menu = part<QMenu>(*c, "popupCameras");
    auto* connectButton = part<QPushButton>(*c, "mmcmdInitialConnection");
    QTest::keyClick(connectButton, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([menu] { return menu->isVisible(); })) << "Shift+F10";
    menu->hide();

    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), connectButton->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(connectButton, &menuKey);
    EXPECT_TRUE(WaitFor([menu] { return menu->isVisible(); })) << "menu key";
    menu->hide();
}

// An address with a port connects to that port and forces the TCP control transport; without one the port
// is 8234 and the transport stays as it was. (Disconnected before the event loop runs: no socket traffic.)
TEST_F(ControllerTest, AddressWithPortForcesTcp)
{
    struct Case
    {
        const char* text;
        quint16 port;
        bool forcesTcp;
    };
    const Case cases[] = {
        {"127.0.0.250", 8234, false},
        {"127.0.0.250:9000", 9000, true},
        {"127.0.0.250:99999", 8234, true}, // not a port: the default one
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        auto c = makeController();
        part<QComboBox>(*c, "cboIPADDR")->setEditText(QString::fromUtf8(item.text));
        c->mmcmdInitialConnectionClick();
        const SessionState& s = c->session().facts();
        EXPECT_EQ(s.unitAddress, QStringLiteral("127.0.0.250"));
        EXPECT_EQ(s.unitPort, item.port);
        EXPECT_EQ(s.loginState, SessionState::InProgress);
        EXPECT_EQ(c->session().settings().forceTcp, item.forcesTcp);
        EXPECT_EQ(part<TClientDisplay>(*c)->TCPClient().control().port, item.port);
        EXPECT_EQ(part<TClientDisplay>(*c)->TCPClient().FreshConnection, 1u);
        EXPECT_EQ(m_log.countContaining(QStringLiteral("USING PROXY PORT - FORCING TCP")) > 0, item.forcesTcp);
        c->mmcmdDisconnectClick();
        EXPECT_EQ(s.loginState, SessionState::LoggedOut);
        EXPECT_EQ(c->session().facts().unitAddress, QStringLiteral("127.0.0.250")); // kept after the session
        c.reset();
        m_log.clear();
    }
}

TEST_F(ControllerTest, ClosingWithAnExportAsksAndNoKeepsTheWindow)
{
    FakeRunningExport running; // outlives the window's session
    running.running = true;
    auto c = makeController();
    c->show();
    c->session().lifecycle().setRunningExport(running);
    QSignalSpy closed(c.get(), &TfrmController::closed);

    qputenv("VIDORA_DIALOG_ANSWER", "no");
    EXPECT_FALSE(c->close());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(running.cancels, 0);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(dialog(
        QStringLiteral("File export in progress"),
        QStringLiteral("Closing this application will cancel current file export\\n\\nDo you wish to continue?")));

    qputenv("VIDORA_DIALOG_ANSWER", "yes");
    EXPECT_TRUE(c->close());
    EXPECT_EQ(running.cancels, 1);
    EXPECT_EQ(closed.count(), 1);
    // Closing runs Disconnect as its button would.
    EXPECT_TRUE(m_log.contains(Diagnostics::FunctionTrace, QStringLiteral("mmcmdDisconnectClick()")));
}

TEST_F(ControllerTest, ClosingWithoutExportDoesNotAsk)
{
    auto c = makeController();
    c->show();
    QSignalSpy closed(c.get(), &TfrmController::closed);
    EXPECT_TRUE(c->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(m_log.dialogs().isEmpty());
}

} // namespace

namespace {

TEST_F(ControllerTest, BasePortHeldByAnotherProgramIsShownInTheTitleAndStatus)
{
    const quint16 port = ReserveInstanceNumber(m_runtime.path());
    ASSERT_NE(port, 0);
    QUdpSocket occupant;
    ASSERT_TRUE(occupant.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress));
    auto c = makeController();
    ASSERT_EQ(c->session().settings().udpBasePort, port);

    const QString status = QStringLiteral("UDP port %1 not available").arg(port);
    EXPECT_TRUE(m_log.contains(status));
    EXPECT_TRUE(
        m_log.anyStartsWith(QStringLiteral("TUDPMessageServer::Initialise : Could not bind port %1 : ").arg(port)));
    EXPECT_EQ(c->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), status);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Vidora - ") + status);
}

TEST_F(ControllerTest, BasePortSharedWithAnotherViewerIsShownInTheTitleAndStatus)
{
    // Another viewer of this user bound the same base port (with a runtime folder of its own, say): the
    // kernel lets the two share it, and each would hear only some of the datagrams.
    const quint16 port = ReserveInstanceNumber(m_runtime.path());
    ASSERT_NE(port, 0);
    QUdpSocket otherViewer;
    ASSERT_TRUE(SharedUdpPort::Bind(otherViewer, QHostAddress(QHostAddress::AnyIPv4), port));
    auto c = makeController();
    ASSERT_EQ(c->session().udp().BasePort(), port);

    const QString status = QStringLiteral("UDP port %1 is shared with another viewer").arg(port);
    EXPECT_TRUE(m_log.contains(status));
    EXPECT_TRUE(m_log.contains(
        QStringLiteral("TUDPMessageServer::Initialise : port %1 is shared with another socket of this user")
            .arg(port)));
    EXPECT_EQ(c->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), status);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Vidora - ") + status);
}

TEST_F(ControllerTest, FreeBasePortLeavesTitleAndStatusPlain)
{
    ReserveInstanceNumber(m_runtime.path());
    auto c = makeController();
    EXPECT_EQ(c->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QString());
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Vidora"));
}

} // namespace
