#include "archive/ui/ArchiveSession.h"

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
#include "session/SessionView.h"
#include "session/UnitIdentity.h"
#include "video/PictureStats.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/Timeline.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QPushButton>

using Diagnostics::General;

ArchiveSession::ArchiveSession(const Parts& parts, QMenu* fileMenu)
    : m_parts(parts), m_sink(std::make_unique<DisplayThreadSink>(parts.session->videoClient().displayThread(),
                                                                 PictureStats::instance()))
{
    m_menu = new ArchiveMenu(parts.window, fileMenu);
    connect(m_menu, &ArchiveMenu::openRequested, this, &ArchiveSession::open);
    connect(m_menu, &ArchiveMenu::closeRequested, this, &ArchiveSession::close);
    // Connect and Disconnect leave the archive for the no-session state (Connect then goes on to its unit).
    ConnectionLifecycle& life = parts.session->lifecycle();
    connect(&life, &ConnectionLifecycle::connecting, this, [this] { leave(Left::ForConnect); });
    connect(&life, &ConnectionLifecycle::sessionEnded, this, [this] { leave(Left::Disconnected); });
}

// Its player hands pictures to the session's display thread: the owner ends this before the session.
ArchiveSession::~ArchiveSession() = default;

void ArchiveSession::setTextWindow(TfrmPOS* window, QAction* menuItem)
{
    m_textWindow = window;
    m_textItem = menuItem;
}

void ArchiveSession::open(const QString& path)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("openArchive()"));
    Session& session = *m_parts.session;
    SessionView& view = *m_parts.view;
    CameraSelection& selection = *m_parts.selection;
    // A session or an archive on screen ends first, as Connect ends one (asking about a running export).
    close();
    session.lifecycle().mmcmdDisconnectClick();
    if (session.lifecycle().isExportRunning())
        return;
    m_menu->rememberFolderOf(path);
    QString error;
    std::unique_ptr<OpenArchive> archive = OpenArchive::Open(path, *m_sink, Clock::system(), &error);
    if (!archive) {
        WriteDebugLine(General, QStringLiteral("Archive cannot be played : ") + error);
        MessageBox::show(m_parts.window, UnitIdentity::ProgramTitle(),
                         tr("The archive cannot be played:\n%1").arg(error), QMessageBox::Warning);
        return;
    }
    m_archive = std::move(archive);
    const OpenArchive& a = *m_archive;
    // Cameras met only in the middle of the archive join the buttons and layouts once it is all indexed.
    connect(&a, &OpenArchive::indexFinished, this, [this, mask = a.cameraMask()] {
        if (!m_archive || m_archive->cameraMask() == mask)
            return;
        m_parts.selection->SystemStatus(m_archive->cameraCount(), m_archive->cameraMask(), 0, 0);
        m_parts.view->titleTiles(m_archive->titles(), m_archive->cameraCount());
    });
    WriteDebugLine(General, QStringLiteral("Archive opened : %1 (%2 parts, cameras %3)")
                                .arg(a.displayName())
                                .arg(a.partCount())
                                .arg(a.cameraMask(), 8, 16, QLatin1Char('0')));

    // The display thread shows it as recorded pictures, with the POS text the pictures carry.
    TTCPClient& client = session.videoClient();
    client.control().mode = ConnectModes::Playback;
    client.setPosTextAvailable(true);

    // The archive's cameras are the session's: the layouts, buttons and menu offer only them.
    selection.ResetForNewConnection();
    selection.ConnectReply(a.cameraCount(), a.cameraMask(), 0, 0, 0, true);
    selection.SetPlaybackAllowed(true);
    view.titleTiles(a.titles(), a.cameraCount());
    // No unit: no live pictures, events, setup or resolution.
    m_parts.playback->mmcmdLive()->setEnabled(false);
    if (QAction* live = m_parts.display->toolbarAction(TClientDisplay::ToolbarButton::Live))
        live->setEnabled(false);
    m_parts.event->setEnabled(false);
    m_parts.setup->setEnabled(false);
    // The "Text" window shows the POS text the pictures carry; its search needs a unit.
    if (m_textWindow)
        m_textWindow->setSearchOffered(false);
    if (m_textItem)
        m_textItem->setVisible(true);
    view.enableControls(true);
    view.showVideo(true);
    m_parts.window->setWindowTitle(a.displayName() + QStringLiteral(" - ") + UnitIdentity::ProgramTitle());
    m_menu->setArchiveOpen(true);
    m_parts.screen->SessionChanged();
    fitTimeline();

    // The go-to fields start at the archive's first second, as its pictures are stamped.
    const UnitClock::Tm start = UnitClock::TimeTToTm(qint32(a.firstMs() / 1000));
    selection.SetGotoControls(QString::asprintf("%02d:%02d:%02d", start.hour, start.min, start.sec),
                              QString::asprintf("%02d/%02d/%02d", start.mday, start.mon + 1, start.year % 100));

    // Played from its first picture, forward at normal speed, as a PLAY session starts.
    const Messages::ImageControlRequest request =
        selection.StartRecordedSession(UnitClock::UnitTime{qint32(a.firstMs() / 1000), 0});
    a.player().imageControl(request);
}

void ArchiveSession::fitTimeline()
{
    const qint64 seconds = (m_archive->lastMs() - m_archive->firstMs()) / 1000 + 1;
    TimelineBar& bar = *m_parts.timeline;
    Timeline& timeline = bar.timeline();
    while (timeline.canNarrow() && Timeline::Spans[size_t(timeline.spanIndex() - 1)] >= seconds)
        bar.narrowButton()->click();
    while (timeline.canWiden() && timeline.span() < seconds)
        bar.widenButton()->click();
}

void ArchiveSession::close()
{
    leave(Left::Closed);
}

void ArchiveSession::leave(Left how)
{
    if (!m_archive)
        return;
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("closeArchive()"));
    SessionView& view = *m_parts.view;
    // Gone before the window changes back, so that nothing is played into the cleared tiles.
    const std::unique_ptr<OpenArchive> archive = std::move(m_archive);
    m_menu->setArchiveOpen(false);
    m_parts.playback->mmcmdLive()->setEnabled(true);
    if (QAction* live = m_parts.display->toolbarAction(TClientDisplay::ToolbarButton::Live))
        live->setEnabled(true);
    view.resetTitle();
    if (m_textItem)
        m_textItem->setVisible(false);
    if (m_textWindow) {
        m_textWindow->hide();
        m_textWindow->setSearchOffered(true);
    }
    switch (how) {
    case Left::Closed:
        // The no-session state, as Disconnect leaves it.
        m_parts.session->lifecycle().mmcmdDisconnectClick();
        [[fallthrough]];
    case Left::Disconnected:
        view.clearTiles();
        view.showVideo(false);
        break;
    case Left::ForConnect:
        // Its session starts from a fresh selection and play state, live.
        m_parts.selection->ResetForNewConnection();
        view.enableControls(false);
        break;
    }
    m_parts.screen->SessionChanged();
    WriteDebugLine(General, QStringLiteral("Archive closed : ") + archive->displayName());
}

bool ArchiveSession::play(const Messages::ImageControlRequest& request) const
{
    if (!m_archive)
        return false;
    m_archive->player().imageControl(request);
    return true;
}

std::optional<qint64> ArchiveSession::shownSeconds() const
{
    const std::optional<qint64> shown = m_archive ? m_archive->player().shownMs() : std::nullopt;
    return shown ? std::optional<qint64>(*shown / 1000) : std::nullopt;
}

void ArchiveSession::describeCameras(CameraPopupMenu::State& state) const
{
    if (!m_archive)
        return;
    state.viewableMask = m_archive->cameraMask();
    state.failMask = 0;
    state.titles.clear();
    for (const QString& title : m_archive->titles())
        state.titles << title;
}
