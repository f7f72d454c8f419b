/*
 * Turns a start request from a command line, a connection file or a hand-over into the lifecycle's
 * session settings and presses Connect. start() stores the request, fills the address and
 * credentials, and maps the mode to a session request, resolution, go-to start and camera before
 * calling mmcmdInitialConnectionClick. The full-screen, layout and maximise wishes are kept and
 * acted on in afterLogin, which the constructor connects to the lifecycle's login-state signal.
 * Dropped files and requests disconnect the current session first.
 */
#include "session/StartModes.h"

#include "diagnostics/DebugLog.h"
#include "session/ConnectionFile.h"
#include "session/ConnectionLifecycle.h"
#include "session/GotoTime.h"
#include "session/SessionCameras.h"
#include "session/SessionView.h"

using namespace Diagnostics;

StartModes::StartModes(SessionView& view, SessionCameras& cameras, ConnectionLifecycle& lifecycle, QObject* parent)
    : QObject(parent), m_view(view), m_cameras(cameras), m_lifecycle(lifecycle)
{
    connect(&m_lifecycle, &ConnectionLifecycle::loginStateChanged, this, &StartModes::afterLogin);
}

void StartModes::afterLogin(int state)
{
    // Only the change to LoggedIn acts; other states leave the pending wishes in place for a later
    // login.
    if (state != SessionState::LoggedIn)
        return;
    // Acted on once: a later session of the same viewer keeps the operator's own layout and size.
    if (m_request.fullScreenAfterConnect) {
        m_request.fullScreenAfterConnect = false;
        m_view.enterFullScreen();
    }
    // The layout is applied after entering full screen and before maximising.
    if (m_layoutAfterConnect) {
        const int mode = *m_layoutAfterConnect;
        m_layoutAfterConnect.reset();
        m_cameras.ShowLayout(mode);
    }
    if (m_request.maximiseAfterConnect) {
        m_request.maximiseAfterConnect = false;
        m_view.maximise();
    }
}

std::optional<UnitClock::UnitTime> StartModes::GotoStart(const QString& time, const QString& date)
{
    WriteDebugLine(General, QStringLiteral("Connecting in GOTO mode"));
    const GotoTime::Result result = GotoTime::GetTimeTFromGotoFields(time, date, GotoTime::DayMonthYear);
    if (result.failure != GotoTime::Failure::None) {
        WriteDebugLine(General, GotoTime::InvalidMessage());
        return std::nullopt;
    }
    // The start goes as typed, never shifted by a zone; whether it falls in daylight saving is not known.
    WriteDebugLine(General, QStringLiteral("Auto connecting : GotoTime = %1").arg(result.timeT));
    const UnitClock::Tm cal = UnitClock::TimeTToTm(result.timeT);
    // The calendar fields count the month from 0 and the year from 1900, hence the +1 and +1900; a
    // mon of 0 prints as 01.
    WriteDebugLine(General, QStringLiteral("Auto connecting : GotoTime = ") +
                                QString::asprintf("%02d:%02d:%02d %02d/%02d/%04d", cal.hour, cal.min, cal.sec, cal.mday,
                                                  cal.mon + 1, cal.year + 1900));
    UnitClock::UnitTime from = UnitClock::TimeTToUnitTime(result.timeT);
    // Only the daylight-saving state is marked unknown; the other fields stay as TimeTToUnitTime
    // produced them.
    from.flags |= UnitClock::DstUnknownFlag;
    return from;
}

void StartModes::start(const SessionRequest& request)
{
    m_request = request;
    WriteDebugLine(General, QStringLiteral("User chose to open a new session"));
    // The signal goes out before anything else, even for a mode that is rejected below.
    Q_EMIT startRequestChanged(m_request);
    m_view.setAddressText(request.address);
    // Without credentials from the command line or a connection file, this call is skipped.
    if (request.hasCredentials())
        m_lifecycle.setSessionCredentials(request.userName, request.password);

    if (request.connectionFileStart) {
        WriteDebugLine(General, QStringLiteral("Using .QXV connection"));
    } else {
        WriteDebugLine(General, QStringLiteral("Auto connecting using command line"));
    }
    // Recorded and administration starts show their go-to time and date (empty for PLAY and ADMIN).
    if (!request.isLive())
        m_cameras.SetGotoControls(request.gotoTime, request.gotoDate);
    // isLive is mode >= 0, so the branches below are reached only for negative modes; a live mode
    // above HighestResolution passes -1 as its resolution.
    if (request.isLive()) {
        WriteDebugLine(General, QStringLiteral("LIVE selected"));
        m_lifecycle.setSessionRequest(SessionState::LiveRequest);
        m_lifecycle.setStartResolution(request.resolution());
    } else if (request.mode == SessionRequest::ConnectModePlay) {
        WriteDebugLine(General, QStringLiteral("PLAY selected"));
        m_lifecycle.setSessionRequest(SessionState::CommandLinePlay);
    } else if (request.mode == SessionRequest::ConnectModeGoto) {
        WriteDebugLine(General, QStringLiteral("GOTO selected"));
        if (const auto from = GotoStart(request.gotoTime, request.gotoDate)) {
            m_lifecycle.setGotoStart(*from);
        } else {
            // Without a readable go-to time the session plays from where playback last left off.
            m_lifecycle.setSessionRequest(SessionState::CommandLinePlay);
        }
    } else if (request.mode == SessionRequest::ConnectModeAdmin) {
        WriteDebugLine(General, QStringLiteral("ADMIN selected"));
        m_lifecycle.setSessionRequest(SessionState::Administration);
    } else {
        // Any other negative mode stops here: the request, address and credentials are already
        // set, but Connect is not pressed.
        return;
    }
    // A camera outside 1..16, such as the default 0, sets no start camera.
    if (request.camera >= 1 && request.camera <= SessionState::MaxCameras)
        m_lifecycle.setStartCamera(request.camera);
    m_lifecycle.mmcmdInitialConnectionClick();
}

bool StartModes::startConnectionFile(const QString& path)
{
    // An unreadable file returns false before the stored request or the view changes.
    const ConnectionFile file = ConnectionFile::Read(path);
    if (!file.isRead())
        return false;
    start(file.request());
    return true;
}

bool StartModes::dropConnectionFile(const QString& path)
{
    if (!ConnectionFile::IsDroppable(path))
        return false;
    const ConnectionFile file = ConnectionFile::Read(path);
    if (!file.isRead())
        return false;
    startDropped(file.request());
    return true;
}

void StartModes::startDropped(const SessionRequest& request)
{
    // The current session is disconnected before the new request is stored and connected; the
    // window is raised last.
    m_lifecycle.mmcmdDisconnectClick();
    start(request);
    m_view.bringToFront();
}
