#pragma once

#include "session/RequestCountdowns.h"

#include <QObject>
#include <QTimer>

// The session's one-second tick over every pending request's countdown. Request kinds register
// themselves with countdowns(); the UDP service check belongs to no feature and is kept here, apart, so
// that it is visited after every request kind whenever they registered.
class SessionTimers : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The service check countdown ran out (it is disarmed by then).
    void serviceCheckExpired();

public:
    explicit SessionTimers(QObject* parent = nullptr);

    RequestCountdowns& countdowns() { return m_countdowns; }
    QTimer& timerGeneralMessageTimout() { return m_timer; }

    void armServiceCheck() { m_serviceCountdown.arm(m_serviceCheck); }
    void disarmServiceCheck() { m_serviceCountdown.disarm(m_serviceCheck); }
    int serviceCheckValue() const { return m_serviceCountdown.value(m_serviceCheck); }
    // The session ended: no request is waited for any more.
    void disarmAll();

    void timerGeneralMessageTimoutTimer();

    static constexpr int ServiceCheckSeconds = 6;

private:
    RequestCountdowns m_countdowns;
    RequestCountdowns m_serviceCountdown;
    QTimer m_timer;
    RequestCountdowns::KindId m_serviceCheck = -1;
};
