// The real programs as child processes: vidora started with a LIVE session on its command line against
// vidora-unit, then SIGTERM while pictures stream in. The viewer must close the way its close button
// does, quickly, and write its statistics.
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

class ChildProcess
{
public:
    ~ChildProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

TEST(ViewerProcessStream, SigtermWhilePicturesArriveClosesCleanlyAndQuickly)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    // The unit on a free port of 127.0.0.2.
    ChildProcess unit;
    quint16 port = 0;
    for (int attempt = 0; attempt < 20 && !port; ++attempt) {
        const quint16 candidate = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        unit.process.start(QStringLiteral(VIDORA_UNIT_BINARY),
                           {QStringLiteral("--address"), QStringLiteral("127.0.0.2"), QStringLiteral("--port"),
                            QString::number(candidate), QStringLiteral("--cameras"), QStringLiteral("16"),
                            QStringLiteral("--fps"), QStringLiteral("25"), QStringLiteral("--user"),
                            QStringLiteral("demo:demo"), QStringLiteral("--quiet")});
        if (!unit.process.waitForStarted(10000))
            continue;
        const bool listening = WaitUntil(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.2"), candidate);
                return probe.waitForConnected(200) || unit.process.state() != QProcess::Running;
            },
            10000);
        if (listening && unit.process.state() == QProcess::Running)
            port = candidate;
        else
            unit.process.waitForFinished(2000);
    }
    ASSERT_NE(port, 0) << "no free port for the unit";

    const QString debugPath = work.filePath(QStringLiteral("debug.txt"));
    const QString statsPath = work.filePath(QStringLiteral("stats.json"));
    ChildProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIDORA_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("VIDORA_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VIDORA_DEBUG_FILE"), debugPath);
    env.insert(QStringLiteral("VIDORA_STATS_FILE"), statsPath);
    env.insert(QStringLiteral("VIDORA_DIALOG_ANSWER"), QStringLiteral("yes"));
    viewer.process.setProcessEnvironment(env);
    viewer.process.start(QStringLiteral(VIDORA_BINARY),
                         {QStringLiteral("LIVE"), QStringLiteral("127.0.0.2:%1").arg(port), QStringLiteral("1"),
                          QStringLiteral("2"), QStringLiteral("demo"), QStringLiteral("demo")});
    ASSERT_TRUE(viewer.process.waitForStarted(10000));

    // Logged in without a dialog (the command line's credentials answer the challenge), pictures flowing.
    ASSERT_TRUE(
        WaitUntil([&] { return ReadAll(debugPath).contains(QStringLiteral("Login State set : LOGGED IN")); }, 30000))
        << ReadAll(debugPath).right(2000).toStdString();
    ASSERT_TRUE(
        WaitUntil([&] { return ReadAll(debugPath).contains(QStringLiteral("TCPClient: Send Live Request")); }, 10000));
    QThread::msleep(1000);

    viewer.process.terminate(); // SIGTERM
    ASSERT_TRUE(viewer.process.waitForFinished(15000));
    EXPECT_EQ(viewer.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.process.exitCode(), 0);

    const QString debug = ReadAll(debugPath);
    EXPECT_TRUE(debug.contains(QStringLiteral("2\tmmcmdDisconnectClick()")));
    EXPECT_TRUE(debug.contains(QStringLiteral("Login State set : LOGGED OUT")));
    EXPECT_FALSE(debug.contains(QStringLiteral("D\t"))) << "no login dialog or notice";
    // The password on the command line is not in the log.
    EXPECT_FALSE(debug.contains(QStringLiteral("Parameter (6) = demo")));

    QFile stats(statsPath);
    ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(stats.readAll()).object();
    EXPECT_GT(o.value(QStringLiteral("pictures_received")).toInteger(), 0);
    EXPECT_GT(o.value(QStringLiteral("pictures_painted")).toInteger(), 0);
}

} // namespace
