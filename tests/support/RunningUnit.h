#pragma once

#include "unit/UnitProcess.h"

#include <QHostAddress>
#include <QStringList>
#include <memory>

class Clock;
class UnitServer;

// vidora-unit inside the test process, on a random free port of 127.0.0.2 (and up), configured by
// command-line style arguments; ok() tells whether it serves. With a clock (a TestClock) the units read
// the time from it instead of the system clock; the clock must outlive the unit.
class RunningUnit
{
public:
    explicit RunningUnit(const QStringList& arguments, const Clock* clock = nullptr);
    RunningUnit(std::initializer_list<const char*> arguments, const Clock* clock = nullptr)
        : RunningUnit(ToList(arguments), clock)
    {}

    static QStringList ToList(std::initializer_list<const char*> arguments)
    {
        QStringList list;
        for (const char* a : arguments)
            list << QString::fromUtf8(a);
        return list;
    }
    ~RunningUnit();

    bool ok() const { return m_process != nullptr; }
    QString error() const { return m_error; }
    QHostAddress address(int index = 0) const;
    quint16 port() const { return m_process ? m_process->options().port : 0; }
    UnitServer& unit(int index = 0) const;
    UnitProcess& process() const { return *m_process; }

private:
    std::unique_ptr<UnitProcess> m_process;
    QString m_error;
};
