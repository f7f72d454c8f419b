/*
 * imageControl() turns a recorded request into clock moves (span refresh, goTo, rate or a frame
 * step), then ticks at once. tick() reads the clock, takes each shown camera's last picture at or
 * before it, and hands over those not yet handed over, sorted by time. m_shown remembers per
 * camera which picture went out last, so a picture goes out once until forgetShown() clears it.
 * The timer runs only while the clock moves or a hand-over was refused.
 */
#include "archive/player/ArchivePlayer.h"

#include "archive/player/ArchivePictures.h"
#include "archive/player/PictureSink.h"
#include "diagnostics/DebugLog.h"
#include "protocol/Clock.h"
#include "protocol/UnitClock.h"

#include <algorithm>
#include <vector>

namespace {

// Camera n maps to bit n-1; numbers outside 1..MaxCameras are never in the mask.
bool InMask(quint32 mask, int camera)
{
    return camera >= 1 && camera <= ArchivePlayer::MaxCameras && (mask & (1u << (camera - 1))) != 0;
}

} // namespace

ArchivePlayer::ArchivePlayer(const ArchivePictures& pictures, PictureSink& sink, const Clock& clock, QObject* parent)
    : QObject(parent), m_pictures(pictures), m_sink(sink), m_time(clock)
{
    // Starts paused at the first picture: the rate stays 0 and the timer stays stopped until a
    // request arrives.
    m_clock.setSpan(pictures.firstMs(), pictures.lastMs());
    m_clock.goTo(pictures.firstMs(), m_time.elapsedMs());
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &ArchivePlayer::tick);
}

qint64 ArchivePlayer::clockMs() const
{
    return m_clock.position(m_time.elapsedMs());
}

std::optional<int> ArchivePlayer::shownPicture(int camera) const
{
    // m_shown holds index + 1 so that 0 can mean none.
    if (camera < 1 || camera > MaxCameras || m_shown[size_t(camera - 1)] == 0)
        return std::nullopt;
    return m_shown[size_t(camera - 1)] - 1;
}

bool ArchivePlayer::cameraShown(int camera) const
{
    // A camera counts only if the request asked for it and the archive holds it.
    return InMask(m_mask & m_pictures.cameraMask(), camera);
}

void ArchivePlayer::forgetShown()
{
    m_shown.fill(0);
}

void ArchivePlayer::imageControl(const Messages::ImageControlRequest& request)
{
    if (request.mode != Messages::RecordedImages) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Archive : live picture request ignored"));
        return;
    }
    const qint64 now = m_time.elapsedMs();
    m_mask = request.cameraMask;
    // The span may have grown since the archive opened (its end is found while the index is built).
    m_clock.setSpan(m_pictures.firstMs(), m_pictures.lastMs());
    const quint64 from = request.from.toU64();
    // A from of 0 or OpenEnd leaves the clock where it is. Otherwise only its whole seconds are
    // used, so seconds 120 becomes 120000 ms, clamped to the span.
    if (from != 0 && from != UnitClock::OpenEnd)
        m_clock.goTo(qint64(request.from.seconds) * 1000, now);
    m_endReported = false;
    // A new request is answered with the pictures of its cameras, also those already on screen: the tiles
    // may have been cleared for a new layout.
    forgetShown();
    switch (request.resolutionOrPlayMode) {
    case Messages::PlayForward:
    case Messages::PlayFastForward:
        m_clock.setRate(ArchiveClock::SpeedFactor(request.speed), now);
        break;
    case Messages::PlayRewind:
        m_clock.setRate(-ArchiveClock::SpeedFactor(request.speed), now);
        break;
    default:
        m_clock.setRate(0, now);
        // Only the sign of the speed matters here: it gives the direction of a one-picture step.
        if (request.speed != 0)
            step(request.speed > 0 ? 1 : -1);
        break;
    }
    // Ticks right away so the request's pictures go out without waiting for the timer; tick() also
    // starts or stops the timer.
    tick();
}

qint64 ArchivePlayer::shownMoment(qint64 position) const
{
    std::optional<qint64> moment;
    for (int camera = 1; camera <= MaxCameras; ++camera) {
        if (!cameraShown(camera))
            continue;
        if (const std::optional<int> at = m_pictures.pictureAt(camera, position)) {
            const qint64 t = m_pictures.timeOf(camera, *at);
            // Keeps the latest of the shown cameras' pictures; if none lies at or before the
            // position, the position itself is returned.
            moment = moment ? std::max(*moment, t) : t;
        }
    }
    return moment.value_or(position);
}

void ArchivePlayer::step(int direction)
{
    const qint64 now = m_time.elapsedMs();
    // From the picture on screen, not from between two pictures: a step back then shows the one before it.
    const qint64 from = shownMoment(m_clock.position(now));
    std::optional<qint64> target;
    for (int camera = 1; camera <= MaxCameras; ++camera) {
        if (!cameraShown(camera))
            continue;
        if (direction > 0) {
            // Forward takes each camera's first picture after from (index 0 when none is at or
            // before it), and the earliest of these across cameras wins.
            const std::optional<int> at = m_pictures.pictureAt(camera, from);
            const int next = at ? *at + 1 : 0;
            if (next < m_pictures.count(camera)) {
                const qint64 t = m_pictures.timeOf(camera, next);
                target = target ? std::min(*target, t) : t;
            }
        } else if (const std::optional<int> before = m_pictures.pictureAt(camera, from - 1)) {
            const qint64 t = m_pictures.timeOf(camera, *before);
            target = target ? std::max(*target, t) : t;
        }
    }
    if (!target) {
        WriteDebugLine(Diagnostics::General, direction > 0
                                                 ? QStringLiteral("Archive : frame step at the last picture")
                                                 : QStringLiteral("Archive : frame step at the first picture"));
        // With no neighbour, the clock snaps to the shown moment and stays on the picture on
        // screen.
        m_clock.goTo(from, now);
        return;
    }
    m_clock.goTo(*target, now);
}

void ArchivePlayer::tick()
{
    const qint64 now = m_time.elapsedMs();
    const qint64 position = m_clock.position(now);
    struct Due
    {
        qint64 timeMs;
        int camera;
        int index;
    };
    std::vector<Due> due;
    for (int camera = 1; camera <= MaxCameras; ++camera) {
        if (!cameraShown(camera))
            continue;
        const std::optional<int> at = m_pictures.pictureAt(camera, position);
        // A picture is due only if it differs from the one last handed over for that camera, so a
        // still clock hands over nothing new.
        if (at && m_shown[size_t(camera - 1)] != *at + 1)
            due.push_back({m_pictures.timeOf(camera, *at), camera, *at});
    }
    // In the order they were taken, or the reverse while rewinding.
    const bool backwards = m_clock.rate() < 0;
    // A stable sort keeps camera order among pictures of the same time.
    std::stable_sort(due.begin(), due.end(), [backwards](const Due& a, const Due& b) {
        return backwards ? a.timeMs > b.timeMs : a.timeMs < b.timeMs;
    });
    bool pending = false;
    for (const Due& picture : due) {
        const QByteArrayView record = m_pictures.record(picture.camera, picture.index);
        if (record.isEmpty()) {
            WriteDebugLine(Diagnostics::BoundsCheck,
                           QStringLiteral("Archive : picture %1 of camera %2 cannot be read - skipped")
                               .arg(picture.index)
                               .arg(picture.camera));
            // An unreadable picture is marked as handed over so it is not retried every tick, and
            // no signal is emitted for it.
            m_shown[size_t(picture.camera - 1)] = picture.index + 1;
            continue;
        }
        if (!m_sink.handOver(record)) {
            // Its camera's previous picture still waits for the decoder: offered again at the next tick.
            pending = true;
            continue;
        }
        m_shown[size_t(picture.camera - 1)] = picture.index + 1;
        m_shownMs = picture.timeMs;
        Q_EMIT pictureShown(picture.camera, picture.timeMs);
    }
    // The end is reported only once every due picture was taken, and only once per request, since
    // imageControl() resets m_endReported.
    if (m_clock.atBound(now) && !pending) {
        if (!m_endReported) {
            m_endReported = true;
            const bool atStart = m_clock.rate() < 0;
            WriteDebugLine(Diagnostics::General, atStart ? QStringLiteral("Archive : start of archive reached")
                                                         : QStringLiteral("Archive : end of archive reached"));
            // The clock stands at the end, as a pause there would leave it.
            m_clock.setRate(0, now);
            Q_EMIT endReached(atStart);
        }
    }
    keepTicking(pending);
}

void ArchivePlayer::keepTicking(bool pending)
{
    // Paused with everything on screen, nothing is due until the next request.
    if (m_clock.rate() != 0 || pending) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}
