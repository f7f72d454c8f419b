// The care of secrets shared by the viewer, vidora-export and vidora-unit: one password source, clear
// passwords wiped where they lie, no core dumps while one is held, secrets wiped from the arguments.
#include "platform/ArgumentWipe.h"
#include "platform/CoreDumpGuard.h"
#include "platform/PasswordSource.h"
#include "platform/SecretMemory.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Sets or unsets VIDORA_PASSWORD for one case, and puts back what was there.
class EnvironmentPassword
{
public:
    // Records whether the variable was set, and its value, before setting the new one; the
    // optional tells unset apart from set-to-empty, which PasswordSource treats differently.
    explicit EnvironmentPassword(const std::optional<QByteArray>& value)
        : m_before(qEnvironmentVariableIsSet(PasswordSource::EnvironmentVariable)
                       ? std::optional<QByteArray>(qgetenv(PasswordSource::EnvironmentVariable))
                       : std::nullopt)
    {
        Set(value);
    }
    // Restores the earlier state on destruction, so each loop iteration and the end of the test
    // leave the environment as they found it.
    ~EnvironmentPassword() { Set(m_before); }

private:
    static void Set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(PasswordSource::EnvironmentVariable, *value);
        else
            qunsetenv(PasswordSource::EnvironmentVariable);
    }
    std::optional<QByteArray> m_before;
};

} // namespace

TEST(PasswordSource, FileWinsThenANonEmptyEnvironmentThenTheFallback)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("password"));
    // The trailing newline is not part of the chosen password, which reads "from-file".
    ASSERT_TRUE(TestFiles::Write(file, "from-file\n"));
    using O = PasswordSource::Origin;
    struct Case
    {
        const char* what;
        bool withFile;
        std::optional<QByteArray> environment;
        std::optional<QString> fallback;
        O origin;
        std::optional<QString> password;
    };
    // Priority is the file, then a non-empty environment value, then the fallback; an empty
    // environment value counts as not given, and with nothing usable the origin is None with no
    // password.
    const Case cases[] = {
        {"file over everything", true, QByteArray("from-env"), QStringLiteral("arg"), O::File,
         QStringLiteral("from-file")},
        {"environment set", false, QByteArray("from-env"), QStringLiteral("arg"), O::Environment,
         QStringLiteral("from-env")},
        {"environment empty means not given", false, QByteArray(""), QStringLiteral("arg"), O::Fallback,
         QStringLiteral("arg")},
        {"environment empty, no fallback", false, QByteArray(""), std::nullopt, O::None, std::nullopt},
        {"environment unset", false, std::nullopt, QStringLiteral("arg"), O::Fallback, QStringLiteral("arg")},
        {"nothing at all", false, std::nullopt, std::nullopt, O::None, std::nullopt},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so each case restores the environment before the next case sets
        // it.
        const EnvironmentPassword environment(c.environment);
        // An empty QString means no password file is given.
        const PasswordSource::Choice choice = PasswordSource::Choose(c.withFile ? file : QString(), c.fallback);
        EXPECT_EQ(choice.origin, c.origin) << c.what;
        EXPECT_EQ(choice.password, c.password) << c.what;
    }
    // A file that cannot be read is still the source chosen: the failure is not passed over to the next one.
    const EnvironmentPassword environment(QByteArray("from-env"));
    const PasswordSource::Choice missing = PasswordSource::Choose(dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(missing.origin, O::File);
    // The failed read yields no password, but a non-empty error text the caller can report.
    EXPECT_FALSE(missing.password.has_value());
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(SecretMemory, WipesTheStorageEveryCopySharesAndLeavesLiteralsAlone)
{
    // Built at run time so the bytes live in writable heap storage rather than a literal;
    // "hunter2-42" is 10 bytes long.
    QByteArray secret = QByteArray("hunter2-") + QByteArray::number(42);
    const QByteArray copy = secret; // shares the storage
    const char* storage = copy.constData();
    // Wipe zeroes the shared bytes in place and then empties the variable; the copy still points
    // at the same storage, which now reads 10 zero bytes.
    SecretMemory::Wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(copy.constData(), storage);
    EXPECT_EQ(copy, QByteArray(10, '\0'));

    QString text = QStringLiteral("pass") + QString::number(1234);
    const QString textCopy = text;
    SecretMemory::Wipe(text);
    EXPECT_TRUE(text.isEmpty());
    // "pass1234" has 8 characters, so the copy now holds 8 null characters.
    EXPECT_EQ(textCopy, QString(8, QChar(0)));

    // Read-only storage is not written to (it would crash), only let go of.
    QString literal = QStringLiteral("static");
    SecretMemory::Wipe(literal);
    EXPECT_TRUE(literal.isEmpty());
    // The literal still reads "static", so its read-only data was never overwritten.
    EXPECT_EQ(QStringLiteral("static"), QLatin1String("static"));
    // fromRawData wraps bytes the array does not own; Wipe only empties the variable.
    QByteArray raw = QByteArray::fromRawData("raw", 3);
    SecretMemory::Wipe(raw);
    EXPECT_TRUE(raw.isEmpty());
}

TEST(CoreDumpGuard, NoCoreDumpsWhileAnyIsHeldThenAsBefore)
{
    rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    // Records the dumpable flag and the core size limit, to compare once every guard is gone.
    const int dumpableBefore = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    const auto coreLimit = [] {
        rlimit now = {};
        ::getrlimit(RLIMIT_CORE, &now);
        return now.rlim_cur;
    };
    {
        // Held in an optional so the outer guard can be released at a chosen point with reset.
        std::optional<CoreDumpGuard> first(std::in_place);
        // While any guard exists, the process is not dumpable and the soft core size limit is
        // zero.
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        EXPECT_EQ(coreLimit(), rlim_t(0));
        {
            const CoreDumpGuard second;
            // held() counts the live guards, here the two nested ones.
            EXPECT_EQ(CoreDumpGuard::held(), 2);
        }
        // The inner one gone, the outer still holds.
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        EXPECT_EQ(coreLimit(), rlim_t(0));
        first.reset();
    }
    // After the last guard goes, the count is zero and both the dumpable flag and the core limit
    // are back to their earlier values.
    EXPECT_EQ(CoreDumpGuard::held(), 0);
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), dumpableBefore);
    EXPECT_EQ(coreLimit(), before.rlim_cur);
}

TEST(ArgumentWipe, WipesTheValuesOfTheOptionOnly)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::vector<std::string> expected; // with the wiped bytes left out
        int wiped;
    };
    // For each value of "--user", taken from the next argument or after "=", everything up to and
    // including the first ':' is kept and the rest is zeroed; a value with no ':' is zeroed whole.
    // "--username" is a different option, a trailing "--user" has no value, "--" ends the scan,
    // and the return is the number of values wiped.
    const Case cases[] = {
        {{"prog", "--user", "alice:pw", "--cameras", "4"}, {"prog", "--user", "alice:", "--cameras", "4"}, 1},
        {{"prog", "--user=bob:pw:110000000000"}, {"prog", "--user=bob:"}, 1},
        {{"prog", "--user", "nocolon"}, {"prog", "--user", ""}, 1},
        {{"prog", "--username", "x:y", "--user"}, {"prog", "--username", "x:y", "--user"}, 0},
        {{"prog", "--", "--user", "a:b"}, {"prog", "--", "--user", "a:b"}, 0},
        {{"prog", "--user", "a:1", "--user", "b:2"}, {"prog", "--user", "a:", "--user", "b:"}, 2},
    };
    for (const Case& c : cases) {
        // The strings are copied into a vector that outlives argv, so argv points at writable
        // buffers that the wipe changes in place, as with a real argv.
        std::vector<std::string> storage = c.arguments;
        std::vector<char*> argv;
        for (std::string& argument : storage)
            argv.push_back(argument.data());
        // For "alice:pw" the two bytes of "pw" become zero, so the argument reads "alice:" but
        // still takes eight bytes.
        EXPECT_EQ(ArgumentWipe::WipeOptionValues(int(argv.size()), argv.data(), "--user", ':'), c.wiped);
        for (size_t i = 0; i < argv.size(); ++i) {
            EXPECT_EQ(std::string(argv[i]), c.expected[i]) << c.arguments[i];
            // The wiped bytes are zeros, the argument's length in memory unchanged.
            const std::string& original = c.arguments[i];
            // Walks from the end of the expected text to the original length, which is exactly the
            // range of wiped bytes.
            for (size_t k = c.expected[i].size(); k < original.size(); ++k)
                EXPECT_EQ(storage[i][k], '\0');
        }
    }
}
