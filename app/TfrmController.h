#pragma once

#include "diagnostics/HiddenKeys.h"
#include "layouts/ui/LayoutContext.h"
#include "platform/ConfigPaths.h"
#include "session/CommandLine.h"
#include "telemetry/TelemetryView.h"
#include "viewing/ui/TimelineBar.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>

class QHBoxLayout;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class LocalControl;
class Session;
class SessionWindowView;
class QCheckBox;
class TestPanel;
class QLineEdit;
class QRadioButton;
class UnitStatus;
class InstanceRegistry;
class KeyboardHome;
class Discovery;
class UnitLocator;
class UnitListMenus;
class CustomButton;
class FileExportUi;
class TClientDisplay;
class TfrmDebug;
class TfrmInfo;
class TfrmLogin;
class TfrmLongInfo;
class TfrmPWOnceChangePassword;
class TfrmYesNo;
struct SessionRequest;
class CameraButtonPanel;
class EventPanel;
class EventSearch;
class PosSearch;
class TfrmPOS;
class AdminSession;
class TfrmAdmin;
class CameraPopupMenu;
class CameraSelection;
class LayoutMenu;
class PlaybackPanel;
class ScreenView;
class TelemetryControl;
class TelemetryPanel;
class WallWindow;
class TileViewing;
class TimelineBar;
class RememberedChoices;
class QVBoxLayout;
class RecordingUi;
class AudioPlayer;
class ArchiveSession;
class OpenArchive;
namespace Messages {
struct ImageControlRequest;
}

// The main window. It owns the long-lived parts of the viewer and wires them together; what each area
// does lives in that area's class, and the window's handlers only pass the call on.
class TfrmController : public QMainWindow, private LayoutContext, private TimelineSource, private TelemetryView
{
    Q_OBJECT

Q_SIGNALS:
    // The window has closed for good; the program ends.
    void closed();
    // After a choice in the Language menu: the window, its dialogs and menus show the new language.
    void languageSwitched(const QString& code);

public:
    static constexpr int MinWidth = 780;
    static constexpr int MinHeight = 580;
    static QString programTitle();

    // The command line as the program parsed it once at start.
    explicit TfrmController(const CommandLine& commandLine, QWidget* parent = nullptr);
    // `arguments` is the command line, program path first (QCoreApplication::arguments() in the program).
    explicit TfrmController(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmController() override;

    void mmcmdInitialConnectionClick();
    void mmcmdDisconnectClick();
    // Disconnect, then Connect: the session moves to the unit in the address box.
    void reconnect();
    void ShowDebugWindow();
    void ShowTestPanel();

    // The session core: the lifecycle, the transports, the timers, the start modes and the hand-over are
    // reached through it. The window's widgets are found by object name, its other parts by type.
    Session& session() const { return *m_session; }
    AdminSession& admin() const { return *m_admin; }
    TfrmAdmin& frmAdmin() const { return *m_frmAdmin; }
    EventSearch& eventSearch() const { return *m_eventSearch; }
    // The POS text search and its "Text" window.
    PosSearch& posSearch() const { return *m_posSearch; }
    TfrmPOS& frmPOS() const { return *m_frmPOS; }
    // File export: the data channel, the export workflow, the File Export window and menu.
    FileExportUi& fileExport() const { return *m_fileExport; }
    // Snapshots and AVI clips: the picture menu's "Save Snapshot", "Save AVI" and "Stop AVI".
    RecordingUi& recording() const { return *m_recording; }
    AudioPlayer& audio() const { return *m_audio; }
    // Fills the address box's drop-down with the recent addresses, most recent first.
    // keepTyped: the box keeps its text (after a connect); otherwise it shows the most recent address, and
    // this machine's address without one.
    void reloadRecentAddresses(bool keepTyped = true);

    void cmdSystemStatusClick();
    void SendMCICommand(const QString& text);
    void mmcmdRelay4Click();

    // An exported archive played without a unit (archive/ui): the session on screen ends first; closing it
    // returns the window to the no-session state.
    void openArchive(const QString& path);
    void closeArchive();
    bool archiveOpen() const;
    // The archive's player, while one is open.
    OpenArchive* archive() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the camera selection and the screen view ask (LayoutContext).
    bool isLoggedIn() const override;
    bool isFullScreen() const override;
    // What the playback timeline asks (TimelineSource, TfrmControllerViewing.cpp).
    bool timelineActive() const override;
    bool timelineHidden() const override;
    std::optional<qint64> pictureSeconds() const override;
    // What telemetry asks about the pictures (TelemetryView).
    int selectedCamera() const override;
    quint32 telemetryMask() const override;
    bool fullScreen() const override;
    bool live() const override;
    quint16 udpBasePort() const;
    bool forceTcp() const;
    void setForceTcp(bool on);

    void buildForm();
    void buildMenus();
    void createWindows();
    void wireCameraSelection();
    void attachSession();
    void wireFileExport();
    void wireHiddenKeys();
    void buildRelayButton();
    void wireTestPanel();
    void wireControlTransports();
    void wireControlHandlers();
    void wireScreenView();
    // Where the keys go after a login and when panels come and go (TfrmControllerScreen.cpp).
    void wireKeyboard();
    // What the window gives back when a session ends.
    void wireSessionEnd();
    void ScreenViewChanged(bool fullScreen);
    void popupCamerasPopup();
    void popupCamerasAt(const QPoint& globalPosition);
    QPoint picturesCentre() const;
    void wireStartModes();
    void wireUnitLocator();
    void wireCustomButton();
    void wireAdmin();
    void wireEventSearch();
    void wirePosSearch();
    void wireTelemetry();
    // Zoom and statistics on the tiles, the playback timeline, the "Auto" resolution and what is
    // remembered between runs (TfrmControllerViewing.cpp).
    void wireViewing();
    void saveRememberedChoices();
    void wireRecording();
    void wireArchive();
    // Recorded and live picture requests go to the unit, or to the archive's player while one is open.
    void sendPictureRequest(const Messages::ImageControlRequest& request);
    // After FormCreate, which takes the AUDIO switch from the command line.
    void wireAudio();
    void setAudioEnabled(bool on);
    // The full-screen view's telemetry keys; true when the key was taken.
    bool telemetryKey(QEvent* event);
    // The session of the command line or a connection file: handed to a running viewer (this one then
    // ends) or started here.
    void startRequested(const SessionRequest& request);
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void logArguments(const CommandLine& commandLine);
    // The "Camera Wall" window, made when first asked for (TfrmControllerWall.cpp).
    void buildWallMenu();
    void mnuCameraWallClick();

    const CommandLine m_commandLine;
    ConfigPaths m_paths;
    std::unique_ptr<InstanceRegistry> m_registry;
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
    QVBoxLayout* m_mainColumn = nullptr;    // the address row, then the pictures and the controls beside them
    QVBoxLayout* m_pictureColumn = nullptr; // the pictures, and the timeline under them
    QLabel* m_imgIdle = nullptr;
    TestPanel* m_pnlTesting = nullptr;
    QLabel* m_lblStatus = nullptr;
    QMenu* m_layoutMenu = nullptr;
    LayoutMenu* m_layoutItems = nullptr;
    QPointer<WallWindow> m_wall;

    // Members go in reverse order of declaration: what the session uses outlives it, and the parts that
    // use the discovery go before it. The display, the camera selection and the discovery are the window's
    // children as well, so that they are found like its other parts; each leaves the window as it goes.
    std::unique_ptr<TClientDisplay> m_display;
    std::unique_ptr<CameraSelection> m_selection;
    // After the display, so that it goes before it: it watches the display's tiles.
    std::unique_ptr<TileViewing> m_viewing;
    TimelineBar* m_timeline = nullptr;
    RememberedChoices* m_choices = nullptr;
    CameraButtonPanel* m_cameraButtons = nullptr;
    PlaybackPanel* m_playbackPanel = nullptr;
    std::unique_ptr<Discovery> m_discovery;
    std::unique_ptr<UnitLocator> m_unitLocator;
    UnitListMenus* m_unitListMenus = nullptr; // owned by the unit locator
    CustomButton* m_customButton = nullptr;
    QPushButton* m_mmcmdDiscover = nullptr;
    TfrmInfo* m_frmInfo = nullptr;
    FileExportUi* m_fileExport = nullptr;
    TfrmLongInfo* m_frmLongInfo = nullptr;
    TfrmYesNo* m_frmYesNo = nullptr;
    TfrmLogin* m_frmLogin = nullptr;
    TfrmPWOnceChangePassword* m_frmPWOnceChangePassword = nullptr;
    std::unique_ptr<TfrmDebug> m_frmDebug;
    HiddenKeys m_hiddenKeys;

    std::unique_ptr<UnitStatus> m_unitStatus;
    std::unique_ptr<LocalControl> m_localControl;
    // The "Unknown control message received" box while it is open: one at a time.
    QPointer<QMessageBox> m_localControlBox;
    QPushButton* m_mmcmdRelay4 = nullptr;
    ScreenView* m_screenView = nullptr;
    KeyboardHome* m_keyboardHome = nullptr;
    CameraPopupMenu* m_popupCameras = nullptr;
    std::unique_ptr<SessionWindowView> m_sessionView;
    EventPanel* m_pnlEvents = nullptr;
    // Before the session too: it registered its replies and countdowns there.
    std::unique_ptr<AdminSession> m_admin;
    TfrmAdmin* m_frmAdmin = nullptr;
    // Before the session, so that it goes after it: it registered its replies and countdowns there.
    std::unique_ptr<EventSearch> m_eventSearch;
    // The same: it registered its replies and countdowns there.
    std::unique_ptr<PosSearch> m_posSearch;
    TfrmPOS* m_frmPOS = nullptr;
    QAction* m_mnuPOS = nullptr;
    TelemetryPanel* m_pnlTelemetry = nullptr;
    std::unique_ptr<TelemetryControl> m_telemetry;
    // Snapshots and clips: a child of the window (it finishes a clip still running without calling back).
    RecordingUi* m_recording = nullptr;
    // The sound of the full-view camera; a child of the window, its feed shared with the display thread.
    AudioPlayer* m_audio = nullptr;
    QLabel* m_imgNotes = nullptr;
    std::unique_ptr<ArchiveSession> m_archive;
    // Last, so that it goes first: it uses the window's view, the camera selection and the display.
    std::unique_ptr<Session> m_session;
};
