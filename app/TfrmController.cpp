#include "app/TfrmController.h"

#include "app/MessageBox.h"
#include "app/StartupSettings.h"
#include "app/TfrmInfo.h"
#include "app/TfrmLogin.h"
#include "app/TfrmLongInfo.h"
#include "app/TfrmYesNo.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/TfrmDebug.h"
#include "platform/InstanceRegistry.h"
#include "video/TClientDisplay.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

const char* const LayoutCaptions[] = {"Full", "Quad",           "Five Plus One",   "Six",
                                      "Nine", "Eight Plus Two", "Twelve Plus One", "Sixteen"};

QString versionText(quint32 v)
{
    return QStringLiteral("%1.%2 (%3)")
        .arg(v >> 20, 0, 16)
        .arg((v >> 12) & 0xFF, 0, 16)
        .arg(v & 0xFFF, 3, 16, QLatin1Char('0'));
}

} // namespace

TfrmController::TfrmController(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments), m_registry(std::make_unique<InstanceRegistry>())
{
    setObjectName(QStringLiteral("frmController"));
    setWindowTitle(programTitle());
    buildForm();
    buildMenus();
    // The client display lives on the video panel; it will also own the video channel client.
    m_display = std::make_unique<TClientDisplay>(m_panel1);
    wireClientDisplay();
    createWindows();
    wireHiddenKeys();
    FormCreate();
}

TfrmController::~TfrmController()
{
    qApp->removeEventFilter(this);
    // The display goes first: its controls live on Panel1, which Qt frees after this body.
    m_display.reset();
    m_frmDebug.reset();
}

int TfrmController::instanceNumber() const
{
    return m_registry->instanceNumber();
}

void TfrmController::buildForm()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    setMinimumSize(MinWidth, MinHeight);
    resize(MinWidth, MinHeight);

    m_cboIPADDR = new QComboBox(central);
    m_cboIPADDR->setObjectName(QStringLiteral("cboIPADDR"));
    m_cboIPADDR->setEditable(true);
    m_cboIPADDR->setMaxVisibleItems(20);
    m_cboIPADDR->setMinimumWidth(220);
    m_cboIPADDR->setInsertPolicy(QComboBox::NoInsert);
    m_mmcmdInitialConnection = new QPushButton(tr("Connect"), central);
    m_mmcmdInitialConnection->setObjectName(QStringLiteral("mmcmdInitialConnection"));
    m_mmcmdDisconnect = new QPushButton(tr("Disconnect"), central);
    m_mmcmdDisconnect->setObjectName(QStringLiteral("mmcmdDisconnect"));
    connect(m_mmcmdInitialConnection, &QPushButton::clicked, this, &TfrmController::mmcmdInitialConnectionClick);
    connect(m_mmcmdDisconnect, &QPushButton::clicked, this, &TfrmController::mmcmdDisconnectClick);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_cboIPADDR);
    addressRow->addWidget(m_mmcmdInitialConnection);
    addressRow->addWidget(m_mmcmdDisconnect);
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

    auto* testing = new QGroupBox(tr("Testing"), central);
    testing->setObjectName(QStringLiteral("pnlTesting"));
    testing->setMinimumWidth(160);
    testing->hide();
    m_pnlTesting = testing;

    auto* middle = new QHBoxLayout;
    middle->addWidget(videoHost, 1);
    middle->addWidget(m_pnlTesting);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(addressRow);
    layout->addLayout(middle, 1);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(m_lblStatus, 1);
}

void TfrmController::buildMenus()
{
    m_layoutMenu = menuBar()->addMenu(tr("&Layout"));
    m_layoutMenu->setObjectName(QStringLiteral("popupDisplayMode"));
    m_layoutGroup = new QActionGroup(this);
    for (int mode = 0; mode < 8; ++mode) {
        QAction* item = m_layoutMenu->addAction(tr(LayoutCaptions[mode]));
        item->setCheckable(true);
        item->setChecked(mode == 0);
        item->setData(mode);
        m_layoutGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { mnuDispModeClick(mode); });
    }
    m_layoutMenu->addSeparator();
    m_mnuMaintainAspectRatio = m_layoutMenu->addAction(tr("Aspect Ratio"));
    m_mnuMaintainAspectRatio->setCheckable(true);
    connect(m_mnuMaintainAspectRatio, &QAction::triggered, this, &TfrmController::mnuMaintainAspectRatioClick);
}

void TfrmController::createWindows()
{
    // Created once, in the order the program has always created them; shown only when needed.
    m_frmYesNo = new TfrmYesNo(this);
    m_frmDebug = std::make_unique<TfrmDebug>();
    m_frmInfo = new TfrmInfo(this);
    m_frmLogin = new TfrmLogin(m_frmInfo, this);
    m_frmLongInfo = new TfrmLongInfo(this);
}

void TfrmController::wireClientDisplay()
{
    // The playback slots are filled when playback control arrives; until then their clicks are logged.
    m_display->OnToolbarFull = [this](QObject*) {
        mnuFullClick();
    };
    m_display->OnToolbarQuad = [this](QObject*) {
        mnuQuadClick();
    };
}

void TfrmController::wireHiddenKeys()
{
    m_hiddenKeys.OnShowDebugWindow = [this] {
        ShowDebugWindow();
    };
    m_hiddenKeys.OnShowTestPanel = [this] {
        ShowTestPanel();
    };
    // Nothing confines the cursor on this platform, so there is nothing to free.
    m_hiddenKeys.OnFreeCursor = [] {
    };
    m_hiddenKeys.OnConnect = [this] {
        m_mmcmdInitialConnection->click();
    };
    // Key preview: the hidden keys work whichever control of the window has the focus.
    qApp->installEventFilter(this);
}

void TfrmController::FormCreate()
{
    m_languageMenu = menuBar()->addMenu(tr("Language"));
    m_languageMenu->setObjectName(QStringLiteral("mnuLanguage"));
    QAction* english = m_languageMenu->addAction(tr("English"));
    english->setCheckable(true);
    english->setChecked(true);
    connect(english, &QAction::triggered, this, &TfrmController::languageClick);

    applySwitches();

    m_udpBasePort = m_registry->registerInstance(programTitle());
    m_applicationTitle = m_registry->title();
    QGuiApplication::setApplicationDisplayName(m_applicationTitle);

    const StartupSettings settings(m_paths);
    const auto accounts = settings.loginTestAccounts();
    m_frmLogin->setTestAccounts({accounts[0].first, accounts[0].second}, {accounts[1].first, accounts[1].second});
}

void TfrmController::applySwitches()
{
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString& arg = m_arguments[i];
        if (arg.compare(QLatin1String("TCP_ONLY"), Qt::CaseInsensitive) == 0)
            m_forceTcp = true;
        else if (arg.compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0)
            m_audioEnabled = true;
    }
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
    if (!settings.prepareRecentStore())
        WriteDebugLine(General, QStringLiteral("Could not create registry key SOFTWARE\\QX\\VQRC"));
    settings.writeInformationEntry(programTitle(), versionText(ViewerVersion));

    DisplayVideoWindow(false);

    WriteDebugLine(General, QStringLiteral("Windows version = ") + QSysInfo::prettyProductName());
    const QScreen* screen = this->screen();
    const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    WriteDebugLine(General, QStringLiteral("Font size = %1ppi").arg(ppi));
    WriteDebugLine(General, ppi == 96 ? QStringLiteral("System Font is standard small font")
                                      : QStringLiteral("System Font not standard font - adjusting"));

    if (const QString idle = m_paths.idlePicturePath(); !idle.isEmpty())
        m_imgIdle->setPixmap(QPixmap(idle));
    m_imgIdle->show();

    WriteDebugLine(General, QStringLiteral("Auto connect is enabled in this build"));
    logArguments();
    WriteDebugLine(General, QStringLiteral("Auto connect in live is enabled in this build"));
    logArguments();
    WriteDebugLine(General, QStringLiteral("Drop files facility is enabled in this build"));
}

void TfrmController::logArguments()
{
    for (int i = 0; i < m_arguments.size(); ++i)
        WriteDebugLine(General, QStringLiteral("Parameter (%1) = %2").arg(i).arg(m_arguments[i]));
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
    FormClose();
    event->accept();
    m_frmDebug->hide();
    Q_EMIT closed();
}

bool TfrmController::FormCloseQuery()
{
    if (!IsFileExportRunning || !IsFileExportRunning())
        return true;
    const bool proceed = MessageBox::askLosingWork(this, tr("File export in progress"),
                                                   tr("Closing this application will cancel current file export") +
                                                       QStringLiteral("\n\n") + tr("Do you wish to continue?"));
    if (proceed && CancelFileExport)
        CancelFileExport();
    return proceed;
}

void TfrmController::FormClose()
{
    mmcmdDisconnectClick();
    m_loggedIn = false;
}

void TfrmController::mmcmdInitialConnectionClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdInitialConnectionClick()"));
    Q_EMIT connectClicked();
}

void TfrmController::mmcmdDisconnectClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdDisconnectClick()"));
    Q_EMIT disconnectClicked();
}

void TfrmController::DisplayVideoWindow(bool show)
{
    m_videoStack->setCurrentWidget(show ? m_panel1 : m_pnlIdle);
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

void TfrmController::languageClick()
{
    // English is the only language carried so far; the switch keeps its wait so that it reads the same.
    m_frmInfo->ShowWhileBusy(tr("Please Wait..."));
    QTimer::singleShot(2000, m_frmInfo, [info = m_frmInfo] { info->hide(); });
}

void TfrmController::mnuDispModeClick(int mode)
{
    if (mode != TClientDisplay::Full)
        m_lastMultiMode = mode;
    m_display->SetDisplayMode(mode);
    m_display->PressLayoutButton();
}

void TfrmController::mnuFullClick()
{
    m_layoutGroup->actions().at(TClientDisplay::Full)->setChecked(true);
    mnuDispModeClick(TClientDisplay::Full);
}

void TfrmController::mnuQuadClick()
{
    m_layoutGroup->actions().at(m_lastMultiMode)->setChecked(true);
    mnuDispModeClick(m_lastMultiMode);
}

void TfrmController::mnuMaintainAspectRatioClick()
{
    m_display->setMaintainAspectRatio(m_mnuMaintainAspectRatio->isChecked());
    m_display->ArrangeTiles();
}

bool TfrmController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_hiddenKeys.keyDown(key->key(), key->modifiers()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
