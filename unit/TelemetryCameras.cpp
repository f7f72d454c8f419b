/*
 * Keeps the view, movement, toggles and presets of up to 16 cameras and carries out telemetry
 * commands on them. Both requests reach this class through the table registered in the
 * constructor. handleCommand decodes a request, and command() checks the camera against the unit's
 * telemetry mask, settles its movement up to now, and then changes its directions, presets or
 * toggles. Movement is worked out lazily: settle() advances a camera by the time since that
 * camera's last settle, so it has to run before any change of direction and before any read of the
 * position. Presets are read from the state file once, at construction, and written back after
 * each save or clear, while a change of toggles is pushed to viewers as a status message.
 */
#include "unit/TelemetryCameras.h"

#include "diagnostics/DebugLog.h"
#include "protocol/MessageType.h"
#include "protocol/StatusMessages.h"
#include "unit/ControlService.h"
#include "unit/PictureSource.h"
#include "unit/StateFile.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

#include <QJsonObject>
#include <cmath>

namespace {

// The same right is given to both request registrations and to the status pushed to viewers.
constexpr int TelemetryRight = 2;
// Name of the state-file section shared by loadPresets and savePresets.
const QString StatePart = QStringLiteral("telemetry");

// Movement bits of command 4; a parameter without any of them is a stop.
constexpr quint32 Left = 0x0100, Right = 0x0200, Up = 0x0400, Down = 0x0800;
constexpr quint32 FocusNear = 0x1000, FocusFar = 0x2000;
constexpr quint32 ZoomIn = 0x4000, ZoomOut = 0x8000, SlowZoomIn = 0x0040, SlowZoomOut = 0x0080;
// The union of the ten movement bits above, 0x0040 through 0x8000; a parameter with none of them
// set is read as a stop code in move().
constexpr quint32 MovementBits = 0xFFC0;

void Log(const UnitContext& unit, const QString& text)
{
    // Prefixes each message with the unit's address, so lines from several units can be told
    // apart.
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: ").arg(unit.addressText) + text);
}

} // namespace

TelemetryCameras::TelemetryCameras(UnitContext& unit, ControlService& control, QObject* parent)
    : QObject(parent), m_unit(unit), m_control(control), m_pictures(unit.options->jpegQuality)
{
    // Position's default y is 0 because the scene height depends on the video standard, so each
    // camera is centred here; on PAL, 864 / 2 gives y = 432.
    const int sceneHeight = TelemetryPictures::SceneHeight(m_unit.state->ntsc());
    for (Camera& camera : m_cameras)
        camera.at.y = sceneHeight / 2.0;
    // Every camera starts its elapsed time at construction, so the first settle integrates from
    // here rather than from clock zero.
    m_settledMs.fill(nowMs());
    // Runs after the state is available, because clamp() reads whether the unit is NTSC.
    loadPresets();

    using T = MessageType;
    m_requests.add(TypeNumber(T::TelemetryCommand), {1, true, false, TelemetryRight}, &TelemetryCameras::handleCommand);
    m_requests.add(TypeNumber(T::TelemetryStatusRequest), {1, true, false, TelemetryRight},
                   &TelemetryCameras::handleStatusRequest);
}

qint64 TelemetryCameras::nowMs() const
{
    // All movement and patrol timing uses this unit clock in milliseconds, not wall time.
    return m_unit.state->clock().elapsedMs();
}

bool TelemetryCameras::steerable(int camera) const
{
    // The range is checked before the shift, so the shift amount stays in 0..15; with mask 0x5,
    // only cameras 1 and 3 are steerable.
    return camera >= 1 && camera <= 16 && (m_unit.state->telemetryMask() >> (camera - 1)) & 1u;
}

quint32 TelemetryCameras::statusWord(int camera) const
{
    // Toggles held for a camera that has dropped out of the mask are reported as 0.
    return steerable(camera) ? m_cameras[size_t(camera - 1)].toggles : 0;
}

std::array<quint32, 16> TelemetryCameras::statusWords() const
{
    std::array<quint32, 16> words{};
    for (int camera = 1; camera <= 16; ++camera)
        words[size_t(camera - 1)] = statusWord(camera);
    return words;
}

QMap<int, TelemetryCameras::Position> TelemetryCameras::presets(int camera) const
{
    // Returns a copy; a camera number out of range gives an empty map.
    return camera >= 1 && camera <= 16 ? m_cameras[size_t(camera - 1)].presets : QMap<int, Position>();
}

TelemetryPictures::View TelemetryCameras::view(int camera)
{
    if (camera < 1 || camera > 16)
        return {};
    Camera& c = m_cameras[size_t(camera - 1)];
    // Settling here is why view() is not const: the position returned is the one at this moment.
    settle(c, nowMs());
    // Positions are rounded to ints; these ints become the picture cache key, so a drift under
    // half a unit reuses the cached picture.
    return {int(std::lround(c.at.x)), int(std::lround(c.at.y)), int(std::lround(c.at.zoom)),
            int(std::lround(c.at.focus)), c.toggles};
}

QByteArray TelemetryCameras::liveRecord(const QByteArray& title, int camera, int resolution, bool ntsc, int frame)
{
    // Falls back to 16 pool frames when m_unit.pictures is null.
    return m_pictures.record(title, camera, PictureSource::Size(resolution, ntsc), frame,
                             m_unit.pictures ? m_unit.pictures->poolFrames() : 16, view(camera));
}

void TelemetryCameras::clamp(Position& p) const
{
    const bool ntsc = m_unit.state->ntsc();
    // Zoom is bounded first, because the half sizes below depend on it.
    p.zoom = qBound<double>(TelemetryPictures::MinZoom, p.zoom, TelemetryPictures::MaxZoom);
    p.focus = qBound<double>(-TelemetryPictures::MaxFocus, p.focus, TelemetryPictures::MaxFocus);
    // The view stays inside the scene at every zoom.
    const double halfW = TelemetryPictures::ViewWidth * TelemetryPictures::MinZoom / p.zoom / 2;
    const double halfH = TelemetryPictures::ViewHeight(ntsc) * TelemetryPictures::MinZoom / p.zoom / 2;
    p.x = qBound(halfW, p.x, TelemetryPictures::SceneWidth - halfW);
    // At zoom 200 on PAL, halfW = 704*100/200/2 = 176 and halfH = 576*100/200/2 = 144, so x stays
    // in [176, 880] and y in [144, 720].
    p.y = qBound(halfH, p.y, TelemetryPictures::SceneHeight(ntsc) - halfH);
}

void TelemetryCameras::settle(Camera& c, qint64 now)
{
    // Gets the index by pointer arithmetic, so c must be an element of m_cameras.
    const size_t index = size_t(&c - m_cameras.data());
    const double seconds = double(now - m_settledMs[index]) / 1000.0;
    m_settledMs[index] = now;
    // Panning covers the same part of the picture per second at every zoom.
    const double pan = qMax(0.0, PanSpeed * TelemetryPictures::MinZoom / c.at.zoom * seconds);
    c.at.x += c.panDirection * pan;
    c.at.y += c.tiltDirection * pan;
    // At full speed the zoom moves 100 percent per second, and at slow speed 25.
    c.at.zoom += c.zoomDirection * ZoomSpeed * (c.slowZoom ? 0.25 : 1.0) * qMax(0.0, seconds);
    c.at.focus += c.focusDirection * FocusSpeed * qMax(0.0, seconds);
    clamp(c.at);

    // Auto pan moves at half the pan speed and follows autoPanDirection, not panDirection.
    if (c.toggles & AutoPanOn) {
        // Sweeps from side to side: the way there and back unfolded into one straight run.
        const double halfW = TelemetryPictures::ViewWidth * TelemetryPictures::MinZoom / c.at.zoom / 2;
        const double low = halfW, span = TelemetryPictures::SceneWidth - 2 * halfW;
        if (span > 0) {
            // At zoom 100, low = 352 and span = 352. From x = 700 with +6, unfolded is 354, which
            // is past span, so x becomes 352 + 704 - 354 = 702 and the direction flips. Near the
            // left edge, fmod goes negative and is wrapped by 2 * span.
            double unfolded = std::fmod(c.at.x - low + c.autoPanDirection * pan / 2, 2 * span);
            if (unfolded < 0)
                unfolded += 2 * span;
            const bool there = unfolded <= span;
            c.at.x = low + (there ? unfolded : 2 * span - unfolded);
            c.autoPanDirection = there ? c.autoPanDirection : -c.autoPanDirection;
        }
    }
    if ((c.toggles & PatrolOn) && !c.presets.isEmpty()) {
        // With 3 presets and 5000 ms since the start, 5000 / 2000 = 2 selects the third preset in
        // ascending key order. The camera jumps there with no travel, and this overrides any pan
        // applied above.
        const int stop = int(((now - c.patrolSinceMs) / PatrolDwellMs) % c.presets.size());
        if (stop != c.patrolIndex) {
            c.patrolIndex = stop;
            c.at = std::next(c.presets.cbegin(), stop).value();
            clamp(c.at);
        }
    }
}

void TelemetryCameras::startPatrol(Camera& c, qint64 now)
{
    c.patrolSinceMs = now;
    // -1 never equals a stop, so the next settle moves the camera to the first preset at once.
    c.patrolIndex = -1;
}

void TelemetryCameras::handleCommand(const ControlRequest& request)
{
    const Messages::TelemetryCommand command = Messages::ReadTelemetryCommand(request.message);
    if (!this->command(command.camera, command.command, command.parameter)) {
        // Every refusal, including a bad parameter or an unsteerable camera, is answered as
        // Unknown.
        m_control.fail(request, ControlService::Unknown);
    }
}

void TelemetryCameras::handleStatusRequest(const ControlRequest& request)
{
    // Replies with the words of all 16 cameras on the request's own channel.
    m_control.reply(request, Messages::BuildTelemetryStatus(request.message.header().channelId, {0, statusWords()}));
}

bool TelemetryCameras::command(quint32 cameraNumber, quint32 code, quint32 parameter)
{
    // The range is checked before the int cast, so a huge quint32 cannot become a negative camera
    // number.
    if (cameraNumber < 1 || cameraNumber > 16 || !steerable(int(cameraNumber))) {
        Log(m_unit, QStringLiteral("telemetry command %1 for camera %2 refused: the camera cannot be steered")
                        .arg(code)
                        .arg(cameraNumber));
        return false;
    }
    Camera& c = m_cameras[size_t(cameraNumber - 1)];
    const qint64 now = nowMs();
    // Settling before any change credits the elapsed time to the old directions and toggles.
    settle(c, now);
    // Kept so that only a real change of toggles is reported to viewers.
    const quint32 before = c.toggles;
    Log(m_unit, QStringLiteral("telemetry command %1 for camera %2, parameter %3")
                    .arg(code)
                    .arg(cameraNumber)
                    .arg(parameter, 8, 16, QChar(u'0')));
    switch (code) {
    case Move:
        move(c, parameter);
        break;
    case GotoPreset:
    case SavePreset:
    case ClearPreset: {
        // Presets run from 0 to 999.
        if (parameter > quint32(MaxPreset)) {
            Log(m_unit, QStringLiteral("preset %1 refused: presets go from 0 to %2").arg(parameter).arg(MaxPreset));
            return false;
        }
        const int preset = int(parameter);
        if (code == GotoPreset) {
            const auto it = c.presets.constFind(preset);
            if (it == c.presets.constEnd()) {
                Log(m_unit, QStringLiteral("camera %1 has no preset %2").arg(cameraNumber).arg(preset));
                // A missing preset is logged but still counts as success, so nothing is failed
                // back to the client.
                break;
            }
            // Stops every motion and both sweeps; otherwise the camera would drift away from the
            // preset at once.
            c.panDirection = c.tiltDirection = c.zoomDirection = c.focusDirection = 0;
            c.toggles &= ~(AutoPanOn | PatrolOn);
            c.at = *it;
            clamp(c.at);
        } else {
            // Stores the settled position now; saving onto an existing number replaces it.
            if (code == SavePreset)
                c.presets.insert(preset, c.at);
            else
                c.presets.remove(preset);
            savePresets();
        }
        break;
    }
    case AutoPan:
    case Patrol:
    case Wash:
    case Wipe:
    case Lamp: {
        // 0 means off, 1 means on, and 2 flips the current state.
        if (parameter > 2) {
            Log(m_unit,
                QStringLiteral("telemetry command %1 refused: parameter %2 is not 0, 1 or 2").arg(code).arg(parameter));
            return false;
        }
        const quint32 bit = code == AutoPan  ? AutoPanOn
                            : code == Patrol ? PatrolOn
                            : code == Wash   ? WashOn
                            : code == Wipe   ? WipeOn
                                             : LampOn;
        setToggle(c, bit, parameter);
        // Auto pan and patrol both drive the camera: one ends the other.
        if (bit == AutoPanOn && (c.toggles & AutoPanOn))
            c.toggles &= ~PatrolOn;
        if (bit == PatrolOn && (c.toggles & PatrolOn)) {
            c.toggles &= ~AutoPanOn;
            // Patrol restarts its cycle only when it was off before, so a repeated "on" does not
            // reset the current stop.
            if (!(before & PatrolOn))
                startPatrol(c, now);
        }
        break;
    }
    default:
        Log(m_unit, QStringLiteral("telemetry command %1 refused: no such command").arg(code));
        return false;
    }
    // Movement and preset changes do not report, because the status word holds only toggles;
    // clearing a sweep through move or GotoPreset does report.
    if (c.toggles != before)
        reportStatus();
    return true;
}

void TelemetryCameras::setToggle(Camera& c, quint32 bit, quint32 parameter)
{
    // Parameter 2 inverts the bit, 1 sets it, and 0 clears it.
    const bool on = parameter == 2 ? !(c.toggles & bit) : parameter == 1;
    c.toggles = on ? (c.toggles | bit) : (c.toggles & ~bit);
}

void TelemetryCameras::move(Camera& c, quint32 parameter)
{
    if (parameter & MovementBits) {
        // Each axis named in the command takes its new direction; the others keep theirs, so that two held
        // keys move the camera both ways at once.
        if (parameter & (Left | Right))
            c.panDirection = (parameter & Right ? 1 : 0) - (parameter & Left ? 1 : 0);
        if (parameter & (Up | Down))
            c.tiltDirection = (parameter & Down ? 1 : 0) - (parameter & Up ? 1 : 0);
        if (parameter & (FocusNear | FocusFar))
            c.focusDirection = (parameter & FocusFar ? 1 : 0) - (parameter & FocusNear ? 1 : 0);
        if (parameter & (ZoomIn | ZoomOut | SlowZoomIn | SlowZoomOut)) {
            c.zoomDirection =
                (parameter & (ZoomIn | SlowZoomIn) ? 1 : 0) - (parameter & (ZoomOut | SlowZoomOut) ? 1 : 0);
            // Slow zoom applies only when no fast bit is named: 0x0040 zooms in slowly, but 0x4040
            // zooms in at full speed.
            c.slowZoom = !(parameter & (ZoomIn | ZoomOut));
        }
        // Steering by hand ends the camera's own sweeps.
        c.toggles &= ~(AutoPanOn | PatrolOn);
        return;
    }
    // Stop codes leave auto pan and patrol as they are.
    switch (parameter) {
    case 1:
        c.panDirection = 0;
        break;
    case 2:
        c.tiltDirection = 0;
        break;
    case 3:
        c.panDirection = c.tiltDirection = 0;
        break;
    case 4:
        // After focus, and after the keyboard's slow zoom (Home, End), which stops with the same value.
        c.focusDirection = 0;
        // A fast zoom ignores stop 4 and keeps going until stop 8 or 12.
        if (c.slowZoom)
            c.zoomDirection = 0;
        break;
    case 8:
    case 12:
        c.zoomDirection = 0;
        break;
    default:
        // 16 (keys released out of full-screen view) and anything unknown: everything stands still.
        c.panDirection = c.tiltDirection = c.zoomDirection = c.focusDirection = 0;
        break;
    }
}

void TelemetryCameras::reportStatus()
{
    const std::array<quint32, 16> words = statusWords();
    m_control.sendToViewers(
        [&words](quint32 channelId) {
            return Messages::BuildTelemetryStatus(channelId, {0, words});
        },
        TelemetryRight);
}

void TelemetryCameras::loadPresets()
{
    // The section is keyed by the state path and the unit's index.
    const QJsonObject section = StateFile::ReadSection(m_unit.options->statePath, m_unit.state->index(), StatePart);
    const QJsonObject cameras = section.value(QStringLiteral("cameras")).toObject();
    for (auto camera = cameras.begin(); camera != cameras.end(); ++camera) {
        bool ok = false;
        const int number = camera.key().toInt(&ok);
        // Camera keys that do not parse or fall outside 1..16 are skipped without a log.
        if (!ok || number < 1 || number > 16)
            continue;
        const QJsonObject presets = camera.value().toObject();
        for (auto preset = presets.begin(); preset != presets.end(); ++preset) {
            const int n = preset.key().toInt(&ok);
            if (!ok || n < 0 || n > MaxPreset)
                continue;
            const QJsonObject p = preset.value().toObject();
            // A missing field reads as 0.
            Position position{p.value(QStringLiteral("x")).toDouble(), p.value(QStringLiteral("y")).toDouble(),
                              p.value(QStringLiteral("zoom")).toDouble(), p.value(QStringLiteral("focus")).toDouble()};
            // A preset with no fields becomes zoom 100, x 352 and, on PAL, y 288 once clamped.
            clamp(position);
            m_cameras[size_t(number - 1)].presets.insert(n, position);
        }
    }
}

void TelemetryCameras::savePresets()
{
    const QString path = m_unit.options->statePath;
    // With no state path, presets live only in memory.
    if (path.isEmpty())
        return;
    QJsonObject cameras;
    for (int number = 1; number <= 16; ++number) {
        const Camera& c = m_cameras[size_t(number - 1)];
        // Cameras without presets are left out; the whole section is rewritten, so cleared presets
        // disappear from the file.
        if (c.presets.isEmpty())
            continue;
        QJsonObject presets;
        for (auto it = c.presets.cbegin(); it != c.presets.cend(); ++it)
            presets.insert(QString::number(it.key()), QJsonObject{{QStringLiteral("x"), it->x},
                                                                  {QStringLiteral("y"), it->y},
                                                                  {QStringLiteral("zoom"), it->zoom},
                                                                  {QStringLiteral("focus"), it->focus}});
        cameras.insert(QString::number(number), presets);
    }
    QString error;
    // On failure the change is only logged, and the in-memory presets stay as they are.
    if (!StateFile::WriteSection(path, m_unit.state->index(), StatePart,
                                 QJsonObject{{QStringLiteral("cameras"), cameras}}, &error))
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("vidora-unit %1: presets not kept in %2: %3").arg(m_unit.addressText, path, error));
}
