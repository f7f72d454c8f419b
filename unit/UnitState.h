#pragma once

#include "protocol/Clock.h"
#include "protocol/UnitClock.h"

#include <QByteArray>
#include <QObject>
#include <array>

struct UnitOptions;

// The model of one unit: identity, cameras and their masks, features, relay and the unit's clock. Control
// commands change it; changed() tells every part that reports status.
class UnitState : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void changed();

public:
    static constexpr int MaxCameras = 16;
    static constexpr qsizetype TitleLimit = 27; // the 28-byte title field keeps its NUL
    static constexpr qsizetype NameLimit = 31;  // 32-byte machine name field

    UnitState(const UnitOptions& options, int index, QObject* parent = nullptr);

    int index() const { return m_index; }
    QByteArray name() const { return m_name; }
    QByteArray unitId() const { return m_unitId; }
    quint32 identity() const { return m_identity; }
    quint32 applicationVersion() const { return m_version; }
    bool ntsc() const { return m_ntsc; }
    quint32 videoStandard() const { return m_ntsc ? 1 : 0; }
    int cameraCount() const { return m_cameraCount; }
    quint32 cameraMask() const { return m_cameraCount >= 32 ? 0xFFFFFFFFu : (1u << m_cameraCount) - 1; }
    QByteArray title(int camera) const; // camera 1..16; empty outside
    std::array<QByteArray, 16> titles() const { return m_titles; }
    quint32 viewableMask() const { return m_viewable & cameraMask(); }
    quint32 telemetryMask() const { return m_telemetry & cameraMask(); }
    quint32 failedMask() const { return m_failed & cameraMask(); }
    quint32 interval() const { return m_interval; }
    quint32 featureFlags() const;
    bool relayAvailable() const { return m_relayFeature; }
    QByteArray relayCaption() const { return m_relayCaption; }
    bool relayOn() const { return m_relayOn; }
    QByteArray pendingPort() const { return m_pendingPort; }

    void setName(const QByteArray& name);
    bool setTitle(int camera, const QByteArray& title);
    void setRelayCaption(const QByteArray& caption);
    void setRelayOn(bool on);
    void setFailedMask(quint32 mask);
    void setPendingPort(const QByteArray& port);

    // The unit's wall clock: the PC's local time taken as the unit's own, shifted by --time-offset.
    qint64 nowMs() const;
    // Where the unit reads the time (the system clock unless a test drives it); it must outlive the unit.
    void setClock(const Clock& clock) { m_clock = &clock; }
    const Clock& clock() const { return *m_clock; }
    UnitClock::UnitTime now() const;

private:
    int m_index = 0;
    QByteArray m_name;
    QByteArray m_unitId;
    quint32 m_identity = 0;
    quint32 m_version = 0;
    bool m_ntsc = false;
    int m_cameraCount = 1;
    std::array<QByteArray, 16> m_titles;
    quint32 m_viewable = 0;
    quint32 m_telemetry = 0;
    quint32 m_failed = 0;
    quint32 m_interval = 30;
    bool m_relayFeature = false;
    bool m_posFeature = false;
    QByteArray m_relayCaption;
    bool m_relayOn = false;
    QByteArray m_pendingPort;
    qint64 m_timeOffsetMs = 0;
    const Clock* m_clock = &Clock::system();
};
