#pragma once

#include "session/RequestCountdowns.h"

#include <QObject>
#include <QTimer>
#include <functional>

// The session's one-second tick over every pending request's countdown. Request kinds register
// themselves with countdowns(); the UDP service check is registered here, as it belongs to no feature.
class SessionTimers : public QObject
{
    Q_OBJECT

public:
    explicit SessionTimers(QObject* parent = nullptr);

    RequestCountdowns& countdowns() { return m_countdowns; }
    QTimer& timerGeneralMessageTimout() { return m_timer; }

    // The service check countdown ran out.
    std::function<void()> OnServiceCheckExpired;
    RequestCountdowns::KindId serviceCheck() const { return m_serviceCheck; }

    void timerGeneralMessageTimoutTimer() { m_countdowns.tick(); }

    static constexpr int ServiceCheckSeconds = 6;

private:
    RequestCountdowns m_countdowns;
    QTimer m_timer;
    RequestCountdowns::KindId m_serviceCheck = -1;
};
