#pragma once

#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ReplyTable.h"
#include "session/RequestCountdowns.h"
#include "session/SessionState.h"
#include "telemetry/TelemetryControl.h"
#include "telemetry/TelemetryView.h"
#include "tests/support/FakeFeatureSession.h"

#include <gtest/gtest.h>
#include <vector>

// The pictures as a telemetry test sets them: camera 2 of a mask that can steer it, full screen and live.
struct FakeTelemetryView : TelemetryView
{
    int camera = 2;
    quint32 mask = 0x2;
    bool full = true;
    bool isLive = true;

    int selectedCamera() const override { return camera; }
    quint32 telemetryMask() const override { return mask; }
    bool fullScreen() const override { return full; }
    bool live() const override { return isLive; }
};

// A TelemetryControl over a fake session (whose user has the Telemetry right) and a fake view; what it
// sends is kept in the session.
struct TelemetryRig
{
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit;
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts = [] {
        SessionState f;
        f.accessRights[SessionState::Telem] = 1;
        return f;
    }();
    FakeFeatureSession session{facts, table, countdowns};
    FakeTelemetryView view;
    TelemetryControl control{session, view};

    void setRight(SessionState::Right right, bool on) { facts.accessRights[size_t(right)] = on ? 1 : 0; }

    // The commands sent, as code and parameter; every one carries the unused second parameter.
    std::vector<TelemetryControl::Command> sent() const
    {
        std::vector<TelemetryControl::Command> commands;
        for (const Messages::TelemetryCommand& c : session.telemetryCommands) {
            EXPECT_EQ(c.secondParameter, 0xFFFFFFFFu);
            commands.push_back({c.command, c.parameter});
        }
        return commands;
    }
    std::vector<quint32> cameras() const
    {
        std::vector<quint32> numbers;
        for (const Messages::TelemetryCommand& c : session.telemetryCommands)
            numbers.push_back(c.camera);
        return numbers;
    }
};
