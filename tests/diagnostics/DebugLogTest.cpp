/*
 * Tests that WriteDebugLine always appends "<category number>\t<text>" to the debug file, while
 * showing the line through Qt's message handler and standard error depends on the logging rules
 * and the sink switch. With default rules, debug output of the "vidora" category is off and
 * warnings are on. The fixture points the DebugLog singleton's file into a temporary folder and
 * routes Qt messages into g_messages. TearDown undoes each of these, because the singleton and the
 * rules outlive the test. A warning sentinel is written last, so the captured list is complete
 * when it is checked.
 */
#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What reached Qt's message handler: "<category>|<text>" per message.
QStringList g_messages;

// Joins the lines with newlines, so one string comparison checks order and count, and a failure
// prints one message per line.
std::string Lines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The message type is ignored, so a warning and a debug line are recorded the same way, e.g.
// "vidora|sentinel". A null category is stored as an empty name.
void CaptureMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_messages.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char('|') + text);
}

// Captures Qt messages and the debug file for one test, and puts the default rules back afterwards.
class DebugLogOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_filePath = m_dir.filePath(QStringLiteral("debug.txt"));
        Diagnostics::DebugLog::instance().setFilePath(m_filePath);
        g_messages.clear();
        // The handler that was in place is kept so TearDown can put it back.
        m_previousHandler = qInstallMessageHandler(CaptureMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::setFilterRules(QString());
        Diagnostics::DebugLog::instance().setFilePath(QString());
    }
    QByteArray fileText() const
    {
        QFile file(m_filePath);
        // If the file cannot be opened, the result is empty, so a file that was never written
        // compares as no lines.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A warning of the category always shows: once it has arrived, anything written before it has too.
    static void writeSentinel() { qCWarning(vidoraDebug) << "sentinel"; }

    QTemporaryDir m_dir;
    QString m_filePath;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(DebugLogOutput, OffByDefaultWarningsStillShow)
{
    EXPECT_FALSE(vidoraDebug().isDebugEnabled());
    EXPECT_TRUE(vidoraDebug().isWarningEnabled());

    // The process's real standard error, not only Qt's handler: nothing but the end mark may arrive.
    const QString stderrPath = m_dir.filePath(QStringLiteral("stderr.txt"));
    // Flushing first keeps anything already buffered out of the capture file.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    std::FILE* capture = std::fopen(stderrPath.toLocal8Bit().constData(), "w");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), STDERR_FILENO);
    WriteDebugLine(Diagnostics::General, QStringLiteral("quiet by default"));
    // The end mark shows the redirect worked. A debug line printed by the call above would come
    // before it.
    std::fputs("end\n", stderr);
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    std::fclose(capture);
    QFile written(stderrPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("end\n"));

    writeSentinel();

    EXPECT_EQ(Lines(g_messages), "vidora|sentinel");
    EXPECT_EQ(fileText(), QByteArray("1\tquiet by default\n"));
}

struct RuleCase
{
    const char* rules;
    bool shown;
};

TEST_F(DebugLogOutput, LoggingRulesDecideStandardErrorTheFileKeepsEveryLine)
{
    // By Qt's rule syntax, "vidora.debug" is the debug level of the category "vidora".
    // "vidora.debug.debug" names a category "vidora.debug" instead, so it does not turn this
    // output on.
    const RuleCase cases[] = {
        {"vidora.debug=false", false}, {"vidora.debug=true", true},        {"vidora*=true", true},
        {"*.debug=false", false},      {"vidora.debug.debug=true", false},
    };
    // The file is not truncated between cases, so the expected text keeps growing. Messages lines
    // carry the number 8.
    QByteArray expectedFile;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.rules);
        g_messages.clear();
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));

        const QString line = QStringLiteral("line under %1").arg(QString::fromLatin1(c.rules));
        WriteDebugLine(Diagnostics::Messages, line);
        writeSentinel();

        QStringList expected;
        if (c.shown)
            expected.append(QStringLiteral("vidora|") + line);
        expected.append(QStringLiteral("vidora|sentinel"));
        EXPECT_EQ(Lines(g_messages), Lines(expected));
        expectedFile += "8\t" + line.toUtf8() + '\n';
    }
    EXPECT_EQ(fileText(), expectedFile);
}

TEST_F(DebugLogOutput, SilencedSinkStaysQuietWhateverTheRules)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vidora.debug=true"));
    Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);
    WriteDebugLine(Diagnostics::General, QStringLiteral("silenced"));
    // The sink is switched back on before the sentinel and before the test ends, since the setting
    // would outlive the test.
    Diagnostics::DebugLog::instance().setStandardErrorEnabled(true);
    writeSentinel();

    EXPECT_EQ(Lines(g_messages), "vidora|sentinel");
    EXPECT_EQ(fileText(), QByteArray("1\tsilenced\n"));
}

} // namespace
