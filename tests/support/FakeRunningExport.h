#pragma once

#include "session/RunningExport.h"

// A file export beside the session: running and silent as the test says; cancel() stops it and is counted.
class FakeRunningExport final : public RunningExport
{
public:
    bool isRunning() const override { return running; }
    bool isSilent() const override { return silent; }
    void cancel() override
    {
        running = false;
        ++cancels;
    }

    bool running = false;
    bool silent = false;
    int cancels = 0;
};
