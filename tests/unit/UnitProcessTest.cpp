#include "protocol/SessionMessages.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/UnitTestClient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The real vidora-unit program as a child process: it serves, and SIGINT or SIGTERM end it cleanly after
// telling the viewer.
TEST(UnitProcess, SignalsDisconnectViewersAndEndTheProgram)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        UnitChildProcess unit({QStringLiteral("--no-login"), QStringLiteral("--quiet"), QStringLiteral("--cameras"),
                               QStringLiteral("2")});
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto reply = client.waitFor(66);
        ASSERT_TRUE(reply.has_value());
        client.send(Messages::BuildLiveRequest(Wire::ReadBE32(*reply, 8), {0x3, 0}));
        ASSERT_TRUE(client.waitFor(6, 5000).has_value());

        ::kill(pid_t(unit.process().processId()), signal);
        EXPECT_TRUE(client.waitFor(8, 3000).has_value()) << "Disconnect before the end";
        EXPECT_TRUE(client.waitClosed(3000));
        ASSERT_TRUE(unit.process().waitForFinished(5000));
        EXPECT_EQ(unit.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(unit.process().exitCode(), 0);
    }
}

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
    UnitChildProcess unit({QStringLiteral("--quiet"), QStringLiteral("--user"), QStringLiteral("alice:Pa55phrase"),
                           QStringLiteral("--user=bob:Other5ecret:110000000000")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(unit.process().processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray arguments = cmdline.readAll();
    EXPECT_TRUE(arguments.contains("alice:"));
    EXPECT_TRUE(arguments.contains("--user=bob:"));
    EXPECT_FALSE(arguments.contains("Pa55phrase"));
    EXPECT_FALSE(arguments.contains("Other5ecret"));
    EXPECT_FALSE(arguments.contains("110000000000"));

    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    const auto answer = client.login("alice", "Pa55phrase");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Wire::MessageView(*answer, Wire::ByteOrder::Wire).type(), 66u);
}

TEST(UnitProcess, UsersComeFromAUsersFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("users"));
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
        ASSERT_TRUE(unit.waitForFinished(5000)) << c.reason;
        EXPECT_EQ(unit.exitCode(), 2) << c.reason;
        const QByteArray error = unit.readAllStandardError();
        EXPECT_TRUE(error.contains(c.reason)) << error.constData();
        EXPECT_FALSE(error.contains("Secret9")) << error.constData();
    }
}
