#include "diagnostics/DebugLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Diagnostics::DebugLog;

// The sink with its debug file in a folder of the test's own; the log captured.
class LogRepeats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_filePath = m_dir.filePath(QStringLiteral("debug.txt"));
        DebugLog::instance().setFilePath(m_filePath);
        // A line of this test's own first, so that nothing before counts as the previous line.
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("start of %1")
                           .arg(QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        m_log.clear();
    }
    void TearDown() override { DebugLog::instance().setFilePath(QString()); }

    QStringList fileLines() const
    {
        QFile file(m_filePath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The sum of the counts of every summary line seen.
    static qint64 summarised(const QStringList& texts)
    {
        static const QRegularExpression summary(QStringLiteral("^Previous line repeated (\\d+) times?$"));
        qint64 total = 0;
        for (const QString& text : texts)
            if (const QRegularExpressionMatch m = summary.match(text); m.hasMatch())
                total += m.captured(1).toLongLong();
        return total;
    }

    QTemporaryDir m_dir;
    QString m_filePath;
    LogCapture m_log;
};

TEST_F(LogRepeats, AFloodOfOneLineIsWrittenOnceAndCounted)
{
    const QString bad = QStringLiteral("TCP : bad header - dropped");
    for (int i = 0; i < 10000; ++i)
        WriteDebugLine(Diagnostics::BoundsCheck, bad);
    WriteDebugLine(Diagnostics::General, QStringLiteral("after the flood"));

    const QStringList texts = m_log.texts();
    // One line, then a count at most once a second: a handful however slow the machine is.
    EXPECT_LE(texts.size(), 12) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("after the flood"));
    EXPECT_EQ(texts.count(bad) + summarised(texts), 10000);
    EXPECT_GE(texts.count(bad), 1);
    // Asked of the lines as logged, every repeat is in its place.
    EXPECT_EQ(m_log.count(bad), 10000);
    // The summaries carry the level of the line they count.
    for (const LogCapture::Line& line : m_log.lines()) {
        if (line.text.startsWith(QStringLiteral("Previous line repeated"))) {
            EXPECT_EQ(line.level, int(Diagnostics::BoundsCheck));
        }
    }

    // The file gets exactly the same lines.
    const QStringList file = fileLines();
    ASSERT_EQ(file.size(), texts.size() + 1); // and the start line, written before the capture began
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(file[i + 1].section(QLatin1Char('\t'), 1), texts[i]);
}

struct Sequence
{
    const char* name;
    QList<LogCapture::Line> lines;
};

TEST_F(LogRepeats, DifferentLinesAreNeverMerged)
{
    const QString a = QStringLiteral("line A");
    const QString b = QStringLiteral("line B");
    const Sequence cases[] = {
        {"alternating", {{1, a}, {1, b}, {1, a}, {1, b}, {1, a}}},
        {"same text, other level", {{1, a}, {8, a}, {1, a}, {8, a}}},
        {"differ in the last character", {{1, a}, {1, a + QLatin1Char(' ')}, {1, a}}},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        WriteDebugLine(Diagnostics::General, QStringLiteral("begin %1").arg(QLatin1String(c.name)));
        for (const LogCapture::Line& line : c.lines)
            WriteDebugLine(line.level, line.text);
        QList<LogCapture::Line> written = m_log.lines();
        ASSERT_FALSE(written.isEmpty());
        written.removeFirst();
        EXPECT_EQ(written, c.lines);
    }
}

TEST_F(LogRepeats, TheCountComesWithinASecondWithoutNewLines)
{
    const QString line = QStringLiteral("UDP : malformed datagram - dropped");
    for (int i = 0; i < 3; ++i)
        WriteDebugLine(Diagnostics::BoundsCheck, line);
    EXPECT_EQ(m_log.texts(), QStringList{line});

    // The one-second timer of the sink writes it; nothing else is logged meanwhile. (Looked for among the
    // lines as written: the capture's own questions would have the sink write the count at once.)
    ASSERT_TRUE(WaitFor([&] { return m_log.texts().contains(DebugLog::RepeatSummary(2)); }, 3000));
    EXPECT_EQ(m_log.texts(), (QStringList{line, DebugLog::RepeatSummary(2)}));
    EXPECT_EQ(fileLines().last(), QStringLiteral("4\t") + DebugLog::RepeatSummary(2));
}

TEST_F(LogRepeats, ADialogBringsTheCountOutFirst)
{
    const QString line = QStringLiteral("repeated before a dialog");
    WriteDebugLine(Diagnostics::General, line);
    WriteDebugLine(Diagnostics::General, line);
    DebugLog::instance().writeDialog(QStringLiteral("Caption"), QStringLiteral("Text"));
    const QStringList file = fileLines();
    ASSERT_GE(file.size(), 3);
    EXPECT_EQ(file.mid(file.size() - 3),
              (QStringList{QStringLiteral("1\t") + line, QStringLiteral("1\t") + DebugLog::RepeatSummary(1),
                           QStringLiteral("D\tCaption\tText")}));
}

} // namespace
