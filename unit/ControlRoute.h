#pragma once

#include "unit/ControlRequest.h"

#include <QPointer>
#include <functional>
#include <optional>

class QObject;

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

// Hands the request to `answer` after delayMs, on the same route, if it is still there (the fault options
// of a slow unit). The message is copied: the one the request points into is gone by then.
void AnswerLater(int delayMs, const ControlRequest& request, QObject* context,
                 std::function<void(const ControlRequest&)> answer);
