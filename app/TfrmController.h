#pragma once

#include "app/CommandLine.h"
#include "app/HiddenKeys.h"
#include "platform/ConfigPaths.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QActionGroup;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class ControlTransportChoice;
class LocalControl;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class SessionTimers;
class TTCPControlClient;
class TUDPMessageServer;
class UnitStatus;
class ConnectionLifecycle;
class InstanceRegistry;
class Discovery;
class SessionHandOverController;
class UnitLocator;
class UnitListMenus;
class CustomButton;
class StartModes;
class TClientDisplay;
class TfrmDebug;
class TfrmInfo;
class TfrmLogin;
class TfrmLongInfo;
class TfrmPWOnceChangePassword;
class TfrmYesNo;
struct SessionRequest;
class CameraButtonPanel;
class CameraPopupMenu;
class CameraSelection;
class PlaybackPanel;
class ScreenView;

// The main window. It owns the long-lived parts of the viewer and wires them together; what each area
// does lives in that area's class, and the window's handlers only pass the call on.
class TfrmController : public QMainWindow
{
    Q_OBJECT

Q_SIGNALS:
    // Connect and Disconnect were pressed (the connection lifecycle subscribes).
    void connectClicked();
    void disconnectClicked();
    // The window has closed for good; the program ends.
    void closed();

public:
    static constexpr int MinWidth = 780;
    static constexpr int MinHeight = 580;
    static constexpr quint32 ViewerVersion = 0x202002;
    static QString programTitle() { return QStringLiteral("Vidora"); }

    // Closing asks before cancelling a running file export; the export workflow fills these in.
    std::function<bool()> IsFileExportRunning;
    std::function<void()> CancelFileExport;

    // The command line as the program parsed it once at start.
    explicit TfrmController(const CommandLine& commandLine, QWidget* parent = nullptr);
    // `arguments` is the command line, program path first (QCoreApplication::arguments() in the program).
    explicit TfrmController(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmController() override;

    void mmcmdInitialConnectionClick();
    void mmcmdDisconnectClick();
    void DisplayVideoWindow(bool show);
    // The controls that only work in a session (playback, resolution, cameras) follow it.
    void EnableControlButtons(bool enable);
    // Ticks the layout menu's item of a layout without acting on it.
    void CheckLayoutItem(int mode);
    void ShowDebugWindow();
    void ShowTestPanel();

    QString applicationTitle() const { return m_applicationTitle; }
    quint16 udpBasePort() const { return m_udpBasePort; }
    int instanceNumber() const;
    QString unitAddress() const;
    bool forceTcp() const { return m_forceTcp; }
    void setForceTcp(bool on) { m_forceTcp = on; }
    bool audioEnabled() const { return m_audioEnabled; }
    bool isLoggedIn() const;
    ConnectionLifecycle& connectionLifecycle() const { return *m_lifecycle; }
    CameraSelection& cameraSelection() const { return *m_selection; }
    CameraButtonPanel* cameraButtons() const { return m_cameraButtons; }
    PlaybackPanel* playbackPanel() const { return m_playbackPanel; }
    StartModes& startModes() const { return *m_startModes; }
    SessionHandOverController& sessionHandOver() const { return *m_handOver; }
    Discovery& discovery() const { return *m_discovery; }
    UnitLocator* unitLocator() const { return m_unitLocator; }
    UnitListMenus* unitListMenus() const { return m_unitListMenus; }
    CustomButton* customButton() const { return m_customButton; }
    QPushButton* mmcmdDiscover() const { return m_mmcmdDiscover; }
    // Fills the address box's drop-down with the recent addresses, most recent first.
    // keepTyped: the box keeps its text (after a connect); otherwise it shows the most recent address, and
    // stays empty without one (Connect then asks for a unit rather than trying this machine).
    void reloadRecentAddresses(bool keepTyped = true);

    TClientDisplay* clientDisplay() const { return m_display.get(); }
    TfrmInfo* frmInfo() const { return m_frmInfo; }
    TfrmLongInfo* frmLongInfo() const { return m_frmLongInfo; }
    TfrmYesNo* frmYesNo() const { return m_frmYesNo; }
    TfrmLogin* frmLogin() const { return m_frmLogin; }
    TfrmPWOnceChangePassword* frmPWOnceChangePassword() const { return m_frmPWOnceChangePassword; }
    TfrmDebug* frmDebug() const { return m_frmDebug.get(); }
    QComboBox* cboIPADDR() const { return m_cboIPADDR; }
    QPushButton* mmcmdInitialConnection() const { return m_mmcmdInitialConnection; }
    QPushButton* mmcmdDisconnect() const { return m_mmcmdDisconnect; }
    QPushButton* mmcmdEvent() const { return m_mmcmdEvent; }
    QPushButton* mmcmdSetup() const { return m_mmcmdSetup; }
    QWidget* pnlControlButtons() const { return m_pnlControlButtons; }
    QWidget* Panel1() const { return m_panel1; }
    QLabel* imgIdle() const { return m_imgIdle; }
    QWidget* pnlTesting() const { return m_pnlTesting; }
    QLabel* lblStatus() const { return m_lblStatus; }
    QMenu* languageMenu() const { return m_languageMenu; }
    QMenu* layoutMenu() const { return m_layoutMenu; }
    const ConfigPaths& configPaths() const { return m_paths; }
    InstanceRegistry& instanceRegistry() const { return *m_registry; }
    HiddenKeys& hiddenKeys() { return m_hiddenKeys; }
    ScreenView& screenView() const { return *m_screenView; }
    CameraPopupMenu* popupCameras() const { return m_popupCameras; }

    // Control messages: both transports, the choice between them, the unit's status and local control.
    TUDPMessageServer& udpMessageServer() const { return *m_udp; }
    TTCPControlClient& tcpControlClient() const { return *m_tcpControl; }
    ControlTransportChoice& controlTransport() const { return *m_controlTransport; }
    UnitStatus& unitStatus() const { return *m_unitStatus; }
    LocalControl& localControl() const { return *m_localControl; }
    SessionTimers& sessionTimers() const { return *m_timers; }
    QCheckBox* chkForceTCP() const { return m_chkForceTCP; }
    QCheckBox* chkIgnoreUDPCheckReply() const { return m_chkIgnoreUDPCheckReply; }
    QPushButton* cmdUDPCheck() const { return m_cmdUDPCheck; }
    QPushButton* cmdSystemStatus() const { return m_cmdSystemStatus; }
    QPushButton* mmcmdRelay4() const { return m_mmcmdRelay4; }
    QLabel* lblUDPStatus() const { return m_lblUDPStatus; }
    QRadioButton* optIgnoreImageTimeout() const { return m_optIgnoreImageTimeout; }
    QRadioButton* optDefaultImageTimeout() const { return m_optDefaultImageTimeout; }
    QRadioButton* optCustomImageTimeout() const { return m_optCustomImageTimeout; }
    QLineEdit* txtCustomImageTimeout() const { return m_txtCustomImageTimeout; }
    void cmdSystemStatusClick();
    void SendMCICommand(const QString& text);
    void mmcmdRelay4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildForm();
    void buildMenus();
    void createWindows();
    void wireCameraSelection();
    void wireVideoChannel();
    void wireHiddenKeys();
    void buildControlTestPanel();
    void wireControlTransports();
    void wireControlHandlers();
    void wireScreenView();
    void ScreenViewChanged(bool fullScreen);
    void popupCamerasPopup();
    void wireStartModes();
    void wireUnitLocator();
    void wireCustomButton();
    // The session of the command line or a connection file: handed to a running viewer (this one then
    // ends) or started here.
    void startRequested(const SessionRequest& request);
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void logArguments(const CommandLine& commandLine);
    void languageClick();
    void mnuDispModeClick(int mode);
    void mnuMaintainAspectRatioClick();

    const CommandLine m_commandLine;
    ConfigPaths m_paths;
    std::unique_ptr<InstanceRegistry> m_registry;
    QString m_applicationTitle;
    quint16 m_udpBasePort = 0;
    bool m_forceTcp = false;
    bool m_audioEnabled = false;
    bool m_shownOnce = false;
    bool m_closing = false;

    QComboBox* m_cboIPADDR = nullptr;
    QPushButton* m_mmcmdInitialConnection = nullptr;
    QPushButton* m_mmcmdDisconnect = nullptr;
    QPushButton* m_mmcmdEvent = nullptr;
    QPushButton* m_mmcmdSetup = nullptr;
    QWidget* m_pnlControlButtons = nullptr;
    QStackedLayout* m_videoStack = nullptr;
    QWidget* m_pnlIdle = nullptr;
    QWidget* m_panel1 = nullptr;
    QLabel* m_imgIdle = nullptr;
    QWidget* m_pnlTesting = nullptr;
    QLabel* m_lblStatus = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_layoutMenu = nullptr;
    QActionGroup* m_layoutGroup = nullptr;
    QAction* m_mnuMaintainAspectRatio = nullptr;

    std::unique_ptr<TClientDisplay> m_display;
    std::unique_ptr<CameraSelection> m_selection; // outlives the lifecycle, which uses it
    std::unique_ptr<ConnectionLifecycle> m_lifecycle;
    CameraButtonPanel* m_cameraButtons = nullptr;
    PlaybackPanel* m_playbackPanel = nullptr;
    std::unique_ptr<StartModes> m_startModes;
    std::unique_ptr<SessionHandOverController> m_handOver;
    std::unique_ptr<Discovery> m_discovery;
    UnitLocator* m_unitLocator = nullptr;
    UnitListMenus* m_unitListMenus = nullptr; // owned by the unit locator
    CustomButton* m_customButton = nullptr;
    QPushButton* m_mmcmdDiscover = nullptr;
    TfrmInfo* m_frmInfo = nullptr;
    TfrmLongInfo* m_frmLongInfo = nullptr;
    TfrmYesNo* m_frmYesNo = nullptr;
    TfrmLogin* m_frmLogin = nullptr;
    TfrmPWOnceChangePassword* m_frmPWOnceChangePassword = nullptr;
    std::unique_ptr<TfrmDebug> m_frmDebug;
    HiddenKeys m_hiddenKeys;

    std::unique_ptr<TUDPMessageServer> m_udp;
    std::unique_ptr<TTCPControlClient> m_tcpControl;
    ControlTransportChoice* m_controlTransport = nullptr; // owned by the connection lifecycle
    std::unique_ptr<UnitStatus> m_unitStatus;
    std::unique_ptr<LocalControl> m_localControl;
    SessionTimers* m_timers = nullptr;
    QCheckBox* m_chkForceTCP = nullptr;
    QCheckBox* m_chkIgnoreUDPCheckReply = nullptr;
    QPushButton* m_cmdUDPCheck = nullptr;
    QPushButton* m_cmdSystemStatus = nullptr;
    QPushButton* m_mmcmdRelay4 = nullptr;
    QLabel* m_lblUDPStatus = nullptr;
    QRadioButton* m_optIgnoreImageTimeout = nullptr;
    QRadioButton* m_optDefaultImageTimeout = nullptr;
    QRadioButton* m_optCustomImageTimeout = nullptr;
    QLineEdit* m_txtCustomImageTimeout = nullptr;
    ScreenView* m_screenView = nullptr;
    CameraPopupMenu* m_popupCameras = nullptr;
};
