#include "UnitTestClient.h"
#include "protocol/SessionMessages.h"

#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>

// The real vidora-unit program as a child process: it serves, and SIGINT or SIGTERM end it cleanly after
// telling the viewer.
TEST(UnitProcess, SignalsDisconnectViewersAndEndTheProgram)
{
    EnsureApplication();
    for (const int signal : {SIGTERM, SIGINT}) {
        const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        QProcess unit;
        unit.setProgram(QStringLiteral(VIDORA_UNIT_BINARY));
        unit.setArguments({QStringLiteral("--no-login"), QStringLiteral("--quiet"), QStringLiteral("--port"),
                           QString::number(port), QStringLiteral("--cameras"), QStringLiteral("2")});
        unit.start();
        ASSERT_TRUE(unit.waitForStarted(5000));
        UnitTestClient client;
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (client.connectTo(QHostAddress(QStringLiteral("127.0.0.2")), port, 200))
                    return true;
                client.close();
                return false;
            },
            5000));
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto reply = client.waitFor(66);
        ASSERT_TRUE(reply.has_value());
        client.send(Messages::BuildLiveRequest(Wire::ReadBE32(*reply, 8), {0x3, 0}));
        ASSERT_TRUE(client.waitFor(6, 5000).has_value());

        ::kill(pid_t(unit.processId()), signal);
        EXPECT_TRUE(client.waitFor(8, 3000).has_value()) << "Disconnect before the end";
        EXPECT_TRUE(client.waitClosed(3000));
        ASSERT_TRUE(unit.waitForFinished(5000));
        EXPECT_EQ(unit.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(unit.exitCode(), 0);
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
