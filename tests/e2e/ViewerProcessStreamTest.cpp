// The real programs as child processes: vidora started with a LIVE session on its command line against
// vidora-unit, then SIGTERM while pictures stream in. The viewer must close the way its close button
// does, quickly, and write its statistics.
#include "tests/support/UnitChildProcess.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The unit's keep-alives on the video channel (from its trace) up to the first one sent after at least
// `pictures` pictures; 0 while there is none.
int KeepAlivesThroughPictures(const QString& tracePath, int pictures)
{
    QFile trace(tracePath);
    if (!trace.open(QIODevice::ReadOnly))
        return 0;
    int keepAlives = 0;
    int images = 0;
    while (!trace.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(trace.readLine()).object();
        if (line.value(QStringLiteral("dir")).toString() != QStringLiteral("out") ||
            line.value(QStringLiteral("channel")).toString() != QStringLiteral("video"))
            continue;
        const QString name = line.value(QStringLiteral("name")).toString();
        images += name == QStringLiteral("Image") ? 1 : 0;
        if (name != QStringLiteral("Nudge"))
            continue;
        ++keepAlives;
        if (images >= pictures)
            return keepAlives;
    }
    return 0;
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

    // The unit on a free port of 127.0.0.2, with a keep-alive every second and a trace of what it sends.
    const QString tracePath = work.filePath(QStringLiteral("trace.jsonl"));
    UnitChildProcess unit({QStringLiteral("--cameras"), QStringLiteral("16"), QStringLiteral("--fps"),
                           QStringLiteral("25"), QStringLiteral("--interval"), QStringLiteral("3"),
                           QStringLiteral("--user"), QStringLiteral("demo:demo"), QStringLiteral("--trace"), tracePath,
                           QStringLiteral("--quiet")});
    ASSERT_TRUE(unit.ok()) << "no free port for the unit: " << unit.error().toStdString();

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
                         {QStringLiteral("LIVE"), unit.endpoint(), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("demo"), QStringLiteral("demo")});
    ASSERT_TRUE(viewer.process.waitForStarted(10000));

    // Logged in without a dialog (the command line's credentials answer the challenge), pictures flowing.
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(debugPath).contains(QStringLiteral("Login State set : LOGGED IN")); }, 30000))
        << ReadAll(debugPath).right(2000).toStdString();
    // Pictures arrive: the viewer has taken a keep-alive the unit sent after twenty pictures on the same
    // stream.
    ASSERT_TRUE(WaitFor(
        [&] {
            const int sent = KeepAlivesThroughPictures(tracePath, 20);
            return sent > 0 && ReadAll(debugPath).count(QStringLiteral("\tNudge OK received\n")) >= sent;
        },
        15000))
        << ReadAll(debugPath).right(2000).toStdString();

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
    // The start-up timings: the window was painted, the command line's session is the Connect, and a
    // picture was shown after it.
    const qint64 connect = o.value(QStringLiteral("connect_started_monotonic_ns")).toInteger();
    EXPECT_GT(o.value(QStringLiteral("window_shown_monotonic_ns")).toInteger(), 0);
    EXPECT_GT(connect, 0);
    EXPECT_GT(o.value(QStringLiteral("first_picture_monotonic_ns")).toInteger(), connect);
    EXPECT_GT(o.value(QStringLiteral("connect_to_first_picture_ms")).toDouble(), 0.0);
}

} // namespace
