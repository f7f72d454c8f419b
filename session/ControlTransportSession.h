#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the control transport asks of the session it serves: whether it is logged in, the unit's version,
// user and TCP port, the session's channel id, whether TCP is forced, and the service check's countdown (six
// seconds).
class ControlTransportSession
{
public:
    virtual ~ControlTransportSession() = default;

    virtual bool isLoggedIn() const = 0;
    virtual quint32 unitVersion() const = 0;
    virtual QByteArray userName() const = 0;
    virtual quint16 unitTcpPort() const = 0;
    virtual quint32 channelId() const = 0;
    virtual bool forceTcp() const = 0;
    virtual void armServiceCheck() = 0;
    virtual void disarmServiceCheck() = 0;
};
