#pragma once

#include "protocol/StatusMessages.h"
#include "session/SessionState.h"

// What the unit's status handling reads from the session it serves (the channel, whether relay control was
// offered) and hands to it: every System Status, whose masks, clock and titles become the session's facts.
class UnitStatusSession
{
public:
    virtual ~UnitStatusSession() = default;

    virtual const SessionState& facts() const = 0;
    virtual void takeSystemStatus(const Messages::SystemStatus& status) = 0;
};
