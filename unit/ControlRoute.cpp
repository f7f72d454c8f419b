#include "unit/ControlRoute.h"

#include "unit/ControlChannel.h"
#include "unit/VideoSession.h"

#include <QTimer>

ControlRoute ControlRoute::Of(const ControlRequest& request)
{
    ControlRoute route;
    route.transport = request.transport;
    route.peer = request.peer;
    route.peerPort = request.peerPort;
    route.channelId = request.message.header().channelId;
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

void AnswerLater(int delayMs, const ControlRequest& request, QObject* context,
                 std::function<void(const ControlRequest&)> answer)
{
    const QByteArray copy = request.message.bytes().toByteArray();
    const Wire::ByteOrder order = request.message.order();
    const quint32 type = request.type;
    QTimer::singleShot(delayMs, context, [route = ControlRoute::Of(request), copy, order, type, answer] {
        std::optional<ControlRequest> later = route.request();
        if (!later)
            return;
        later->type = type;
        later->message = Wire::MessageView(copy, order);
        answer(*later);
    });
}
