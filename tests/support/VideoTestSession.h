#pragma once

#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"

// A viewer's video channel and UDP socket, logged in to a running unit as the user "u" with password "p".
struct VideoTestSession
{
    UnitTestClient client;
    UdpTestPeer udp;

    // True once the unit answered the login with its connect reply.
    bool open(RunningUnit& unit);
    // An ImageControlRequest on the UDP control channel, as the viewer sends it.
    void control(RunningUnit& unit, const Messages::ImageControlRequest& request);
};
