// The main window's side of archives played without a unit: "Open Archive..." and "Close Archive", an
// archive named on the command line or dropped on the window. While one is open the camera selection and
// the transport steer its player instead of a unit, and what needs a unit is disabled.
#include "app/SessionWindowView.h"
#include "app/TfrmController.h"
#include "archive/player/ArchivePlayer.h"
#include "archive/player/DisplayThreadSink.h"
#include "archive/player/OpenArchive.h"
#include "archive/ui/ArchiveMenu.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "layouts/ui/ScreenView.h"
#include "protocol/Clock.h"
#include "protocol/UnitClock.h"
#include "search/ui/TfrmPOS.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/Session.h"
#include "video/PictureStats.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/Timeline.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>

using Diagnostics::General;

void TfrmController::wireArchive()
{
    m_archiveSink =
        std::make_unique<DisplayThreadSink>(m_session->videoClient().displayThread(), PictureStats::instance());
    QMenu* file = new QMenu(tr("&File"), this);
    file->setObjectName(QStringLiteral("mnuFile"));
    menuBar()->insertMenu(m_layoutMenu->menuAction(), file);
    m_archiveMenu = new ArchiveMenu(this, file);
    connect(m_archiveMenu, &ArchiveMenu::openRequested, this, &TfrmController::openArchive);
    connect(m_archiveMenu, &ArchiveMenu::closeRequested, this, &TfrmController::closeArchive);
    // Connect and Disconnect leave the archive for the no-session state (Connect then goes on to its unit).
    ConnectionLifecycle& life = m_session->lifecycle();
    connect(&life, &ConnectionLifecycle::connecting, this, [this] { leaveArchive(ArchiveLeft::ForConnect); });
    connect(&life, &ConnectionLifecycle::sessionEnded, this, [this] { leaveArchive(ArchiveLeft::Disconnected); });
}

bool TfrmController::archiveOpen() const
{
    return m_archive != nullptr;
}

void TfrmController::openArchive(const QString& path)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("openArchive()"));
    // A session or an archive on screen ends first, as Connect ends one (asking about a running export).
    closeArchive();
    m_session->lifecycle().mmcmdDisconnectClick();
    if (m_session->lifecycle().isExportRunning())
        return;
    m_archiveMenu->rememberFolderOf(path);
    QString error;
    std::unique_ptr<OpenArchive> archive = OpenArchive::Open(path, *m_archiveSink, Clock::system(), &error);
    if (!archive) {
        WriteDebugLine(General, QStringLiteral("Archive cannot be played : ") + error);
        MessageBox::show(this, programTitle(), tr("The archive cannot be played:\n%1").arg(error),
                         QMessageBox::Warning);
        return;
    }
    m_archive = std::move(archive);
    const OpenArchive& a = *m_archive;
    // Cameras met only in the middle of the archive join the buttons and layouts once it is all indexed.
    connect(&a, &OpenArchive::indexFinished, this, [this, mask = a.cameraMask()] {
        if (!m_archive || m_archive->cameraMask() == mask)
            return;
        m_selection->SystemStatus(m_archive->cameraCount(), m_archive->cameraMask(), 0, 0);
        m_sessionView->titleTiles(m_archive->titles(), m_archive->cameraCount());
    });
    WriteDebugLine(General, QStringLiteral("Archive opened : %1 (%2 parts, cameras %3)")
                                .arg(a.displayName())
                                .arg(a.partCount())
                                .arg(a.cameraMask(), 8, 16, QLatin1Char('0')));

    // The display thread shows it as recorded pictures, with the POS text the pictures carry.
    TTCPClient& client = m_session->videoClient();
    client.control().mode = ConnectModes::Playback;
    client.setPosTextAvailable(true);

    // The archive's cameras are the session's: the layouts, buttons and menu offer only them.
    m_selection->ResetForNewConnection();
    m_selection->ConnectReply(a.cameraCount(), a.cameraMask(), 0, 0, 0, true);
    m_selection->SetPlaybackAllowed(true);
    m_sessionView->titleTiles(a.titles(), a.cameraCount());
    // No unit: no live pictures, events, setup or resolution.
    m_playbackPanel->mmcmdLive()->setEnabled(false);
    if (QAction* live = m_display->toolbarAction(TClientDisplay::ToolbarButton::Live))
        live->setEnabled(false);
    m_mmcmdEvent->setEnabled(false);
    m_mmcmdSetup->setEnabled(false);
    // The "Text" window shows the POS text the pictures carry; its search needs a unit.
    m_frmPOS->setSearchOffered(false);
    m_mnuPOS->setVisible(true);
    m_sessionView->enableControls(true);
    m_sessionView->showVideo(true);
    setWindowTitle(a.displayName() + QStringLiteral(" - ") + programTitle());
    m_archiveMenu->setArchiveOpen(true);
    m_screenView->SessionChanged();

    // The timeline's span is the narrowest that holds the whole archive.
    const qint64 seconds = (a.lastMs() - a.firstMs()) / 1000 + 1;
    Timeline& timeline = m_timeline->timeline();
    while (timeline.canNarrow() && Timeline::Spans[size_t(timeline.spanIndex() - 1)] >= seconds)
        m_timeline->narrowButton()->click();
    while (timeline.canWiden() && timeline.span() < seconds)
        m_timeline->widenButton()->click();

    // The go-to fields start at the archive's first second, as its pictures are stamped.
    const UnitClock::Tm start = UnitClock::TimeTToTm(qint32(a.firstMs() / 1000));
    m_selection->SetGotoControls(QString::asprintf("%02d:%02d:%02d", start.hour, start.min, start.sec),
                                 QString::asprintf("%02d/%02d/%02d", start.mday, start.mon + 1, start.year % 100));

    // Played from its first picture, forward at normal speed, as a PLAY session starts.
    const Messages::ImageControlRequest request =
        m_selection->StartRecordedSession(UnitClock::UnitTime{qint32(a.firstMs() / 1000), 0});
    a.player().imageControl(request);
}

void TfrmController::closeArchive()
{
    leaveArchive(ArchiveLeft::Closed);
}

void TfrmController::leaveArchive(ArchiveLeft how)
{
    if (!m_archive)
        return;
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("closeArchive()"));
    // Gone before the window changes back, so that nothing is played into the cleared tiles.
    const std::unique_ptr<OpenArchive> archive = std::move(m_archive);
    m_archiveMenu->setArchiveOpen(false);
    m_playbackPanel->mmcmdLive()->setEnabled(true);
    if (QAction* live = m_display->toolbarAction(TClientDisplay::ToolbarButton::Live))
        live->setEnabled(true);
    m_sessionView->resetTitle();
    m_mnuPOS->setVisible(false);
    m_frmPOS->hide();
    m_frmPOS->setSearchOffered(true);
    switch (how) {
    case ArchiveLeft::Closed:
        // The no-session state, as Disconnect leaves it.
        m_session->lifecycle().mmcmdDisconnectClick();
        [[fallthrough]];
    case ArchiveLeft::Disconnected:
        m_display->clearTiles();
        m_sessionView->showVideo(false);
        break;
    case ArchiveLeft::ForConnect:
        // Its session starts from a fresh selection and play state, live.
        m_selection->ResetForNewConnection();
        m_sessionView->enableControls(false);
        break;
    }
    m_screenView->SessionChanged();
    WriteDebugLine(General, QStringLiteral("Archive closed : ") + archive->displayName());
}

void TfrmController::sendPictureRequest(const Messages::ImageControlRequest& request)
{
    if (m_archive)
        m_archive->player().imageControl(request);
    else
        m_session->transport().sendImageControlRequest(m_session->facts().channelId, request);
}
