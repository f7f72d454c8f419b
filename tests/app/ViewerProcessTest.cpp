// Runs the real viewer as a child process: instance numbering across processes, SIGTERM closing the
// window like its close button, the statistics file written at exit, and the usage box of an unattended run.
#include "session/CommandLine.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the viewer binary as a child with a private environment: an offscreen platform, the
// shared runtime directory, and a configuration directory plus statistics and debug files under
// the work directory. The `name` keeps each run's files apart when several runs share one work
// directory.
class ViewerProcess
{
public:
    ViewerProcess(const QString& runtimeDir, const QString& workDir, const QString& name,
                  const QStringList& arguments = {}, const QString& dialogAnswer = QStringLiteral("yes"),
                  const QList<std::pair<QString, QString>>& extraEnvironment = {})
        : m_statsPath(workDir + QStringLiteral("/") + name + QStringLiteral("-stats.json")),
          m_debugPath(workDir + QStringLiteral("/") + name + QStringLiteral("-debug.txt"))
    {
        // The child inherits the test's environment; only the variables set or removed below
        // differ from it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VIDORA_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("VIDORA_CONFIG_DIR"), workDir + QStringLiteral("/config"));
        env.insert(QStringLiteral("VIDORA_STATS_FILE"), m_statsPath);
        env.insert(QStringLiteral("VIDORA_DEBUG_FILE"), m_debugPath);
        // The dialog answer is passed through as given; the usage-box tests pass "ok" for an
        // unattended run and an empty string for an attended one.
        env.insert(QStringLiteral("VIDORA_DIALOG_ANSWER"), dialogAnswer);
        // Drops any inherited password variable, so only a case that passes it in
        // `extraEnvironment` gives the viewer a password this way.
        env.remove(QStringLiteral("VIDORA_PASSWORD"));
        // Extra variables are inserted last, so they override any of the values set above.
        for (const auto& [name, value] : extraEnvironment)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        // The child's stderr is forwarded to the test's stderr, so the viewer's errors show in the
        // test output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VIDORA_BINARY), arguments);
        // Waits up to 10 s for the start; later waits in the tests detect a child that never ran.
        m_process.waitForStarted(10000);
    }
    // Kills a child that is still running, so an ASSERT that leaves a test early does not leave a
    // viewer behind; the wait for it is bounded to 5 s.
    ~ViewerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The fields are public because the tests drive the process and read both files directly.
    QProcess m_process;
    QString m_statsPath;
    QString m_debugPath;
};

// Reads `<runtimeDir>/<pid>.instance`, for example ".../4242.instance" for pid 4242. It returns
// the content without surrounding whitespace, or an empty string if the file cannot be opened yet.
QString entryOf(const QString& runtimeDir, qint64 pid)
{
    QFile f(QStringLiteral("%1/%2.instance").arg(runtimeDir).arg(pid));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Waits (bounded) until the viewer has registered itself.
QString waitForEntry(const QString& runtimeDir, QProcess& process)
{
    EnsureApplication();
    QString title;
    WaitFor(
        [&] {
            title = entryOf(runtimeDir, process.processId());
            // The poll stops once an entry is read or the child is no longer running, so a crashed
            // viewer ends the wait early. The empty title then fails the caller's ASSERT.
            return !title.isEmpty() || process.state() != QProcess::Running;
        },
        30000);
    return title;
}

// The second viewer starts only after the first has written its entry, so the two numbers are
// always 01 and 02 and never race.
TEST(ViewerProcess, SecondViewerIsNumberedTwoAndSigtermClosesBothCleanly)
{
    QTemporaryDir runtime;
    QTemporaryDir work;
    ViewerProcess first(runtime.path(), work.path(), QStringLiteral("first"));
    ASSERT_EQ(waitForEntry(runtime.path(), first.m_process), QStringLiteral("Vidora (01)"));
    ViewerProcess second(runtime.path(), work.path(), QStringLiteral("second"));
    ASSERT_EQ(waitForEntry(runtime.path(), second.m_process), QStringLiteral("Vidora (02)"));

    // The viewers are stopped in start order; each must exit normally with code 0 and leave its
    // statistics and debug files.
    for (ViewerProcess* viewer : {&first, &second}) {
        viewer->m_process.terminate(); // SIGTERM
        ASSERT_TRUE(viewer->m_process.waitForFinished(30000));
        EXPECT_EQ(viewer->m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer->m_process.exitCode(), 0);

        QFile stats(viewer->m_statsPath);
        ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(stats.readAll()).object();
        for (const char* key :
             {"pictures_received", "pictures_handed_to_display_thread", "pictures_decoded", "pictures_painted",
              "pictures_dropped", "display_thread_cpu_seconds", "process_cpu_seconds", "peak_resident_memory_kib"})
            EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
        // A positive peak memory shows that a real measurement was written, not only the key.
        EXPECT_GT(o.value(QStringLiteral("peak_resident_memory_kib")).toInteger(), 0);

        // Closed the way the close button closes: through Disconnect.
        QFile debug(viewer->m_debugPath);
        ASSERT_TRUE(debug.open(QIODevice::ReadOnly));
        EXPECT_TRUE(debug.readAll().contains("2\tmmcmdDisconnectClick()"));
    }
    // Both entries are gone.
    EXPECT_TRUE(QDir(runtime.path()).entryList({QStringLiteral("*.instance")}, QDir::Files).isEmpty());
}

// A help request or a command line that cannot be read shows the usage box and ends the program. Through
// the dialog service, an unattended run logs it and answers it instead of waiting for a person.
TEST(ViewerProcess, UsageBoxIsLoggedAndAnsweredInAnUnattendedRun)
{
    struct Case
    {
        QStringList arguments;
        bool help;
    };
    // Three help spellings, then two lines that cannot be read: a LIVE line without a resolution
    // and an ADMIN line without an address.
    const Case cases[] = {
        {{QStringLiteral("/?")}, true},
        {{QStringLiteral("/HELP")}, true},
        {{QStringLiteral("help")}, true},
        {{QStringLiteral("LIVE"), QStringLiteral("127.0.0.2"), QStringLiteral("1")}, false},
        {{QStringLiteral("ADMIN")}, false},
    };
    QTemporaryDir runtime;
    QTemporaryDir work;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // `run` numbers the file names (usage1, usage2, ...). The answer "ok" lets the box close
        // without a person, so the process must end on its own within 30 s.
        ViewerProcess viewer(runtime.path(), work.path(), QStringLiteral("usage%1").arg(++run), c.arguments,
                             QStringLiteral("ok"));
        ASSERT_TRUE(viewer.m_process.waitForFinished(30000));
        EXPECT_EQ(viewer.m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.m_process.exitCode(), 0);

        QString expected = CommandLine::UsageText(c.help);
        // The debug log holds one entry per line, so the usage text is compared in its escaped
        // form, with each newline written as backslash-n.
        expected.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        QFile debug(viewer.m_debugPath);
        ASSERT_TRUE(debug.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(debug.readAll()).split(QLatin1Char('\n'));
        // Exactly one matching line means the box was shown once, with its caption, and logged as
        // a dialog entry.
        EXPECT_EQ(lines.count(QStringLiteral("D\t") + CommandLine::UsageCaption() + QLatin1Char('\t') + expected), 1)
            << lines.join(QLatin1Char('\n')).toStdString();
    }
}

// An attended usage box waits for a person; SIGTERM (a session ending, a service stopping) must still close
// it and end the program at once.
TEST(ViewerProcess, SigtermClosesTheUsageBox)
{
    QTemporaryDir runtime;
    QTemporaryDir work;
    // HELP asks for help, and PLAY without an address cannot be read, so both forms show the usage
    // box.
    for (const char* help : {"HELP", "PLAY"}) {
        SCOPED_TRACE(help);
        // An empty dialog answer leaves the box waiting for a person; the Running check below
        // confirms this.
        ViewerProcess viewer(runtime.path(), work.path(), QStringLiteral("attended-%1").arg(QLatin1String(help)),
                             {QLatin1String(help)}, QString());
        EnsureApplication();
        QFile debug(viewer.m_debugPath);
        QByteArray log;
        // Only the start of the dialog entry is matched: the caption and the tab show that the box
        // is up, whatever text follows.
        const QByteArray shown = "D\t" + CommandLine::UsageCaption().toUtf8() + "\t";
        ASSERT_TRUE(WaitFor(
            [&] {
                // The file appears once the program has started.
                if (debug.isOpen() || debug.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                    log += debug.readAll();
                // The file is opened once and then read unbuffered, so each poll returns only the
                // new bytes. `log` collects them across polls.
                return log.contains(shown) || viewer.m_process.state() != QProcess::Running;
            },
            30000));
        ASSERT_TRUE(log.contains(shown)) << log.toStdString();
        // The box must still be open when SIGTERM arrives; otherwise the test would not prove that
        // SIGTERM closes it.
        ASSERT_EQ(viewer.m_process.state(), QProcess::Running) << "the box waits for an answer";

        // The child must end normally with code 0 within 10 s, even though the box was never
        // answered.
        viewer.m_process.terminate();
        ASSERT_TRUE(viewer.m_process.waitForFinished(10000));
        EXPECT_EQ(viewer.m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.m_process.exitCode(), 0);
    }
}

// A password given on the command line must not stay readable by other users in /proc/<pid>/cmdline; the
// environment and the password file are the ways that never put it there. Each way still logs in.
TEST(ViewerProcess, PasswordNeverStaysInTheProcessArguments)
{
    EnsureApplication();
    const QString password = QStringLiteral("Zq7secretPW");
    // The unit is started with the same user name and password that every case below logs in with.
    RunningUnit unit({"--user", "viewer:Zq7secretPW", "--cameras", "2"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const QString address = QStringLiteral("%1:%2").arg(unit.address().toString()).arg(unit.port());

    QTemporaryDir runtime;
    QTemporaryDir work;
    const QString passwordPath = work.filePath(QStringLiteral("password"));
    {
        QFile file(passwordPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Owner-only permissions are set on the password file, and the password is written with a
        // trailing CR LF. The file case can log in only if the reader drops that line ending.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(password.toUtf8() + "\r\n");
    }
    const QString user = QStringLiteral("viewer");
    struct Case
    {
        const char* name;
        QStringList arguments;
        QList<std::pair<QString, QString>> environment;
    };
    // The first three cases put the password in its place on the command line (LIVE, PLAY, GOTO).
    // The last two give it through the environment variable and the password file.
    const Case cases[] = {
        {"LIVE", {QStringLiteral("LIVE"), address, QStringLiteral("1"), QStringLiteral("0"), user, password}, {}},
        {"PLAY", {QStringLiteral("PLAY"), address, QStringLiteral("1"), user, password}, {}},
        {"GOTO",
         {QStringLiteral("GOTO"), address, QStringLiteral("1"), QStringLiteral("10:00:00"), QStringLiteral("01/02/26"),
          user, password},
         {}},
        {"environment",
         {QStringLiteral("LIVE"), address, QStringLiteral("1"), QStringLiteral("0"), user},
         {{QStringLiteral("VIDORA_PASSWORD"), password}}},
        {"file",
         {QStringLiteral("LIVE"), address, QStringLiteral("1"), QStringLiteral("0"), user,
          QStringLiteral("--password-file"), passwordPath},
         {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerProcess viewer(runtime.path(), work.path(), QStringLiteral("password%1").arg(++run), c.arguments,
                             QStringLiteral("ok"), c.environment);
        QFile debug(viewer.m_debugPath);
        QByteArray log;
        // Logged in with the password: it was read before it was wiped.
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!debug.isOpen())
                    debug.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                log += debug.readAll();
                // The wait ends at the login line or when the child exits, so a viewer that dies
                // early fails at the next ASSERT instead of waiting the full 30 s.
                return log.contains("\tLogin State set : LOGGED IN\n") || viewer.m_process.state() != QProcess::Running;
            },
            30000));
        ASSERT_TRUE(log.contains("\tLogin State set : LOGGED IN\n")) << log.toStdString();

        // `/proc/<pid>/cmdline` is read while the viewer still runs, after the login, which is
        // when other users could read it.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(viewer.m_process.processId()));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        const QByteArray arguments = cmdline.readAll();
        // The verb must still be there. This shows the right process was read and that only the
        // password was wiped from its arguments.
        EXPECT_TRUE(arguments.contains(c.arguments.first().toUtf8())) << arguments.toStdString();
        EXPECT_FALSE(arguments.contains(password.toUtf8())) << arguments.toStdString();

        viewer.m_process.terminate();
        ASSERT_TRUE(viewer.m_process.waitForFinished(30000));
        // The rest of the log is read after exit, so lines written at shutdown are checked for the
        // password too.
        log += debug.readAll();
        EXPECT_FALSE(log.contains(password.toUtf8())) << log.toStdString();
    }
}

} // namespace
