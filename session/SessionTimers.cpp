#include "session/SessionTimers.h"

SessionTimers::SessionTimers(QObject* parent) : QObject(parent)
{
    m_serviceCheck = m_countdowns.add({ServiceCheckSeconds, QStringLiteral("UDP Service Timeout = "),
                                       QStringLiteral("Timed out waiting for UDP Service Reply"), [this] {
                                           m_countdowns.disarm(m_serviceCheck);
                                           if (OnServiceCheckExpired)
                                               OnServiceCheckExpired();
                                       }});
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SessionTimers::timerGeneralMessageTimoutTimer);
    m_timer.start();
}
