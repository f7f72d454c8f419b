#include "wall/WallCredentials.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"
#include "wall/WallDocument.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// What the credentials answered, by kind.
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
    }
    QObject context;
    QStringList found, missing, stored, removed;
    QString lastPassword;
};

} // namespace

TEST(WallCredentials, AnAccountIsTheUserAtTheUnitsAddressAndPort)
{
    EXPECT_EQ(WallCredentials::Account(QStringLiteral("127.0.0.2"), 8234, QStringLiteral("operator")),
              QStringLiteral("operator@127.0.0.2:8234"));
    // A user name cannot pass for another unit's entry.
    EXPECT_EQ(WallCredentials::Account(QStringLiteral("127.0.0.3"), 8234, QStringLiteral("a@127.0.0.2:1")),
              QStringLiteral("a%40127.0.0.2%3A1@127.0.0.3:8234"));
    const WallUnit unit{QStringLiteral("cam.example"), 9000, QStringLiteral("x"), QStringLiteral("Yard")};
    EXPECT_EQ(WallCredentials::Account(unit), QStringLiteral("x@cam.example:9000"));
}

// In memory, every request still answers later through a signal, passwords stay for the object's life
// only, and none of them reaches the log.
TEST(WallCredentials, InMemoryPasswordsAnswerLikeTheKeyringAndNeverReachTheLog)
{
    EnsureApplication();
    LogCapture log;
    const QString secret = QStringLiteral("in-memory-secret-4711");
    const QString account = WallCredentials::Account(QStringLiteral("127.0.0.2"), 8234, QStringLiteral("operator"));
    WallCredentials credentials(WallCredentials::Storage::MemoryOnly);
    EXPECT_EQ(credentials.storage(), WallCredentials::Storage::MemoryOnly);
    EXPECT_EQ(WallCredentials::MemoryOnlyNotice(),
              QStringLiteral("Passwords are kept only until Vidora closes: no keyring answered"));
    Answers answers(credentials);

    credentials.read(account);
    EXPECT_TRUE(answers.missing.isEmpty()); // not before the event loop runs
    ASSERT_TRUE(WaitFor([&] { return answers.missing == QStringList{account}; }));

    QString typed = secret;
    credentials.store(account, typed);
    typed.fill(QLatin1Char('*')); // the dialog forgets what was typed; the kept copy is not affected
    ASSERT_TRUE(WaitFor([&] { return answers.stored == QStringList{account}; }));
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return answers.found == QStringList{account}; }));
    EXPECT_EQ(answers.lastPassword, secret);

    credentials.remove(account);
    credentials.read(account);
    ASSERT_TRUE(WaitFor([&] { return answers.missing.size() == 2; }));
    EXPECT_EQ(answers.removed, QStringList{account});

    // Another object (another run) knows nothing of this one's passwords.
    WallCredentials later(WallCredentials::Storage::MemoryOnly);
    Answers laterAnswers(later);
    credentials.store(account, secret);
    later.read(account);
    ASSERT_TRUE(WaitFor([&] { return laterAnswers.missing == QStringList{account}; }));

    EXPECT_GT(log.countContaining(QStringLiteral("WallCredentials:")), 0);
    EXPECT_EQ(log.countContaining(secret), 0);
}
