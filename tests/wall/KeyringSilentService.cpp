// Run by keyring_test.sh only, on a private session bus with no keyring daemon: this process takes the
// Secret Service's name itself and never answers, like a keyring that hangs.
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"
#include "wall/WallCredentials.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <gtest/gtest.h>

namespace {

// Takes every call to the Secret Service's objects and keeps it unanswered until released.
class SilentSecretService : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        m_held.append(message);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    int held() const { return int(m_held.size()); }
    // Answers every held call with an error, so that the callers' jobs end before the process does.
    void release()
    {
        for (const QDBusMessage& message : std::as_const(m_held))
            QDBusConnection::sessionBus().send(
                message.createErrorReply(QDBusError::Failed, QStringLiteral("released by the test")));
        m_held.clear();
    }

private:
    QList<QDBusMessage> m_held;
};

} // namespace

TEST(SilentKeyring, ARequestTheKeyringDoesNotAnswerInTimeIsCarriedOutInMemory)
{
    EnsureApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    SilentSecretService service;
    ASSERT_TRUE(
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &service, QDBusConnection::SubPath));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

    const QString secret = qEnvironmentVariable("VIDORA_TEST_SECRET");
    ASSERT_FALSE(secret.isEmpty());
    const QString account = WallCredentials::Account(QStringLiteral("127.0.0.2"), 8234, QStringLiteral("operator"));
    WallCredentials credentials;
    credentials.setAnswerTimeout(500);
    QObject context;
    int stored = 0;
    int storageChanges = 0;
    QString found;
    QObject::connect(&credentials, &WallCredentials::passwordStored, &context, [&] { ++stored; });
    QObject::connect(&credentials, &WallCredentials::storageChanged, &context, [&] { ++storageChanges; });
    QObject::connect(&credentials, &WallCredentials::passwordFound, &context,
                     [&](const QString&, const QString& password) { found = password; });

    // The password given while the keyring hangs is not lost: it is kept in memory.
    credentials.store(account, secret);
    ASSERT_TRUE(WaitFor([&] { return stored == 1; }, 10000));
    EXPECT_GT(service.held(), 0); // the request did reach the silent service
    EXPECT_EQ(storageChanges, 1);
    EXPECT_EQ(credentials.storage(), WallCredentials::Storage::MemoryOnly);
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return !found.isEmpty(); }));
    EXPECT_EQ(found, secret);

    // The late answer of the keyring changes nothing.
    service.release();
    ASSERT_TRUE(ServePostedEvents());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(storageChanges, 1);
    EXPECT_EQ(credentials.storage(), WallCredentials::Storage::MemoryOnly);
}
