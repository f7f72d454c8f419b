#include "export/ArchiveFiles.h"
#include "export/ExportCommandLine.h"
#include "export/ExportTimes.h"
#include "export/ProgressText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ArchiveNames, DefaultExtensionOnlyWhenTheNameHasNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"site", "site.qxi"},     {"/tmp/exports/site", "/tmp/exports/site.qxi"}, {"site.qxi", "site.qxi"},
        {"site.bin", "site.bin"}, {"/tmp/dir.d/site", "/tmp/dir.d/site.qxi"},
    };
    for (const auto& [typed, used] : cases)
        EXPECT_EQ(ArchiveFiles::WithDefaultExtension(QString::fromUtf8(typed)), QString::fromUtf8(used)) << typed;
}

TEST(ArchiveNames, SplitFilesAppendTheLastFourDigitsOfTheirNumber)
{
    const std::pair<int, const char*> cases[] = {
        {1, "site.qxi0001"}, {2, "site.qxi0002"}, {42, "site.qxi0042"}, {9999, "site.qxi9999"}, {12345, "site.qxi2345"},
    };
    for (const auto& [sequence, name] : cases)
        EXPECT_EQ(ArchiveFiles::SplitName(QStringLiteral("site.qxi"), sequence), QString::fromUtf8(name)) << sequence;
}

TEST(ArchiveNames, SizeChoicesAreTheWindowsItems)
{
    const auto& choices = ArchiveFiles::SizeChoices();
    EXPECT_STREQ(choices.front().item, "NEVER");
    EXPECT_EQ(choices.front().megabytes, 8000);
    EXPECT_STREQ(choices[1].item, "CDR        640 MB");
    EXPECT_EQ(choices[1].megabytes, 640);
    EXPECT_STREQ(choices[4].item, "CDR        660 MB ");
    EXPECT_STREQ(choices.back().item, "CUSTOM");
    EXPECT_EQ(ArchiveFiles::NeverSplitBytes, 8000000000ull);
}

TEST(ArchiveFileWrites, AFullDiskFailsThePayloadThatDoesNotFitAndNamesWhy)
{
    QTemporaryDir dir;
    ArchiveFile file;
    ASSERT_TRUE(file.create(dir.filePath(QStringLiteral("a.qxi"))));
    file.failAfterBytes = 10;
    EXPECT_TRUE(file.write("123456"));
    EXPECT_FALSE(file.write("789012"));
    EXPECT_FALSE(file.errorString().isEmpty());
    file.close();
    QFile written(dir.filePath(QStringLiteral("a.qxi")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("123456"));
}

TEST(ArchiveFileWrites, AFileSystemThatRefusesFailsTheWrite)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    ArchiveFile file;
    ASSERT_TRUE(file.create(QStringLiteral("/dev/full")));
    EXPECT_FALSE(file.write(QByteArray(4096, 'x')));
    EXPECT_FALSE(file.errorString().isEmpty());
}

TEST(ExportTimes, FieldsAreReadInTheSystemsDateOrder)
{
    using ExportTimes::DateOrder;
    EXPECT_EQ(ExportTimes::OrderOf(QStringLiteral("dd/MM/yyyy")), DateOrder::DMY);
    EXPECT_EQ(ExportTimes::OrderOf(QStringLiteral("M/d/yy")), DateOrder::MDY);
    EXPECT_EQ(ExportTimes::OrderOf(QStringLiteral("yyyy-MM-dd")), DateOrder::YMD);
    // 2026-03-04 05:06:07 on the unit's clock.
    constexpr qint32 moment = 1772600767;
    const struct
    {
        DateOrder order;
        const char* date;
    } cases[] = {{DateOrder::DMY, "04/03/26"}, {DateOrder::MDY, "03/04/26"}, {DateOrder::YMD, "26/03/04"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExportTimes::TimeFromFields(QStringLiteral("05:06:07"), QString::fromUtf8(c.date), c.order), moment)
            << c.date;
        EXPECT_EQ(ExportTimes::DateField(moment, c.order), QString::fromUtf8(c.date));
    }
    EXPECT_EQ(ExportTimes::TimeField(moment), QStringLiteral("05:06:07"));
}

TEST(ExportTimes, InvalidMomentsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"24:00:00", "01/01/26"}, {"12:60:00", "01/01/26"}, {"12:00:00", "32/01/26"},
        {"12:00:00", "29/02/26"}, {"12:00:00", "01/13/26"}, {"1_:00:00", "01/01/26"},
    };
    for (const auto& [time, date] : cases)
        EXPECT_FALSE(
            ExportTimes::TimeFromFields(QString::fromUtf8(time), QString::fromUtf8(date), ExportTimes::DateOrder::DMY))
            << time << " " << date;
    EXPECT_TRUE(ExportTimes::TimeFromFields(QStringLiteral("12:00:00"), QStringLiteral("29/02/28"),
                                            ExportTimes::DateOrder::DMY));
}

TEST(ExportCommandLine, ReadsARangeOfCamerasIntoArchiveFiles)
{
    QString error, help;
    const auto options = ExportOptions::Parse(
        {QStringLiteral("vidora-export"), QStringLiteral("--address"), QStringLiteral("127.0.0.2"),
         QStringLiteral("--port"), QStringLiteral("9000"), QStringLiteral("--user"), QStringLiteral("admin"),
         QStringLiteral("--cameras"), QStringLiteral("1,3,5-7"), QStringLiteral("--from"),
         QStringLiteral("2026-03-04 05:06:07"), QStringLiteral("--to"), QStringLiteral("2026-03-04 05:16:07"),
         QStringLiteral("--output"), QStringLiteral("/tmp/site"), QStringLiteral("--split"), QStringLiteral("640")},
        &error, &help);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->port, 9000);
    EXPECT_EQ(options->cameras, 0b1110101u);
    EXPECT_EQ(options->from.seconds, 1772600767);
    EXPECT_EQ(options->from.flags, 0x80u);
    EXPECT_EQ(options->to.seconds, 1772600767 + 600);
    EXPECT_EQ(options->output, QStringLiteral("/tmp/site.qxi"));
    EXPECT_EQ(options->splitBytes, 640000000ull);
}

TEST(ExportCommandLine, RefusesWhatCannotBeRight)
{
    const QStringList base = {QStringLiteral("vidora-export"),
                              QStringLiteral("--address"),
                              QStringLiteral("u"),
                              QStringLiteral("--cameras"),
                              QStringLiteral("all"),
                              QStringLiteral("--from"),
                              QStringLiteral("2026-01-01 00:00:00"),
                              QStringLiteral("--to"),
                              QStringLiteral("2026-01-01 00:10:00"),
                              QStringLiteral("--output"),
                              QStringLiteral("x")};
    QString error, help;
    ASSERT_TRUE(ExportOptions::Parse(base, &error, &help)) << error.toStdString();
    const QStringList extras[] = {
        {QStringLiteral("--password"), QStringLiteral("secret")},
        {QStringLiteral("--cameras"), QStringLiteral("0")},
        {QStringLiteral("--cameras"), QStringLiteral("17")},
        {QStringLiteral("--cameras"), QStringLiteral("5-2")},
        {QStringLiteral("--from"), QStringLiteral("yesterday")},
        {QStringLiteral("--to"), QStringLiteral("2025-12-31 23:59:59")},
        {QStringLiteral("--split"), QStringLiteral("0")},
        {QStringLiteral("--port"), QStringLiteral("70000")},
    };
    for (const QStringList& extra : extras) {
        error.clear();
        EXPECT_FALSE(ExportOptions::Parse(base + extra, &error, &help)) << extra.join(u' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    help.clear();
    EXPECT_TRUE(ExportOptions::Parse({QStringLiteral("vidora-export"), QStringLiteral("--help")}, &error, &help));
    EXPECT_TRUE(help.contains(QStringLiteral("VIDORA_PASSWORD")));
}

TEST(ExportProgressText, FiguresAndBar)
{
    ExportProgress progress;
    progress.bytesWritten = 12500000;
    progress.bytesPerSecond = 3100000;
    progress.covered = 0.4;
    progress.secondsLeft = 32;
    EXPECT_EQ(ProgressText::Figures(progress),
              QStringLiteral("12.5 MB written, 3.1 MB/s, 40% of the range, about 0:32 left"));
    EXPECT_EQ(ProgressText::Bar(0.4, 10), QStringLiteral("[####------]"));
    EXPECT_EQ(ProgressText::Bar(1.5, 4), QStringLiteral("[####]"));
    progress.secondsLeft.reset();
    EXPECT_EQ(ProgressText::Figures(progress), QStringLiteral("12.5 MB written, 3.1 MB/s, 40% of the range"));
}
