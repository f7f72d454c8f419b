// Where the password of a command-line session may come from besides the line, and what is left of it in
// the process's arguments once it was read.
#include "platform/PasswordFile.h"
#include "session/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Builds an argument list the way main() receives it, with the program path as argument 0, so
// argument indices in the tests below count it.
QStringList Line(std::initializer_list<const char*> parameters)
{
    QStringList arguments{QStringLiteral("/usr/bin/vidora")};
    for (const char* parameter : parameters)
        arguments << QString::fromUtf8(parameter);
    return arguments;
}

// Each test gets its own temporary folder. The QFile closes when write returns, which flushes the
// bytes before PasswordFile::Read opens the path; the path is returned even if opening failed.
class PasswordFileRead : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString write(const char* name, const QByteArray& contents)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    QTemporaryDir m_dir;
};

// Only the first line is taken. LF or CRLF is removed, inner and surrounding spaces are kept, and
// the bytes are decoded as UTF-8. A file of exactly MaximumSize bytes is still accepted, and its
// password is "x" because the rest sits on a second line.
TEST_F(PasswordFileRead, FirstLineWithoutItsLineEnd)
{
    struct Case
    {
        const char* name;
        QByteArray contents;
        const char* password;
    };
    const Case cases[] = {
        {"LF", "s3cret\n", "s3cret"},
        {"CRLF", "s3cret\r\n", "s3cret"},
        {"no line end", "s3cret", "s3cret"},
        {"second line ignored", "s3cret\r\nother\n", "s3cret"},
        {"spaces kept", " pass word \n", " pass word "},
        {"UTF-8", "p\xc3\xa4ss\n", "p\xc3\xa4ss"},
        {"exactly the largest size", QByteArray("x\n") + QByteArray(PasswordFile::MaximumSize - 2, 'y'), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordFile::Result result = PasswordFile::Read(write(c.name, c.contents));
        ASSERT_TRUE(result.password.has_value()) << result.error.toStdString();
        EXPECT_EQ(*result.password, QString::fromUtf8(c.password));
        EXPECT_TRUE(result.error.isEmpty());
    }
}

// Each refused path gives no password and an error text. A missing file reports the system's own
// error text, and an empty first line is refused even when a later line holds text.
TEST_F(PasswordFileRead, RefusedFiles)
{
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    // The FIFO must exist for its case to test the not-a-regular-file refusal; the test stops at
    // once if it cannot be made.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case
    {
        const char* name;
        QString path;
        const char* error;
    };
    const Case cases[] = {
        {"missing", m_dir.filePath(QStringLiteral("none")), "No such file or directory"},
        {"too large", write("large", QByteArray(PasswordFile::MaximumSize + 1, 'x')), "larger than 4096 bytes"},
        {"directory", m_dir.path(), "not a regular file"},
        // Never opened for waiting: a FIFO without a writer would hold the program forever.
        {"FIFO", fifo, "not a regular file"},
        {"empty", write("empty", QByteArray()), "holds no password"},
        {"empty first line", write("blank", "\r\nsecond\n"), "holds no password"},
        {"no path", QString(), "no path given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordFile::Result result = PasswordFile::Read(c.path);
        EXPECT_FALSE(result.password.has_value());
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
}

// The --password-file switch and its value are taken out before the positional words are read.
// This holds whether the switch comes as two words or with '=', first or last, and in any letter
// case. With it gone, a lone "admin" leaves both user and password empty in the request, while a
// user and a password given on the line stay.
TEST(CommandLinePassword, PasswordFileSwitchIsNoParameter)
{
    const struct
    {
        QStringList arguments;
        const char* user;
        const char* password;
    } cases[] = {
        {Line({"LIVE", "127.0.0.2", "1", "2", "admin", "--password-file", "/run/pw"}), "", ""},
        {Line({"--password-file=/run/pw", "LIVE", "127.0.0.2", "1", "2", "admin"}), "", ""},
        {Line({"LIVE", "127.0.0.2", "1", "2", "admin", "secret", "--PASSWORD-FILE", "/run/pw"}), "admin", "secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = CommandLine::Parse(c.arguments);
        ASSERT_EQ(line.outcome(), CommandLine::Outcome::Session);
        EXPECT_EQ(line.passwordFilePath(), QStringLiteral("/run/pw"));
        EXPECT_EQ(line.request().address, QStringLiteral("127.0.0.2"));
        // The 2 following the camera ends up as the request's mode.
        EXPECT_EQ(line.request().mode, 2);
        EXPECT_EQ(line.request().userName, QString::fromUtf8(c.user));
        EXPECT_EQ(line.request().password, QString::fromUtf8(c.password));
    }
}

// usePassword needs a session with a user name. It then sets the outside password, the user name
// and commandLineCredentials, and returns true. Without a user name, or with no session at all,
// nothing changes and it returns false. A lone user name kept back by Parse only reaches the
// request here.
TEST(CommandLinePassword, AnOutsidePasswordCompletesOrReplacesTheLines)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        bool used;
        const char* user;
    } cases[] = {
        {"replaces the line's password", Line({"LIVE", "127.0.0.2", "1", "2", "admin", "secret"}), true, "admin"},
        {"completes a lone user name", Line({"PLAY", "127.0.0.2", "1", "admin"}), true, "admin"},
        {"GOTO with a lone user name", Line({"GOTO", "127.0.0.2", "1", "10:00:00", "01/02/03", "op"}), true, "op"},
        {"no user name: not used", Line({"LIVE", "127.0.0.2", "1", "2"}), false, ""},
        {"no session: not used", Line({"TCP_ONLY"}), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine line = CommandLine::Parse(c.arguments);
        EXPECT_EQ(line.usePassword(QStringLiteral("outside")), c.used);
        EXPECT_EQ(line.request().commandLineCredentials, c.used);
        EXPECT_EQ(line.request().userName, QString::fromUtf8(c.user));
        EXPECT_EQ(line.request().password, c.used ? QStringLiteral("outside") : QString());
    }
}

// The process's own argument memory, as main() gets it.
class Argv
{
public:
    // Every string is stored before any pointer is taken, because growing m_storage may move the
    // strings and their characters. The trailing nullptr matches argv[argc] as main() sees it.
    explicit Argv(const QStringList& arguments)
    {
        for (const QString& argument : arguments)
            m_storage.push_back(argument.toStdString());
        for (std::string& s : m_storage)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
    }
    // argc leaves out the nullptr terminator.
    int argc() const { return int(m_storage.size()); }
    char** argv() { return m_pointers.data(); }
    // What /proc/<pid>/cmdline would show: every string with its terminator.
    QByteArray memory() const
    {
        // Each size was fixed at construction, so bytes overwritten through argv() still show
        // here, even after an earlier terminator.
        QByteArray all;
        for (const std::string& s : m_storage)
            all.append(s.data(), qsizetype(s.size())).append('\0');
        return all;
    }

private:
    std::vector<std::string> m_storage;
    std::vector<char*> m_pointers;
};

TEST(CommandLinePassword, ThePasswordIsWipedFromTheArgumentMemory)
{
    // VIDORA_PASSWORD is cleared so the line's own password is the one read, which the Session
    // check below relies on.
    qunsetenv("VIDORA_PASSWORD");
    const struct
    {
        QStringList arguments;
        int wiped; // the index of the password among the arguments received
    } cases[] = {
        {Line({"LIVE", "127.0.0.2", "1", "2", "admin", "Pw-1"}), 6},
        {Line({"GOTO", "127.0.0.2", "1", "10:00:00", "01/02/03", "admin", "Pw-1"}), 7},
        {Line({"PLAY", "127.0.0.2", "1", "admin", "Pw-1", "TCP_ONLY"}), 5},
        {Line({"--password-file", "/nonexistent", "PLAY", "127.0.0.2", "1", "admin", "Pw-1"}), 7},
        {Line({"LIVE", "127.0.0.2", "x", "2", "admin", "Pw-1"}), 6}, // malformed: wiped all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        Argv argv(c.arguments);
        const CommandLine line = CommandLine::FromProcessArguments(argv.argc(), argv.argv());
        // Because memory() keeps every original length, this also fails if only the first byte of
        // the password was cleared and the rest left behind.
        EXPECT_FALSE(argv.memory().contains("Pw-1"));
        // The index counts argv[0]. In the PLAY case index 5 is Pw-1, and the TCP_ONLY after it
        // must stay untouched.
        EXPECT_EQ(std::strlen(argv.argv()[c.wiped]), 0u);
        for (int i = 0; i < argv.argc(); ++i) {
            if (i != c.wiped) {
                // Every other argument is left byte for byte as it was, including the
                // --password-file value and the malformed camera "x".
                EXPECT_EQ(QString::fromLocal8Bit(argv.argv()[i]), c.arguments.at(i));
            }
        }
        // Lines that give no session are still wiped; only a Session outcome carries a request
        // whose password can be checked.
        if (line.outcome() == CommandLine::Outcome::Session) {
            EXPECT_EQ(line.request().password, QStringLiteral("Pw-1")); // read before it was wiped
        }
    }
}

// The password file wins, then a non-empty VIDORA_PASSWORD, then the line's own password. An empty
// VIDORA_PASSWORD counts as not given, as in vidora-export: the line's password stays.
TEST(CommandLinePassword, FileBeforeEnvironmentBeforeTheLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pw"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written with CRLF, so the expected "from-file" also shows that the line end is stripped.
    file.write("from-file\r\n");
    file.close();
    // Outlives the cases below, which take its constData() pointer while building their lines.
    const QByteArray pathBytes = path.toUtf8();

    const struct
    {
        const char* name;
        std::optional<QByteArray> environment; // nothing: unset
        QStringList arguments;
        const char* expected;
    } cases[] = {
        {"environment over the line", "from-environment", Line({"LIVE", "127.0.0.2", "1", "2", "admin", "from-line"}),
         "from-environment"},
        {"file over the environment", "from-environment",
         Line({"LIVE", "127.0.0.2", "1", "2", "admin", "--password-file", pathBytes.constData()}), "from-file"},
        {"unset environment", std::nullopt, Line({"LIVE", "127.0.0.2", "1", "2", "admin", "from-line"}), "from-line"},
        {"set but empty environment", QByteArray(""), Line({"LIVE", "127.0.0.2", "1", "2", "admin", "from-line"}),
         "from-line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets or clears the variable before FromProcessArguments reads it.
        if (c.environment)
            qputenv("VIDORA_PASSWORD", *c.environment);
        else
            qunsetenv("VIDORA_PASSWORD");
        Argv argv(c.arguments);
        EXPECT_EQ(CommandLine::FromProcessArguments(argv.argc(), argv.argv()).request().password,
                  QString::fromLatin1(c.expected));
    }
    // Cleared again so that later tests in the same process do not see the last case's value.
    qunsetenv("VIDORA_PASSWORD");
}

} // namespace
