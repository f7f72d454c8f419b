// The debug log stays bounded whatever is logged: a rate limit per output with a summary line, and a size
// limit with one rotation for the debug file.
#include "diagnostics/DebugFile.h"
#include "diagnostics/DebugLog.h"
#include "diagnostics/LineRateLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Diagnostics::DebugLog;

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(LineRateLimit, AdmitsTheLimitEachSecondAndCountsTheRest)
{
    struct Step
    {
        qint64 at;
        bool admitted;
        qint64 droppedBefore;
    };
    struct Case
    {
        const char* name;
        int perSecond;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"within the limit", 2, {{0, true, 0}, {500, true, 0}, {1000, true, 0}}},
        {"over the limit, then a new second",
         2,
         {{0, true, 0},
          {1, true, 0},
          {2, false, 0},
          {999, false, 0},
          {1000, true, 2},
          {1001, true, 0},
          {1002, false, 0}}},
        {"a quiet second between", 1, {{0, true, 0}, {1, false, 0}, {5000, true, 1}, {5001, false, 0}}},
        {"a clock that goes back starts a new second", 1, {{1000, true, 0}, {1001, false, 0}, {10, true, 1}}},
        {"at least one line", 0, {{0, true, 0}, {1, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRateLimit limit(c.perSecond);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            qint64 dropped = -1;
            EXPECT_EQ(limit.admit(step.at, &dropped), step.admitted);
            EXPECT_EQ(dropped, step.droppedBefore);
        }
    }
}

TEST(LineRateLimit, TheCountIsTakenOnlyWhenItsSecondIsOver)
{
    LineRateLimit limit(1);
    qint64 dropped = 0;
    limit.admit(100, &dropped);
    limit.admit(200, &dropped);
    limit.admit(300, &dropped);
    EXPECT_EQ(limit.pending(), 2);
    EXPECT_EQ(limit.msUntilSummary(300), 800);
    EXPECT_EQ(limit.takeDropped(1099), 0);
    EXPECT_EQ(limit.takeDropped(1100), 2);
    EXPECT_EQ(limit.pending(), 0);
    // The summary was the first line of the new second: with a limit of one, the next line waits.
    EXPECT_FALSE(limit.admit(1101, &dropped));
    EXPECT_EQ(LineRateLimit::Summary(2), QStringLiteral("... 2 debug lines dropped (rate limit)"));
}

TEST(DebugFile, RotatesOnceAtTheLimitAndStaysBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("debug.txt"));
    const QString rotated = DebugFile::RotatedPath(path);
    const QByteArray line = QByteArray(99, 'x') + '\n';
    const qint64 limit = DebugFile::MinMaxBytes;
    {
        DebugFile file;
        file.open(path, limit);
        ASSERT_TRUE(file.isOpen());
        const qint64 perFile = limit / line.size();
        for (qint64 i = 0; i < perFile; ++i)
            file.append(line);
        EXPECT_EQ(QFileInfo(path).size(), perFile * line.size());
        EXPECT_FALSE(QFile::exists(rotated));

        // The line that would pass the limit starts the new file.
        const QByteArray first = QByteArray(99, 'y') + '\n';
        file.append(first);
        EXPECT_EQ(QFileInfo(rotated).size(), perFile * line.size());
        EXPECT_EQ(FileLines(path), QStringList{QString::fromLatin1(first.trimmed())});

        // Ten files' worth: one older file is kept, never more, and neither passes the limit.
        for (qint64 i = 0; i < 10 * perFile; ++i)
            file.append(line);
        EXPECT_LE(QFileInfo(path).size(), limit);
        EXPECT_LE(QFileInfo(rotated).size(), limit);
        EXPECT_FALSE(FileLines(rotated).contains(QString::fromLatin1(first.trimmed())));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
    // A file of an earlier run counts towards the limit of the next.
    QFile::remove(rotated);
    const qint64 before = QFileInfo(path).size();
    ASSERT_GT(before, 0);
    DebugFile again;
    again.open(path, limit);
    const qint64 room = (limit - before) / line.size();
    for (qint64 i = 0; i < room; ++i)
        again.append(line);
    EXPECT_FALSE(QFile::exists(rotated));
    again.append(line);
    EXPECT_EQ(QFileInfo(rotated).size(), before + room * line.size());
}

TEST(DebugFile, TheLimitComesFromTheEnvironment)
{
    struct Case
    {
        const char* value;
        qint64 expected;
    };
    const Case cases[] = {
        {"", DebugFile::DefaultMaxBytes},
        {"1048576", 1048576},
        {"not a number", DebugFile::DefaultMaxBytes},
        {"-5", DebugFile::DefaultMaxBytes},
    };
    const QByteArray saved = qgetenv("VIDORA_DEBUG_FILE_MAX_BYTES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("VIDORA_DEBUG_FILE_MAX_BYTES", c.value);
        EXPECT_EQ(DebugFile::MaxBytesFromEnvironment(), c.expected);
    }
    qputenv("VIDORA_DEBUG_FILE_MAX_BYTES", saved);
    // Too small a limit is raised to the least one.
    DebugFile file;
    file.setMaxBytes(10);
    EXPECT_EQ(file.maxBytes(), DebugFile::MinMaxBytes);
}

// The sink on a clock of the test's own, with its file in a folder of the test's own.
class LogLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("debug.txt"));
        DebugLog::instance().setFixedTime(m_now);
        DebugLog::instance().setLinesPerSecond(PerSecond);
        DebugLog::instance().setFilePath(m_path);
    }
    void TearDown() override
    {
        DebugLog::instance().setFilePath(QString());
        DebugLog::instance().setLinesPerSecond(DebugLog::DefaultLinesPerSecond);
        DebugLog::instance().setFixedTime(std::nullopt);
    }

    // Lines of a hostile peer: each one different, so the repeat counting cannot fold them.
    static void flood(int count, int from = 0)
    {
        for (int i = from; i < from + count; ++i)
            WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("TCP : bad length %1 - dropped").arg(i));
    }

    // The sink's clock, moved by hand.
    void advance(qint64 ms)
    {
        m_now += ms;
        DebugLog::instance().setFixedTime(m_now);
    }

    static constexpr int PerSecond = 100;
    qint64 m_now = 1000;
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(LogLimits, VaryingLinesAreCappedPerSecondAndSummarised)
{
    LogCapture log;
    flood(10000);
    // The file got the limit; subscribers (the debug window, this capture) every line.
    QStringList file = FileLines(m_path);
    ASSERT_EQ(file.size(), PerSecond);
    EXPECT_EQ(file.first(), QStringLiteral("4\tTCP : bad length 0 - dropped"));
    EXPECT_EQ(file.last(), QStringLiteral("4\tTCP : bad length %1 - dropped").arg(PerSecond - 1));
    EXPECT_EQ(log.texts().size(), 10000);

    // The next second begins with the count of the rest.
    advance(1000);
    WriteDebugLine(Diagnostics::General, QStringLiteral("after the flood"));
    file = FileLines(m_path);
    ASSERT_EQ(file.size(), PerSecond + 2);
    EXPECT_EQ(file[PerSecond], QStringLiteral("1\t") + LineRateLimit::Summary(10000 - PerSecond));
    EXPECT_EQ(file[PerSecond + 1], QStringLiteral("1\tafter the flood"));
}

TEST_F(LogLimits, TheCountComesWhenTheSecondIsOverWithoutNewLines)
{
    flood(PerSecond + 7);
    DebugLog::instance().flushRateSummaries();
    EXPECT_EQ(FileLines(m_path).size(), PerSecond); // the second still runs
    advance(1000);
    DebugLog::instance().flushRateSummaries();
    const QStringList file = FileLines(m_path);
    ASSERT_EQ(file.size(), PerSecond + 1);
    EXPECT_EQ(file.last(), QStringLiteral("1\t") + LineRateLimit::Summary(7));
    // Counted once only.
    advance(1000);
    DebugLog::instance().flushRateSummaries();
    EXPECT_EQ(FileLines(m_path).size(), PerSecond + 1);
}

TEST_F(LogLimits, TheFileRotatesOnceAtItsSizeLimitAndStaysBounded)
{
    const qint64 limit = 64 * 1024;
    DebugLog::instance().setFileMaxBytes(limit);
    // About a megabyte of lines, within the rate limit: only the size limit holds the file.
    const int perSecond = PerSecond;
    for (int second = 0; second < 300; ++second) {
        flood(perSecond, second * perSecond);
        advance(1000);
    }
    const QString rotated = DebugFile::RotatedPath(m_path);
    EXPECT_LE(QFileInfo(m_path).size(), limit);
    EXPECT_GT(QFileInfo(rotated).size(), limit / 2);
    EXPECT_LE(QFileInfo(rotated).size(), limit);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
    // The format of the lines is kept, and the newest line is the last of the current file.
    const QStringList file = FileLines(m_path);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.last(), QStringLiteral("4\tTCP : bad length %1 - dropped").arg(300 * perSecond - 1));
    for (const QString& line : FileLines(rotated))
        ASSERT_TRUE(line.startsWith(QStringLiteral("4\tTCP : bad length "))) << line.toStdString();
}

QStringList g_standardError;

void CaptureMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_standardError.append(text);
}

TEST_F(LogLimits, StandardErrorHasALimitOfItsOwn)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vidora.debug=true"));
    g_standardError.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureMessage);
    flood(PerSecond + 3);
    advance(1000);
    WriteDebugLine(Diagnostics::General, QStringLiteral("after the flood"));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(g_standardError.size(), PerSecond + 2);
    EXPECT_EQ(g_standardError[PerSecond], LineRateLimit::Summary(3));
    EXPECT_EQ(g_standardError.last(), QStringLiteral("after the flood"));
}

TEST_F(LogLimits, DialogLinesCountAgainstTheLimitToo)
{
    flood(PerSecond);
    DebugLog::instance().writeDialog(QStringLiteral("Caption"), QStringLiteral("Text"));
    EXPECT_FALSE(FileLines(m_path).contains(QStringLiteral("D\tCaption\tText")));
    advance(1000);
    DebugLog::instance().writeDialog(QStringLiteral("Caption"), QStringLiteral("Text"));
    const QStringList file = FileLines(m_path);
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(file.mid(file.size() - 2),
              (QStringList{QStringLiteral("1\t") + LineRateLimit::Summary(1), QStringLiteral("D\tCaption\tText")}));
}

} // namespace
