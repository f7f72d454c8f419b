#pragma once

#include "unit/ControlService.h"
#include "unit/TelemetryPictures.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <array>

struct ControlRequest;
struct UnitContext;

// The steerable cameras of one unit (those in its telemetry mask): where each looks in its wider scene,
// its zoom and focus, the lamp, washer, wiper, auto pan and patrol, and its stored presets. Movement is a
// speed held from a movement command until the matching stop; positions are worked out from the unit's
// clock whenever they are needed (a command, a picture), so nothing ticks while nobody looks. Only live
// pictures are drawn from this state: recorded pictures stay what they were.
class TelemetryCameras : public QObject
{
    Q_OBJECT

public:
    // Command codes of TelemetryCommand.
    enum Command : quint32
    {
        GotoPreset = 1,
        SavePreset = 2,
        ClearPreset = 3,
        Move = 4,
        AutoPan = 5,
        Patrol = 6,
        Wash = 7,
        Wipe = 8,
        Lamp = 9,
    };

    // Status word bits (TelemetryStatus).
    enum StatusBit : quint32
    {
        WashOn = 0x01,
        WipeOn = 0x02,
        LampOn = 0x04,
        PatrolOn = 0x10,
        AutoPanOn = 0x20,
    };

    static constexpr int MaxPreset = 999;
    // Scene units per second and zoom or focus steps per second.
    static constexpr double PanSpeed = 120.0;
    static constexpr double ZoomSpeed = 100.0; // percent per second (the slow zoom goes at a quarter)
    static constexpr double FocusSpeed = 4.0;
    static constexpr qint64 PatrolDwellMs = 2000;

    struct Position
    {
        double x = TelemetryPictures::SceneWidth / 2.0;
        double y = 0; // set from the scene's height
        double zoom = TelemetryPictures::MinZoom;
        double focus = 0;
    };

    TelemetryCameras(UnitContext& unit, ControlService& control, QObject* parent = nullptr);

    // Whether a camera's live pictures are steered.
    bool steerable(int camera) const;
    // The view of a camera now (settles its movement first).
    TelemetryPictures::View view(int camera);
    // The live picture of a steerable camera as a record (time zero; the caller patches it).
    QByteArray liveRecord(const QByteArray& title, int camera, int resolution, bool ntsc, int frame);
    // One status word per camera, camera n at index n - 1.
    std::array<quint32, 16> statusWords() const;
    quint32 statusWord(int camera) const;
    // Carries out one command as the control service hands it over; false (logged) when it is refused.
    bool command(quint32 camera, quint32 code, quint32 parameter);
    QMap<int, Position> presets(int camera) const;

private:
    struct Camera
    {
        Position at;
        int panDirection = 0;  // -1 left, 1 right
        int tiltDirection = 0; // -1 up, 1 down
        int zoomDirection = 0; // -1 out, 1 in
        bool slowZoom = false;
        int focusDirection = 0; // -1 near, 1 far
        quint32 toggles = 0;    // status bits
        int autoPanDirection = 1;
        qint64 patrolSinceMs = 0;
        int patrolIndex = -1;
        QMap<int, Position> presets;
    };

    void handleCommand(const ControlRequest& request);
    void handleStatusRequest(const ControlRequest& request);
    void move(Camera& camera, quint32 parameter);
    void setToggle(Camera& camera, quint32 bit, quint32 parameter);
    void settle(Camera& camera, qint64 nowMs);
    void clamp(Position& position) const;
    void startPatrol(Camera& camera, qint64 nowMs);
    qint64 nowMs() const;
    void reportStatus();
    void loadPresets();
    void savePresets();

    UnitContext& m_unit;
    ControlService& m_control;
    ControlTable<TelemetryCameras> m_requests{*this, m_control};
    TelemetryPictures m_pictures;
    std::array<Camera, 16> m_cameras;
    std::array<qint64, 16> m_settledMs{};
};
