#pragma once

// A file export running beside the session, as the session sees it: disconnecting or closing asks first and
// cancels it.
class RunningExport
{
public:
    virtual ~RunningExport() = default;

    virtual bool isRunning() const = 0;
    // Its data channel has been silent for longer than the unit allows: it is cancelled unasked.
    virtual bool isSilent() const = 0;
    virtual void cancel() = 0;
};
