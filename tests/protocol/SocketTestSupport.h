#pragma once

#include "diagnostics/DebugLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <functional>

// Helpers for tests that run real sockets on the loopback network inside the test process.
namespace SocketTest {

// Sockets need an application object for their notifications; one is made on first use and kept.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "protocol_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a short while so that anything already sent on loopback arrives; used only to
// show that something did NOT happen, after a positive check has shown the path works.
inline void Settle(int ms = 150)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Collects every debug line written while it exists.
class LogCapture
{
public:
    LogCapture()
    {
        m_connection = QObject::connect(&Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::lineWritten,
                                        &m_context, [this](int level, const QString& text) {
                                            m_lines.append({level, text});
                                        });
    }
    ~LogCapture() { QObject::disconnect(m_connection); }

    const QList<QPair<int, QString>>& lines() const { return m_lines; }
    int count(const QString& text) const
    {
        int n = 0;
        for (const auto& line : m_lines)
            n += line.second == text ? 1 : 0;
        return n;
    }
    bool contains(const QString& text) const { return count(text) > 0; }
    bool contains(int level, const QString& text) const { return m_lines.contains(QPair<int, QString>{level, text}); }
    bool anyStartsWith(const QString& prefix) const
    {
        for (const auto& line : m_lines)
            if (line.second.startsWith(prefix))
                return true;
        return false;
    }
    void clear() { m_lines.clear(); }

private:
    QObject m_context;
    QMetaObject::Connection m_connection;
    QList<QPair<int, QString>> m_lines;
};

} // namespace SocketTest
