#pragma once

#include "unit/ControlRequest.h"

#include <QPointer>
#include <QTimer>
#include <optional>

// Where a control request came from, kept beyond the request itself: answers that follow later (a slow
// search, its progress ticks, a page waiting for the search) go back the same way, and nowhere once the
// viewer's session, or the control channel the request came on, has gone.
struct ControlRoute
{
    Wire::Transport transport = Wire::Transport::Udp;
    QHostAddress peer;
    quint16 peerPort = 0;
    quint32 channelId = 0;
    bool viaChannel = false;
    QPointer<ControlChannel> channel;
    QPointer<VideoSession> session;

    static ControlRoute Of(const ControlRequest& request);
    // A request to answer on this route, without a message; nothing when the route has gone.
    std::optional<ControlRequest> request() const;
};

// A request kept for an answer that follows later, with a copy of its message: the one the request
// points into is gone by then.
class LaterRequest
{
public:
    explicit LaterRequest(const ControlRequest& request);
    // The request again, its message in the copy; nothing when its route has gone.
    std::optional<ControlRequest> request() const;

private:
    ControlRoute m_route;
    QByteArray m_message;
    Wire::ByteOrder m_order = Wire::ByteOrder::Wire;
    quint32 m_type = 0;
};

// Hands the request to the service's `answer` after delayMs, on the same route, if it is still there (the
// fault options of a slow unit); nothing once the service has gone.
template <typename Service>
void AnswerLater(int delayMs, const ControlRequest& request, Service* service,
                 void (Service::*answer)(const ControlRequest&))
{
    QTimer::singleShot(delayMs, service, [later = LaterRequest(request), service, answer] {
        if (const std::optional<ControlRequest> again = later.request())
            (service->*answer)(*again);
    });
}
