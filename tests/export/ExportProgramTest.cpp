#include "tests/export/ExportTestSupport.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Every file of the folder with its contents when short ("name=contents"), hidden temporaries included.
QStringList Listing(const QString& folder)
{
    QStringList listing;
    for (const QString& name : TestFiles::Entries(folder)) {
        const QByteArray bytes = TestFiles::Read(QDir(folder).filePath(name));
        listing << name + QLatin1Char('=') + (bytes.size() < 40 ? QString::fromLatin1(bytes) : QStringLiteral("..."));
    }
    return listing;
}

class ExportProgram : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    std::unique_ptr<RunningUnit> unit;

    void SetUp() override { startUnit({}); }
    // The unit of the fixture (user u:p, four cameras, traced) with these options; a --user among them
    // replaces u:p.
    void startUnit(const QStringList& extra)
    {
        QStringList options{QStringLiteral("--cameras"), QStringLiteral("4"), QStringLiteral("--trace"), tracePath};
        if (!extra.contains(QStringLiteral("--user")))
            options << QStringLiteral("--user") << QStringLiteral("u:p");
        unit.reset();
        unit = std::make_unique<RunningUnit>(options + extra);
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
        {"nothing listening", noUnit, QStringLiteral("p"), 5, "Unit unreachable"},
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

// --overwrite replaces the file only when the export is complete: a refused login or a unit that cannot be
// reached leaves it as it was, byte for byte, and leaves nothing else behind.
TEST_F(ExportProgram, OverwriteKeepsTheOldFileWhenTheExportNeverStarts)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    const QString out = dir.filePath(QStringLiteral("old.qxi"));
    const struct
    {
        const char* name;
        const char* user; // of the unit; empty: u:p
        bool unreachable;
        const char* password;
        int exitCode;
        const char* says;
    } cases[] = {
        {"refused login", "", false, "wrong", 2, "The unit refused the login"},
        {"unreachable unit", "", true, "p", 5, "Unit unreachable"},
        {"no Export right", "u:p:111111111011", false, "p", 2, "File export failed"},
    };
    for (const auto& c : cases) {
        if (*c.user)
            startUnit({QStringLiteral("--user"), QString::fromUtf8(c.user)});
        QStringList args = arguments(out, from, from + 1) << QStringLiteral("--overwrite");
        if (c.unreachable)
            args[3] = QString::number(deadPort);
        ASSERT_TRUE(TestFiles::Write(out, "the export of last week"));
        const ExportRun run = RunExport(args, QString::fromUtf8(c.password));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << c.name << ": " << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("terminated by user"))) << c.name;
        EXPECT_EQ(Listing(dir.path()),
                  (QStringList{QStringLiteral("old.qxi=the export of last week"), QStringLiteral("trace.jsonl=...")}))
            << c.name;
    }
}

// A unit that stops early, sends a damaged picture, one outside the range or never ends: non-zero exit, the
// reason on the terminal, no file under the final name and no temporary.
TEST_F(ExportProgram, AnExportThatTheUnitDoesNotFinishLeavesNoFile)
{
    const struct
    {
        const char* fault;
        int exitCode;
        const char* says;
    } cases[] = {
        {"close:50", 5, "The unit closed the data channel after 50 pictures, before the end of the export"},
        {"corrupt:7", 7, "The unit sent a damaged picture after 7 pictures"},
        {"outside:30", 7, "The unit sent a picture outside the requested span after 30 pictures"},
        {"endless", 7, "The unit sent a picture outside the requested span after 800 pictures"},
    };
    for (const auto& c : cases) {
        startUnit({QStringLiteral("--export-pace"), QStringLiteral("fast"), QStringLiteral("--export-fault"),
                   QString::fromUtf8(c.fault)});
        const qint32 from = UnitNowSeconds(*unit) - 600;
        // Twenty seconds of four cameras: 800 pictures.
        const ExportRun run = RunExport(arguments(dir.filePath(QStringLiteral("f.qxi")), from, from + 19));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.fault << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << c.fault << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("no file written"))) << c.fault;
        EXPECT_FALSE(run.errors.contains(QStringLiteral("complete"))) << c.fault;
        EXPECT_EQ(Listing(dir.path()), QStringList{QStringLiteral("trace.jsonl=...")}) << c.fault;
    }
}

// A split export replaces the parts of an earlier, longer export of the same name and removes the parts it
// does not reach, but only once it is complete; a failed one leaves all of them.
TEST_F(ExportProgram, SplitPartsAreReplacedAndStalePartsRemovedOnlyOnSuccess)
{
    const QString base = dir.filePath(QStringLiteral("site.qxi"));
    const auto putOldExport = [&] {
        ASSERT_TRUE(TestFiles::Write(base, "old"));
        for (int i = 1; i <= 40; ++i)
            ASSERT_TRUE(TestFiles::Write(base + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), "old part"));
    };
    const auto parts = [&] {
        int n = 0;
        while (QFileInfo::exists(base + QStringLiteral("%1").arg(n + 1, 4, 10, QChar(u'0'))))
            ++n;
        return n;
    };

    // Without --overwrite nothing is touched, not even when only parts are in the way.
    putOldExport();
    QFile::remove(base);
    const qint32 from = UnitNowSeconds(*unit) - 600;
    ExportRun run = RunExport(arguments(base, from, from + 9) << QStringLiteral("--split") << QStringLiteral("1"));
    EXPECT_EQ(run.exitCode, 4) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("give --overwrite"))) << run.errors.toStdString();
    EXPECT_EQ(parts(), 40);

    // A failed export leaves the earlier one whole.
    startUnit({QStringLiteral("--export-pace"), QStringLiteral("fast"), QStringLiteral("--export-fault"),
               QStringLiteral("close:300")});
    putOldExport();
    run = RunExport(arguments(base, from, from + 9)
                    << QStringLiteral("--split") << QStringLiteral("1") << QStringLiteral("--overwrite"));
    EXPECT_EQ(run.exitCode, 5) << run.errors.toStdString();
    EXPECT_EQ(TestFiles::Read(base), QByteArray("old"));
    EXPECT_EQ(parts(), 40);
    EXPECT_EQ(TestFiles::Read(base + QStringLiteral("0040")), QByteArray("old part"));

    // A complete one replaces the parts it writes and removes the higher ones.
    startUnit({QStringLiteral("--export-pace"), QStringLiteral("fast")});
    run = RunExport(arguments(base, from, from + 9)
                    << QStringLiteral("--split") << QStringLiteral("1") << QStringLiteral("--overwrite"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const int written = parts();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 40);
    QStringList files{base};
    for (int i = 1; i <= written; ++i)
        files << base + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'));
    EXPECT_EQ(DigestOfFiles(files), LastTracedExport(tracePath).sha256Hex);
    EXPECT_EQ(Listing(dir.path()).filter(QStringLiteral(".part")), QStringList{});
}

// A file-size limit gives a message and an exit code, not a signal; nothing is left behind.
TEST_F(ExportProgram, AFileSizeLimitSaysFileTooLarge)
{
    startUnit({QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const ExportRun run = RunExport(arguments(dir.filePath(QStringLiteral("big.qxi")), from, from + 19),
                                    QStringLiteral("p"), {}, 200 * 1024);
    EXPECT_EQ(run.exitCode, 4) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("File too large"))) << run.errors.toStdString();
    EXPECT_EQ(Listing(dir.path()), QStringList{QStringLiteral("trace.jsonl=...")});
}

// Temporaries of a killed export are removed by the next export into the folder; a running one's stay.
TEST_F(ExportProgram, TheNextExportRemovesTheTemporariesOfKilledOnes)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList{});
    ASSERT_TRUE(ended.waitForStarted(5000));
    // Read while it runs: a finished QProcess answers 0.
    const qint64 deadPid = ended.processId();
    ASSERT_GT(deadPid, 0);
    ASSERT_TRUE(ended.waitForFinished(5000));
    const qint64 livePid = QCoreApplication::applicationPid();
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral(".killed.qxi.%1.part").arg(deadPid)), "torn"));
    ASSERT_TRUE(TestFiles::Write(dir.filePath(QStringLiteral(".running.qxi.%1.part").arg(livePid)), "growing"));
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const ExportRun run = RunExport(arguments(dir.filePath(QStringLiteral("new.qxi")), from, from));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList listing = Listing(dir.path());
    EXPECT_EQ(listing.filter(QStringLiteral(".part")),
              QStringList{QStringLiteral(".running.qxi.%1.part=growing").arg(livePid)});
    EXPECT_EQ(listing.filter(QStringLiteral("new.qxi")).size(), 1);
}

// "all" is every camera the unit has: four here, where a fixed sixteen would be refused.
TEST_F(ExportProgram, AllCamerasAreTheUnitsCameras)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    QStringList args = arguments(dir.filePath(QStringLiteral("all.qxi")), from, from + 1);
    args[7] = QStringLiteral("all");
    const ExportRun run = RunExport(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Two seconds of four cameras at ten pictures a second, and the span they cover.
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("File export complete: 80 pictures from %1 to %2").arg(TimeText(from), TimeText(from + 1))))
        << run.errors.toStdString();
    EXPECT_EQ(DigestOfFiles({dir.filePath(QStringLiteral("all.qxi"))}), LastTracedExport(tracePath).sha256Hex);
}
