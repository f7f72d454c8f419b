#include "app/TfrmController.h"

#include "admin/AdminSession.h"
#include "app/CustomButton.h"
#include "app/SessionWindowView.h"
#include "archive/ui/ArchiveSession.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/ui/TestPanel.h"
#include "diagnostics/ui/TfrmDebug.h"
#include "dialogs/AccessibleButtons.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmLogin.h"
#include "dialogs/TfrmLongInfo.h"
#include "dialogs/TfrmPWOnceChangePassword.h"
#include "dialogs/TfrmYesNo.h"
#include "discovery/Discovery.h"
#include "discovery/RecentAddresses.h"
#include "discovery/ui/UnitListMenus.h"
#include "discovery/ui/UnitLocator.h"
#include "export/TTCPFileClient.h"
#include "export/widgets/FileExportUi.h"
#include "export/widgets/SessionFileExport.h"
#include "i18n/ui/LanguageMenu.h"
#include "layouts/CameraLayout.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/LayoutMenu.h"
#include "layouts/ui/PanelPlacement.h"
#include "layouts/ui/PlaybackPanel.h"
#include "layouts/ui/ScreenView.h"
#include "platform/InstanceRegistry.h"
#include "protocol/Ports.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "protocol/Versions.h"
#include "recording/ui/RecordingUi.h"
#include "search/EventCopy.h"
#include "search/EventSearch.h"
#include "search/PosCopy.h"
#include "search/PosSearch.h"
#include "search/ui/EventPanel.h"
#include "search/ui/TfrmPOS.h"
#include "session/CommandLine.h"
#include "session/ConnectionFile.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/GotoTime.h"
#include "session/LocalControl.h"
#include "session/Session.h"
#include "session/SessionHandOverController.h"
#include "session/SessionTimers.h"
#include "session/StartModes.h"
#include "session/UnitIdentity.h"
#include "session/UnitStatus.h"
#include "settings/StartupSettings.h"
#include "telemetry/TelemetryControl.h"
#include "telemetry/ui/TelemetryPanel.h"
#include "telemetry/ui/TelemetryPlacement.h"
#include "video/TDisplayThread.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TileViewing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QSysInfo>
#include <QVBoxLayout>

using Diagnostics::General;

TfrmController::TfrmController(const QStringList& arguments, QWidget* parent)
    : TfrmController(CommandLine::Parse(arguments), parent)
{}

TfrmController::TfrmController(const CommandLine& commandLine, QWidget* parent)
    : QMainWindow(parent), m_commandLine(commandLine), m_registry(std::make_unique<InstanceRegistry>())
{
    setObjectName(QStringLiteral("frmController"));
    setWindowTitle(programTitle());
    // Before any button exists: a screen reader's action on a toggle button must click it.
    AccessibleButtons::Install();
    buildForm();
    buildMenus();
    // The session comes first: the client display on the video panel shows what its video channel brings.
    m_session = std::make_unique<Session>();
    m_display = std::make_unique<TClientDisplay>(m_panel1, m_session->videoClient());
    m_display->setParent(this);
    createWindows();
    wireCameraSelection();
    wireScreenView();
    attachSession();
    wireTelemetry();
    wireRecording();
    wireHiddenKeys();
    wireStartModes();
    wireUnitLocator();
    wireCustomButton();
    wireAdmin();
    wireEventSearch();
    wireFileExport();
    wireViewing();
    wireArchive();
    wirePosSearch();
    FormCreate();
    wireAudio();
    wireControlTransports();
    wireSessionEnd();
    wireKeyboard();
}

TfrmController::~TfrmController()
{
    // Key presses during teardown must not reach a window that is half gone.
    qApp->removeEventFilter(this);
    // Its player hands pictures to the session's display thread, which goes first.
    m_archive.reset();
}

QString TfrmController::programTitle()
{
    return UnitIdentity::ProgramTitle();
}

bool TfrmController::isLoggedIn() const
{
    // An open archive is the session the camera selection and the transport steer.
    return m_session->isLoggedIn() || archiveOpen();
}

bool TfrmController::isFullScreen() const
{
    return m_screenView && m_screenView->FullScreen();
}

int TfrmController::selectedCamera() const
{
    return m_selection->layout().ActiveCamera();
}

// The mask as the last connect reply or System Status gave it.
quint32 TfrmController::telemetryMask() const
{
    return m_selection->layout().TelemetryMask();
}

bool TfrmController::fullScreen() const
{
    return isFullScreen();
}

bool TfrmController::live() const
{
    return !m_selection->play().Playback();
}

quint16 TfrmController::udpBasePort() const
{
    return m_session->settings().udpBasePort;
}

bool TfrmController::forceTcp() const
{
    return m_session->settings().forceTcp;
}

void TfrmController::setForceTcp(bool on)
{
    m_session->settings().forceTcp = on;
}

void TfrmController::buildForm()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The smallest size with the controls shown is kept by the screen view (wireScreenView).
    resize(MinWidth, MinHeight);

    m_cboIPADDR = new QComboBox(central);
    m_cboIPADDR->setObjectName(QStringLiteral("cboIPADDR"));
    m_cboIPADDR->setEditable(true);
    m_cboIPADDR->setMaxVisibleItems(20);
    m_cboIPADDR->setMinimumWidth(220);
    m_cboIPADDR->setInsertPolicy(QComboBox::NoInsert);
    m_cboIPADDR->setAccessibleName(tr("Unit address"));
    m_cboIPADDR->lineEdit()->setAccessibleName(tr("Unit address"));
    m_mmcmdInitialConnection = new QPushButton(tr("Connect"), central);
    m_mmcmdInitialConnection->setObjectName(QStringLiteral("mmcmdInitialConnection"));
    m_mmcmdDisconnect = new QPushButton(tr("Disconnect"), central);
    m_mmcmdDisconnect->setObjectName(QStringLiteral("mmcmdDisconnect"));
    connect(m_mmcmdInitialConnection, &QPushButton::clicked, this, &TfrmController::mmcmdInitialConnectionClick);
    connect(m_mmcmdDisconnect, &QPushButton::clicked, this, &TfrmController::mmcmdDisconnectClick);

    // Event and Setup follow the unit's version and the user's rights; their windows come later.
    m_mmcmdEvent = new QPushButton(tr("Events"), central);
    m_mmcmdEvent->setObjectName(QStringLiteral("mmcmdEvent"));
    m_mmcmdEvent->setEnabled(false);
    m_mmcmdSetup = new QPushButton(tr("Setup"), central);
    m_mmcmdSetup->setObjectName(QStringLiteral("mmcmdSetup"));
    m_mmcmdSetup->setEnabled(false);
    // Holds the session's controls (transport, resolution, cameras) as their areas arrive.
    m_pnlControlButtons = new QWidget(central);
    m_pnlControlButtons->setObjectName(QStringLiteral("pnlControlButtons"));
    m_pnlControlButtons->setEnabled(false);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_cboIPADDR);
    addressRow->addWidget(m_mmcmdInitialConnection);
    addressRow->addWidget(m_mmcmdDisconnect);
    addressRow->addWidget(m_mmcmdEvent);
    addressRow->addWidget(m_mmcmdSetup);
    addressRow->addStretch();

    // The video panel and the idle picture take turns in the same place.
    auto* videoHost = new QWidget(central);
    m_videoStack = new QStackedLayout(videoHost);
    m_pnlIdle = new QWidget(videoHost);
    m_pnlIdle->setObjectName(QStringLiteral("pnlIdle"));
    m_imgIdle = new QLabel(m_pnlIdle);
    m_imgIdle->setObjectName(QStringLiteral("imgIdle"));
    m_imgIdle->setScaledContents(true);
    m_imgIdle->setGeometry(60, 60, 400, 286);
    m_panel1 = new QWidget(videoHost);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setAutoFillBackground(true);
    QPalette black = m_panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_panel1->setPalette(black);
    m_videoStack->addWidget(m_pnlIdle);
    m_videoStack->addWidget(m_panel1);

    m_pnlTesting = new TestPanel(central);
    m_pnlTesting->setMinimumWidth(180);
    m_pnlTesting->hide();
    buildRelayButton();

    auto* middle = new QHBoxLayout;
    m_pictureColumn = new QVBoxLayout;
    m_pictureColumn->addWidget(videoHost, 1);
    middle->addLayout(m_pictureColumn, 1);
    middle->addWidget(m_pnlControlButtons);
    middle->addWidget(m_pnlTesting);
    m_mainColumn = new QVBoxLayout(central);
    m_mainColumn->addLayout(addressRow);
    m_mainColumn->addLayout(middle, 1);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(m_lblStatus, 1);
}

void TfrmController::buildMenus()
{
    m_layoutMenu = menuBar()->addMenu(tr("&Layout"));
    m_layoutMenu->setObjectName(QStringLiteral("mnuLayout"));
    buildWallMenu();
}

void TfrmController::createWindows()
{
    // Created once, in the order the program has always created them; shown only when needed.
    m_frmYesNo = new TfrmYesNo(this);
    m_frmDebug = std::make_unique<TfrmDebug>();
    connect(m_frmDebug.get(), &TfrmDebug::mciCommandRequested, this, &TfrmController::SendMCICommand);
    m_frmInfo = new TfrmInfo(this);
    m_frmLogin = new TfrmLogin(m_frmInfo, this);
    m_frmLongInfo = new TfrmLongInfo(this);
    m_frmPWOnceChangePassword = new TfrmPWOnceChangePassword(this);
}

void TfrmController::wireCameraSelection()
{
    // The transport, the camera and resolution buttons and the relay share the column beside the pictures.
    m_playbackPanel = new PlaybackPanel(m_pnlControlButtons);
    m_cameraButtons = new CameraButtonPanel(m_pnlControlButtons);
    auto* column = new QVBoxLayout(m_pnlControlButtons);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_playbackPanel);
    column->addWidget(m_cameraButtons);
    column->addWidget(m_mmcmdRelay4);
    column->addStretch();
    // The column keeps its natural width; the pictures take the rest.
    m_pnlControlButtons->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    const LayoutContext& context = *this;
    m_selection = std::make_unique<CameraSelection>(context, m_display.get(), m_cameraButtons, m_playbackPanel, this);
    CameraSelection& s = *m_selection;
    Session& session = *m_session;
    connect(&s, &CameraSelection::imageControlRequested, this, &TfrmController::sendPictureRequest);
    // The lifecycle comes with attachSession: it is looked up when asked for.
    connect(&s, &CameraSelection::channelCloseRequested, &session,
            [&session] { session.lifecycle().SendChannelClose(); });
    connect(&s, &CameraSelection::videoChannelCloseRequested, &session,
            [&session] { session.lifecycle().CloseVideoChannel(); });
    connect(&s, &CameraSelection::videoChannelOpenRequested, &session,
            [&session](bool playback) { session.lifecycle().ReopenVideoChannel(playback); });
    connect(&s, &CameraSelection::tcpControlCloseRequested, &session,
            [&session] { session.transport().CloseForReopen(); });
    connect(&s, &CameraSelection::tcpControlOpenRequested, &session,
            [&session] { session.transport().ReopenAfterLogin(); });
    connect(&s, &CameraSelection::freshConnectionCleared, &session,
            [&session] { session.videoClient().FreshConnection = 0; });
    connect(&s, &CameraSelection::posTextCleared, this, [this] {
        if (m_frmPOS)
            m_frmPOS->ClearText();
    });
    connect(&s, &CameraSelection::telemetryControlsShown, this, [this](bool show) {
        if (!m_telemetry)
            return;
        m_telemetry->DisplayTelemetryControls(show);
        // Nor does the full-screen preset echo show for a user the unit refuses telemetry to.
        if (!m_session->facts().hasRight(SessionState::Telem))
            if (QLabel* label = m_display->presetLabel())
                label->hide();
    });
    connect(&s, &CameraSelection::warningRequested, this, [this](const QString& caption, const QString& text) {
        MessageBox::show(this, caption, text, QMessageBox::Warning);
    });
    connect(&s, &CameraSelection::infoRequested, m_frmInfo, &TfrmInfo::ShowMessage);
    // The Layout menu's items follow the layout.
    m_layoutItems = new LayoutMenu(m_layoutMenu, s, *m_display);
    s.ResetForNewConnection();
}

void TfrmController::attachSession()
{
    SessionWindowView::Widgets widgets;
    widgets.window = this;
    widgets.address = m_cboIPADDR;
    widgets.login = m_frmLogin;
    widgets.newPassword = m_frmPWOnceChangePassword;
    widgets.info = m_frmInfo;
    widgets.event = m_mmcmdEvent;
    widgets.setup = m_mmcmdSetup;
    widgets.controls = m_pnlControlButtons;
    widgets.videoStack = m_videoStack;
    widgets.idle = m_pnlIdle;
    widgets.video = m_panel1;
    widgets.display = m_display.get();
    widgets.screen = m_screenView;
    widgets.status = m_lblStatus;
    m_sessionView = std::make_unique<SessionWindowView>(widgets);
    m_session->attach(*m_sessionView, *m_selection, *m_registry);
    // Never silent: without the port the viewer hears no replies, local commands or hand-overs, and a shared
    // one gives each of the two viewers only some of them.
    connect(m_session.get(), &Session::udpPortUnavailable, this, [this](quint16 port) {
        m_sessionView->showUdpPortTrouble(SessionWindowView::UdpPortTrouble::Unavailable, port);
    });
    connect(m_session.get(), &Session::udpPortShared, this, [this](quint16 port) {
        m_sessionView->showUdpPortTrouble(SessionWindowView::UdpPortTrouble::Shared, port);
    });
}

void TfrmController::wireTelemetry()
{
    const TelemetryView& view = *this;
    m_telemetry = std::make_unique<TelemetryControl>(*m_session, view);
    TelemetryControl& t = *m_telemetry;
    connect(m_session.get(), &Session::controlChannelAccepted, &t, &TelemetryControl::ControlChannelAccepted);
    // Beside the pictures, before the session's controls; under those controls when the window is narrow.
    m_pnlTelemetry = new TelemetryPanel(t, centralWidget());
    auto* controlsColumn = qobject_cast<QBoxLayout*>(m_pnlControlButtons->layout());
    for (int i = 0; i < m_mainColumn->count() && controlsColumn; ++i)
        if (auto* row = qobject_cast<QBoxLayout*>(m_mainColumn->itemAt(i)->layout());
            row && row->indexOf(m_pnlControlButtons) >= 0)
            new TelemetryPlacement(*m_pnlTelemetry, *this, *row, *m_pnlControlButtons, *controlsColumn);
    connect(&t, &TelemetryControl::presetNumberChanged, this, [this](const QString& number) {
        if (QLabel* label = m_display->presetLabel())
            label->setText(number);
    });
    connect(&t, &TelemetryControl::conversionFailed, this,
            [this](const QString& text) { MessageBox::show(this, programTitle(), text, QMessageBox::Warning); });
    // The connect reply has set the telemetry mask: the panel follows as soon as the session is up.
    connect(m_session.get(), &Session::loginStateChanged, this, [this](int state) {
        if (state == SessionState::LoggedIn)
            m_selection->Apply(LayoutEffects{{LayoutEffect::CheckTelemetryEnabled}});
        else
            m_telemetry->DisplayTelemetryControls(false);
    });
}

bool TfrmController::telemetryKey(QEvent* event)
{
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken keys reach the key press rather than a shortcut.
        if (!m_telemetry->TakesKey(key->key(), keypad))
            return false;
        event->accept();
        return true;
    case QEvent::KeyPress:
        return m_telemetry->KeyDown(key->key(), keypad);
    case QEvent::KeyRelease:
        // A held key's repeats come as releases and presses; only the real release counts.
        if (key->isAutoRepeat())
            return m_telemetry->TakesKey(key->key(), keypad);
        return m_telemetry->KeyUp(key->key());
    default:
        return false;
    }
}

void TfrmController::wireFileExport()
{
    auto session = std::make_unique<SessionFileExport>(*m_session);
    m_fileExport = new FileExportUi(*this, m_frmInfo, m_frmLogin, *session);
    // Owned by the file export, so it outlives the workflow that asks it.
    session.release()->setParent(m_fileExport);
    connect(m_session.get(), &Session::loginStateChanged, m_fileExport, [this](int state) {
        if (state == SessionState::LoggedIn)
            m_fileExport->unitConnected(m_session->facts().unitTime.toU64());
    });
    connect(m_fileExport, &FileExportUi::pausePicturesRequested, this, [this] {
        // The picture toolbar's Pause, which also leaves live pictures for paused playback.
        m_selection->PauseClick(true);
        // Every tile of the layout says why it stands still and how to get the pictures back.
        const int mode = qBound(0, m_display->displayMode(), Layouts::DisplayModeCount - 1);
        for (int tile = 1; tile <= CameraLayout::TileCount(mode); ++tile) {
            m_display->setTileTitle(tile, tr("Video disabled"));
            m_display->setTileStatus(tile, tr("Press Live to re-start"));
        }
    });
    ExportWorkflow& workflow = m_fileExport->workflow();
    ConnectionLifecycle& life = m_session->lifecycle();
    // Disconnecting and closing ask about a running export and cancel it.
    life.setRunningExport(*new WorkflowRunningExport(workflow, m_fileExport));
    // The event list's Copy asks the unit for the event's footage and exports it.
    auto* copy = new EventCopy(*m_session, workflow, this);
    connect(m_eventSearch.get(), &EventSearch::copyRequested, copy, &EventCopy::cmdEventCopyClick);
    connect(copy, &EventCopy::notice, m_frmInfo, &TfrmInfo::ShowMessage);
    // The File Export submenu heads the picture menu.
    m_popupCameras->insertMenu(m_popupCameras->actions().value(0), m_fileExport->menu());
    // The user's own Export word (File Export and Copy) follows the Setup window's changes at once.
    connect(m_admin.get(), &AdminSession::ownExportChanged, this,
            [this](bool granted) { m_session->setOwnRight(SessionState::Export, granted); });
}

void TfrmController::wireHiddenKeys()
{
    connect(&m_hiddenKeys, &HiddenKeys::showDebugWindow, this, &TfrmController::ShowDebugWindow);
    connect(&m_hiddenKeys, &HiddenKeys::showTestPanel, this, &TfrmController::ShowTestPanel);
    // Nothing confines the cursor on this platform, so freeCursor has nothing to free.
    connect(&m_hiddenKeys, &HiddenKeys::connectPressed, m_mmcmdInitialConnection, &QPushButton::click);
    // Key preview: the hidden keys work whichever control of the window has the focus.
    qApp->installEventFilter(this);
}

void TfrmController::FormCreate()
{
    QMenu* language = menuBar()->addMenu(tr("Language"));
    language->setObjectName(QStringLiteral("mnuLanguage"));
    auto* languages = new LanguageMenu(language, m_frmInfo);
    // The title's port trouble carries a number, which no catalogue holds; the choice is remembered.
    connect(languages, &LanguageMenu::languageChanged, this, [this](const QString& code) {
        m_sessionView->retranslateTitleStatus();
        StartupSettings(m_paths).storeLanguage(code);
    });
    connect(languages, &LanguageMenu::switched, this, &TfrmController::languageSwitched);

    // The switches as the command line found them; the test panel's box can change force-TCP later.
    m_session->settings().forceTcp = m_commandLine.forceTcp();
    m_session->settings().audioEnabled = m_commandLine.audioEnabled();

    m_session->listen(m_registry->registerInstance(programTitle()));
    QGuiApplication::setApplicationDisplayName(m_registry->title());

    const StartupSettings settings(m_paths);
    const auto accounts = settings.loginTestAccounts();
    m_frmLogin->setTestAccounts({accounts[0].first, accounts[0].second}, {accounts[1].first, accounts[1].second});
}

void TfrmController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmController::FormShow()
{
    const StartupSettings settings(m_paths);
    if (!RecentAddresses(m_paths.recentStorePath()).EnsureRegistryKeysArePresent())
        WriteDebugLine(General, QStringLiteral("Could not create registry key SOFTWARE\\QX\\VQRC"));
    settings.writeInformationEntry(programTitle(), UnitIdentity::FormatVersion(Versions::ViewerVersion));

    m_sessionView->showVideo(false);

    WriteDebugLine(General, QStringLiteral("Windows version = ") + QSysInfo::prettyProductName());
    const QScreen* screen = this->screen();
    const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    WriteDebugLine(General, QStringLiteral("Font size = %1ppi").arg(ppi));
    WriteDebugLine(General, ppi == 96 ? QStringLiteral("System Font is standard small font")
                                      : QStringLiteral("System Font not standard font - adjusting"));

    if (const QString idle = m_paths.idlePicturePath(); !idle.isEmpty())
        m_imgIdle->setPixmap(QPixmap(idle));
    m_imgIdle->show();

    const CommandLine& commandLine = m_commandLine;
    WriteDebugLine(General, QStringLiteral("Auto connect is enabled in this build"));
    logArguments(commandLine);
    WriteDebugLine(General, QStringLiteral("Auto connect in live is enabled in this build"));
    logArguments(commandLine);
    // A connection file named on the command line goes first, then a session verb.
    const QString connectionFilePath = commandLine.connectionFilePath();
    const ConnectionFile connectionFile =
        connectionFilePath.isEmpty() ? ConnectionFile() : ConnectionFile::Read(connectionFilePath);
    if (connectionFile.isRead())
        startRequested(connectionFile.request());
    else if (commandLine.outcome() == CommandLine::Outcome::Session) {
        m_session->startModes().setLayoutAfterConnect(commandLine.layoutAfterConnect());
        startRequested(commandLine.request());
    } else if (const QString archive = commandLine.archiveFilePath(); !archive.isEmpty()) {
        openArchive(archive);
    }
    WriteDebugLine(General, QStringLiteral("Drop files facility is enabled in this build"));
    m_discovery->setPorts(udpBasePort(), Ports::DefaultUnitPort);
    m_discovery->LocateUnitsOnSubnet();
}

void TfrmController::logArguments(const CommandLine& commandLine)
{
    // Through the command line's own lines: a password given there never reaches the log.
    for (const QString& line : commandLine.parameterLogLines())
        WriteDebugLine(General, line);
}

void TfrmController::wireStartModes()
{
    connect(&m_session->lifecycle(), &ConnectionLifecycle::addressUsed, this, [this](const QString& address) {
        RecentAddresses(m_paths.recentStorePath()).StoreAddressInRegistry(address);
        reloadRecentAddresses();
    });
    setAcceptDrops(true);
    reloadRecentAddresses(false);
}

void TfrmController::wireUnitLocator()
{
    m_discovery = std::make_unique<Discovery>(this);
    // Not modal: the first discovery runs as the window opens, and nothing waits for the operator's answer.
    connect(m_discovery.get(), &Discovery::failed, this,
            [this](const QString& text) { MessageBox::open(this, programTitle(), text, QMessageBox::Information); });
    auto* side = new QWidget(centralWidget());
    side->setObjectName(QStringLiteral("pnlLocalUnits"));
    // A few lines of units: the pictures keep the room.
    side->setMaximumHeight(120);
    // Under the address row, above the pictures.
    m_mainColumn->insertWidget(1, side);
    const bool dayBeforeMonth = GotoTime::DateOrder() == GotoTime::DayMonthYear;
    m_unitLocator = std::make_unique<UnitLocator>(*m_discovery, m_paths.settingsFilePath(), dayBeforeMonth, side, this);
    connect(m_unitLocator.get(), &UnitLocator::addressChosen, m_cboIPADDR, &QComboBox::setEditText);
    connect(m_unitLocator.get(), &UnitLocator::connectRequested, this, &TfrmController::reconnect);
    m_mmcmdDiscover = new QPushButton(tr("Favorites"), centralWidget());
    m_mmcmdDiscover->setObjectName(QStringLiteral("mmcmdDiscover"));
    PanelPlacement::insertAfter(m_cboIPADDR, m_mmcmdDiscover);
    connect(m_mmcmdDiscover, &QPushButton::clicked, m_unitLocator.get(), &UnitLocator::ShowLocator);
    // Full-screen view shows the pictures only.
    m_screenView->AddControls({side, m_mmcmdDiscover, m_unitLocator.get()});
    m_unitListMenus = new UnitListMenus(*m_unitLocator, m_cboIPADDR, m_unitLocator.get());
    connect(m_unitListMenus, &UnitListMenus::connectRequested, this, &TfrmController::reconnect);

    // Tab as the eye reads: the address row left to right, then the list options and the list under it.
    QWidget* const order[] = {m_cboIPADDR,
                              m_mmcmdDiscover,
                              m_mmcmdInitialConnection,
                              m_mmcmdDisconnect,
                              m_mmcmdEvent,
                              m_mmcmdSetup,
                              m_unitLocator->optName(),
                              m_unitLocator->optAddress(),
                              m_unitLocator->lstLocalUnits(),
                              m_unitLocator->lstDisplayFav()};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TfrmController::wireCustomButton()
{
    // It shares the relay's place among the session's controls.
    m_customButton = new CustomButton(m_pnlControlButtons, this);
    PanelPlacement::insertAfter(m_mmcmdRelay4, m_customButton->mmcmdCustom());
    connect(m_customButton, &CustomButton::disconnectRequested, this, &TfrmController::mmcmdDisconnectClick);
    connect(m_customButton, &CustomButton::minimiseRequested, this, &QWidget::showMinimized);
    connect(&m_session->startModes(), &StartModes::startRequestChanged, m_customButton, &CustomButton::Define);
    connect(m_session.get(), &Session::loginStateChanged, m_customButton,
            [button = m_customButton](int state) { button->SessionChanged(state == SessionState::LoggedIn); });
}

void TfrmController::wireEventSearch()
{
    m_eventSearch = std::make_unique<EventSearch>(*m_session);
    // Over the session's controls beside the pictures, so that opening it keeps the window's size.
    m_pnlEvents = new EventPanel(*m_eventSearch, centralWidget());
    m_pnlEvents->hide();
    m_pnlEvents->floatOver(*m_pnlControlButtons);
    EventSearch& search = *m_eventSearch;
    connect(m_mmcmdEvent, &QPushButton::clicked, &search, &EventSearch::cmdEventClick);
    connect(&search, &EventSearch::openRequested, m_selection.get(), &CameraSelection::OpenForEvents);
    connect(&search, &EventSearch::replayRequested, m_selection.get(), &CameraSelection::ReplayEvent);
    connect(&search, &EventSearch::closeRequested, m_selection.get(), &CameraSelection::CloseEvents);
    connect(&search, &EventSearch::notice, m_frmInfo, &TfrmInfo::ShowMessage);
}

void TfrmController::wirePosSearch()
{
    ExportWorkflow& workflow = m_fileExport->workflow();
    m_posSearch = std::make_unique<PosSearch>(*m_session, workflow);
    PosSearch& search = *m_posSearch;
    // A window of its own, created once and shown and hidden.
    m_frmPOS = new TfrmPOS(search, this);
    connect(&search, &PosSearch::notice, m_frmInfo, &TfrmInfo::ShowMessage);
    // The search pauses the full layout (entering playback from live) and gives the play controls back.
    connect(&search, &PosSearch::openRequested, m_selection.get(), &CameraSelection::OpenForEvents);
    connect(&search, &PosSearch::openRequested, m_selection.get(), &CameraSelection::CloseEvents);
    connect(&search, &PosSearch::replayRequested, m_selection.get(), &CameraSelection::ReplayEvent);
    connect(&search, &PosSearch::pauseRequested, m_selection.get(),
            [selection = m_selection.get()] { selection->PauseClick(false); });
    auto* copy = new PosCopy(*m_session, search, workflow, this);
    Q_UNUSED(copy);

    // The picture stream's text goes to the upper pane; the armed keyword pauses the replay.
    TDisplayThread& thread = m_session->videoClient().displayThread();
    connect(&thread, &TDisplayThread::posTextCleared, m_frmPOS, &TfrmPOS::ClearText);
    connect(&thread, &TDisplayThread::posText, m_frmPOS, &TfrmPOS::ShowText);
    connect(&thread, &TDisplayThread::pausedOnKeyword, &search, &PosSearch::PauseOnKeyword);
    connect(&search, &PosSearch::keywordArmed, this, [&thread](const QString& keyword) {
        if (keyword.isEmpty())
            thread.posKeyword().disarm();
        else
            thread.posKeyword().arm(keyword);
    });

    // "Text" in the picture menu, while the unit offers POS text to this user.
    m_mnuPOS = new QAction(tr("Text"), m_popupCameras);
    m_mnuPOS->setObjectName(QStringLiteral("mnuPOS"));
    m_mnuPOS->setVisible(false);
    m_popupCameras->insertAction(m_popupCameras->actions().value(1), m_mnuPOS);
    connect(m_mnuPOS, &QAction::triggered, this, [this] { m_frmPOS->OpenBeside(this); });
    m_archive->setTextWindow(m_frmPOS, m_mnuPOS);
    connect(&search, &PosSearch::availabilityChanged, this, [this](bool available) {
        m_mnuPOS->setVisible(available);
        if (!available)
            m_frmPOS->hide();
    });
}

void TfrmController::wireArchive()
{
    QMenu* file = new QMenu(tr("&File"), this);
    file->setObjectName(QStringLiteral("mnuFile"));
    menuBar()->insertMenu(m_layoutMenu->menuAction(), file);
    m_archive = std::make_unique<ArchiveSession>(ArchiveSession::Parts{.window = this,
                                                                       .session = m_session.get(),
                                                                       .view = m_sessionView.get(),
                                                                       .selection = m_selection.get(),
                                                                       .display = m_display.get(),
                                                                       .playback = m_playbackPanel,
                                                                       .timeline = m_timeline,
                                                                       .screen = m_screenView,
                                                                       .event = m_mmcmdEvent,
                                                                       .setup = m_mmcmdSetup},
                                                 file);
}

void TfrmController::openArchive(const QString& path)
{
    m_archive->open(path);
}

void TfrmController::closeArchive()
{
    m_archive->close();
}

bool TfrmController::archiveOpen() const
{
    return m_archive && m_archive->isOpen();
}

OpenArchive* TfrmController::archive() const
{
    return m_archive ? m_archive->archive() : nullptr;
}

void TfrmController::sendPictureRequest(const Messages::ImageControlRequest& request)
{
    if (!m_archive || !m_archive->play(request))
        m_session->transport().sendImageControlRequest(m_session->facts().channelId, request);
}

void TfrmController::startRequested(const SessionRequest& request)
{
    if (m_session->handOver().offerHandOver(request)) {
        // The running viewer has the session now; this one ends once it has read the request.
        connect(&m_session->handOver(), &SessionHandOverController::handedOver, this, &TfrmController::close,
                Qt::SingleShotConnection);
        return;
    }
    m_session->startModes().start(request);
}

void TfrmController::reloadRecentAddresses(bool keepTyped)
{
    const QString typed = m_cboIPADDR->currentText();
    m_cboIPADDR->clear();
    m_cboIPADDR->addItems(RecentAddresses(m_paths.recentStorePath()).GetListOfPreviousConnections());
    if (keepTyped)
        m_cboIPADDR->setEditText(typed);
    else if (m_cboIPADDR->count() > 0)
        m_cboIPADDR->setCurrentIndex(0);
    else
        m_cboIPADDR->setEditText(QStringLiteral("127.0.0.1"));
}

void TfrmController::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmController::dropEvent(QDropEvent* event)
{
    // Only the first dropped file counts.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    if (CommandLine::IsArchiveName(path)) {
        event->acceptProposedAction();
        openArchive(path);
        activateWindow();
        raise();
    } else if (m_session->startModes().dropConnectionFile(path)) {
        event->acceptProposedAction();
    }
}

void TfrmController::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    saveRememberedChoices();
    FormClose();
    event->accept();
    m_frmDebug->hide();
    Q_EMIT closed();
}

bool TfrmController::FormCloseQuery()
{
    ConnectionLifecycle& life = m_session->lifecycle();
    if (!life.isExportRunning())
        return true;
    const bool proceed = MessageBox::askLosingWork(this, tr("File export in progress"),
                                                   tr("Closing this application will cancel current file export") +
                                                       QStringLiteral("\n\n") + tr("Do you wish to continue?"));
    if (proceed)
        life.cancelExport();
    return proceed;
}

void TfrmController::FormClose()
{
    mmcmdDisconnectClick();
    // A clip still running is finished.
    m_recording->control().StopAVI();
}

void TfrmController::mmcmdInitialConnectionClick()
{
    m_session->lifecycle().mmcmdInitialConnectionClick();
}

void TfrmController::mmcmdDisconnectClick()
{
    m_session->lifecycle().mmcmdDisconnectClick();
}

void TfrmController::reconnect()
{
    mmcmdDisconnectClick();
    mmcmdInitialConnectionClick();
}

void TfrmController::ShowDebugWindow()
{
    m_frmDebug->show();
    m_frmDebug->raise();
}

void TfrmController::ShowTestPanel()
{
    m_pnlTesting->show();
}

bool TfrmController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate && watched == this && m_telemetry)
        m_telemetry->ReleaseHeldKeys();
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (keyEvent && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress && m_hiddenKeys.keyDown(key->key(), key->modifiers()))
            return true;
        if (m_telemetry && telemetryKey(event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
