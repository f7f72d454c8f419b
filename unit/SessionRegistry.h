#pragma once

#include <QHostAddress>
#include <QList>
#include <QtGlobal>

class ControlChannel;
class VideoSession;

// How the parts of a unit find its viewers' sessions and channels, without knowing the server that keeps
// them: the control transports look up a request's session, a new channel asks for an unused id.
class SessionRegistry
{
public:
    // Every video and data channel, logged in or not, in the order they were opened.
    virtual QList<VideoSession*> sessions() const = 0;
    // The logged-in session with that channel id, when the request comes from the session's address.
    virtual VideoSession* sessionByChannel(quint32 channelId, const QHostAddress& peer) const = 0;
    virtual ControlChannel* controlChannelFor(const VideoSession* session) const = 0;
    // A fresh channel id that no session or control channel holds.
    virtual quint32 newChannelId() const = 0;
    // Whether another channel of the same viewer shows pictures now.
    virtual bool viewerWatching(const VideoSession* session) const = 0;

protected:
    ~SessionRegistry() = default;
};
