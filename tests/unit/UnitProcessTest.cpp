/*
 * Drives the built vidora-unit binary as a child process and checks it from outside. It ends
 * cleanly on SIGTERM or SIGINT after telling a viewer. It prints listening lines on standard
 * output, or none with --quiet. Bad options or users files end it with exit code 2 and a reason,
 * and passwords are wiped from its arguments. Tests talk to the running process over TCP through
 * UnitTestClient. RunUntilServing starts a unit on a random port, waits until a login succeeds,
 * ends it with SIGTERM and hands back what it printed.
 */
#include "unit/UnitProcess.h"

#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The real vidora-unit program as a child process: it serves, and SIGINT or SIGTERM end it cleanly after
// telling the viewer.
TEST(UnitProcess, SignalsDisconnectViewersAndEndTheProgram)
{
    // Both signals go through the same steps, each on a fresh process, so a difference between the
    // two handlers shows as a failure for that signal alone.
    for (const int signal : {SIGTERM, SIGINT}) {
        UnitChildProcess unit({QStringLiteral("--no-login"), QStringLiteral("--quiet"), QStringLiteral("--cameras"),
                               QStringLiteral("2")});
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        // A connect on the fresh channel id with no login, which --no-login allows; its reply of
        // type 66 carries the channel the live request uses.
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto reply = client.waitFor(66);
        ASSERT_TRUE(reply.has_value());
        // The channel id is the big-endian word at byte 8 of the connect reply; mask 0x3 asks for
        // cameras 1 and 2, and waiting for a type 6 message proves the stream runs before the
        // signal is sent.
        client.send(Messages::BuildLiveRequest(Wire::ReadBE32(*reply, 8), {0x3, 0}));
        ASSERT_TRUE(client.waitFor(6, 5000).has_value());

        ::kill(pid_t(unit.process().processId()), signal);
        EXPECT_TRUE(client.waitFor(8, 3000).has_value()) << "Disconnect before the end";
        EXPECT_TRUE(client.waitClosed(3000));
        // A normal exit with code 0 shows the signal was handled by the program; a process killed
        // by the signal would report QProcess::CrashExit instead.
        ASSERT_TRUE(unit.process().waitForFinished(5000));
        EXPECT_EQ(unit.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(unit.process().exitCode(), 0);
    }
}

namespace {

// What vidora-unit printed on standard output between its start on a free port of 127.0.0.2 (and the
// addresses after it) and its end by SIGTERM once it served; the port it took.
struct Printed
{
    // Read only after the process finished, so it holds everything the unit printed.
    QByteArray output;
    // Both units share this one port; each listens on its own address.
    quint16 port = 0;
};

// Returns nothing when the process cannot start, never answers a login, does not end within 5 s of
// SIGTERM, or all 20 ports tried were taken. The arguments must define user alice with password
// Pa55phrase, because serving is detected by that login.
std::optional<Printed> RunUntilServing(const QStringList& arguments)
{
    EnsureApplication();
    const QHostAddress address(QStringLiteral("127.0.0.2"));
    // A port taken by another test run ends the unit at once: try another one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // bounded(40000) yields 0 to 39999, so the port falls in 20000 to 59999.
        const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        QProcess unit;
        unit.start(QStringLiteral(VIDORA_UNIT_BINARY), QStringList{QStringLiteral("--address"), address.toString(),
                                                                   QStringLiteral("--port"), QString::number(port)} +
                                                           arguments);
        if (!unit.waitForStarted(10000))
            return std::nullopt;
        // A login answered: the unit serves, past the moment it says where it listens.
        const bool serving = WaitFor(
            [&] {
                // Returning true when the process has ended stops the wait early; the state check
                // after the wait tells that case apart from a successful login.
                if (unit.state() != QProcess::Running)
                    return true;
                UnitTestClient client;
                // A 200 ms connect timeout keeps each try short inside the 10 s WaitFor budget.
                return client.connectTo(address, port, 200) && client.login("alice", "Pa55phrase").has_value();
            },
            10000);
        // An ended process here is taken as a port clash: its output is dropped and the loop tries
        // another port.
        if (unit.state() != QProcess::Running)
            continue;
        ::kill(pid_t(unit.processId()), SIGTERM);
        // SIGTERM was sent even when serving is false, so a unit that never answered is also asked
        // to end before nothing is returned.
        if (!serving || !unit.waitForFinished(5000))
            return std::nullopt;
        return Printed{unit.readAllStandardOutput(), port};
    }
    return std::nullopt;
}

} // namespace

// Whoever starts the unit is told where to point a viewer, one line per unit; --quiet keeps standard
// output empty for scripts. The users are named, their passwords never shown.
TEST(UnitProcess, EachUnitSaysWhereItListensUnlessQuiet)
{
    // Two units give two listening lines; the same options are reused with --quiet below, so that
    // flag is the only difference.
    const QStringList common{QStringLiteral("--units"),   QStringLiteral("2"),
                             QStringLiteral("--cameras"), QStringLiteral("6"),
                             QStringLiteral("--user"),    QStringLiteral("alice:Pa55phrase"),
                             QStringLiteral("--user"),    QStringLiteral("bob:Other5ecret:110000000000")};
    const auto told = RunUntilServing(common);
    ASSERT_TRUE(told.has_value());
    // trimmed drops the final newline, so split yields exactly one entry per printed line.
    const QList<QByteArray> lines = told->output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << told->output.constData();
    for (int i = 0; i < 2; ++i) {
        const QByteArray expected = QStringLiteral("vidora-unit: \"UNIT-%1\" listens on 127.0.0.%2 port %3 (TCP and "
                                                   "UDP), 6 cameras, users alice, bob")
                                        .arg(i + 1)
                                        .arg(i + 2)
                                        .arg(told->port)
                                        .toUtf8();
        EXPECT_EQ(lines[i], expected);
    }
    // The users are named, but a password given with --user must never appear in the output.
    EXPECT_FALSE(told->output.contains("Pa55phrase"));

    const auto quiet = RunUntilServing(common + QStringList{QStringLiteral("--quiet")});
    ASSERT_TRUE(quiet.has_value());
    EXPECT_TRUE(quiet->output.isEmpty()) << quiet->output.constData();
}

// Who may log in, as the listening line tells it: nobody needed, or the first few names of many.
TEST(UnitProcess, TheListeningLineNamesTheFirstUsersOrNoLogin)
{
    // Ten users are more than the line names, so the rest are counted rather than listed.
    QStringList many{QStringLiteral("--cameras"), QStringLiteral("3")};
    for (int i = 1; i <= 10; ++i)
        many << QStringLiteral("--user") << QStringLiteral("user%1:pw").arg(i);
    struct Case
    {
        QStringList arguments;
        QString users;
    };
    for (const Case& c :
         {Case{many, QStringLiteral("users user1, user2, user3, user4, user5, user6, user7, user8, and 2 more")},
          Case{{QStringLiteral("--cameras"), QStringLiteral("3"), QStringLiteral("--no-login")},
               QStringLiteral("no login")}}) {
        // RunningUnit chooses the address and port, so the expected line takes both from it.
        RunningUnit unit(c.arguments);
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        EXPECT_EQ(
            unit.process().listeningLines(),
            QStringList{QStringLiteral("vidora-unit: \"UNIT-1\" listens on %1 port %2 (TCP and UDP), 3 cameras, %3")
                            .arg(unit.address().toString())
                            .arg(unit.port())
                            .arg(c.users)});
    }
}

// --cameras 40 is refused before serving: the process ends by itself with exit code 2, and
// standard error names the offending option.
TEST(UnitProcess, BadOptionsEndWithAReason)
{
    QProcess unit;
    unit.start(QStringLiteral(VIDORA_UNIT_BINARY), {QStringLiteral("--cameras"), QStringLiteral("40")});
    ASSERT_TRUE(unit.waitForFinished(5000));
    EXPECT_EQ(unit.exitCode(), 2);
    EXPECT_TRUE(unit.readAllStandardError().contains("--cameras"));
}

// Other users of the machine read every process's arguments: the password of --user is gone from them
// once the unit serves, the user's name stays. The user logs in with it all the same.
TEST(UnitProcess, UserPasswordIsWipedFromTheArguments)
{
    // Both spellings of the option are covered, the separate argument and --user=..., and bob's
    // entry has a third field that must be wiped along with the password.
    UnitChildProcess unit({QStringLiteral("--quiet"), QStringLiteral("--user"), QStringLiteral("alice:Pa55phrase"),
                           QStringLiteral("--user=bob:Other5ecret:110000000000")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    // Linux exposes each process's arguments, NUL-separated, in /proc/<pid>/cmdline; this is the
    // text other users of the machine can read.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(unit.process().processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray arguments = cmdline.readAll();
    // The name and the option prefix stay, so only the text after the name's colon is overwritten,
    // including bob's third field.
    EXPECT_TRUE(arguments.contains("alice:"));
    EXPECT_TRUE(arguments.contains("--user=bob:"));
    EXPECT_FALSE(arguments.contains("Pa55phrase"));
    EXPECT_FALSE(arguments.contains("Other5ecret"));
    EXPECT_FALSE(arguments.contains("110000000000"));

    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    // The login still succeeds after the wipe, so the unit keeps the password elsewhere than its
    // arguments; type 66 is the connect reply.
    const auto answer = client.login("alice", "Pa55phrase");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Wire::MessageView(*answer, Wire::ByteOrder::Wire).type(), 66u);
}

TEST(UnitProcess, UsersComeFromAUsersFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("users"));
    // The file mixes a comment line, a blank line and a CRLF line ending; alice's login working
    // shows the trailing carriage return was stripped from her password.
    ASSERT_TRUE(TestFiles::Write(path, "# the unit's users\n\nalice:Pa55phrase\r\nbob:pw:110000000000\n"));
    UnitChildProcess unit({QStringLiteral("--quiet"), QStringLiteral("--users-file"), path});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient alice;
    ASSERT_TRUE(alice.connectTo(unit.address(), unit.port()));
    const auto answer = alice.login("alice", "Pa55phrase");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Wire::MessageView(*answer, Wire::ByteOrder::Wire).type(), 66u);
    UnitTestClient bob;
    ASSERT_TRUE(bob.connectTo(unit.address(), unit.port()));
    // bob's entry carries the access string 110000000000, and the reply's twelve access words
    // match its twelve digits one for one.
    const auto restricted = bob.login("bob", "pw");
    ASSERT_TRUE(restricted.has_value());
    EXPECT_EQ(Messages::ReadFeatureConnectReply(Wire::MessageView(*restricted, Wire::ByteOrder::Wire)).accessRights,
              (Messages::AccessWords{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(UnitProcess, UnusableUsersFileEndsWithAReasonThatShowsNoPassword)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad"));
    ASSERT_TRUE(TestFiles::Write(bad, "alice:Pa55phrase\ncarol:Secret9:12\n"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A named pipe is a path that exists yet is not a regular file, so it checks the type test
    // separately from a missing file.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case
    {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case{bad, "line 2"}, Case{fifo, "not a regular file"},
                          Case{dir.filePath(QStringLiteral("missing")), "No such file"}}) {
        QProcess unit;
        unit.start(QStringLiteral(VIDORA_UNIT_BINARY), {QStringLiteral("--users-file"), c.path});
        // Each unusable file must end the process on its own, with the same exit code 2 as a bad
        // option.
        ASSERT_TRUE(unit.waitForFinished(5000)) << c.reason;
        EXPECT_EQ(unit.exitCode(), 2) << c.reason;
        const QByteArray error = unit.readAllStandardError();
        EXPECT_TRUE(error.contains(c.reason)) << error.constData();
        EXPECT_FALSE(error.contains("Secret9")) << error.constData();
    }
}
