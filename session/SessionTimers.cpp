/*
 * One QTimer firing every second ticks the request countdowns and then the separate service-check
 * countdown. The service check is registered once in the constructor and, on expiry, disarms
 * itself before signalling.
 */
#include "session/SessionTimers.h"

SessionTimers::SessionTimers(QObject* parent) : QObject(parent)
{
    m_serviceCheck = m_serviceCountdown.add({ServiceCheckSeconds, QStringLiteral("UDP Service Timeout = "),
                                             QStringLiteral("Timed out waiting for UDP Service Reply"), [this] {
                                                 disarmServiceCheck();
                                                 Q_EMIT serviceCheckExpired();
                                             }});
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SessionTimers::timerGeneralMessageTimoutTimer);
    m_timer.start();
}

void SessionTimers::disarmAll()
{
    m_countdowns.disarmAll();
    // The service check sits in its own countdown set, so the request countdowns' disarmAll cannot
    // reach it.
    disarmServiceCheck();
}

void SessionTimers::timerGeneralMessageTimoutTimer()
{
    m_countdowns.tick();
    m_serviceCountdown.tick();
}
