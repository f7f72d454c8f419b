#pragma once

#include "unit/ControlRequest.h"

#include <QHash>
#include <QtGlobal>

class ControlService;

// What a request type asks of its request before the control service hands it on.
struct ControlRule
{
    quint32 maximumVersion = 1;
    bool needsSession = true;
    bool udpOnly = false;
    int right = -1; // access right the session's user must hold (index 0..11)
};

// What the control service hands a checked request to: a service that answers some request types.
class ControlHandler
{
public:
    virtual void handleControl(const ControlRequest& request) = 0;

protected:
    ~ControlHandler() = default;
};

// A service's request types, each with its rule and the member function that answers it. The service
// holds the table as a member and fills it in its constructor; the control service hands each request of
// those types to the table, which calls the service's member function. (add() is defined in
// ControlService.h, where the control service is complete.)
template <typename Service>
class ControlTable final : public ControlHandler
{
public:
    using Method = void (Service::*)(const ControlRequest&);

    ControlTable(Service& service, ControlService& control) : m_service(service), m_control(control) {}
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    void add(quint32 type, ControlRule rule, Method method);

    void handleControl(const ControlRequest& request) override
    {
        if (const Method method = m_methods.value(request.type))
            (m_service.*method)(request);
    }

private:
    Service& m_service;
    ControlService& m_control;
    QHash<quint32, Method> m_methods;
};
