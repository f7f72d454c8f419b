// The main window's control-message wiring: both transports, their handler slots, the unit status
// handlers, local control, the one-second tick and the test panel's transport and time-out controls.
#include "app/CameraButtonPanel.h"
#include "app/CameraSelection.h"
#include "app/LocalControl.h"
#include "app/TfrmController.h"
#include "app/UnitStatus.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmLogin.h"
#include "discovery/Discovery.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/ReplyTable.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using Diagnostics::FunctionTrace;

void TfrmController::buildControlTestPanel()
{
    auto* panel = new QVBoxLayout(m_pnlTesting);
    m_chkForceTCP = new QCheckBox(tr("Force TCP"), m_pnlTesting);
    m_chkForceTCP->setObjectName(QStringLiteral("chkForceTCP"));
    m_chkIgnoreUDPCheckReply = new QCheckBox(tr("Ignore UDP Check Reply"), m_pnlTesting);
    m_chkIgnoreUDPCheckReply->setObjectName(QStringLiteral("chkIgnoreUDPCheckReply"));
    m_cmdUDPCheck = new QPushButton(tr("UDP Check"), m_pnlTesting);
    m_cmdUDPCheck->setObjectName(QStringLiteral("cmdUDPCheck"));
    m_cmdSystemStatus = new QPushButton(tr("System Status"), m_pnlTesting);
    m_cmdSystemStatus->setObjectName(QStringLiteral("cmdSystemStatus"));
    m_lblUDPStatus = new QLabel(m_pnlTesting);
    m_lblUDPStatus->setObjectName(QStringLiteral("lblUDPStatus"));

    auto* timeout = new QGroupBox(tr("Image Timeout"), m_pnlTesting);
    auto* timeoutLayout = new QVBoxLayout(timeout);
    m_optIgnoreImageTimeout = new QRadioButton(tr("Ignore Image Timeout"), timeout);
    m_optDefaultImageTimeout = new QRadioButton(tr("Use Default Timeout"), timeout);
    m_optCustomImageTimeout = new QRadioButton(tr("Use Custom Timeout"), timeout);
    m_txtCustomImageTimeout = new QLineEdit(QStringLiteral("40"), timeout);
    m_optIgnoreImageTimeout->setObjectName(QStringLiteral("optIgnoreImageTimeout"));
    m_optDefaultImageTimeout->setObjectName(QStringLiteral("optDefaultImageTimeout"));
    m_optCustomImageTimeout->setObjectName(QStringLiteral("optCustomImageTimeout"));
    m_txtCustomImageTimeout->setObjectName(QStringLiteral("txtCustomImageTimeout"));
    m_optDefaultImageTimeout->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(m_optIgnoreImageTimeout), static_cast<QWidget*>(m_optDefaultImageTimeout),
                       static_cast<QWidget*>(m_optCustomImageTimeout), static_cast<QWidget*>(m_txtCustomImageTimeout)})
        timeoutLayout->addWidget(w);

    for (QWidget* w : {static_cast<QWidget*>(m_chkForceTCP), static_cast<QWidget*>(m_chkIgnoreUDPCheckReply),
                       static_cast<QWidget*>(m_cmdUDPCheck), static_cast<QWidget*>(m_cmdSystemStatus),
                       static_cast<QWidget*>(m_lblUDPStatus), static_cast<QWidget*>(timeout)})
        panel->addWidget(w);
    panel->addStretch();

    // The relay button sits with the session's controls; the unit's status shows or hides it.
    m_mmcmdRelay4 = new QPushButton(tr("Relay"), m_pnlControlButtons);
    m_mmcmdRelay4->setObjectName(QStringLiteral("mmcmdRelay4"));
    m_mmcmdRelay4->setCheckable(true);
    m_mmcmdRelay4->hide();
}

void TfrmController::wireControlTransports()
{
    m_unitStatus = std::make_unique<UnitStatus>(*m_mmcmdRelay4);
    m_localControl = std::make_unique<LocalControl>();

    ControlTransportChoice& t = m_session->transport();
    m_chkForceTCP->setChecked(forceTcp());
    connect(m_chkForceTCP, &QCheckBox::toggled, this, [this](bool on) { setForceTcp(on); });
    connect(m_chkIgnoreUDPCheckReply, &QCheckBox::toggled, this, [&t](bool on) { t.setIgnoreServiceCheckReply(on); });
    connect(m_cmdUDPCheck, &QPushButton::clicked, this, [&t] { t.cmdUDPCheckClick(); });
    connect(m_session.get(), &Session::udpStatusChanged, m_lblUDPStatus, &QLabel::setText);
    connect(m_cmdSystemStatus, &QPushButton::clicked, this, &TfrmController::cmdSystemStatusClick);
    connect(m_mmcmdRelay4, &QPushButton::clicked, this, &TfrmController::mmcmdRelay4Click);

    ImageTimeoutOption& option = m_session->lifecycle().imageTimeoutOption();
    option.setCustomText([this] { return m_txtCustomImageTimeout->text(); });
    connect(m_optIgnoreImageTimeout, &QRadioButton::toggled, this, [&option](bool on) {
        if (on)
            option.setMode(ImageTimeoutOption::Ignore);
    });
    connect(m_optDefaultImageTimeout, &QRadioButton::toggled, this, [&option](bool on) {
        if (on)
            option.setMode(ImageTimeoutOption::UseDefault);
    });
    connect(m_optCustomImageTimeout, &QRadioButton::toggled, this, [&option](bool on) {
        if (on)
            option.setMode(ImageTimeoutOption::UseCustom);
    });

    wireControlHandlers();
}

void TfrmController::wireControlHandlers()
{
    UnitStatus& status = *m_unitStatus;
    const SessionState& facts = m_session->facts();
    status.RelayAvailable = [&facts] {
        return facts.relayAvailable;
    };
    status.ChannelId = [&facts] {
        return facts.channelId;
    };
    status.OnSelectionChanged = [this, &status] {
        m_selection->SystemStatus(status.cameraCount(), status.viewableMask(), status.telemetryMask(),
                                  status.failMask());
    };
    status.OnCameraHints = [this](const std::array<QString, 16>& hints, int cameraCount) {
        for (int camera = 1; camera <= cameraCount; ++camera)
            m_cameraButtons->SetCameraHint(camera, hints[size_t(camera - 1)]);
    };
    ReplyTable& replies = m_session->replies();
    status.RegisterReplies(replies);

    // Discovery answers arrive at the base port, which the UDP server owns: a second socket sharing that
    // port would take some of the datagrams meant for the server.
    m_discovery->setOwnListener(false);
    replies.add(MessageType::Hello, [this](QObject*, int, const Wire::MessageView& m, const QString& from) {
        m_discovery->MyHelloHandler(from, m);
    });

    LocalControl& local = *m_localControl;
    local.PressConnect = [this] {
        m_mmcmdInitialConnection->click();
    };
    local.PressDisconnect = [this] {
        m_mmcmdDisconnect->click();
    };
    local.SetAddress = [this](const QString& text) {
        m_cboIPADDR->setEditText(text);
    };
    local.SetLoginUserName = [this](const QString& text) {
        m_frmLogin->txtUsername()->setText(text);
    };
    local.SetLoginPassword = [this](const QString& text) {
        m_frmLogin->txtPassword()->setText(text);
    };
    local.PressLogin = [this] {
        m_frmLogin->pressLogin();
    };
    local.PressLoginCancel = [this] {
        m_frmLogin->pressCancel();
    };
    local.CameraCount = [&facts] {
        return facts.cameraCount;
    };
    local.ChangeCamera = [this](int camera) {
        m_selection->CamButtonClick(camera);
    };
    local.PressResolution = [this](int resolution) {
        m_selection->ResolutionClick(resolution);
    };
    // Opened without waiting for it: a nested wait inside the UDP server's notification would stop every
    // datagram (unit status, replies, further commands) until the box was closed. A flood of unknown commands
    // gets one box.
    local.ShowMessage = [this](const QString& text) {
        if (m_localControlBox) {
            WriteDebugLine(Diagnostics::General, text + QStringLiteral(" : box already open"));
            return;
        }
        m_localControlBox = MessageBox::open(this, programTitle(), text, QMessageBox::Information);
    };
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
    m_session->SendRelayRequest(0, 2);
}
