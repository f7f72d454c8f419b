#pragma once

#include <QString>

// Whether a datagram's sender is the unit of the session: any host can send datagrams to the viewer's port.
class SessionUnitCheck
{
public:
    virtual ~SessionUnitCheck() = default;
    virtual bool isSessionUnit(const QString& address) const = 0;
};
