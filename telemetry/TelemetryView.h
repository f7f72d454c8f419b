#pragma once

#include <QtGlobal>

// What telemetry asks the window about the pictures it shows: which camera the operator steers, which
// cameras can be steered, and whether the view is full screen and live (only then does it take keys).
class TelemetryView
{
public:
    virtual ~TelemetryView() = default;

    // The camera in full view or in the selected tile (1 to 16), or 0.
    virtual int selectedCamera() const = 0;
    // One bit per camera that can be steered, as the layout last learned it.
    virtual quint32 telemetryMask() const = 0;
    // The window shows pictures only, and they are live.
    virtual bool fullScreen() const = 0;
    virtual bool live() const = 0;
};
