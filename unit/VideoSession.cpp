/*
 * Serves one viewer connection as a video or data channel. The first message must be a Connect: a
 * reject carries a fresh challenge and moves the stage, and a correct digest answer, with the
 * login throttle's delays and lock-outs applied, leads to accept. Once logged in, Live and Play
 * requests pick cameras, and a precise tick timer offers pictures at the configured rate, dropping
 * them while the link's queue is full. A data channel hands exports to one DataStream, and a nudge
 * timer reports the selected and failed cameras. Idle limits, shutdown and the link's close all
 * end in the Closed stage, after which incoming messages are ignored.
 */
#include "unit/VideoSession.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/ImageRecord.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "unit/DataStream.h"
#include "unit/EventLog.h"
#include "unit/LoginThrottle.h"
#include "unit/PictureSource.h"
#include "unit/PosTill.h"
#include "unit/SessionRegistry.h"
#include "unit/TcpLink.h"
#include "unit/TelemetryCameras.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QtEndian>
#include <bit>
#include <chrono>
#include <utility>

namespace {

// Indexes into the twelve rights words copied from the user at login, checked through hasRight.
constexpr int LiveRight = 0;
constexpr int PlayRight = 1;
constexpr int ExportRight = 9;
constexpr int TextRight = 11;
// Pictures dropped for a slow viewer are told at most this often per session.
constexpr qint64 DropReportPeriodMs = 1000;

void Log(int level, const UnitContext& unit, const QString& text)
{
    WriteDebugLine(level, QStringLiteral("vidora-unit %1: %2").arg(unit.addressText, text));
}

} // namespace

VideoSession::VideoSession(TcpLink* link, UnitContext& unit, SessionRegistry& sessions, QObject* parent)
    : QObject(parent), m_link(link), m_unit(unit), m_sessions(sessions), m_audio(unit.events)
{
    m_link->setParent(this);
    m_link->setChannelName(QStringLiteral("video"));
    connect(m_link, &TcpLink::messageReceived, this, &VideoSession::handle);
    connect(m_link, &TcpLink::closed, this, &VideoSession::finish);

    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &VideoSession::tick);
    // The nudge period is a third of the unit's interval, clamped to 1 to 10 s. An interval of 30
    // s gives 10000 ms, 6 s gives 2000 ms, and 1 s gives 333 ms, which is raised to 1000 ms.
    const int nudgeMs = int(qBound<qint64>(qint64(1000), qint64(m_unit.state->interval()) * 1000 / 3, qint64(10000)));
    m_nudgeTimer.setInterval(nudgeMs);
    connect(&m_nudgeTimer, &QTimer::timeout, this, &VideoSession::sendNudges);
    m_openedMs = m_link->openedMs();
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &VideoSession::answerHeld);
}

VideoSession::~VideoSession() = default;

QHostAddress VideoSession::peerAddress() const
{
    return m_link->peerAddress();
}

void VideoSession::handle(quint32 type, const Wire::MessageView& message)
{
    if (m_unit.silent() || m_stage == Stage::Closed)
        return;
    // While a login answer waits on the hold timer, every message is dropped, so no second Connect
    // can run ahead of the held check.
    if (m_holdTimer.isActive()) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("message type %1 from %2 dropped: its login answer is held")
                .arg(type)
                .arg(m_link->peerText()));
        return;
    }
    switch (MessageType(type)) {
    case MessageType::Connect:
        handleConnect(message);
        return;
    case MessageType::PasswordChange:
        handlePasswordChange(message);
        return;
    case MessageType::LiveRequest:
        handleLiveRequest(message);
        return;
    case MessageType::PlayRequest:
        handlePlayRequest(message);
        return;
    case MessageType::DataRequest:
        handleDataRequest(message);
        return;
    default:
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("message type %1 from %2 is not a video channel request; dropped")
                .arg(type)
                .arg(m_link->peerText()));
    }
}

void VideoSession::handleConnect(const Wire::MessageView& message)
{
    // A short Connect is refused with ReasonUnknown, and reject leaves the stage at
    // AwaitingConnect.
    if (message.header().length < MessageCatalogue::MinimumLength(MessageType::Connect)) {
        Log(Diagnostics::Messages, m_unit, QStringLiteral("short Connect from %1; rejected").arg(m_link->peerText()));
        reject(RejectReasons::ReasonUnknown);
        return;
    }
    if (loggedIn()) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("second Connect on a logged-in channel from %1 dropped").arg(m_link->peerText()));
        return;
    }
    const Messages::Connect connect = Messages::ReadConnect(message);
    // A port outside 1 to 65535 is stored as 0.
    m_udpPort = connect.udpPort > 0 && connect.udpPort <= 65535 ? quint16(connect.udpPort) : 0;
    m_mode = connect.mode;
    if (isDataChannel())
        m_link->setChannelName(QStringLiteral("data"));
    const UnitOptions& options = *m_unit.options;
    const QHostAddress peer = m_link->peerAddress();

    // A forced reject reason comes first, then the peer's lock-out, so a locked-out peer is
    // refused even when no login is needed.
    if (options.rejectReason) {
        reject(*options.rejectReason);
        return;
    }
    if (m_unit.throttle->isLockedOut(peer, m_unit.state->clock().elapsedMs())) {
        reject(RejectReasons::LoginAttemptsExceeded);
        return;
    }
    if (options.noLogin) {
        // With no user, accept grants all twelve rights.
        accept(nullptr);
        return;
    }
    // Every connect that carries no digest answer is challenged, a reopened channel of a session too:
    // rights only ever come from the user who answered the digest on this connection.
    if (connect.response.isEmpty()) {
        reject(RejectReasons::AuthenticationRequired);
        return;
    }
    // An answer is only checked after this connection sent a challenge. Rejecting with
    // AuthenticationRequired issues one, so the viewer's next answer is checked.
    if (m_stage != Stage::Challenged) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("digest answer without a challenge from %1").arg(m_link->peerText()));
        reject(RejectReasons::AuthenticationRequired);
        return;
    }
    // After a few failures every answer, right or wrong, waits alike, so that its time tells nothing.
    const qint64 delay = m_unit.throttle->delayMs(connect.userName, peer, m_unit.state->clock().elapsedMs());
    if (delay > 0) {
        Log(Diagnostics::General, m_unit,
            QStringLiteral("login answer of \"%1\" from %2 held for %3 ms after failed logins")
                .arg(Diagnostics::Printable(connect.userName), m_link->peerText())
                .arg(delay));
        // The answer is kept and checked by answerHeld when the timer fires. holdAnswer is paired
        // with the releaseAnswer call there.
        m_heldUser = connect.userName;
        m_heldResponse = connect.response;
        m_unit.throttle->holdAnswer(m_heldUser, peer, m_unit.state->clock().elapsedMs());
        m_holdTimer.start(int(delay));
        return;
    }
    checkAnswer(connect.userName, connect.response);
}

void VideoSession::answerHeld()
{
    // std::exchange clears the held fields, so a later hold starts empty.
    const QByteArray user = std::exchange(m_heldUser, {});
    const QByteArray response = std::exchange(m_heldResponse, {});
    const QHostAddress peer = m_link->peerAddress();
    m_unit.throttle->releaseAnswer(user, peer);
    // If the stage has left Challenged while the answer waited, the answer is dropped without a
    // check.
    if (m_stage != Stage::Challenged)
        return;
    // Failures of other connections while this answer waited may have reached the lock-out.
    if (m_unit.throttle->isLockedOut(peer, m_unit.state->clock().elapsedMs())) {
        reject(RejectReasons::LoginAttemptsExceeded);
        return;
    }
    checkAnswer(user, response);
}

void VideoSession::checkAnswer(const QByteArray& userName, const QByteArray& response)
{
    const QHostAddress peer = m_link->peerAddress();
    const UserStore::User* user = m_unit.users->find(userName);
    if (!user || !m_unit.users->checkResponse(userName, response, m_challenge)) {
        Log(Diagnostics::General, m_unit,
            QStringLiteral("login of \"%1\" from %2 failed").arg(Diagnostics::Printable(userName), peer.toString()));
        // recordFailure says whether this failure reached the limit. If not, AuthenticationInvalid
        // re-challenges, and the viewer may answer again with a new challenge.
        const bool limit = m_unit.throttle->recordFailure(userName, peer, m_unit.state->clock().elapsedMs());
        reject(limit ? RejectReasons::LoginAttemptsExceeded : RejectReasons::AuthenticationInvalid);
        return;
    }
    // Success is recorded under the stored spelling of the name, not the spelling the viewer sent.
    m_unit.throttle->recordSuccess(user->name, peer);
    if (user->mustChangePassword) {
        // The user name is kept for handlePasswordChange, which alone can finish this login.
        m_pendingUser = user->name;
        reject(RejectReasons::PasswordChangeRequired);
        return;
    }
    accept(user);
}

void VideoSession::handlePasswordChange(const Wire::MessageView& message)
{
    // Only valid right after a PasswordChangeRequired reject, which set the stage and the pending
    // user.
    if (m_stage != Stage::PasswordChange || m_pendingUser.isEmpty()) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("PasswordChange without a pending change from %1").arg(m_link->peerText()));
        reject(RejectReasons::AuthenticationRequired);
        return;
    }
    const Messages::PasswordChange change = Messages::ReadPasswordChange(message);
    if (!m_unit.users->setEncodedPassword(m_pendingUser, change.encodedPassword)) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("PasswordChange with a malformed password from %1").arg(m_link->peerText()));
        // A malformed password keeps the stage and the pending user, so the viewer may try again.
        reject(RejectReasons::PasswordChangeRequired);
        return;
    }
    Log(Diagnostics::General, m_unit,
        QStringLiteral("user \"%1\" changed the password").arg(Diagnostics::Printable(m_pendingUser)));
    // Looked up again after the change, so accept copies the record whose must-change mark and PW
    // Once word are now cleared.
    const UserStore::User* user = m_unit.users->find(m_pendingUser);
    m_pendingUser.clear();
    accept(user);
}

void VideoSession::reject(quint32 reason)
{
    Messages::ConnectReject r;
    r.version = 2;
    r.reason = reason;
    // Each reject draws a new challenge. OR-ing in 1 makes it odd and so never zero, and any
    // earlier challenge stops counting.
    m_challenge = QRandomGenerator::global()->generate() | 1u;
    r.digestParameter = m_challenge;
    r.challenge = m_unit.state->unitId();
    r.applicationVersion = m_unit.state->applicationVersion();
    r.minimumViewerVersion = m_unit.options->minViewerVersion;
    // The reason picks the next stage: an authentication reason awaits a digest answer, a password
    // reason awaits PasswordChange, and every other reason needs a fresh Connect.
    if (reason == RejectReasons::AuthenticationRequired || reason == RejectReasons::AuthenticationInvalid)
        m_stage = Stage::Challenged;
    else if (reason == RejectReasons::PasswordChangeRequired)
        m_stage = Stage::PasswordChange;
    else
        m_stage = Stage::AwaitingConnect;
    m_link->send(Messages::BuildConnectReject(0, r));
}

void VideoSession::accept(const UserStore::User* user)
{
    const UnitState& state = *m_unit.state;
    if (user) {
        m_userName = user->name;
        m_rights = user->rights;
    } else {
        m_rights.fill(1);
    }
    // Each login takes a new channel id from the registry. Later requests must carry it, and every
    // message sent from here on uses it.
    m_channelId = m_sessions.newChannelId();
    m_stage = Stage::LoggedIn;
    m_loggedInMs = m_unit.state->clock().elapsedMs();

    Messages::UnitDescription unit;
    unit.cameraCount = quint32(state.cameraCount());
    unit.viewableMask = state.viewableMask();
    unit.telemetryMask = state.telemetryMask();
    unit.failedMask = state.failedMask();
    // An announce interval given in the options replaces the unit's own.
    unit.interval = m_unit.options->announceInterval.value_or(state.interval());
    unit.unitTime = state.now();
    const auto titles = state.titles();
    // Only the titles of the unit's cameras are copied; the rest stay as Messages::UnitDescription
    // made them.
    for (int i = 0; i < state.cameraCount(); ++i)
        unit.titles[size_t(i)] = titles[size_t(i)];
    unit.identityCode = state.identity();
    unit.applicationVersion = state.applicationVersion();
    unit.videoStandard = state.videoStandard();
    unit.unitId = state.unitId();
    unit.machineName = state.name();

    // The reply form comes from the options. Feature and Connect replies carry the twelve rights,
    // Feature adds the feature flags, and the Generic reply carries neither.
    switch (m_unit.options->reply) {
    case ReplyKind::Feature: {
        Messages::FeatureConnectReply reply;
        reply.unit = unit;
        reply.featureFlags = state.featureFlags();
        reply.accessRightCount = 12;
        reply.accessRights = m_rights;
        m_link->send(Messages::BuildFeatureConnectReply(m_channelId, reply));
        break;
    }
    case ReplyKind::Connect: {
        Messages::ConnectReply reply;
        reply.version = 0x00010001;
        reply.unit = unit;
        reply.accessRightCount = 12;
        reply.accessRights = m_rights;
        m_link->send(Messages::BuildConnectReply(m_channelId, reply));
        break;
    }
    case ReplyKind::Generic: {
        Messages::ConnectReply reply;
        reply.version = 1;
        reply.unit = unit;
        m_link->send(Messages::BuildConnectReply(m_channelId, reply));
        break;
    }
    }
    Log(Diagnostics::General, m_unit,
        QStringLiteral("%1 logged in from %2, channel id %3")
            .arg(m_userName.isEmpty() ? QStringLiteral("viewer") : Diagnostics::Printable(m_userName),
                 m_link->peerText())
            .arg(m_channelId, 8, 16, QChar(u'0')));
    // Nudges start only once logged in, since sendNudges sends nothing before that.
    m_nudgeTimer.start();
}

void VideoSession::handleLiveRequest(const Wire::MessageView& message)
{
    // A request for another channel id, or before login, is dropped without an answer.
    if (!loggedIn() || message.header().channelId != m_channelId) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("LiveRequest for channel %1 from %2 dropped")
                .arg(message.header().channelId, 8, 16, QChar(u'0'))
                .arg(m_link->peerText()));
        return;
    }
    // Counted as a request for the idle limit even when the right is missing. A missing right is
    // only logged; the viewer gets no answer.
    m_askedForPictures = true;
    const Messages::LiveRequest request = Messages::ReadLiveRequest(message);
    if (!hasRight(LiveRight))
        Log(Diagnostics::General, m_unit, QStringLiteral("user without the Live right asked for live pictures"));
    else
        startLive(request.cameraMask, request.resolution);
}

void VideoSession::handlePlayRequest(const Wire::MessageView& message)
{
    if (!loggedIn() || message.header().channelId != m_channelId) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("PlayRequest for channel %1 from %2 dropped")
                .arg(message.header().channelId, 8, 16, QChar(u'0'))
                .arg(m_link->peerText()));
        return;
    }
    m_askedForPictures = true;
    const Messages::PlayRequest request = Messages::ReadPlayRequest(message);
    if (!hasRight(PlayRight))
        Log(Diagnostics::General, m_unit, QStringLiteral("user without the Play right asked for recorded pictures"));
    else
        startPlayback(request.cameraMask, request.playMode, request.speed, request.from.toU64());
}

bool VideoSession::isDataChannel() const
{
    return m_mode == ConnectModes::Data;
}

bool VideoSession::sendingPictures() const
{
    // Pictures flow only on a video channel that is streaming at least one camera, and never while
    // playback is paused.
    return !isDataChannel() && m_stage == Stage::Streaming && m_cameras != 0 && !(m_playback && m_clock.paused());
}

bool VideoSession::exporting() const
{
    return m_data && m_data->running();
}

void VideoSession::handleDataRequest(const Wire::MessageView& message)
{
    if (!loggedIn() || !isDataChannel() || message.header().channelId != m_channelId) {
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("DataRequest for channel %1 from %2 dropped: not this data channel's")
                .arg(message.header().channelId, 8, 16, QChar(u'0'))
                .arg(m_link->peerText()));
        return;
    }
    m_askedForPictures = true;
    // The checks run in order: busy, short, no Export right, bad cameras. Each refusal is answered
    // with NoData and its status.
    if (exporting()) {
        endData(Messages::DataEndStatus::Busy);
        return;
    }
    if (message.header().length < MessageCatalogue::MinimumLength(MessageType::DataRequest)) {
        endData(Messages::DataEndStatus::BadRequest);
        return;
    }
    const Messages::DataRequest request = Messages::ReadDataRequest(message);
    if (!hasRight(ExportRight)) {
        Log(Diagnostics::General, m_unit, QStringLiteral("user without the Export right asked for an export"));
        endData(Messages::DataEndStatus::NoExportRight);
        return;
    }
    const quint32 cameras = request.cameraMask;
    // The mask must be non-empty and inside the unit's cameras. With 4 cameras the unit mask is
    // 0xF, so 0x11 is refused for bit 4.
    if (cameras == 0 || (cameras & ~m_unit.state->cameraMask()) != 0) {
        Log(Diagnostics::General, m_unit,
            QStringLiteral("export of cameras %1 refused: the unit has %2 cameras")
                .arg(cameras, 8, 16, QChar(u'0'))
                .arg(m_unit.state->cameraCount()));
        endData(Messages::DataEndStatus::UnknownCamera);
        return;
    }
    // Whole seconds, the last one included; the recording ends at the unit's present time.
    const qint64 fromMs = qint64(request.start.seconds) * 1000;
    const qint64 toMs = qMin(qint64(request.end.seconds) * 1000 + 999, m_unit.state->nowMs());
    Log(Diagnostics::General, m_unit,
        QStringLiteral("export of cameras %1 from %2 to %3 for %4")
            .arg(cameras, 8, 16, QChar(u'0'))
            .arg(request.start.seconds)
            .arg(request.end.seconds)
            .arg(m_link->peerText()));
    // One DataStream is made per session, owned by it, and reused for later exports.
    if (!m_data) {
        m_data = new DataStream(*m_link, m_unit, m_channelId, *this, this);
    }
    m_data->start(cameras, fromMs, toMs);
}

void VideoSession::endData(qint32 status)
{
    m_link->send(Messages::BuildNoData(m_channelId, Messages::NoData{quint32(status)}));
}

void VideoSession::abortData()
{
    Log(Diagnostics::Messages, m_unit,
        QStringLiteral("AbortData for channel %1%2")
            .arg(m_channelId, 8, 16, QChar(u'0'))
            .arg(exporting() ? QString() : QStringLiteral(" (no export running)")));
    // Without a running export, only the log line records the abort.
    if (exporting())
        m_data->abort();
}

void VideoSession::imageControl(quint32 mode, quint32 cameraMask, quint32 resolutionOrPlayMode, qint32 speed,
                                quint64 from)
{
    if (!loggedIn())
        return;
    m_askedForPictures = true;
    // Mode 0 means live and takes the third value as a resolution. Any other mode means playback
    // and takes it as a play mode.
    if (mode == 0)
        startLive(cameraMask, resolutionOrPlayMode);
    else
        startPlayback(cameraMask, resolutionOrPlayMode, speed, from);
}

void VideoSession::setCameras(quint32 mask)
{
    // For example, with 4 cameras a request of 0x30 is cut to 0, which still streams nothing.
    const quint32 bounded = mask & m_unit.state->cameraMask();
    if (bounded != mask)
        Log(Diagnostics::Messages, m_unit,
            QStringLiteral("camera mask %1 reduced to the unit's cameras").arg(mask, 8, 16, QChar(u'0')));
    m_cameras = bounded;
    // The pacing counters restart, so tick counts pictures due from this moment on.
    m_rateStartMs = m_unit.state->clock().elapsedMs();
    m_picturesDue = 0;
    m_picturesSent = 0;
    m_stage = Stage::Streaming;
    if (!m_tickTimer.isActive())
        m_tickTimer.start();
    const int streams = qMax(1, std::popcount(m_cameras));
    // The tick interval is one picture's share of the rate, clamped to 5 to 40 ms. At 25 fps, 2
    // cameras give 20 ms, one camera gives 40 ms, and 10 cameras give 4 ms, which is raised to 5
    // ms.
    const double perPictureMs = 1000.0 / (m_unit.options->fps * streams);
    m_tickTimer.setInterval(int(qBound(5.0, perPictureMs, 40.0)));
    // The viewer learns the new selection at once instead of at the next nudge period.
    sendNudges();
}

void VideoSession::startLive(quint32 cameraMask, quint32 resolution)
{
    m_playback = false;
    // Resolutions above 2 are taken as 2.
    m_resolution = int(qMin<quint32>(resolution, 2));
    setCameras(cameraMask);
}

void VideoSession::startPlayback(quint32 cameraMask, quint32 playMode, qint32 speed, quint64 from)
{
    const qint64 now = m_unit.state->nowMs();
    // Switching from live starts the playback clock at the unit's present time. Later requests
    // keep the clock where it is.
    if (!m_playback) {
        m_playback = true;
        m_clock.goTo(now, now);
    }
    // A from of 0 or OpenEnd keeps the position. Any other value jumps to its whole seconds.
    if (from != 0 && from != UnitClock::OpenEnd)
        m_clock.goTo(qint64(UnitClock::UnitTime::fromU64(from).seconds) * 1000, now);
    const int step = m_clock.set(qMin<quint32>(playMode, 3), speed, now, framePeriodMs());
    setCameras(cameraMask);
    // When set reports a step, one picture per selected camera is owed, and tick sends them while
    // paused.
    m_pendingStep = step != 0 ? std::popcount(m_cameras) : 0;
}

qint64 VideoSession::framePeriodMs() const
{
    // For example, 25 fps gives 40 ms. A rate above 1000 fps still gives 1 ms.
    return qMax<qint64>(1, qint64(1000.0 / m_unit.options->fps));
}

int VideoSession::nextCamera()
{
    const UnitState& state = *m_unit.state;
    // Only selected cameras that are viewable and not failed take turns.
    const quint32 streamable = m_cameras & state.viewableMask() & ~state.failedMask();
    if (streamable == 0)
        return 0;
    // The scan is round-robin from the camera after the last one served, and the return is
    // 1-based. For example, with streamable 0b101 and m_nextCamera 1, bit 2 gives camera 3; the
    // next call wraps to bit 0 and gives camera 1.
    for (int i = 0; i < 32; ++i) {
        const int bit = (m_nextCamera + i) % 32;
        if (streamable & (1u << bit)) {
            m_nextCamera = (bit + 1) % 32;
            return bit + 1;
        }
    }
    return 0;
}

void VideoSession::tick()
{
    if (m_stage != Stage::Streaming || m_unit.silent())
        return;
    const qint64 now = m_unit.state->nowMs();
    // Paused playback sends only the owed step pictures, all at the clock's frozen position.
    if (m_playback && m_clock.paused()) {
        for (; m_pendingStep > 0; --m_pendingStep) {
            if (const int camera = nextCamera())
                offerPicture(camera, m_clock.position(now));
        }
        return;
    }
    const int streams = std::popcount(m_cameras & m_unit.state->viewableMask() & ~m_unit.state->failedMask());
    if (streams == 0)
        return;
    const qint64 elapsed = m_unit.state->clock().elapsedMs() - m_rateStartMs;
    // The total due since setCameras follows elapsed time. For example, 2000 ms at 25 fps with 2
    // streams gives 100 pictures.
    m_picturesDue = qint64(double(elapsed) * m_unit.options->fps * streams / 1000.0);
    // For example, with 2 streams, 40 sent and 100 due, the gap of 60 exceeds 4. The sent count
    // becomes 98, so only 2 pictures go out.
    if (m_picturesDue - m_picturesSent > 2 * streams)
        m_picturesSent = m_picturesDue - streams; // after a stall, do not flood the viewer
    const qint64 timeMs = m_playback ? m_clock.position(now) : now;
    // Every due picture advances the count, even when no camera can take it or the picture is
    // dropped.
    while (m_picturesSent < m_picturesDue) {
        ++m_picturesSent;
        if (const int camera = nextCamera())
            offerPicture(camera, timeMs);
    }
}

qint64 VideoSession::queuedBytes() const
{
    return m_link->bytesToWrite();
}

void VideoSession::offerPicture(int camera, qint64 timeMs)
{
    // A viewer that cannot keep up loses pictures instead of making the unit queue without bound; the
    // camera's turn passes all the same, so that every camera loses alike.
    if (m_link->bytesToWrite() <= m_unit.options->maxQueuedKb * 1024) {
        sendPicture(camera, timeMs);
        return;
    }
    ++m_dropped;
    ++m_droppedUnreported;
    const qint64 nowMs = m_unit.state->clock().elapsedMs();
    // The first drop is reported at once, and later ones at most once per DropReportPeriodMs.
    if (!m_lastDropReportMs || nowMs - *m_lastDropReportMs >= DropReportPeriodMs) {
        m_lastDropReportMs = nowMs;
        reportDrops();
    }
}

// Logs the drops and writes a trace note, then starts counting unreported drops from zero. finish
// calls it so that the last drops are reported too.
void VideoSession::reportDrops()
{
    if (m_droppedUnreported == 0)
        return;
    const qint64 queued = m_link->bytesToWrite();
    Log(Diagnostics::General, m_unit,
        QStringLiteral("%1 picture(s) dropped for %2, channel id %3: the viewer is not reading (%4 dropped in all, "
                       "%5 bytes queued)")
            .arg(m_droppedUnreported)
            .arg(m_link->peerText())
            .arg(m_channelId, 8, 16, QChar(u'0'))
            .arg(m_dropped)
            .arg(queued));
    m_link->traceNote(QStringLiteral("PicturesDropped"),
                      QJsonObject{{QStringLiteral("channel_id"), qint64(m_channelId)},
                                  {QStringLiteral("dropped"), m_droppedUnreported},
                                  {QStringLiteral("dropped_total"), m_dropped},
                                  {QStringLiteral("queued_bytes"), queued}});
    m_droppedUnreported = 0;
}

void VideoSession::sendPicture(int camera, qint64 timeMs)
{
    const UnitState& state = *m_unit.state;
    // The picture source maps the moment to a frame number at the configured frame period.
    const int frame = m_unit.pictures->frameAt(timeMs, framePeriodMs());
    Messages::Image image;
    // Telemetry steers live pictures only: a recorded picture stays the same for its camera and moment.
    if (!m_playback && m_unit.telemetry && m_unit.telemetry->steerable(camera))
        image.record = m_unit.telemetry->liveRecord(state.title(camera), camera, m_resolution, state.ntsc(), frame);
    else
        image.record = m_unit.pictures->record(state.title(camera), camera, m_resolution, state.ntsc(), frame);
    // The record is stamped with the picture's own moment and camera, live or recorded.
    ImageRecord::PatchPictureMoment(image.record, timeMs, quint8(camera));
    addPosText(image.record, camera, timeMs / 1000);
    if (m_unit.options->audio)
        addAudio(image.record, camera, timeMs);
    // The send stamp is steady-clock time in nanoseconds, added to live pictures only.
    if (m_unit.options->sendStamps && !m_playback) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        ImageRecord::PatchSendStamp(image.record,
                                    quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    m_link->send(Messages::BuildImage(m_channelId, image));
}

void VideoSession::addPosText(QByteArray& record, int camera, qint64 seconds)
{
    // The till's text goes only to a user who may read it.
    if (!m_unit.till || !hasRight(TextRight) || camera < 1 || camera > 16)
        return;
    const PosTill::Screen screen = m_unit.till->screenAt(camera, seconds);
    const QList<QByteArray> slots(screen.slots.begin(), screen.slots.end());
    // The counter last sent for each camera is kept per session. The segment is marked changed
    // only when the till's counter differs from it, and on the first picture unless the till's
    // counter is 0.
    quint32& last = m_posCounters[size_t(camera)];
    const bool changed = screen.counter != last;
    last = screen.counter;
    ImageRecord::InsertPosText(record, ImageRecord::PosTextSegment(slots, screen.counter), changed);
}

void VideoSession::addAudio(QByteArray& record, int camera, qint64 timeMs)
{
    namespace Layout = ImageRecordLayout;
    const QByteArray block = m_audio.block(camera, m_unit.state->clock().elapsedMs(), timeMs, framePeriodMs());
    // Nothing is added when there is no audio block or the record is shorter than its fixed part.
    if (block.isEmpty() || record.size() < Layout::Fixed::Bytes)
        return;
    // Behind the information block, well inside the positions a viewer scans for it.
    record.insert(Layout::Fixed::Bytes, block);
    // The flags field is big-endian, so it is read, ORed with the audio flag and written back in
    // the same byte order.
    const quint16 flags = qFromBigEndian<quint16>(record.constData() + Layout::Fixed::Flags);
    qToBigEndian<quint16>(flags | ImageRecord::AudioPresentFlag, record.data() + Layout::Fixed::Flags);
}

void VideoSession::sendNudges()
{
    if (!loggedIn() || m_unit.silent())
        return;
    // One nudge names the selected cameras. A second one, marked CameraFailureNudge, names those
    // of them that have failed, and is sent only when there are any.
    m_link->send(Messages::BuildNudge(m_channelId, {m_cameras, 0}));
    const quint32 failed = m_cameras & m_unit.state->failedMask();
    if (failed)
        m_link->send(Messages::BuildNudge(m_channelId, {failed, Messages::CameraFailureNudge}));
}

void VideoSession::failedCamerasChanged()
{
    sendNudges();
}

void VideoSession::closeByViewer(bool reopening)
{
    // The viewer closed the channel itself, so no Disconnect is sent; whether it is reopening only
    // changes the log line.
    Log(Diagnostics::Messages, m_unit,
        QStringLiteral("channel %1 closed by the viewer%2")
            .arg(m_channelId, 8, 16, QChar(u'0'))
            .arg(reopening ? QStringLiteral(" (reopening)") : QString()));
    if (m_data)
        m_data->stop();
    m_tickTimer.stop();
    m_nudgeTimer.stop();
    m_holdTimer.stop();
    m_stage = Stage::Closed;
    m_link->closeAfterWriting();
}

void VideoSession::shutdown()
{
    if (m_data)
        m_data->stop();
    m_tickTimer.stop();
    m_nudgeTimer.stop();
    m_holdTimer.stop();
    // Disconnect is sent only if the channel is not closed already.
    if (m_stage != Stage::Closed)
        m_link->send(Messages::BuildDisconnect(m_channelId, {}));
    m_stage = Stage::Closed;
    m_link->closeAfterWriting();
}

void VideoSession::turnAway(int openSessions)
{
    Log(Diagnostics::General, m_unit,
        QStringLiteral("%1 turned away: %2 video channels are open already (Server Busy)")
            .arg(m_link->peerText())
            .arg(openSessions));
    // The viewer gets a ServerBusy reject with its fresh challenge. The stage is then forced to
    // Closed, overriding the AwaitingConnect stage that reject set.
    reject(RejectReasons::ServerBusy);
    m_stage = Stage::Closed;
    m_link->closeAfterWriting();
}

bool VideoSession::enforceIdleLimits()
{
    // Returns true only when this call closed the channel. A limit of 0 turns that check off.
    if (m_stage == Stage::Closed)
        return false;
    const UnitOptions& options = *m_unit.options;
    const qint64 now = m_unit.state->clock().elapsedMs();
    if (!loggedIn()) {
        // Before login, time counts from the link's opening. For example, a 20 s limit closes a
        // channel opened at 5000 ms once the time reaches 25000 ms.
        if (options.loginTimeoutSeconds > 0 && now - m_openedMs >= qint64(options.loginTimeoutSeconds) * 1000) {
            closeIdle(QStringLiteral("%1 did not log in within %2 s; closed")
                          .arg(m_link->peerText())
                          .arg(options.loginTimeoutSeconds));
            return true;
        }
        return false;
    }
    // After login, the limit applies only until any Live, Play, Data or image control request
    // arrives, and counts from the login.
    if (!m_askedForPictures && options.requestTimeoutSeconds > 0 &&
        now - m_loggedInMs >= qint64(options.requestTimeoutSeconds) * 1000) {
        closeIdle(QStringLiteral("%1 (channel id %2) asked for no pictures within %3 s of its login; closed")
                      .arg(m_link->peerText())
                      .arg(m_channelId, 8, 16, QChar(u'0'))
                      .arg(options.requestTimeoutSeconds));
        return true;
    }
    return false;
}

void VideoSession::closeIdle(const QString& why)
{
    Log(Diagnostics::General, m_unit, why);
    m_tickTimer.stop();
    m_nudgeTimer.stop();
    m_holdTimer.stop();
    // A silent unit closes without sending Disconnect.
    if (!m_unit.silent())
        m_link->send(Messages::BuildDisconnect(m_channelId, {}));
    m_stage = Stage::Closed;
    m_link->closeAfterWriting();
}

void VideoSession::finish()
{
    // Runs once, however often the link reports the close. It tells the export that the connection
    // is gone and reports any remaining drops before emitting finished().
    if (m_finished)
        return;
    m_finished = true;
    if (m_data)
        m_data->connectionClosed();
    reportDrops();
    m_tickTimer.stop();
    m_nudgeTimer.stop();
    m_holdTimer.stop();
    m_stage = Stage::Closed;
    Q_EMIT finished();
}

bool VideoSession::mayTakeWholeConnection() const
{
    // Recording never takes the whole connection and Fast always does. Auto does only while the
    // registry reports no viewer watching apart from this session.
    switch (m_unit.options->exportPace) {
    case ExportPace::Recording:
        return false;
    case ExportPace::Fast:
        return true;
    case ExportPace::Auto:
        break;
    }
    return !m_sessions.viewerWatching(this);
}
