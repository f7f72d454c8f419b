#include "wall/session/WallUnitSession.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "platform/InstanceRegistry.h"
#include "platform/SecretMemory.h"
#include "protocol/Ports.h"
#include "protocol/StatusMessages.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/UnitIdentity.h"
#include "video/DecodedPicture.h"
#include "video/DisplayMode.h"
#include "video/PixelShape.h"
#include "video/TTCPClient.h"
#include "viewing/AutoResolution.h"

#include <QTcpSocket>
#include <algorithm>

using Diagnostics::General;

namespace {

// The replay speed of the wall's playback: the unit's normal speed.
constexpr qint32 NormalSpeed = 5;
// Changes of cameras that come together (a page shown, a drop) reopen the channel once.
constexpr int ReopenDelayMs = 150;

} // namespace

QString WallUnitSession::ConnectText(const WallUnit& unit)
{
    return unit.port == Ports::DefaultUnitPort ? unit.address
                                               : QStringLiteral("%1:%2").arg(unit.address).arg(unit.port);
}

WallUnitSession::WallUnitSession(WallUnit unit, QObject* parent)
    : QObject(parent), m_unit(std::move(unit)), m_session(std::make_unique<Session>(this))
{
    // The hand-over between viewers is the main window's: this registry never registers an instance.
    m_registry = std::make_unique<InstanceRegistry>();
    // Control messages go over the session's own TCP control channel: no UDP port per unit.
    m_session->settings().forceTcp = true;
    m_session->attach(*this, *this, *m_registry);
    connect(m_session.get(), &Session::loginStateChanged, this, &WallUnitSession::loginStateChanged);

    TTCPClient& client = m_session->videoClient();
    if (QTcpSocket* socket = client.socket()) {
        // A connection that ended or never came up, unless this session closed it or already opened another.
        const auto ended = [this, socket] {
            if (m_quiet == 0 && socket->state() == QAbstractSocket::UnconnectedState)
                lost();
        };
        connect(socket, &QAbstractSocket::disconnected, this, ended);
        connect(socket, &QAbstractSocket::errorOccurred, this, ended);
    }
    connect(&client.displayThread(), &TDisplayThread::showPicture, this, &WallUnitSession::showPicture);

    connect(&m_state, &WallUnitState::changed, this, &WallUnitSession::stateChanged);
    connect(&m_state, &WallUnitState::reconnectDue, this, [this] {
        if (m_wanted)
            connectNow();
    });
    connect(&m_state, &WallUnitState::loginQuestion, this, &WallUnitSession::loginRefused);
    m_reopen.setSingleShot(true);
    m_reopen.setInterval(ReopenDelayMs);
    connect(&m_reopen, &QTimer::timeout, this, &WallUnitSession::reopen);
}

WallUnitSession::~WallUnitSession()
{
    m_wanted = false;
    ++m_quiet;
    m_state.stop();
    m_reopen.stop();
    SecretMemory::Wipe(m_password);
    // The unit is told the channel closes, while this object is whole: the lifecycle calls the view.
    closeQuietly();
    // The session goes first for the same reason: its teardown may still call the view.
    m_session.reset();
}

void WallUnitSession::setPassword(const QByteArray& password)
{
    SecretMemory::Wipe(m_password);
    // A copy of our own: wiping it must not wipe the caller's text too.
    m_password = QByteArray(password.constData(), password.size());
    // An answer to the question of a refused login tries again at once.
    if (m_state.questionPending() && m_wanted)
        m_state.answerLoginQuestion(true);
}

void WallUnitSession::declinePassword()
{
    m_state.answerLoginQuestion(false);
}

void WallUnitSession::setCameras(const std::map<int, QSize>& cameraSizes)
{
    std::map<int, QSize> bounded;
    for (const auto& [camera, size] : cameraSizes)
        if (camera >= 1 && camera <= SessionState::MaxCameras)
            bounded[camera] = size;
    const bool sameCameras = bounded.size() == m_cameras.size() &&
                             std::equal(bounded.begin(), bounded.end(), m_cameras.begin(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; });
    const int before = resolution();
    m_cameras = std::move(bounded);
    pushLayout();
    if (sameCameras && before == resolution())
        return;
    reopenSoon();
}

int WallUnitSession::resolution() const
{
    std::vector<QSize> sizes;
    for (const auto& [camera, size] : m_cameras)
        sizes.push_back(size);
    const bool ntsc = UnitIdentity::PixelAspect(facts().videoStandard) == PixelAspect::Ntsc;
    return AutoResolution::For(sizes, ntsc);
}

const SessionState& WallUnitSession::facts() const
{
    return m_session->facts();
}

void WallUnitSession::start()
{
    m_wanted = true;
    connectNow();
}

void WallUnitSession::stop()
{
    m_wanted = false;
    m_reopen.stop();
    closeQuietly();
    m_state.stop();
}

void WallUnitSession::playFrom(UnitClock::UnitTime from)
{
    m_playFrom = from;
    reopen();
}

void WallUnitSession::goLive()
{
    if (!m_playFrom)
        return;
    m_playFrom.reset();
    reopen();
}

QString WallUnitSession::caption() const
{
    if (m_playFrom && m_state.phase() == WallUnitState::Phase::Live)
        return tr("Playback");
    return m_state.caption();
}

QString WallUnitSession::unitTitle() const
{
    if (!m_unit.displayName.isEmpty())
        return m_unit.displayName;
    if (!facts().machineName.isEmpty())
        return facts().machineName;
    return m_unit.address;
}

QString WallUnitSession::cameraTitle(int camera) const
{
    if (camera < 1 || camera > SessionState::MaxCameras)
        return {};
    const QString title = facts().titles[size_t(camera - 1)];
    return title.isEmpty() ? tr("Camera %1").arg(camera) : title;
}

quint64 WallUnitSession::pictureTime(int camera) const
{
    if (camera < 1 || camera > SessionState::MaxCameras)
        return 0;
    return m_pictureTimes[size_t(camera - 1)];
}

void WallUnitSession::connectNow()
{
    closeQuietly();
    if (m_cameras.empty())
        return;
    ConnectionLifecycle& life = m_session->lifecycle();
    // Used once, for the first challenge of this connect; a refusal brings the question to the wall.
    if (!m_unit.userName.isEmpty() && !m_password.isEmpty())
        life.setSessionCredentials(m_unit.userName, QString::fromLatin1(m_password));
    if (m_playFrom)
        life.setGotoStart(*m_playFrom);
    else
        life.setSessionRequest(SessionState::LiveRequest);
    m_refused = false;
    m_state.connecting();
    life.mmcmdInitialConnectionClick();
}

void WallUnitSession::closeQuietly()
{
    ConnectionLifecycle& life = m_session->lifecycle();
    if (life.session().loginState == SessionState::LoggedOut && !life.session().connected &&
        m_session->videoClient().control().socketState == 0)
        return;
    ++m_quiet;
    life.mmcmdDisconnectClick();
    --m_quiet;
}

void WallUnitSession::lost()
{
    using Phase = WallUnitState::Phase;
    const Phase phase = m_state.phase();
    if (!m_wanted || m_refused || phase == Phase::LoginRefused || phase == Phase::Reconnecting ||
        phase == Phase::UnitLost)
        return;
    closeQuietly();
    m_state.lost();
    WriteDebugLine(General, QStringLiteral("Wall : unit %1 lost - reconnecting in %2 s")
                                .arg(Diagnostics::Printable(ConnectText(m_unit)))
                                .arg(m_state.secondsLeft()));
}

void WallUnitSession::loginStateChanged(int state)
{
    if (state == SessionState::LoggedIn) {
        pushLayout();
        m_state.connected();
        Q_EMIT titlesChanged();
        return;
    }
    if (state == SessionState::LoggedOut && m_quiet == 0) {
        if (m_refused)
            m_state.loginRefused();
        else
            lost();
    }
}

std::optional<SessionView::Credentials> WallUnitSession::askLogin(const QString& title)
{
    // Asked only when the password given was refused (or none was given): the wall asks the operator once
    // for this unit, and this session waits for the answer instead of asking again.
    WriteDebugLine(General, QStringLiteral("Wall : unit %1 refused the login (%2)").arg(ConnectText(m_unit), title));
    m_refused = true;
    SecretMemory::Wipe(m_password);
    m_password.clear();
    return std::nullopt;
}

std::optional<QString> WallUnitSession::askNewPassword(const QString&)
{
    // A password change belongs to the main window's session.
    m_refused = true;
    return std::nullopt;
}

QString WallUnitSession::addressText() const
{
    return ConnectText(m_unit);
}

void WallUnitSession::showNotice(const QString& text)
{
    WriteDebugLine(General, QStringLiteral("Wall : %1 : %2").arg(ConnectText(m_unit), text));
}

void WallUnitSession::showInformation(const QString& text)
{
    showNotice(text);
}

void WallUnitSession::showWarning(const QString& caption, const QString& text)
{
    showNotice(caption + QStringLiteral(" - ") + text);
}

void WallUnitSession::titleTiles(const std::array<QString, 16>&, int)
{
    Q_EMIT titlesChanged();
}

void WallUnitSession::ConnectReply(int, quint32 viewableMask, quint32, quint32, quint32, bool)
{
    m_viewable = viewableMask;
}

quint32 WallUnitSession::CurrentMask() const
{
    quint32 mask = 0;
    for (const auto& [camera, size] : m_cameras)
        mask |= 1u << (camera - 1);
    return m_viewable ? mask & m_viewable : mask;
}

Messages::ImageControlRequest WallUnitSession::StartRecordedSession(std::optional<UnitClock::UnitTime> from)
{
    if (from)
        m_playFrom = *from;
    return SessionPlayRequest();
}

Messages::ImageControlRequest WallUnitSession::SessionPlayRequest() const
{
    return Messages::RecordedImageControl(CurrentMask(), Messages::PlayForward, NormalSpeed,
                                          m_playFrom.value_or(UnitClock::UnitTime{}));
}

void WallUnitSession::showPicture(const DecodedPicture& picture)
{
    if (picture.camera < 1 || picture.camera > SessionState::MaxCameras)
        return;
    m_pictureTimes[size_t(picture.camera - 1)] = m_session->lifecycle().pictureTime();
    const QSize source = picture.sourceSize.isEmpty() ? picture.image.size() : picture.sourceSize;
    const double aspect = PixelShape::DisplayAspect(source, UnitIdentity::PixelAspect(facts().videoStandard));
    Q_EMIT this->picture(picture.camera, picture.image, aspect, picture.details.title);
}

void WallUnitSession::pushLayout()
{
    TileLayoutSnapshot layout;
    layout.displayMode = Layouts::Sixteen;
    int tile = 0;
    for (const auto& [camera, size] : m_cameras) {
        if (tile >= TileLayoutSnapshot::MaxTiles)
            break;
        layout.tileCameras[size_t(tile)] = camera;
        layout.tileSizes[size_t(tile)] = size;
        ++tile;
    }
    layout.tileCount = tile;
    m_session->videoClient().displayThread().setLayout(layout);
}

void WallUnitSession::reopenSoon()
{
    if (!m_wanted)
        return;
    m_reopen.start();
}

void WallUnitSession::reopen()
{
    if (!m_wanted)
        return;
    if (m_cameras.empty()) {
        closeQuietly();
        return;
    }
    // Only a session that is up reopens its channel; one on its way asks for the new cameras anyway.
    if (m_state.phase() != WallUnitState::Phase::Live || !m_session->isLoggedIn())
        return;
    ++m_quiet;
    m_session->lifecycle().CloseVideoChannel();
    m_session->lifecycle().ReopenVideoChannel(m_playFrom.has_value());
    --m_quiet;
    m_state.connecting();
}
