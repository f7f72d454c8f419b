#pragma once

#include "unit/UnitOptions.h"

#include <QObject>
#include <memory>
#include <vector>

class Clock;
class PictureSource;
class QSocketNotifier;
class TraceWriter;
class UnitServer;

// The vidora-unit process: its units, their shared picture pool and trace, and a clean shutdown on
// SIGINT and SIGTERM (every viewer is told with Disconnect before the process ends).
class UnitProcess : public QObject
{
    Q_OBJECT

public:
    explicit UnitProcess(UnitOptions options, QObject* parent = nullptr);
    ~UnitProcess() override;

    // Where the units read the time (the system clock unless a test drives it); call before start. The
    // clock must outlive the process object.
    void setClock(const Clock& clock) { m_clock = &clock; }
    // Builds and starts the units; the users' clear passwords are wiped from the options afterwards.
    bool start(QString* error);
    // Disconnects every viewer, then quits the event loop once the last bytes are written.
    void stop();
    const std::vector<std::unique_ptr<UnitServer>>& units() const { return m_units; }
    const UnitOptions& options() const { return m_options; }
    // One line per unit: where it listens, its cameras and users.
    QStringList listeningLines() const;
    PictureSource& pictures() { return *m_pictures; }

    // Routes SIGINT and SIGTERM into the event loop (call once, before start).
    void installSignalHandlers();

private:
    void forgetPasswords();

    UnitOptions m_options;
    std::unique_ptr<PictureSource> m_pictures;
    std::unique_ptr<TraceWriter> m_trace;
    std::vector<std::unique_ptr<UnitServer>> m_units;
    QSocketNotifier* m_signalNotifier = nullptr;
    const Clock* m_clock = nullptr;
    bool m_stopping = false;
};
