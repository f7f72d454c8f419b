// A discovery that cannot be sent says so: the window turns the report into a message box.
#include "discovery/Discovery.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class DiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255");
        QObject::connect(&discovery, &Discovery::failed, &discovery, [this](const QString& text) { failures << text; });
    }

    // A port that was free a moment ago, for the answers.
    static quint16 FreePort()
    {
        QUdpSocket probe;
        return probe.bind(QHostAddress::AnyIPv4, 0) ? probe.localPort() : 0;
    }

    LogCapture log;
    Discovery discovery;
    QStringList failures;
};

TEST_F(DiscoveryTest, WithoutABasePortNothingIsSentAndTheOperatorIsTold)
{
    discovery.setPorts(0, 8234);
    discovery.LocateUnitsOnSubnet();
    EXPECT_EQ(failures, QStringList{QStringLiteral("Local Broadcast Base Port not set")});
    EXPECT_TRUE(log.contains(QStringLiteral("Local Broadcast Base Port not set")));
}

TEST_F(DiscoveryTest, ASendThatFailsIsReportedWithTheSocketError)
{
    const quint16 base = FreePort();
    ASSERT_NE(base, 0);
    // No datagram goes to port 0: the socket layer refuses the send.
    discovery.setPorts(base, 0);
    discovery.LocateUnitsOnSubnet();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("Error sending message ")))
        << failures.first().toStdString();
    EXPECT_EQ(discovery.units().size(), 0);
}

TEST_F(DiscoveryTest, ASentDiscoveryReportsNothing)
{
    QUdpSocket unit;
    ASSERT_TRUE(unit.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress));
    const quint16 base = FreePort();
    ASSERT_NE(base, 0);
    discovery.setPorts(base, unit.localPort());
    discovery.LocateUnitsOnSubnet();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
