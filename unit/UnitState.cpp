/*
 * Holds one unit's model, seeded from the options for the unit's index: name, ID, versions, camera
 * titles and count, the masks, relay settings and a clock offset. Text values are Latin-1, cut to
 * their field limits, and every setter except setPendingPort emits changed.
 */
#include "unit/UnitState.h"

#include "unit/UnitOptions.h"

// The camera count is clamped to 1 through MaxCameras; the name is cut to NameLimit bytes and the
// relay caption to 31.
UnitState::UnitState(const UnitOptions& options, int index, QObject* parent)
    : QObject(parent), m_index(index), m_name(options.nameOf(index).toLatin1().left(NameLimit)),
      m_unitId(options.unitIdOf(index).toLatin1()), m_identity(options.identity), m_version(options.applicationVersion),
      m_ntsc(options.ntsc), m_cameraCount(qBound(1, options.cameras, MaxCameras)), m_telemetry(options.telemetryMask),
      m_failed(options.failedMask), m_interval(options.interval), m_relayFeature(options.relayFeature),
      m_posFeature(options.posFeature), m_relayCaption(options.relayCaption.toLatin1().left(31)),
      m_relayOn(options.relayOn), m_timeOffsetMs(options.timeOffsetSeconds * 1000)
{
    // All MaxCameras titles are filled, not just those of the counted cameras, so title() answers
    // beyond the count while setTitle refuses there.
    for (int i = 0; i < MaxCameras; ++i) {
        const QString given = i < options.titles.size() ? options.titles[i] : QString();
        m_titles[size_t(i)] =
            (given.isEmpty() ? QStringLiteral("Camera %1").arg(i + 1) : given).toLatin1().left(TitleLimit);
    }
    // Without a viewable mask, every camera bit is set.
    m_viewable = options.viewableMask.value_or(0xFFFFFFFFu);
}

QByteArray UnitState::title(int camera) const
{
    if (camera < 1 || camera > MaxCameras)
        return {};
    return m_titles[size_t(camera - 1)];
}

quint32 UnitState::featureFlags() const
{
    return (m_relayFeature ? 0x200u : 0u) | (m_posFeature ? 0x800u : 0u);
}

void UnitState::setName(const QByteArray& name)
{
    m_name = name.left(NameLimit);
    Q_EMIT changed();
}

bool UnitState::setTitle(int camera, const QByteArray& title)
{
    if (camera < 1 || camera > m_cameraCount)
        return false;
    m_titles[size_t(camera - 1)] = title.left(TitleLimit);
    Q_EMIT changed();
    return true;
}

void UnitState::setRelayCaption(const QByteArray& caption)
{
    m_relayCaption = caption.left(31);
    Q_EMIT changed();
}

void UnitState::setRelayOn(bool on)
{
    m_relayOn = on;
    Q_EMIT changed();
}

void UnitState::setFailedMask(quint32 mask)
{
    m_failed = mask;
    Q_EMIT changed();
}

void UnitState::setPendingPort(const QByteArray& port)
{
    m_pendingPort = port;
}

qint64 UnitState::nowMs() const
{
    const QDateTime local = m_clock->now();
    // Local wall time is read as if it were UTC and then shifted by the time offset; at UTC+1 that
    // adds 3,600,000 ms.
    return local.toMSecsSinceEpoch() + qint64(local.offsetFromUtc()) * 1000 + m_timeOffsetMs;
}

UnitClock::UnitTime UnitState::now() const
{
    return UnitClock::TimeTToUnitTime(qint32(nowMs() / 1000));
}
