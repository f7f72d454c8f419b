// Run by keyring_test.sh only: against the Secret Service it started (KeyringRoundTrip.*), or with no
// session bus at all (NoKeyring.*). The password comes from VIDORA_TEST_SECRET; the script greps every
// file the run left for it afterwards.
#include "platform/ConfigPaths.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"
#include "wall/WallCredentials.h"
#include "wall/WallDocument.h"
#include "wall/WallRecentList.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr int KeyringAnswerMs = 20000;

struct Answers
{
    explicit Answers(WallCredentials& credentials)
    {
        QObject::connect(&credentials, &WallCredentials::passwordFound, &context,
                         [this](const QString& account, const QString& password) {
                             found.append(account);
                             lastPassword = password;
                         });
        QObject::connect(&credentials, &WallCredentials::passwordMissing, &context,
                         [this](const QString& account) { missing.append(account); });
        QObject::connect(&credentials, &WallCredentials::passwordStored, &context,
                         [this](const QString& account) { stored.append(account); });
        QObject::connect(&credentials, &WallCredentials::passwordRemoved, &context,
                         [this](const QString& account) { removed.append(account); });
        QObject::connect(&credentials, &WallCredentials::storageChanged, &context, [this] { ++storageChanges; });
    }
    QObject context;
    QStringList found, missing, stored, removed;
    QString lastPassword;
    int storageChanges = 0;
};

QString Secret()
{
    return qEnvironmentVariable("VIDORA_TEST_SECRET");
}

// A wall naming the unit and its user, saved and listed among the recent walls: the files the password
// must never reach.
WallUnit SaveWallFor()
{
    const WallUnit unit{QStringLiteral("127.0.0.2"), 8234, QStringLiteral("operator"), QStringLiteral("Shop")};
    WallDocument wall;
    const int index = wall.addUnit(unit);
    EXPECT_TRUE(wall.setTile(0, 0, index, 1));
    const QString folder = qEnvironmentVariable("VIDORA_TEST_WALL_DIR");
    EXPECT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("site.vwall"));
    EXPECT_TRUE(wall.save(path));
    EXPECT_TRUE(WallRecentList(ConfigPaths().recentStorePath()).add(path));
    return unit;
}

// The Secret Service's own answer, past QtKeychain: the password under the wall's service and account.
QString LookUpDirectly(const QString& account, int* exitCode)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                 WallCredentials::ServiceName(), QStringLiteral("user"), account});
    if (!lookup.waitForFinished(KeyringAnswerMs)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = lookup.exitCode();
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

} // namespace

TEST(KeyringRoundTrip, APasswordIsStoredReadAndRemovedInTheSecretService)
{
    EnsureApplication();
    ASSERT_FALSE(Secret().isEmpty());
    ASSERT_TRUE(WallCredentials::KeyringBuiltIn());
    const QString account = WallCredentials::Account(SaveWallFor());

    {
        WallCredentials credentials;
        Answers answers(credentials);
        ASSERT_EQ(credentials.storage(), WallCredentials::Storage::Keyring);
        credentials.store(account, Secret());
        ASSERT_TRUE(WaitFor([&] { return !answers.stored.isEmpty(); }, KeyringAnswerMs));
        EXPECT_EQ(answers.storageChanges, 0);
        EXPECT_EQ(credentials.storage(), WallCredentials::Storage::Keyring);
    }

    int exitCode = 0;
    EXPECT_EQ(LookUpDirectly(account, &exitCode), Secret());
    EXPECT_EQ(exitCode, 0);

    // A later run finds it, and removes it.
    WallCredentials credentials;
    Answers answers(credentials);
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return !answers.found.isEmpty(); }, KeyringAnswerMs));
    EXPECT_EQ(answers.lastPassword, Secret());
    credentials.read(WallCredentials::Account(QStringLiteral("127.0.0.3"), 8234, QStringLiteral("operator")));
    ASSERT_TRUE(WaitFor([&] { return !answers.missing.isEmpty(); }, KeyringAnswerMs));

    credentials.remove(account);
    ASSERT_TRUE(WaitFor([&] { return !answers.removed.isEmpty(); }, KeyringAnswerMs));
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return answers.missing.size() == 2; }, KeyringAnswerMs));
    EXPECT_EQ(answers.missing.last(), account);
    EXPECT_EQ(LookUpDirectly(account, &exitCode), QString());
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(credentials.storage(), WallCredentials::Storage::Keyring);
    EXPECT_EQ(answers.storageChanges, 0);
}

TEST(NoKeyring, PasswordsAreKeptInMemoryForTheRunAndTheWallSaysSo)
{
    EnsureApplication();
    ASSERT_FALSE(Secret().isEmpty());
    const QString account = WallCredentials::Account(SaveWallFor());
    WallCredentials credentials;
    Answers answers(credentials);

    // The first question finds no keyring: nothing is known, and the wall now keeps passwords in memory.
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return !answers.missing.isEmpty(); }, KeyringAnswerMs));
    EXPECT_EQ(credentials.storage(), WallCredentials::Storage::MemoryOnly);
    EXPECT_EQ(answers.storageChanges, WallCredentials::KeyringBuiltIn() ? 1 : 0);

    credentials.store(account, Secret());
    ASSERT_TRUE(WaitFor([&] { return !answers.stored.isEmpty(); }, KeyringAnswerMs));
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return !answers.found.isEmpty(); }, KeyringAnswerMs));
    EXPECT_EQ(answers.lastPassword, Secret());
    EXPECT_EQ(answers.storageChanges, WallCredentials::KeyringBuiltIn() ? 1 : 0);
}
