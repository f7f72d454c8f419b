#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QStringList>

// The real vidora-unit program as a child process on a free port of one loopback address, for tests of
// the programs themselves (signals, exit codes, the viewer binary against it). The constructor returns
// once the unit accepts connections (ok()) or gave up; the destructor kills a unit still running.
class UnitChildProcess
{
public:
    // `arguments` are the unit's options without --address and --port.
    explicit UnitChildProcess(const QStringList& arguments,
                              const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.2")),
                              const QString& binary = DefaultBinary());
    ~UnitChildProcess();
    UnitChildProcess(const UnitChildProcess&) = delete;
    UnitChildProcess& operator=(const UnitChildProcess&) = delete;

    bool ok() const { return m_port != 0; }
    QString error() const { return m_error; }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // "address:port", as typed into the viewer or given on its command line.
    QString endpoint() const;
    QProcess& process() { return m_process; }

    // The vidora-unit built with the tests.
    static QString DefaultBinary();

private:
    bool startOn(quint16 port, const QStringList& arguments, const QString& binary);

    QProcess m_process;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
};
