/*
 * Pure helpers for the camera button strip: ArrangementFor maps a camera count to the buttons
 * shown. SetCameraControlState turns a viewable mask into enabled flags and a pressed camera,
 * listing the camera changes the caller must make.
 */
#include "layouts/CameraButtons.h"

#include "diagnostics/DebugLog.h"

#include <QString>

namespace CameraButtons {

Arrangement ArrangementFor(int cameraCount)
{
    if (cameraCount <= 4)
        return {4, false};
    if (cameraCount <= 6)
        return {6, false};
    if (cameraCount <= 9)
        return {9, false};
    return {16, true};
}

ControlState SetCameraControlState(quint32 viewableMask, int pressedCamera, const std::array<bool, 16>& enabled)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("SetCameraControlState()"));
    ControlState state;
    state.enabled = enabled;
    state.pressed = pressedCamera;
    // Example: only camera 3 viewable, camera 1 pressed, all enabled. Camera 1 hands over to 2,
    // which is still enabled then; camera 2 is not viewable either and hands over to 3, so
    // changeTo is [2, 3]. With no other enabled button the press stays where it was.
    for (int camera = 1; camera <= 16; ++camera) {
        const bool viewable = (viewableMask >> (camera - 1)) & 1u;
        if (!viewable && state.pressed == camera) {
            for (int other = 1; other <= 16; ++other) {
                if (state.enabled[size_t(other - 1)] && other != state.pressed) {
                    state.changeTo.push_back(other);
                    state.pressed = other;
                    WriteDebugLine(Diagnostics::General, QStringLiteral("Change Pressed Key"));
                    break;
                }
            }
        }
        state.enabled[size_t(camera - 1)] = viewable;
    }
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("Viewable mask : ") +
                       QString::number(viewableMask, 16).rightJustified(8, QLatin1Char('0')).toUpper());
    return state;
}

} // namespace CameraButtons
