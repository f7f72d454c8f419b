/*
 * Opens a video session by connecting the TCP client to the running unit and logging in with the
 * UDP peer's port. Success means the answer is type 66. Control requests then go over UDP to the
 * unit's address and port, using the channel id from the login.
 */
#include "tests/support/VideoTestSession.h"

#include "protocol/Wire.h"

namespace {

constexpr quint32 ConnectReplyType = 66;

} // namespace

bool VideoTestSession::open(RunningUnit& unit)
{
    if (!client.connectTo(unit.address(), unit.port()))
        return false;
    const auto answer = client.login("u", "p", udp.port());
    return answer && Wire::MessageView(*answer, Wire::ByteOrder::Wire).type() == ConnectReplyType;
}

void VideoTestSession::control(RunningUnit& unit, const Messages::ImageControlRequest& request)
{
    // This relies on open() having succeeded; otherwise channelId() is still 0.
    udp.send(Messages::BuildImageControlRequest(client.channelId(), request), unit.address(), unit.port());
}
