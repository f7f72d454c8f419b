// The main window's control-message wiring: both transports, their handler slots, the unit status
// handlers, local control, the one-second tick and the test panel's transport and time-out controls.
#include "app/CameraButtonPanel.h"
#include "app/CameraSelection.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "app/LocalControl.h"
#include "app/MessageBox.h"
#include "session/SessionHandOverController.h"
#include "session/SessionTimers.h"
#include "app/TfrmController.h"
#include "app/TfrmLogin.h"
#include "app/UnitStatus.h"
#include "diagnostics/DebugLog.h"
#include "discovery/Discovery.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "video/TClientDisplay.h"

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
    m_udp = std::make_unique<TUDPMessageServer>(this);
    m_udp->OnMessageBox = [this](const QString& text) {
        MessageBox::show(this, programTitle(), text, QMessageBox::Information);
    };
    m_udp->Initialise(0, m_udpBasePort);
    m_tcpControl = std::make_unique<TTCPControlClient>(this, m_udp->OnMessageBox);
    m_tcpControl->Control().debugLog = &Diagnostics::DebugLog::instance();

    auto transport = std::make_unique<ControlTransportChoice>(*m_udp, *m_tcpControl);
    m_controlTransport = transport.get();
    m_timers = new SessionTimers(this);
    m_unitStatus = std::make_unique<UnitStatus>(*m_mmcmdRelay4);
    m_localControl = std::make_unique<LocalControl>();

    ControlTransportChoice& t = *m_controlTransport;
    ConnectionLifecycle& life = *m_lifecycle;
    t.IsLoggedIn = [&life] {
        return life.isLoggedIn();
    };
    t.UnitVersion = [&life] {
        return life.session().unitVersion;
    };
    t.UserName = [&life] {
        return life.session().userName;
    };
    t.UnitTcpPort = [&life] {
        return life.session().unitPort;
    };
    t.ForceTcp = [this] {
        return m_forceTcp;
    };
    t.ArmServiceCheck = [this] {
        m_timers->countdowns().arm(m_timers->serviceCheck());
    };
    t.DisarmServiceCheck = [this] {
        m_timers->countdowns().disarm(m_timers->serviceCheck());
    };
    t.ShowUdpStatus = [this](const QString& text) {
        m_lblUDPStatus->setText(text);
    };
    m_timers->OnServiceCheckExpired = [&t] {
        t.ServiceCheckExpired();
    };

    life.setControlRequests(std::move(transport));
    life.OnSetLocalBroadcastPort = [this](quint16 port) {
        m_udp->SetLocalBroadcastPort(port);
    };
    life.OnControlTransportChosen = [&t](bool tcp) {
        t.TransportChosen(tcp);
    };
    life.OnOpenTCPControlChannel = [&t] {
        t.OpenTCPControlChannel();
    };
    life.OnCloseTCPControlChannel = [&t] {
        t.SessionEnded();
    };
    life.OnDisarmCountdowns = [this] {
        m_timers->countdowns().disarmAll();
    };
    connect(&life, &ConnectionLifecycle::loginStateChanged, this, [&t](int state) {
        if (state == SessionState::LoggedIn)
            t.SessionLoggedIn();
    });

    m_chkForceTCP->setChecked(m_forceTcp);
    connect(m_chkForceTCP, &QCheckBox::toggled, this, [this](bool on) { m_forceTcp = on; });
    connect(m_chkIgnoreUDPCheckReply, &QCheckBox::toggled, this, [&t](bool on) { t.setIgnoreServiceCheckReply(on); });
    connect(m_cmdUDPCheck, &QPushButton::clicked, this, [&t] { t.cmdUDPCheckClick(); });
    connect(m_cmdSystemStatus, &QPushButton::clicked, this, &TfrmController::cmdSystemStatusClick);
    connect(m_mmcmdRelay4, &QPushButton::clicked, this, &TfrmController::mmcmdRelay4Click);

    ImageTimeoutOption& option = life.imageTimeoutOption();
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
    ControlTransportChoice& t = *m_controlTransport;
    ConnectionLifecycle& life = *m_lifecycle;
    status.RelayAvailable = [&life] {
        return life.session().relayAvailable;
    };
    status.ChannelId = [&life] {
        return life.session().channelId;
    };
    status.OnSelectionChanged = [this, &status] {
        m_selection->SystemStatus(status.cameraCount(), status.viewableMask(), status.telemetryMask(),
                                  status.failMask());
    };
    status.OnCameraHints = [this](const std::array<QString, 16>& hints, int cameraCount) {
        for (int camera = 1; camera <= cameraCount; ++camera)
            m_cameraButtons->SetCameraHint(camera, hints[size_t(camera - 1)]);
    };

    using ControlTransport::MessageHandler;
    const MessageHandler systemStatus = [&status](QObject*, int tr, const Wire::MessageView& m, const QString& a) {
        status.MySystemStatusHandler(tr, m, a);
    };
    const MessageHandler imageControlReply = [&status](QObject*, int tr, const Wire::MessageView&, const QString&) {
        status.MyImageControlReplyHandler(tr);
    };
    const MessageHandler mciReply = [&status](QObject*, int tr, const Wire::MessageView& m, const QString&) {
        status.MyMCIReplyHandler(tr, m);
    };
    const MessageHandler msgFail = [&status](QObject*, int tr, const Wire::MessageView& m, const QString&) {
        status.MyMsgFailHandler(tr, m);
    };
    const MessageHandler relayReply = [&status](QObject*, int tr, const Wire::MessageView&, const QString&) {
        status.MyRelayReplyHandler(tr);
    };
    const MessageHandler ignored = [](QObject*, int, const Wire::MessageView&, const QString&) {
    };

    // What changes the viewer's state is taken over UDP only from the session's unit: any other host could
    // send datagrams to the base port.
    const auto fromSessionUnit = [&life](const char* name, const MessageHandler& handler) -> MessageHandler {
        return [&life, name, handler](QObject* sender, int tr, const Wire::MessageView& m, const QString& from) {
            if (!life.isSessionUnit(from)) {
                WriteDebugLine(Diagnostics::BoundsCheck,
                               QStringLiteral("UDP : %1 from %2 ignored - not the unit of this session")
                                   .arg(QLatin1String(name), from));
                return;
            }
            handler(sender, tr, m, from);
        };
    };
    m_udp->Handlers[TUDPMessageServer::SystemStatusSlot] = fromSessionUnit("SystemStatus", systemStatus);
    m_udp->Handlers[TUDPMessageServer::ImageControlReplySlot] = imageControlReply;
    m_udp->Handlers[TUDPMessageServer::MCIReplySlot] = mciReply;
    m_udp->Handlers[TUDPMessageServer::MsgFailSlot] = msgFail;
    m_udp->Handlers[TUDPMessageServer::RelayReplySlot] = relayReply;
    m_udp->Handlers[TUDPMessageServer::IgnoredNoticeSlot] = ignored;
    m_udp->Handlers[TUDPMessageServer::ServiceCheckReplySlot] =
        fromSessionUnit("ServiceCheckReply", [&t](QObject*, int tr, const Wire::MessageView&, const QString&) {
            t.MyServiceCheckReplyHandler(tr);
        });
    // Discovery answers and hand-over requests arrive at the base port, which the server owns: a second
    // socket sharing that port would take some of the datagrams meant for the server.
    m_discovery->setOwnListener(false);
    m_udp->Handlers[TUDPMessageServer::HelloSlot] = [this](QObject*, int, const Wire::MessageView& m,
                                                           const QString& from) {
        m_discovery->MyHelloHandler(from, m);
    };
    m_udp->Handlers[TUDPMessageServer::ChangeSessionRequestSlot] = [this](QObject*, int, const Wire::MessageView& m,
                                                                          const QString& from) {
        m_handOver->MyChangeSessionRequestHandler(from, m);
    };
    const auto tcpSlot = [this](quint32 type) -> MessageHandler& {
        return m_tcpControl->Handlers[size_t(TTCPControlClient::SlotForType(type))];
    };
    tcpSlot(12) = systemStatus;
    tcpSlot(10) = imageControlReply;
    tcpSlot(21) = mciReply;
    tcpSlot(22) = msgFail;
    tcpSlot(77) = relayReply;
    tcpSlot(79) = ignored;
    m_tcpControl->OnTCPControlConnectReject = [&t](QObject*, int, const Wire::MessageView& m, const QString&) {
        t.MyTCPControlConnectRejectHandler(m);
    };
    m_tcpControl->OnTCPControlConnectReply = [&t](QObject*, int, const Wire::MessageView& m, const QString&) {
        t.MyTCPControlConnectReplyHandler(m);
    };
    m_tcpControl->OnTCPControlError = [&t](TTCPControlClient&, const QString& text) {
        t.MyTCPControlErrorHandler(text);
    };
    m_tcpControl->OnTCPControlMessageReceived = [](TTCPControlClient&) {
        WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPControlMessageReceivedHandler()"));
    };
    m_tcpControl->OnClassDebug = [](int level, const QString& text) {
        WriteDebugLine(level, text);
    };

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
    local.CameraCount = [&life] {
        return life.session().cameraCount;
    };
    local.ChangeCamera = [this](int camera) {
        m_selection->CamButtonClick(camera);
    };
    local.PressResolution = [this](int resolution) {
        m_selection->ResolutionClick(resolution);
    };
    local.ShowMessage = [this](const QString& text) {
        MessageBox::show(this, programTitle(), text, QMessageBox::Information);
    };
    m_udp->OnLocalCommand = [&local](quint32 command, const QByteArray& argument, const QHostAddress&) {
        local.ExecuteLocalCommand(command, argument);
    };
}

void TfrmController::cmdSystemStatusClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdSystemStatusClick()"));
    m_lifecycle->controlRequests().sendSystemStatusRequest(m_lifecycle->session().channelId);
}

void TfrmController::SendMCICommand(const QString& text)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("SendMCICommand()"));
    if (!m_controlTransport->canSend("MCICommand"))
        return;
    m_controlTransport->sender().SendMCICommand(m_controlTransport->unitAddress(), m_lifecycle->session().channelId,
                                                Messages::MCICommand{text.toLatin1()});
}

void TfrmController::mmcmdRelay4Click()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdRelay4Click()"));
    if (!m_controlTransport->canSend("RelayRequest"))
        return;
    m_controlTransport->sender().SendRelayRequest(m_controlTransport->unitAddress(), m_lifecycle->session().channelId,
                                                  Messages::RelayRequest{0, 2});
}
