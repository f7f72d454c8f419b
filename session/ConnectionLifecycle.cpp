/*
 * Drives one viewer session with a remote unit, from Connect to Disconnect. It resolves the typed
 * address, opens the video channel, and answers connect rejects with stored credentials, a reopen
 * answer or a login or password dialog. A connect or feature-connect reply fills m_session, sets
 * up the cameras and asks for the first pictures. Every Connect and Disconnect increments
 * m_generation, and deferred work, DNS answers and dialogs that outlive a session check it and
 * drop themselves. A five-second timer drives the connect clock while login is in progress and the
 * picture watchdog once logged in.
 */
#include "session/ConnectionLifecycle.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "platform/SecretMemory.h"
#include "protocol/ConnectModes.h"
#include "protocol/LoginDigest.h"
#include "protocol/Messages.h"
#include "protocol/Ports.h"
#include "protocol/RejectReasons.h"
#include "protocol/SilenceLimit.h"
#include "protocol/Versions.h"
#include "session/SessionCameras.h"
#include "session/UnitIdentity.h"
#include "video/PictureStats.h"
#include "video/VideoChannel.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

using Diagnostics::BoundsCheck;
using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

constexpr int MessageTraffic = Diagnostics::Messages;

// Eight upper-case hex digits, zero-padded, e.g. 0x1F gives "0000001F", so the mask lines in the
// log line up.
QString Hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The mask of cameras 1 to `count` (at most sixteen).
quint32 CameraBits(int count)
{
    // Example: count 4 gives (1 << 4) - 1 = 0xF and count 0 gives 0. Both callers clamp the count
    // to SessionState::MaxCameras first.
    return (1u << count) - 1;
}

} // namespace

ConnectionLifecycle::ConnectionLifecycle(VideoChannel& channel, ControlRequests& control, SessionView& view,
                                         SessionCameras& cameras, ViewerSettings& settings, QObject* parent)
    : QObject(parent), m_client(channel), m_view(view), m_selection(cameras), m_settings(settings), m_control(control)
{
    // tickConnectClock adds SilenceWatchdog::TickSeconds per timeout, so its seconds are right
    // only while that constant matches this interval.
    m_fiveSecondTimer.setInterval(5000);
    connect(&m_fiveSecondTimer, &QTimer::timeout, this, &ConnectionLifecycle::FiveSecondTimerTimer);
    // The timer runs for the object's whole life and is not tied to a session.
    // FiveSecondTimerTimer itself decides whether either clock applies.
    m_fiveSecondTimer.start();
}

ConnectionLifecycle::~ConnectionLifecycle() = default;

// Credentials given ahead of a connect are used once, on the first AuthenticationRequired reject,
// and then forgotten. Any earlier pair is wiped first.
void ConnectionLifecycle::setSessionCredentials(const QString& userName, const QString& password)
{
    forgetSessionCredentials();
    m_sessionCredentials = std::make_pair(userName.toLatin1(), password.toLatin1());
    // m_noCoreDumps is emplaced and reset together with the stored credentials, so it lives
    // exactly as long as they do.
    m_noCoreDumps.emplace();
}

void ConnectionLifecycle::forgetSessionCredentials()
{
    // Only the password bytes are overwritten before the pair is dropped.
    if (m_sessionCredentials)
        SecretMemory::Wipe(m_sessionCredentials->second);
    m_sessionCredentials.reset();
    m_noCoreDumps.reset();
}

// Answers a reject on a channel reopened within a session, without a dialog. It does this only
// when FreshConnection is clear, only once per open (both opening paths clear m_reopenAnswered),
// and only after a login has stored a user name and encoded password. A second
// AuthenticationRequired on the same open therefore falls through to the login dialog.
bool ConnectionLifecycle::answerReopenChallenge(const Messages::ConnectReject& reject)
{
    if (m_client.FreshConnection != 0 || m_reopenAnswered || m_session.encodedPassword.isEmpty() ||
        m_session.userName.isEmpty())
        return false;
    m_reopenAnswered = true;
    WriteDebugLine(General, QStringLiteral("Reopened channel : answering the challenge from the session's login"));
    // The typed-password argument is empty and the stored encoded password is sent in its place.
    m_client.AnswerChallenge(m_session.userName, {}, m_session.encodedPassword, reject.digestParameter,
                             reject.challenge, m_session.unitVersion);
    return true;
}

void ConnectionLifecycle::setLoginState(SessionState::LoginState state)
{
    // Any state other than InProgress, LoggedIn or LoggedOut alike, stops the connect clock, so a
    // finished login can never time out.
    if (state != SessionState::InProgress)
        stopConnectClock();
    m_session.loginState = state;
    WriteDebugLine(General, QStringLiteral("Login State set : ") + SessionState::loginStateName(state));
    Q_EMIT loginStateChanged(int(state));
}

// Runs the work on a later event-loop turn, after the current handler has returned.
void ConnectionLifecycle::later(std::function<void()> work)
{
    after(0, std::move(work));
}

void ConnectionLifecycle::after(int milliseconds, std::function<void()> work)
{
    // The generation is captured now. A Connect or Disconnect before the timer fires makes the
    // work a no-op, and `this` as context drops it if the object is destroyed.
    QTimer::singleShot(milliseconds, this, [this, generation = m_generation, work = std::move(work)] {
        if (generation == m_generation)
            work();
    });
}

// Callers set FreshConnection first. The second line logs the value actually held.
void ConnectionLifecycle::writeFreshConnection(const char* where, const char* setting)
{
    WriteDebugLine(FunctionTrace,
                   QStringLiteral("%1: Setting FreshConnection %2").arg(QLatin1String(where), QLatin1String(setting)));
    WriteDebugLine(FunctionTrace,
                   QStringLiteral("%1: FreshConnection = %2").arg(QLatin1String(where)).arg(m_client.FreshConnection));
}

// Returns true when the caller may go on with Connect or Disconnect. A silent export is cancelled
// without asking. If the operator declines the question, the export keeps running and the caller
// returns.
bool ConnectionLifecycle::askToCancelExport()
{
    if (!isExportRunning())
        return true;
    if (m_export->isSilent()) {
        m_export->cancel();
        return true;
    }
    const QString question =
        tr("Disconnecting will cancel current file export") + QStringLiteral("\n\n") + tr("Do you wish to disconnect?");
    if (!m_view.askLosingWork(tr("File export in progress"), question))
        return false;
    m_export->cancel();
    return true;
}

void ConnectionLifecycle::cancelExport()
{
    if (m_export)
        m_export->cancel();
}

// ---- Connect ---------------------------------------------------------------------------------------

void ConnectionLifecycle::mmcmdInitialConnectionClick()
{
    // Connect: it checks the export and the address, drops the previous session, marks the
    // connection fresh, starts the connect clock and opens the channel once the address is known.
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdInitialConnectionClick()"));
    if (!askToCancelExport())
        return;
    const QString text = m_view.addressText().trimmed();
    if (text.isEmpty()) {
        m_view.showWarning(tr("Invalid IP Address"), tr("You must specify a unit to connect to"));
        return;
    }

    PictureStats::instance().markConnectStarted();
    // The increment comes before the dialogs are cancelled, so a login or password dialog that
    // returns now sees a changed generation and returns instead of disconnecting.
    ++m_generation;
    m_view.cancelLogin();
    m_view.cancelNewPassword();
    // That disconnect increments the generation again, resets the controls and clears the session
    // facts, keeping only address, port, transport and login state.
    if (m_session.connected)
        mmcmdDisconnectClick();

    Q_EMIT connecting();
    m_view.showVideo(false);
    m_view.clearTiles();
    Q_EMIT addressUsed(text);

    // A fresh connection makes handleReply reinitialise the cameras and choose the control
    // transport, and makes answerReopenChallenge decline.
    m_client.FreshConnection = 1;
    writeFreshConnection("mmcmdInitialConnectionClick", "TRUE");
    setLoginState(SessionState::InProgress);
    // The clock starts after InProgress is set, because setLoginState with any other state would
    // have stopped it.
    startConnectClock();
    // The channel opens at once for a port form or an IPv4 literal, or later from the DNS answer.
    resolveAddress(text, [this] { openVideoChannel(); });
}

void ConnectionLifecycle::openVideoChannel()
{
    // The resolved address and port go both to the control requests and to the channel's TCP
    // control block.
    m_control.setUnit(m_session.unitAddress, m_session.unitPort);
    TCP_CONTROL& control = m_client.control();
    // The open carries no user name. handleReply fills it from the session's login once a reply
    // arrives.
    control.userName.clear();
    control.address = m_session.unitAddress;
    control.port = m_session.unitPort;
    control.udpPort = m_settings.udpBasePort;
    // The channel opens in the session's requested mode, which ReopenVideoChannel and
    // ResetControlsForNewConnection set.
    control.mode = quint32(m_session.sessionRequest);
    m_reopenAnswered = false;
    m_client.OpenConnection();
}

void ConnectionLifecycle::resolveAddress(const QString& text, std::function<void()> next)
{
    m_session.unitPort = Ports::DefaultUnitPort;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // An explicit port means a proxy or a forwarded port: only TCP gets through those.
        m_session.unitAddress = text.left(colon);
        bool ok = false;
        const uint port = text.mid(colon + 1).trimmed().toUInt(&ok, 10);
        // Port 0, values above 65535 and text that is not a number all fail this test.
        if (ok && port >= 1 && port <= 65535)
            m_session.unitPort = quint16(port);
        else
            WriteDebugLine(BoundsCheck,
                           QStringLiteral("Invalid port in \"%1\" - using %2").arg(text).arg(Ports::DefaultUnitPort));
        // forceTcp is a setting, and this file never sets it back to false, so later sessions keep
        // TCP control as well.
        m_settings.forceTcp = true;
        WriteDebugLine(General, QStringLiteral("USING PROXY PORT - FORCING TCP"));
        next();
        return;
    }
    if (QHostAddress(text).protocol() == QAbstractSocket::IPv4Protocol) {
        m_session.unitAddress = text;
        next();
        return;
    }
    // A name: the lookup runs beside the event loop, and a Connect or Disconnect meanwhile makes its answer
    // belong to a session that is gone.
    QHostInfo::lookupHost(
        text, this, [this, text, generation = m_generation, next = std::move(next)](const QHostInfo& info) {
            // The answer arrives on the event loop. The generation check ignores it if Connect or
            // Disconnect ran since the lookup started.
            if (generation != m_generation)
                return;
            // Not resolvable: the socket will report the failure.
            m_session.unitAddress = text;
            // The first IPv4 address wins. If a name has only IPv6 addresses, the typed text is
            // kept.
            for (const QHostAddress& address : info.addresses()) {
                if (address.protocol() != QAbstractSocket::IPv4Protocol)
                    continue;
                m_session.unitAddress = address.toString();
                WriteDebugLine(
                    General, QStringLiteral("DNS: %1 -> %2").arg(Diagnostics::Printable(text), m_session.unitAddress));
                break;
            }
            next();
        });
}

// False when the session address is not a literal address, such as an unresolved name. The
// comparison treats an IPv4-mapped IPv6 address as its IPv4 form.
bool ConnectionLifecycle::isSessionUnit(const QString& address) const
{
    const QHostAddress unit(m_session.unitAddress);
    return !unit.isNull() && unit.isEqual(QHostAddress(address), QHostAddress::ConvertV4MappedToIPv4);
}

void ConnectionLifecycle::TakeSystemStatus(const Messages::SystemStatus& status)
{
    // A status that arrives after the session ended belongs to no session.
    if (!m_session.connected)
        return;
    // Example: a status reporting 3 cameras cuts the viewable mask to 0x7. Titles beyond that
    // count keep their earlier values, and m_session.cameraCount is not changed here.
    const int count = int(std::min<quint32>(status.cameraCount, SessionState::MaxCameras));
    m_session.viewableMask = status.viewableMask & CameraBits(count);
    m_session.telemetryMask = status.telemetryMask;
    m_session.failedMask = status.failMask;
    m_session.unitTime = status.unitTime;
    for (int i = 0; i < count; ++i)
        m_session.titles[size_t(i)] = QString::fromLatin1(status.titles[size_t(i)]);
}

// ---- Disconnect ------------------------------------------------------------------------------------

void ConnectionLifecycle::mmcmdDisconnectClick()
{
    // Disconnect: it asks about a running export, ends every pending piece of the session's
    // deferred work, closes the channel, resets the controls and clears the session facts.
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdDisconnectClick()"));
    if (!askToCancelExport())
        return;
    // Work queued by later() or after() for the ending session, and dialogs returning after this,
    // see the new generation and do nothing.
    ++m_generation;
    // A login or password dialog still open belongs to the session that ends here.
    m_view.cancelLogin();
    m_view.cancelNewPassword();

    // Only a unit that a session was opened with is told; without one there is no channel to close, and the
    // default address could be another viewer's port.
    if (m_session.loginState != SessionState::LoggedOut || m_session.connected)
        m_control.sendChannelClose(m_client.control().channelId, false);
    // The socket is closed even when the unit was not told.
    m_client.CloseSocket();

    // LoggedOut also stops the connect clock.
    setLoginState(SessionState::LoggedOut);
    m_session.identityCode = 0;
    m_session.posTextAvailable = false;
    m_client.setPosTextAvailable(false);
    m_view.resetTitle();
    m_session.connected = false;

    ResetControlsForNewConnection();
    m_view.enableControls(false);
    Q_EMIT sessionEnded();
    // With TCP not forced, the next session starts again on UDP control.
    if (!m_settings.forceTcp)
        m_session.controlTransport = SessionState::ControlTransport::Udp;
    // This comes after the transport reset, because clearSessionFacts keeps the transport value
    // held at this point.
    clearSessionFacts();
    m_videoWatchdog.reset();
}

// Every other session fact goes back to SessionState's defaults, including the masks, titles,
// channel id, user name, encoded password and unit version. A reopen challenge can therefore not
// be answered across a Disconnect.
void ConnectionLifecycle::clearSessionFacts()
{
    SessionState fresh;
    fresh.unitAddress = m_session.unitAddress;
    fresh.unitPort = m_session.unitPort;
    fresh.controlTransport = m_session.controlTransport;
    fresh.loginState = m_session.loginState;
    m_session = fresh;
}

void ConnectionLifecycle::ResetControlsForNewConnection()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("ResetControlsForNewConnection()"));
    // Stored credentials, the go-to start and the start camera and resolution belong to one
    // connect attempt and end here.
    forgetSessionCredentials();
    m_gotoStart.reset();
    m_startCamera = 0;
    m_startResolution = -1;
    m_view.enableControls(false);
    // Both the session and the channel's control block go back to live mode, so the next open asks
    // for live pictures.
    m_client.FreshConnection = 1;
    writeFreshConnection("ResetControlsForNewConnection", "TRUE");
    m_session.sessionRequest = SessionState::LiveRequest;
    m_client.control().mode = ConnectModes::Live;
    m_selection.ResetForNewConnection();
}

// ---- Rejects ---------------------------------------------------------------------------------------

QString ConnectionLifecycle::RejectLogLine(quint32 reason)
{
    return QStringLiteral("Connection Rejected : ") + RejectReasons::LogName(reason);
}

// Handles a reject of the channel open. A viewer older than the unit's minimum version ends the
// session before the reason is looked at. Otherwise the reason chooses between a notice and
// disconnect, stored credentials, a reopen answer, the login or password dialog, or a plain
// disconnect.
void ConnectionLifecycle::MyTCPConnectRejectHandler(const QString&, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPConnectRejectHandler()"));
    const Messages::ConnectReject reject = Messages::ReadConnectReject(message);
    // A reject without version words leaves the unit version at 0 for the digest and the feature
    // checks.
    if (!reject.hasVersionWords()) {
        m_session.unitVersion = 0;
    } else {
        m_session.unitVersion = reject.applicationVersion;
        const QString minimum = UnitIdentity::FormatVersion(reject.minimumViewerVersion);
        WriteDebugLine(MessageTraffic, QStringLiteral("Min viewer version = ") + minimum);
        if (reject.minimumViewerVersion > Versions::ViewerVersion) {
            WriteDebugLine(General, QStringLiteral("Incompatible Viewer : updgrade to version ") + minimum);
            m_session.connected = false;
            showNoticeThenDisconnect(tr("Upgrade viewer to version ") + minimum);
            return;
        }
    }

    WriteDebugLine(General, RejectLogLine(reject.reason));
    switch (reject.reason) {
    case RejectReasons::ServerBusy:
        showNoticeThenDisconnect(tr("Connection rejected : Server Busy"));
        break;
    case RejectReasons::LoginAttemptsExceeded:
        showNoticeThenDisconnect(tr("Maximum login attempts exceeded"));
        break;
    case RejectReasons::AuthenticationRequired:
        // The stored pair is tried once and then forgotten. If the unit rejects it as invalid, the
        // next reject opens the login dialog.
        if (m_sessionCredentials) {
            EncryptAndSendAuthentificationMessage(m_sessionCredentials->first, m_sessionCredentials->second,
                                                  reject.challenge, reject.digestParameter);
            forgetSessionCredentials();
        } else if (answerReopenChallenge(reject)) {
            // Within the session: no dialog.
        } else {
            askForLogin(tr("Please login..."), reject);
        }
        break;
    case RejectReasons::AuthenticationInvalid:
        askForLogin(tr("Incorrect - Please login..."), reject);
        break;
    case RejectReasons::PasswordChangeRequired:
        askForNewPassword(reject);
        break;
    default:
        // Realm not found, reason unknown, out of memory, corrupt users file and anything else: nothing the
        // operator can do here.
        later([this] { mmcmdDisconnectClick(); });
        break;
    }
    // This runs before any deferred dialog or disconnect, so the session counts as not connected
    // from here on.
    m_session.connected = false;
}

void ConnectionLifecycle::showNoticeThenDisconnect(const QString& notice)
{
    // The notice shows before the disconnect, and both are skipped if a Connect or Disconnect runs
    // first.
    later([this, notice] {
        m_view.showNotice(notice);
        mmcmdDisconnectClick();
    });
}

void ConnectionLifecycle::askForLogin(const QString& title, const Messages::ConnectReject& reject)
{
    // The reject is copied into the work, because its challenge and digest parameter are needed
    // after the dialog closes.
    later([this, title, reject] {
        const quint64 generation = m_generation;
        // The connect clock is paused while the operator types, so slow typing cannot time the
        // connection out. It restarts only if the dialog still belongs to this session.
        stopConnectClock();
        const std::optional<SessionView::Credentials> login = m_view.askLogin(title);
        // Connect or Disconnect while the dialog was open: it belonged to a session that is gone.
        if (generation != m_generation)
            return;
        startConnectClock();
        if (!login) {
            WriteDebugLine(General, QStringLiteral("Connection terminated by user"));
            mmcmdDisconnectClick();
            return;
        }
        // The Latin-1 copy of the password is wiped as soon as it has been sent.
        QByteArray password = login->password.toLatin1();
        EncryptAndSendAuthentificationMessage(login->userName.toLatin1(), password, reject.challenge,
                                              reject.digestParameter);
        SecretMemory::Wipe(password);
    });
}

void ConnectionLifecycle::askForNewPassword(const Messages::ConnectReject& reject)
{
    later([this, reject] {
        const quint64 generation = m_generation;
        stopConnectClock();
        const std::optional<QString> newPassword = m_view.askNewPassword(tr("Please change your password"));
        if (generation != m_generation)
            return;
        startConnectClock();
        if (!newPassword) {
            mmcmdDisconnectClick();
            return;
        }
        // The new password is encoded with the session's user name and the reject's challenge
        // text. Storing it lets a later reopen in this session answer with the new password.
        const QByteArray encoded = LoginDigest::EncodePassword(m_session.userName, newPassword->toLatin1(),
                                                               reject.challenge, m_session.unitVersion);
        m_session.encodedPassword = encoded;
        m_client.ChangePassword(encoded);
    });
}

// The encoded password, the key text and the user name are kept in m_session, so that
// answerReopenChallenge can answer a reopened channel without asking again.
void ConnectionLifecycle::EncryptAndSendAuthentificationMessage(const QByteArray& userName, const QByteArray& password,
                                                                const QByteArray& keyText, quint32 challengeNumber)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("EncryptAndSendAuthentificationMessage()"));
    m_session.encodedPassword = LoginDigest::EncodePassword(userName, password, keyText, m_session.unitVersion);
    m_session.keyText = keyText;
    m_session.userName = userName;
    // A fresh login always digests the typed password, never the encoded one of an earlier login.
    m_client.AnswerChallenge(userName, password, {}, challengeNumber, keyText, m_session.unitVersion);
}

// ---- Replies ---------------------------------------------------------------------------------------

void ConnectionLifecycle::MyTCPConnectReplyHandler(const QString& peer, const Wire::MessageView& message)
{
    handleReply(ReplyKind::Connect, peer, message);
}

void ConnectionLifecycle::MyTCPFeatureConnectReplyHandler(const QString& peer, const Wire::MessageView& message)
{
    handleReply(ReplyKind::Feature, peer, message);
}

void ConnectionLifecycle::takeAccessRights(quint32 count, const Messages::AccessWords& rights)
{
    // The reader keeps at most twelve entries, whatever count the unit sent.
    for (int i = 0; i < SessionState::RightCount; ++i) {
        m_session.accessRights[size_t(i)] = rights[size_t(i)];
        m_session.offeredRights[size_t(i)] = quint32(i) < count;
    }
    // Units with this identity never offer Export, whatever they sent.
    if (m_session.identityCode == UnitIdentity::NoExportIdentity)
        m_session.offeredRights[SessionState::Export] = false;
}

// Both reply kinds land here. A feature reply always carries identity and access rights, while a
// plain reply carries them only when hasIdentity() says so. The numbered steps then fill
// m_session, set up cameras and transport, ask for pictures and mark the session logged in.
void ConnectionLifecycle::handleReply(ReplyKind kind, const QString& peer, const Wire::MessageView& message)
{
    const bool feature = kind == ReplyKind::Feature;
    const QString handler =
        feature ? QStringLiteral("MyTCPFeatureConnectReplyHandler") : QStringLiteral("MyTCPConnectReplyHandler");

    // 1. The camera block.
    m_session.identityCode = UnitIdentity::GenericIdentity;
    WriteDebugLine(FunctionTrace, handler + QStringLiteral("()"));
    bool withIdentity = feature;
    Messages::UnitDescription unit;
    quint32 rightCount = 0;
    Messages::AccessWords rights{};
    quint32 featureFlags = 0;
    if (feature) {
        const Messages::FeatureConnectReply reply = Messages::ReadFeatureConnectReply(message);
        unit = reply.unit;
        rightCount = reply.accessRightCount;
        rights = reply.accessRights;
        featureFlags = reply.featureFlags;
    } else {
        const Messages::ConnectReply reply = Messages::ReadConnectReply(message);
        withIdentity = reply.hasIdentity();
        unit = reply.unit;
        rightCount = reply.accessRightCount;
        rights = reply.accessRights;
    }
    if (withIdentity && rightCount > Wire::MaxAccessRights)
        WriteDebugLine(BoundsCheck, QStringLiteral("%1 : %2 access rights reported - only %3 kept")
                                        .arg(handler)
                                        .arg(rightCount)
                                        .arg(Wire::MaxAccessRights));

    m_session.channelId = message.header().channelId;
    if (unit.cameraCount > quint32(SessionState::MaxCameras))
        WriteDebugLine(BoundsCheck, QStringLiteral("%1 : %2 cameras reported - only %3 kept")
                                        .arg(handler)
                                        .arg(unit.cameraCount)
                                        .arg(SessionState::MaxCameras));
    // Cameras beyond MaxCameras are dropped, and the viewable mask is cut to the kept cameras,
    // e.g. a count of 3 keeps bits 0x7.
    m_session.cameraCount = int(std::min<quint32>(unit.cameraCount, SessionState::MaxCameras));
    m_session.viewableMask = unit.viewableMask & CameraBits(m_session.cameraCount);
    m_session.telemetryMask = unit.telemetryMask;
    m_session.failedMask = unit.failedMask;
    m_session.interval = unit.interval;
    // The unit's interval is kept as sent; the no-picture watchdog uses it only within sane bounds.
    if (SilenceLimit::Bounded(unit.interval) != unit.interval)
        WriteDebugLine(General, QStringLiteral("%1 : MaxMsgTimeout of %2 s is out of range - using %3 s")
                                    .arg(handler)
                                    .arg(unit.interval)
                                    .arg(SilenceLimit::Bounded(unit.interval)));

    // 2 and 3. Identity, version, video standard, names and rights.
    if (!withIdentity) {
        WriteDebugLine(General, QStringLiteral("MyTCPConnectReplyHandler : Unit identity not known - assume Generic"));
        m_session.unitVersion = 0;
        m_session.machineName.clear();
        m_session.videoStandard = 0;
        WriteDebugLine(General, QStringLiteral("Video standard is unknown using PAL"));
    } else {
        IdentifyUnit(unit.identityCode);
        m_session.unitVersion = unit.applicationVersion;
        SetVideoStandard(unit.videoStandard);
        m_session.unitId = QString::fromLatin1(unit.unitId);
        m_session.machineName = QString::fromLatin1(unit.machineName);
        WriteDebugLine(General, QStringLiteral("Machine name is ") + Diagnostics::Printable(m_session.machineName));
        takeAccessRights(rightCount, rights);
    }

    // 4.
    m_view.resetTitle();
    EnableFeatures();
    // The control block now carries the user name of the login that opened the session.
    m_client.control().userName = m_session.userName;

    // 5. Where a recorded session (re)opened from live pictures starts.
    if (m_session.sessionRequest == SessionState::PlaybackRequest)
        m_selection.TakeRecordedSessionStart(unit.unitTime, feature);

    // 6. Nothing to show.
    if (m_session.viewableMask == 0) {
        // The login is never marked LoggedIn here, and the titles, transport and pictures steps
        // are skipped.
        noCamerasAttached();
        return;
    }

    // 7.
    for (int i = 0; i < SessionState::MaxCameras; ++i)
        m_session.titles[size_t(i)] = QString::fromLatin1(unit.titles[size_t(i)]);
    WriteDebugLine(General, (feature ? QStringLiteral("Feature Connect reply message received from ")
                                     : QStringLiteral("Connect reply message received from ")) +
                                peer);
    WriteDebugLine(General, QStringLiteral("Channel ID : %1").arg(m_session.channelId));
    WriteDebugLine(General, QStringLiteral("Viewable Mask : ") + Hex8(m_session.viewableMask));
    WriteDebugLine(General, QStringLiteral("Telem Mask    : ") + Hex8(m_session.telemetryMask));
    WriteDebugLine(General, QStringLiteral("Fail Mask     : ") + Hex8(m_session.failedMask));
    WriteDebugLine(General, QStringLiteral("Interval      : ") + Hex8(m_session.interval));
    WriteDebugLine(General, QStringLiteral("Timestamp     : %1").arg(unit.unitTime.toU64()));
    WriteDebugLine(General, QStringLiteral("%1 cameras").arg(m_session.cameraCount));
    for (int i = 0; i < m_session.cameraCount; ++i)
        WriteDebugLine(General, Diagnostics::Printable(m_session.titles[size_t(i)]));

    // 8 and 9. The unit's time; POS text only from a feature reply that the user may read.
    m_session.unitTime = unit.unitTime;
    m_session.posTextAvailable =
        feature && (featureFlags & Messages::PosTextFeatureFlag) && m_session.hasRight(SessionState::Text);
    m_client.setPosTextAvailable(m_session.posTextAvailable);

    // 10 and 11. The camera buttons; a fresh connection also starts every layout from the viewable cameras.
    const bool fresh = m_client.FreshConnection != 0;
    // A reopened channel keeps the existing layouts and transport. Only a fresh connection
    // reinitialises them.
    if (fresh)
        WriteDebugLine(General, QStringLiteral("Fresh connection - Reinitialising cameras"));
    m_selection.ConnectReply(m_session.cameraCount, m_session.viewableMask, m_session.telemetryMask,
                             m_session.failedMask, m_session.channelId, fresh);
    m_view.showVideo(true);
    if (fresh) {
        m_client.FreshConnection = 0;
        writeFreshConnection(feature ? "MyTCPFeatureConnectReplyHandler" : "MyTCPConnectReplyHandler", "FALSE");
        // Units up to LastUdpOnlyControlVersion get no transport choice and keep the session's
        // current one.
        if (m_session.unitVersion > Versions::LastUdpOnlyControlVersion) {
            if (m_settings.forceTcp) {
                WriteDebugLine(General, QStringLiteral("TCP Control forced"));
                m_session.controlTransport = SessionState::ControlTransport::Tcp;
            } else {
                WriteDebugLine(General, QStringLiteral("Checking status of UDP control channel"));
                m_session.controlTransport = SessionState::ControlTransport::Udp;
            }
            Q_EMIT controlTransportChosen(m_session.controlTransport == SessionState::ControlTransport::Tcp);
        }
    }

    // 13. A session started from the command line or a connection file shows its own camera.
    if (m_startCamera != 0) {
        m_selection.ShowStartCamera(m_startCamera);
        m_startCamera = 0;
    }
    if (m_startResolution >= 0) {
        m_selection.ResolutionClick(m_startResolution);
        m_startResolution = -1;
    }

    // Every tile of the layout is titled with its camera before the first picture arrives.
    m_view.titleTiles(m_session.titles, m_session.cameraCount);

    // 14. The first pictures.
    askForPictures();

    // 15.
    setLoginState(SessionState::LoggedIn);
    m_session.connected = true;
    // The watchdog counts silence from the moment of login.
    m_videoWatchdog.reset();
    m_view.enableControls(true);
    if (m_settings.forceTcp)
        Q_EMIT tcpControlChannelWanted();

    // 16.
    m_session.relayAvailable = feature && (featureFlags & Messages::RelayFeatureFlag);
    Q_EMIT relayOffered(m_session.relayAvailable);

    // 19.
    m_control.sendSystemStatusRequest(m_session.channelId);
}

// A unit with no viewable camera closes the channel and resets the controls. The generation is not
// changed and sessionEnded is not emitted.
void ConnectionLifecycle::noCamerasAttached()
{
    m_control.sendChannelClose(m_session.channelId, false);
    m_client.CloseSocket();
    ResetControlsForNewConnection();
    m_view.enableControls(false);
    m_session.connected = false;
    // The clock stops while the login state stays InProgress, so tickConnectClock never fires for
    // this attempt.
    stopConnectClock();
    // The login stays in progress: the next Connect starts over.
    later([this] { m_view.showNotice(tr("This unit has no attached cameras")); });
}

// Sends the first picture request for the session's request kind, using the camera mask and
// resolution the selection holds now.
void ConnectionLifecycle::askForPictures()
{
    const quint32 cameras = m_selection.CurrentMask();
    switch (m_session.sessionRequest) {
    case SessionState::LiveRequest:
        WriteDebugLine(General, QStringLiteral("Connecting in LIVE mode"));
        m_client.RequestLive(cameras, quint32(m_selection.Resolution()));
        break;
    case SessionState::CommandLinePlay: {
        // Recorded pictures from the typed go-to time, or from where playback last left off.
        m_session.sessionRequest = SessionState::PlaybackRequest;
        if (!m_gotoStart)
            WriteDebugLine(General, QStringLiteral("Connecting in PLAY mode"));
        const Messages::ImageControlRequest request = m_selection.StartRecordedSession(m_gotoStart);
        // The go-to start is used once.
        m_gotoStart.reset();
        m_client.RequestPlay(request.cameraMask, request.resolutionOrPlayMode, request.speed, request.from, request.to);
        break;
    }
    case SessionState::Administration: {
        WriteDebugLine(General, QStringLiteral("Sending Pause request"));
        // The pause goes twice, a moment apart, so that the stream stops even when a slow link loses one.
        const auto pause = [this, cameras] {
            m_client.RequestPlay(cameras, PauseMode, 0, {}, {});
        };
        pause();
        // The second pause goes through after(), so it is dropped if the session ends within the
        // gap.
        after(AdministrationPauseGapMs, pause);
        m_view.showTileNotice(1, tr("Connected using slow link - Image stream suspended"),
                              tr("Change camera to resume"));
        break;
    }
    case SessionState::PlaybackRequest: {
        const Messages::ImageControlRequest request = m_selection.SessionPlayRequest();
        m_client.RequestPlay(request.cameraMask, request.resolutionOrPlayMode, request.speed, request.from, request.to);
        break;
    }
    }
}

SessionView::FeatureButtons ConnectionLifecycle::FeatureButtonsFor(const SessionState& session)
{
    SessionView::FeatureButtons buttons;
    // Below FirstReportedVersion all feature buttons are unavailable, whatever rights were sent.
    buttons.available = session.unitVersion >= Versions::FirstReportedVersion;
    if (!buttons.available)
        return buttons;
    buttons.eventEnabled = session.hasRight(SessionState::Event);
    buttons.setupCaption = tr("Setup");
    if (session.hasRight(SessionState::PWD)) {
        buttons.setupEnabled = true;
        buttons.setupCaption = tr("Password");
    }
    // Admin wins over PWD: with both rights the caption is "Setup", with PWD alone it is
    // "Password".
    if (session.hasRight(SessionState::Admin)) {
        buttons.setupEnabled = true;
        buttons.setupCaption = tr("Setup");
    }
    return buttons;
}

void ConnectionLifecycle::EnableFeatures()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("EnableFeatures : Remote Application version = ") +
                                      UnitIdentity::FormatVersion(m_session.unitVersion));
    m_view.showFeatureButtons(FeatureButtonsFor(m_session));
    // Units up to LastUnreportedVersion keep the current playbackAllowed value. Newer units take
    // it from the Play right.
    if (m_session.unitVersion > Versions::LastUnreportedVersion)
        m_session.playbackAllowed = m_session.hasRight(SessionState::Play);
    m_selection.SetPlaybackAllowed(m_session.playbackAllowed);
}

void ConnectionLifecycle::IdentifyUnit(quint32 identityCode)
{
    m_session.identityCode = identityCode;
    WriteDebugLine(General, QStringLiteral("MyTCPFeatureConnectReplyHandler : Unit identified as ") +
                                UnitIdentity::ModelName(identityCode));
}

void ConnectionLifecycle::SetVideoStandard(quint32 code)
{
    m_session.videoStandard = code;
    WriteDebugLine(General, UnitIdentity::VideoStandardLine(code));
    // The pixel aspect for the tiles follows the video standard code.
    m_view.setPixelAspect(UnitIdentity::PixelAspect(code));
}

void ConnectionLifecycle::SendChannelClose()
{
    m_control.sendChannelClose(m_session.channelId, true);
}

void ConnectionLifecycle::CloseVideoChannel()
{
    // The session stays: the reply to the reopened channel makes it logged in again.
    setLoginState(SessionState::InProgress);
    m_client.CloseSocket();
}

void ConnectionLifecycle::ReopenVideoChannel(bool playback)
{
    // The mode is stored even without a session, so that the next Connect opens in it.
    m_session.sessionRequest = playback ? SessionState::PlaybackRequest : SessionState::LiveRequest;
    m_client.control().mode = quint32(m_session.sessionRequest);
    if (m_session.loginState == SessionState::LoggedOut)
        return; // no session: the next Connect opens the channel in this mode
    setLoginState(SessionState::InProgress);
    startConnectClock();
    m_reopenAnswered = false;
    // FreshConnection is left clear, so the reply keeps the current layouts, and an
    // AuthenticationRequired reject can be answered by answerReopenChallenge.
    m_client.OpenConnection();
}

// ---- Ends, nudges and pictures ---------------------------------------------------------------------

void ConnectionLifecycle::MyTCPDisconnectHandler(const QString&, const Wire::MessageView&)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPDisconnectHandler()"));
    WriteDebugLine(General, QStringLiteral("MyTCPDisconnectHandler : Connection Closed by Host"));
    // Otherwise, including at any other login state, the host's close ends the session at once.
    if (m_session.loginState == SessionState::InProgress && m_view.isLoginOpen()) {
        WriteDebugLine(General, QStringLiteral("MyTCPDisconnectHandler : login IN_PROGRESS - cancelling login screen"));
        // The dialog's own cancel path logs "Connection terminated by user" and disconnects.
        m_view.cancelLogin();
        return;
    }
    mmcmdDisconnectClick();
}

void ConnectionLifecycle::MyTCPDisconnectingHandler(const QString&)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPDisconnectingHandler()"));
}

void ConnectionLifecycle::MyTCPErrorHandler(const QString&, int errorCode)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPErrorHandler()"));
    // Only logged. A stalled session is ended by the connect clock or the picture watchdog.
    WriteDebugLine(General, QStringLiteral("MyTCPErrorHandler : Error code = %1").arg(errorCode));
}

void ConnectionLifecycle::MyTCPNudgeHandler(const QString&, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPNudgeHandler()"));
    const Messages::Nudge nudge = Messages::ReadNudge(message);
    // Each nudge, failure or not, counts as a sign of life for the watchdog.
    if (nudge.kind == Messages::CameraFailureNudge) {
        WriteDebugLine(General, QStringLiteral("Nudge CAM FAIL, mask = ") +
                                    QStringLiteral("%1").arg(nudge.cameraMask, 4, 16, QLatin1Char('0')).toUpper());
        m_view.showCamerasUnavailable(nudge.cameraMask, m_session.titles);
    } else {
        WriteDebugLine(MessageTraffic, QStringLiteral("Nudge OK received"));
    }
    m_videoWatchdog.reset();
}

void ConnectionLifecycle::MyTCPImageDisplayNudgeHandler(const QString&)
{
    // A displayed picture counts as a sign of life, like a nudge.
    m_videoWatchdog.reset();
}

void ConnectionLifecycle::MyTCPReportImageDataHandler(quint8 flagByte, quint64 pictureTime)
{
    // Only the last picture's flag and time are kept. Each report replaces them.
    m_pictureFlag = flagByte;
    m_pictureTime = pictureTime;
}

void ConnectionLifecycle::startConnectClock()
{
    // Each start counts from zero, e.g. after a login dialog closes.
    m_connectSeconds = 0;
    m_connectClockRunning = true;
}

// Returns true only when it has timed the connection out and disconnected, which makes
// FiveSecondTimerTimer skip the watchdog. Example: with a 30 s limit and a 5 s tick, the sixth
// tick reaches 30 and passes, and the seventh reaches 35 and times out.
bool ConnectionLifecycle::tickConnectClock()
{
    if (!m_connectClockRunning || m_session.loginState != SessionState::InProgress)
        return false;
    m_connectSeconds += SilenceWatchdog::TickSeconds;
    if (m_connectSeconds <= m_connectLimitSeconds)
        return false;
    WriteDebugLine(
        MessageTraffic,
        QStringLiteral("Connection timed out : no reply to connect or login within %1 s").arg(m_connectLimitSeconds));
    // The disconnect sets LoggedOut, which stops the clock before the notice blocks.
    mmcmdDisconnectClick();
    m_view.showNotice(tr("Connection to unit timed out"));
    return true;
}

// Each tick runs the connect clock first, then the picture watchdog only when logged in.
void ConnectionLifecycle::FiveSecondTimerTimer()
{
    if (tickConnectClock())
        return;
    if (!isLoggedIn())
        return;
    // The unit's interval is bounded first. A missing limit means no picture timeout, and the
    // watchdog does not tick.
    const std::optional<quint32> limit = m_imageTimeout.limit(SilenceLimit::Bounded(m_session.interval));
    if (!limit)
        return;
    if (!m_videoWatchdog.tick(*limit))
        return;
    WriteDebugLine(MessageTraffic, QStringLiteral("Connection timed out"));
    mmcmdDisconnectClick();
    m_view.showNotice(tr("Connection to unit timed out"));
}
