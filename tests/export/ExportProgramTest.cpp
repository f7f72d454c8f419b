#include "tests/export/ExportTestSupport.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QString TimeText(qint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct ExportRun
{
    int exitCode = -1;
    QString errors;
};

// Runs vidora-export to its end while this process keeps serving its unit; `typed` is its standard input
// (where a password is read when none is given otherwise).
ExportRun RunExport(const QStringList& arguments, const QString& password = QStringLiteral("p"),
                    const QByteArray& typed = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDORA_PASSWORD"), password);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VIDORA_EXPORT_BINARY), arguments);
    ExportRun run;
    if (!process.waitForStarted(5000))
        return run;
    process.write(typed);
    process.closeWriteChannel();
    WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

class ExportProgram : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    std::unique_ptr<RunningUnit> unit;

    void SetUp() override
    {
        unit = std::make_unique<RunningUnit>(QStringList{QStringLiteral("--user"), QStringLiteral("u:p"),
                                                         QStringLiteral("--cameras"), QStringLiteral("4"),
                                                         QStringLiteral("--trace"), tracePath});
        ASSERT_TRUE(unit->ok()) << unit->error().toStdString();
    }
    QStringList arguments(const QString& output, qint32 from, qint32 to) const
    {
        return {QStringLiteral("--address"),    unit->address().toString(),
                QStringLiteral("--port"),       QString::number(unit->port()),
                QStringLiteral("--user"),       QStringLiteral("u"),
                QStringLiteral("--cameras"),    QStringLiteral("1-4"),
                QStringLiteral("--from"),       TimeText(from),
                QStringLiteral("--to"),         TimeText(to),
                QStringLiteral("--output"),     output,
                QStringLiteral("--no-progress")};
    }
};

} // namespace

TEST_F(ExportProgram, ACompleteExportExitsZeroWithTheUnitsBytesInSplitFiles)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const QString base = dir.filePath(QStringLiteral("site"));
    const ExportRun run =
        RunExport(arguments(base, from, from + 39) << QStringLiteral("--split") << QStringLiteral("1"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("File export complete: 1600 pictures"))) << run.errors.toStdString();
    QStringList files{base + QStringLiteral(".qxi")};
    for (int i = 1; QFileInfo::exists(base + QStringLiteral(".qxi%1").arg(i, 4, 10, QChar(u'0'))); ++i)
        files << base + QStringLiteral(".qxi%1").arg(i, 4, 10, QChar(u'0'));
    EXPECT_GT(files.size(), 5);
    for (int i = 0; i + 1 < files.size(); ++i) {
        // Past a megabyte, but by less than one picture.
        EXPECT_GT(QFileInfo(files[i]).size(), 900000) << files[i].toStdString();
        EXPECT_LT(QFileInfo(files[i]).size(), 1000000 + 100000) << files[i].toStdString();
    }
    EXPECT_EQ(DigestOfFiles(files), LastTracedExport(tracePath).sha256Hex);
}

// An empty VIDORA_PASSWORD means no password was given, as in every program: the password is asked for.
TEST_F(ExportProgram, AnEmptyEnvironmentPasswordIsNotAPassword)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const QString out = dir.filePath(QStringLiteral("typed.qxi"));
    const ExportRun typed = RunExport(arguments(out, from, from + 1), QString(), "p\n");
    EXPECT_EQ(typed.exitCode, 0) << typed.errors.toStdString();
    const ExportRun none = RunExport(arguments(out, from, from + 1) << QStringLiteral("--overwrite"), QString());
    EXPECT_EQ(none.exitCode, 1) << none.errors.toStdString();
    EXPECT_TRUE(none.errors.contains(QStringLiteral("no password given"))) << none.errors.toStdString();
}

TEST_F(ExportProgram, FailuresExitWithTheirCodeAndSaySo)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    QTcpServer closed; // a port where nothing will answer
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();

    struct Case
    {
        const char* name;
        QStringList arguments;
        QString password;
        int exitCode;
        const char* says;
    };
    const QString out = dir.filePath(QStringLiteral("f.qxi"));
    QStringList refused = arguments(out, from, from + 1);
    QStringList noUnit = arguments(out, from, from + 1);
    noUnit[3] = QString::number(deadPort);
    const Case cases[] = {
        {"wrong password", arguments(out, from, from + 1), QStringLiteral("wrong"), 2, "refused the login"},
        {"camera the unit lacks", arguments(out, from, from + 1) << QStringLiteral("--cameras") << QStringLiteral("9"),
         QStringLiteral("p"), 2, "File export failed"},
        {"nothing listening", noUnit, QStringLiteral("p"), 5, "Could not open the data channel"},
        {"missing folder", arguments(dir.filePath(QStringLiteral("no/such/f.qxi")), from, from + 1),
         QStringLiteral("p"), 4, "Failed to create file!"},
        {"password on the command line",
         arguments(out, from, from + 1) << QStringLiteral("--password") << QStringLiteral("p"), QStringLiteral("p"), 1,
         "--password is not accepted"},
    };
    for (const Case& c : cases) {
        const ExportRun run = RunExport(c.arguments + QStringList{QStringLiteral("--overwrite")}, c.password);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << c.name << ": " << run.errors.toStdString();
    }
}

TEST(ExportProgramHelp, DocumentsItself)
{
    QProcess process;
    process.start(QStringLiteral(VIDORA_EXPORT_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("--password-file")));
    EXPECT_TRUE(help.contains(QStringLiteral("Exit codes")));
}
