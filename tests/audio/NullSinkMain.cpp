// The main of the sound tests: a PulseAudio server of their own, started before the application so that
// Qt Multimedia finds it as the default output, with a null sink whose monitor the tests record. Its
// runtime folder lives in this run's temporary folder, so runs side by side never share a server; it
// ends with the run. Where pulseaudio cannot start, the tests skip and say why.
#include "tests/audio/NullSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

NullSink g_sink;

} // namespace

const NullSink& TestNullSink()
{
    return g_sink;
}

MonitorRecording::MonitorRecording() : m_process(std::make_unique<QProcess>())
{
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty() || !g_sink.ok())
        return;
    m_process->start(parec,
                     {QStringLiteral("--device=%1.monitor").arg(QLatin1String(NullSink::SinkName)),
                      QStringLiteral("--rate=%1").arg(NullSink::MonitorRate), QStringLiteral("--channels=1"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    m_started = m_process->waitForStarted(5000);
}

MonitorRecording::~MonitorRecording()
{
    stop();
}

QByteArray MonitorRecording::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return m_process->readAllStandardOutput();
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    return m_process->readAllStandardOutput();
}

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    QProcess server;
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    if (listing) {
        g_sink.whyNot = QStringLiteral("only listing the tests");
    } else if (!folder.isValid()) {
        g_sink.whyNot = QStringLiteral("no temporary folder");
    } else if (pulseaudio.isEmpty()) {
        g_sink.whyNot = QStringLiteral("pulseaudio is not installed (packages pulseaudio, pulseaudio-utils)");
    } else {
        const QString runtime = folder.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(folder.filePath(QStringLiteral("home")));
        const QString socket = runtime + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime + QStringLiteral("/pulse"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), folder.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // No configuration of the machine's: only the null sink and the socket; the server ends by itself
        // a while after its last client should this process die without stopping it.
        server.start(pulseaudio,
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=60"),
                      QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no"),
                      QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                      QStringLiteral("module-null-sink sink_name=%1 rate=44100 channels=1")
                          .arg(QLatin1String(NullSink::SinkName)),
                      QStringLiteral("-L"),
                      QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The socket's file appears when the server binds it, a moment before it listens: wait until a
        // client is accepted, or the first test's connection may be refused.
        const auto accepting = [&socket] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100);
        };
        while (server.state() != QProcess::NotRunning && !accepting() && std::chrono::steady_clock::now() < deadline)
            server.waitForReadyRead(100);
        if (QFileInfo::exists(socket)) {
            g_sink.server = QStringLiteral("unix:") + socket;
            qputenv("PULSE_SERVER", g_sink.server.toLocal8Bit());
            // Not the machine's cookie or configuration either.
            qputenv("PULSE_COOKIE", folder.filePath(QStringLiteral("cookie")).toLocal8Bit());
        } else {
            g_sink.whyNot =
                QStringLiteral("pulseaudio did not start: ") + QString::fromLocal8Bit(server.readAll()).right(600);
        }
    }

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    return result;
}
