/*
 * Keeps where a control request came from so that an answer can be built again later. Of copies
 * the transport, peer, channel id and guarded pointers. request() rebuilds a request without a
 * message, and only while the session, and the channel for a request that came on one, still
 * exist. LaterRequest adds the type and its own byte copy of the message, so the view it rebuilds
 * points into storage it holds.
 */
#include "unit/ControlRoute.h"

#include "unit/ControlChannel.h"
#include "unit/VideoSession.h"

ControlRoute ControlRoute::Of(const ControlRequest& request)
{
    ControlRoute route;
    route.transport = request.transport;
    route.peer = request.peer;
    route.peerPort = request.peerPort;
    route.channelId = request.message.header().channelId;
    // Kept apart from the guarded pointer, which turns null when the channel goes. Without it, a
    // request whose TCP channel had gone would rebuild with a null channel, and reply() would send
    // its answer as a datagram.
    route.viaChannel = request.channel != nullptr;
    route.channel = request.channel;
    route.session = request.session;
    return route;
}

std::optional<ControlRequest> ControlRoute::request() const
{
    if (!session || (viaChannel && !channel))
        return std::nullopt;
    ControlRequest r;
    r.transport = transport;
    r.peer = peer;
    r.peerPort = peerPort;
    r.channel = channel;
    r.session = session;
    return r;
}

LaterRequest::LaterRequest(const ControlRequest& request)
    : m_route(ControlRoute::Of(request)), m_message(request.message.bytes().toByteArray()),
      m_order(request.message.order()), m_type(request.type)
{}

std::optional<ControlRequest> LaterRequest::request() const
{
    std::optional<ControlRequest> again = m_route.request();
    if (again) {
        again->type = m_type;
        again->message = Wire::MessageView(m_message, m_order);
    }
    return again;
}
