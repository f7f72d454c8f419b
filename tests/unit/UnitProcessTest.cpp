#include "protocol/SessionMessages.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/UnitTestClient.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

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
