// The main window's control-message wiring: both transports, their handler slots, the unit status
// handlers, local control, the one-second tick and the test panel's transport and time-out controls.
#include "app/CustomButton.h"
#include "app/TfrmController.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/ui/TestPanel.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmLogin.h"
#include "discovery/Discovery.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraSelection.h"
#include "platform/InstanceRegistry.h"
#include "protocol/TUDPMessageServer.h"
#include "search/ui/TfrmPOS.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/LocalControl.h"
#include "session/ReplyTable.h"
#include "session/Session.h"
#include "session/SessionHandOver.h"
#include "session/StartModes.h"
#include "session/UnitIdentity.h"
#include "session/UnitStatus.h"
#include "video/TTCPClient.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using Diagnostics::FunctionTrace;

namespace {

// What the test panel shows: the session's port and unit, the running viewers and the recent-address store.
class TestPanelSource final : public TestPanel::Source
{
public:
    // Holds references and reads the values again on each call. The session, the registry and the
    // paths must outlive the panel that owns this source (see wireTestPanel).
    TestPanelSource(Session& session, const InstanceRegistry& registry, const ConfigPaths& paths)
        : m_session(session), m_registry(registry), m_paths(paths)
    {}
    quint16 udpBasePort() const override { return m_session.settings().udpBasePort; }
    // The unit's key is converted from Latin-1 text.
    QString unitId() const override { return QString::fromLatin1(m_session.facts().keyText); }
    QStringList instances() const override
    {
        return SessionHandOver::CreateInstanceList(m_registry.titles(), UnitIdentity::ProgramTitle());
    }
    QString oemStorePath() const override { return m_paths.recentStorePath(); }

private:
    Session& m_session;
    const InstanceRegistry& m_registry;
    const ConfigPaths& m_paths;
};

} // namespace

// Built hidden. Only UnitStatus::relayChanged shows it, sets its caption and sets its checked
// state.
void TfrmController::buildRelayButton()
{
    // The relay button sits with the session's controls; the unit's status shows or hides it.
    m_mmcmdRelay4 = new QPushButton(tr("Relay"), m_pnlControlButtons);
    m_mmcmdRelay4->setObjectName(QStringLiteral("mmcmdRelay4"));
    m_mmcmdRelay4->setCheckable(true);
    m_mmcmdRelay4->hide();
}

// Order matters: wireControlHandlers dereferences m_unitStatus and m_localControl, so both are
// made first, and m_mmcmdRelay4 must already exist for the connect.
void TfrmController::wireControlTransports()
{
    m_unitStatus = std::make_unique<UnitStatus>(*m_session);
    m_localControl = std::make_unique<LocalControl>(m_session->facts());

    connect(m_mmcmdRelay4, &QPushButton::clicked, this, &TfrmController::mmcmdRelay4Click);
    wireTestPanel();
    wireControlHandlers();
}

void TfrmController::wireTestPanel()
{
    TestPanel& panel = *m_pnlTesting;
    // The lambdas below capture this transport by reference, so it must live as long as the
    // panel's signals can fire.
    ControlTransportChoice& t = m_session->transport();
    // The box starts out matching the current setting, and its toggles write the setting back.
    panel.chkForceTCP()->setChecked(forceTcp());
    connect(panel.chkForceTCP(), &QCheckBox::toggled, this, [this](bool on) { setForceTcp(on); });
    connect(panel.chkIgnoreUDPCheckReply(), &QCheckBox::toggled, this,
            [&t](bool on) { t.setIgnoreServiceCheckReply(on); });
    connect(panel.cmdUDPCheck(), &QPushButton::clicked, this, [&t] { t.cmdUDPCheckClick(); });
    connect(m_session.get(), &Session::udpStatusChanged, panel.lblUDPStatus(), &QLabel::setText);
    connect(panel.cmdSystemStatus(), &QPushButton::clicked, this, &TfrmController::cmdSystemStatusClick);

    ImageTimeoutOption& option = m_session->lifecycle().imageTimeoutOption();
    // Read once before the connect, because textChanged reports only later edits.
    option.setCustomText(panel.txtCustomImageTimeout()->text());
    connect(panel.txtCustomImageTimeout(), &QLineEdit::textChanged, this,
            [&option](const QString& text) { option.setCustomText(text); });
    // Each button sets its mode only when it becomes checked. The toggled(false) of the button
    // losing the check is ignored, so one switch gives one setMode.
    const auto choose = [this, &option](QRadioButton* button, ImageTimeoutOption::Mode mode) {
        connect(button, &QRadioButton::toggled, this, [&option, mode](bool on) {
            if (on)
                option.setMode(mode);
        });
    };
    choose(panel.optIgnoreImageTimeout(), ImageTimeoutOption::Ignore);
    choose(panel.optDefaultImageTimeout(), ImageTimeoutOption::UseDefault);
    choose(panel.optCustomImageTimeout(), ImageTimeoutOption::UseCustom);

    // The panel takes ownership of the source.
    panel.setSource(std::make_unique<TestPanelSource>(*m_session, *m_registry, m_paths));
    connect(&panel, &TestPanel::tileSelected, m_selection.get(), &CameraSelection::SelectTile);
    // Only sets the video client's stop-reading flag; nothing in this wiring clears it again.
    connect(&panel, &TestPanel::stopSocketReadRequested, this,
            [this] { m_session->videoClient().setStopReading(true); });
    connect(&panel, &TestPanel::audioEnabledToggled, this, &TfrmController::setAudioEnabled);
    connect(&panel, &TestPanel::posTextAdded, this, [this](const QStringList& lines) {
        for (const QString& line : lines)
            m_frmPOS->Memo1()->appendPlainText(line);
    });
    // The custom button's scratch list: the window title it brings up, once a start request defines it.
    connect(&m_session->startModes(), &StartModes::startRequestChanged, panel.lstCustomLaunchApp(),
            [this, list = panel.lstCustomLaunchApp()] {
                // The list is emptied on every start-request change and refilled only when the
                // custom button has a target.
                list->clear();
                if (m_customButton->defined())
                    list->addItem(m_customButton->target());
            });
}

void TfrmController::wireControlHandlers()
{
    UnitStatus& status = *m_unitStatus;
    connect(&status, &UnitStatus::relayChanged, m_mmcmdRelay4,
            [button = m_mmcmdRelay4](const QString& caption, bool shown, bool on) {
                // A hidden button gets an empty caption, but its checked state is still set from
                // the report.
                button->setText(shown ? caption : QString());
                button->setVisible(shown);
                button->setChecked(on);
            });
    connect(m_session.get(), &Session::relayOffered, &status, &UnitStatus::ForgetRelay);
    connect(&status, &UnitStatus::selectionChanged, m_selection.get(), [selection = m_selection.get(), &status] {
        // The counts and masks are read from the status when the signal fires, not when it was
        // connected.
        selection->SystemStatus(status.cameraCount(), status.viewableMask(), status.telemetryMask(), status.failMask());
    });
    connect(&status, &UnitStatus::cameraHintsChanged, m_cameraButtons, &CameraButtonPanel::SetCameraHints);
    ReplyTable& replies = m_session->replies();
    // The status registers its reply handlers in the session's table. Hello messages go to the
    // discovery listener through the same table.
    status.RegisterReplies(replies);

    replies.add(MessageType::Hello, m_discovery->shareServerListener());

    LocalControl& local = *m_localControl;
    // The local commands press the real buttons with click(), so they take the same path as a
    // mouse click.
    connect(&local, &LocalControl::connectPressed, m_mmcmdInitialConnection, &QPushButton::click);
    connect(&local, &LocalControl::disconnectPressed, m_mmcmdDisconnect, &QPushButton::click);
    connect(&local, &LocalControl::addressSet, m_cboIPADDR, &QComboBox::setEditText);
    connect(&local, &LocalControl::loginUserNameSet, m_frmLogin->txtUsername(), &QLineEdit::setText);
    connect(&local, &LocalControl::loginPasswordSet, m_frmLogin->txtPassword(), &QLineEdit::setText);
    connect(&local, &LocalControl::loginPressed, m_frmLogin, &TfrmLogin::pressLogin);
    connect(&local, &LocalControl::loginCancelPressed, m_frmLogin, &TfrmLogin::pressCancel);
    connect(&local, &LocalControl::cameraChosen, m_selection.get(), &CameraSelection::CamButtonClick);
    connect(&local, &LocalControl::resolutionPressed, m_selection.get(), &CameraSelection::ResolutionClick);
    // Opened without waiting for it: a nested wait inside the UDP server's notification would stop every
    // datagram (unit status, replies, further commands) until the box was closed. A flood of unknown commands
    // gets one box.
    connect(&local, &LocalControl::messageRequested, this, [this](const QString& text) {
        // While an earlier box is still held, a new message only goes to the debug log.
        if (m_localControlBox) {
            WriteDebugLine(Diagnostics::General, text + QStringLiteral(" : box already open"));
            return;
        }
        // If open returns no box, the next message tries again.
        m_localControlBox = MessageBox::open(this, programTitle(), text, QMessageBox::Information);
    });
    // The sender's address is ignored. The hook captures the LocalControl by reference, so
    // m_localControl must outlive the UDP server's use of it.
    m_session->udp().OnLocalCommand = [&local](quint32 command, const QByteArray& argument, const QHostAddress&) {
        local.ExecuteLocalCommand(command, argument);
    };
}

void TfrmController::cmdSystemStatusClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdSystemStatusClick()"));
    m_session->SendSystemStatusRequest();
}

void TfrmController::SendMCICommand(const QString& text)
{
    m_session->SendMCICommand(text);
}

void TfrmController::mmcmdRelay4Click()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdRelay4Click()"));
    // The arguments are fixed. Clicking toggles the checkable button locally, and relayChanged
    // then sets it from the unit's report.
    m_session->SendRelayRequest(0, 2);
}
