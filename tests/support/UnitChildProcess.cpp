/*
 * Runs the real unit program as a child process and considers it started only once a TCP
 * connection to it succeeds. The constructor tries up to 20 random ports through startOn() until
 * one works. A failed attempt leaves the process stopped, with the reason in m_error, so that the
 * next attempt can start it again. The destructor kills a child that is still running.
 */
#include "tests/support/UnitChildProcess.h"

#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QRandomGenerator>
#include <QTcpSocket>

UnitChildProcess::UnitChildProcess(const QStringList& arguments, const QHostAddress& address, const QString& binary)
    : m_address(address)
{
    EnsureApplication();
    // A port taken by another test run makes the unit end with a reason: try another one.
    for (int attempt = 0; attempt < 20 && !ok(); ++attempt) {
        // The same port range as RunningUnit: 20000 to 59999.
        const quint16 candidate = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        if (startOn(candidate, arguments, binary))
            m_port = candidate;
    }
}

UnitChildProcess::~UnitChildProcess()
{
    // The wait is bounded to 5 s, so a child that does not die cannot block the test forever.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString UnitChildProcess::endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_address.toString()).arg(m_port);
}

QString UnitChildProcess::DefaultBinary()
{
    return QStringLiteral(VIDORA_UNIT_BINARY);
}

bool UnitChildProcess::startOn(quint16 port, const QStringList& arguments, const QString& binary)
{
    // Standard output is discarded; standard error stays readable, because on failure it becomes
    // the error message.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(binary, QStringList{QStringLiteral("--address"), m_address.toString(), QStringLiteral("--port"),
                                        QString::number(port)} +
                                arguments);
    // This wait covers only the launch of the program; it says nothing yet about whether the
    // program listens.
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Listening once a connection is accepted; the probe closes again at once.
    QTcpSocket probe;
    const bool listening = WaitFor(
        [&] {
            // A child that has already exited ends the wait early; the check after the wait then
            // treats this as a failure.
            if (m_process.state() != QProcess::Running)
                return true;
            if (probe.state() == QAbstractSocket::ConnectedState)
                return true;
            // After a refused attempt the probe falls back to unconnected, so each poll tries
            // again until the 10 s limit.
            if (probe.state() == QAbstractSocket::UnconnectedState)
                probe.connectToHost(m_address, port);
            return false;
        },
        10000);
    // A connected probe alone is not enough: the child must also still be running.
    if (listening && m_process.state() == QProcess::Running && probe.state() == QAbstractSocket::ConnectedState) {
        probe.abort();
        return true;
    }
    probe.abort();
    // Anything the unit wrote to standard error, such as the reason a port was taken, becomes the
    // error message.
    m_error = QString::fromUtf8(m_process.readAllStandardError());
    // The child is stopped so that the same QProcess can be started again on the next port.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    return false;
}
