/*
 * Starts the unit inside the test process: it retries up to 20 random ports, parses the arguments
 * as a command line placed after the port, and keeps the started UnitProcess. The accessors then
 * read from that process.
 */
#include "tests/support/RunningUnit.h"

#include "tests/support/TestApplication.h"
#include "unit/UnitServer.h"

#include <QRandomGenerator>

RunningUnit::RunningUnit(const QStringList& arguments, const Clock* clock)
{
    EnsureApplication();
    for (int attempt = 0; attempt < 20 && !m_process; ++attempt) {
        // bounded(40000) yields 0 to 39999, so the port lies between 20000 and 59999.
        const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        QStringList args{QStringLiteral("vidora-unit"), QStringLiteral("--port"), QString::number(port)};
        args << arguments;
        const std::optional<UnitOptions> options = UnitOptions::Parse(args, &m_error);
        // A parse error ends the search at once, because another port cannot fix it; m_error keeps
        // the parse message and ok() stays false.
        if (!options)
            return;
        auto process = std::make_unique<UnitProcess>(*options);
        if (clock)
            process->setClock(*clock);
        // Cleared so that a success leaves no message behind from an earlier failed attempt.
        m_error.clear();
        if (process->start(&m_error))
            m_process = std::move(process);
    }
}

RunningUnit::~RunningUnit() = default;

QHostAddress RunningUnit::address(int index) const
{
    return m_process->options().addressOf(index);
}

UnitServer& RunningUnit::unit(int index) const
{
    return *m_process->units().at(size_t(index));
}
