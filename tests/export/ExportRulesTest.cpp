/*
 * Unit tests for the export program's rules: archive naming and splitting, ArchiveFile writes and
 * their commit, checks on exported pictures, bounds on announced silence, date and time fields,
 * command-line parsing and progress text. Most tests drive one component through a table of cases
 * and tag each failed expectation with that case's name or input. The ArchiveFile tests build
 * files in a QTemporaryDir and list it with TestFiles, so they see exactly what stays on disk
 * after a commit, a discard or an object dropped without a commit.
 */
#include "export/ArchiveFiles.h"
#include "export/ExportCommandLine.h"
#include "export/ExportPayloadCheck.h"
#include "export/ExportTimes.h"
#include "export/ExportWorkflow.h"
#include "export/ProgressText.h"
#include "protocol/ImageRecord.h"
#include "protocol/SilenceLimit.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Only a last path component without a dot gets .qxi; the /tmp/dir.d/site case shows that a dot in
// a folder name does not count as an extension.
TEST(ArchiveNames, DefaultExtensionOnlyWhenTheNameHasNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"site", "site.qxi"},     {"/tmp/exports/site", "/tmp/exports/site.qxi"}, {"site.qxi", "site.qxi"},
        {"site.bin", "site.bin"}, {"/tmp/dir.d/site", "/tmp/dir.d/site.qxi"},
    };
    for (const auto& [typed, used] : cases)
        EXPECT_EQ(ArchiveFiles::WithDefaultExtension(QString::fromUtf8(typed)), QString::fromUtf8(used)) << typed;
}

// The number keeps only its last four digits: 12345 gives site.qxi2345, the same suffix that 2345
// gets under this rule.
TEST(ArchiveNames, SplitFilesAppendTheLastFourDigitsOfTheirNumber)
{
    const std::pair<int, const char*> cases[] = {
        {1, "site.qxi0001"}, {2, "site.qxi0002"}, {42, "site.qxi0042"}, {9999, "site.qxi9999"}, {12345, "site.qxi2345"},
    };
    for (const auto& [sequence, name] : cases)
        EXPECT_EQ(ArchiveFiles::SplitName(QStringLiteral("site.qxi"), sequence), QString::fromUtf8(name)) << sequence;
}

// Item texts are compared exactly, padding included, down to the trailing blank of the fifth;
// NeverSplitBytes is the NEVER choice's 8000 megabytes in decimal bytes, 8000 × 1000000.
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

TEST(ArchiveFileWrites, AFullDiskFailsThePayloadThatDoesNotFitNamesWhyAndKeepsNothing)
{
    QTemporaryDir dir;
    ArchiveFile file;
    // Writes past 10 bytes fail: the first 6-byte payload fits, and the second would reach 12, so
    // it is refused whole with the device-full message.
    file.failAfterBytes = 10;
    ASSERT_TRUE(file.create(dir.filePath(QStringLiteral("a.qxi"))));
    EXPECT_TRUE(file.write("123456"));
    EXPECT_FALSE(file.write("789012"));
    EXPECT_EQ(file.errorString(), QStringLiteral("No space left on device"));
    // After discard the folder is empty, so the 6 bytes already accepted are not kept either.
    file.discard();
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{});
}

// An earlier export of the same name in four files (site.qxi, 0001 to 0003) and a 0005 behind a gap, which
// only a new export that reaches 0004 takes for part of its series; the new export has `parts` files.
TEST(ArchiveFileWrites, OnlyACompleteExportReplacesTheOldPartsAndRemovesTheStaleHigherOnes)
{
    const struct
    {
        const char* name;
        int parts;
        bool complete;
        const char* expected; // file:contents, in name order
    } cases[] = {
        {"two parts complete", 2, true, "site.qxi:new0 site.qxi0001:new1 site.qxi0005:other"},
        {"five parts complete", 5, true,
         "site.qxi:new0 site.qxi0001:new1 site.qxi0002:new2 site.qxi0003:new3 site.qxi0004:new4"},
        {"one part complete", 1, true, "site.qxi:new0 site.qxi0005:other"},
        {"two parts failed", 2, false,
         "site.qxi:old0 site.qxi0001:old1 site.qxi0002:old2 site.qxi0003:old3 site.qxi0005:other"},
    };
    // Each case gets a fresh folder with the old series rebuilt: site.qxi, 0001 to 0003, and 0005
    // behind the missing 0004.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("site.qxi"));
        ASSERT_TRUE(TestFiles::Write(base, "old0"));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(TestFiles::Write(ArchiveFiles::SplitName(base, i), "old" + QByteArray::number(i)));
        ASSERT_TRUE(TestFiles::Write(ArchiveFiles::SplitName(base, 5), "other"));
        {
            ArchiveFile file;
            ASSERT_TRUE(file.create(base)) << c.name;
            // Part 0 goes into the base name and part i > 0 into SplitName(base, i) after
            // startPart; parts = 5 therefore writes site.qxi and 0001 to 0004, and that makes 0005
            // part of an unbroken series.
            for (int i = 0; i < c.parts; ++i) {
                if (i > 0) {
                    ASSERT_TRUE(file.startPart(ArchiveFiles::SplitName(base, i))) << c.name;
                }
                ASSERT_TRUE(file.write("new" + QByteArray::number(i))) << c.name;
                // Nothing of the new export is seen under a final name while it runs.
                EXPECT_EQ(TestFiles::Read(base), QByteArray("old0")) << c.name;
            }
            // On commit, old parts above the new series are removed only while their numbers run
            // on without a gap. With two parts, 0002 and 0003 go and 0005 stays; with five, 0005
            // is overwritten.
            if (c.complete) {
                ASSERT_TRUE(file.commit()) << c.name << file.errorString().toStdString();
            }
            // Otherwise the export is abandoned: the object goes without a commit.
        }
        // Entries come in name order, the order of the expected strings, each as name:contents.
        QStringList found;
        for (const QString& name : TestFiles::Entries(dir.path()))
            found << name + QLatin1Char(':') + QString::fromLatin1(TestFiles::Read(dir.filePath(name)));
        EXPECT_EQ(found.join(u' ').toStdString(), std::string(c.expected)) << c.name;
    }
}

TEST(ExportPayloadChecks, OnlyWholePicturesOfTheRequestedCamerasAndSpanInTimeOrderPass)
{
    // A stand-in JPEG: start marker, the JFIF segment every unit's encoder writes, data, end marker.
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    // jpeg is 222 bytes: its 20-byte header, 200 filler bytes and the 2-byte end marker.
    jpeg += QByteArray(200, 'x') + QByteArray("\xFF\xD9", 2);
    // Builds a complete record for one camera at a whole second, with a zero fraction.
    const auto picture = [&](int camera, qint32 seconds) {
        ImageRecord::PictureInfo info;
        info.time = UnitClock::UnitTime{seconds, 0};
        info.cameraByte = quint8(camera);
        return ImageRecord::BuildRecord(jpeg, info);
    };
    // The span is inclusive at both ends: the cases accept 1000 and 1020 and refuse 999 and 1021.
    constexpr qint32 from = 1000, to = 1020;
    using V = ExportPayloadCheck::Verdict;
    const QByteArray good = picture(1, from);
    const struct
    {
        const char* name;
        QList<QByteArray> payloads;
        V last; // verdict of the last payload; all before it pass
    } cases[] = {
        {"in order, cameras interleaved",
         {picture(1, from), picture(3, from), picture(1, from + 1), picture(3, to)},
         V::Accepted},
        {"the first and the last second", {picture(1, from), picture(1, to)}, V::Accepted},
        {"with the POS text bit", {picture(1 | ImageRecord::PosTextCameraBit, from)}, V::Accepted},
        {"cut short", {good, good.left(good.size() / 2)}, V::Damaged},
        {"not a picture", {good, QByteArray(300, '\0')}, V::Damaged},
        {"empty", {QByteArray()}, V::Damaged},
        {"no information block", {jpeg}, V::Damaged},
        {"a camera not asked for", {good, picture(2, from)}, V::OtherCamera},
        {"camera 0", {picture(0, from)}, V::OtherCamera},
        {"camera beyond the mask's bits", {picture(63, from)}, V::OtherCamera},
        {"a second before the span", {picture(1, from - 1)}, V::OutsideSpan},
        {"a second after the span", {good, picture(1, to + 1)}, V::OutsideSpan},
        {"an hour after the span", {good, picture(1, to + 3600)}, V::OutsideSpan},
        {"earlier than the one before", {picture(1, from + 5), picture(3, from + 4)}, V::OutOfOrder},
    };
    for (const auto& c : cases) {
        ExportPayloadCheck check;
        // Mask 0b101 holds cameras 1 and 3, camera n at bit n - 1, so camera 2 is refused; camera
        // 0 has no bit, and neither has 63 in a 32-bit mask.
        check.start(0b101, from, to);
        // Every payload before the last must pass, so each case tests one verdict after a valid
        // prefix; a failure here gives the prefix index.
        for (qsizetype i = 0; i + 1 < c.payloads.size(); ++i)
            ASSERT_EQ(check.check(c.payloads[i]), V::Accepted) << c.name << " payload " << i;
        EXPECT_EQ(check.check(c.payloads.last()), c.last) << c.name;
        // Each refusing verdict must have a non-empty FailureText.
        if (c.last != V::Accepted) {
            EXPECT_FALSE(ExportPayloadCheck::FailureText(c.last).isEmpty()) << c.name;
        }
    }

    // The span covered is that of the pictures accepted.
    ExportPayloadCheck check;
    check.start(0b1, from, to);
    // Before any picture is accepted there is no first second.
    EXPECT_FALSE(check.firstSeconds());
    for (qint32 t : {from + 2, from + 2, from + 7})
        ASSERT_EQ(check.check(picture(1, t)), V::Accepted);
    // The refused picture at to + 50 changes nothing: pictures stays 3 and lastSeconds stays from
    // + 7. The two pictures at from + 2 both count.
    EXPECT_EQ(check.check(picture(1, to + 50)), V::OutsideSpan);
    EXPECT_EQ(check.pictures(), 3);
    EXPECT_EQ(check.firstSeconds(), from + 2);
    EXPECT_EQ(check.lastSeconds(), from + 7);
}

TEST(ExportPayloadChecks, AStreamRepeatingOneMomentIsStoppedAtTheMostARecordingHolds)
{
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    ImageRecord::PictureInfo info;
    info.time = UnitClock::UnitTime{500, 0};
    info.cameraByte = 2;
    // same and other differ only in their camera byte.
    const QByteArray same = ImageRecord::BuildRecord(jpeg, info);
    info.cameraByte = 1;
    const QByteArray other = ImageRecord::BuildRecord(jpeg, info);
    ExportPayloadCheck check;
    // The span is the single second 500, with cameras 1 and 2 asked for.
    check.start(0b11, 500, 500);
    // Another camera's pictures of that moment count for that camera only.
    for (int i = 0; i < ExportPayloadCheck::MostPicturesPerCameraSecond; ++i) {
        ASSERT_EQ(check.check(same), ExportPayloadCheck::Verdict::Accepted) << i;
        ASSERT_EQ(check.check(other), ExportPayloadCheck::Verdict::Accepted) << i;
    }
    // The limit counts per camera and second. Camera 1's interleaved pictures do not use up camera
    // 2's count, yet the next copy from camera 2 after MostPicturesPerCameraSecond is TooMany.
    EXPECT_EQ(check.check(same), ExportPayloadCheck::Verdict::TooMany);
}

TEST(SilenceLimits, AnAnnouncedIntervalIsBoundedToSaneSeconds)
{
    // Bounded keeps values between 1 and 300: 0 becomes 1, and 301, 100000 and the largest quint32
    // become 300.
    const std::pair<quint32, quint32> cases[] = {
        {0, 1}, {1, 1}, {30, 30}, {300, 300}, {301, 300}, {100000, 300}, {0xFFFFFFFFu, 300},
    };
    for (const auto& [announced, used] : cases)
        EXPECT_EQ(SilenceLimit::Bounded(announced), used) << announced;
}

TEST(ExportTimes, FieldsAreReadInTheSystemsDateOrder)
{
    using ExportTimes::DateOrder;
    // Only the order of day, month and year in a format decides the result; widths and separators
    // do not, as M/d/yy and dd/MM/yyyy show.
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
    // Each order takes the same moment there and back: TimeFromFields reads a two-digit year, and
    // DateField writes two digits with slashes, even for YMD.
    for (const auto& c : cases) {
        EXPECT_EQ(ExportTimes::TimeFromFields(QStringLiteral("05:06:07"), QString::fromUtf8(c.date), c.order), moment)
            << c.date;
        EXPECT_EQ(ExportTimes::DateField(moment, c.order), QString::fromUtf8(c.date));
    }
    EXPECT_EQ(ExportTimes::TimeField(moment), QStringLiteral("05:06:07"));
}

TEST(ExportTimes, InvalidMomentsAreRefused)
{
    // Each case breaks one field: hour 24, minute 60, day 32, day 29 of month 2 in year 26, month
    // 13, and a non-digit in the hour.
    const std::pair<const char*, const char*> cases[] = {
        {"24:00:00", "01/01/26"}, {"12:60:00", "01/01/26"}, {"12:00:00", "32/01/26"},
        {"12:00:00", "29/02/26"}, {"12:00:00", "01/13/26"}, {"1_:00:00", "01/01/26"},
    };
    for (const auto& [time, date] : cases)
        EXPECT_FALSE(
            ExportTimes::TimeFromFields(QString::fromUtf8(time), QString::fromUtf8(date), ExportTimes::DateOrder::DMY))
            << time << " " << date;
    // Day 29 of month 2 is accepted in year 28, so leap years are taken into account.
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
    // 1,3,5-7 sets bits 0, 2, 4, 5 and 6, which gives 0b1110101.
    EXPECT_EQ(options->cameras, 0b1110101u);
    EXPECT_EQ(options->from.seconds, 1772600767);
    EXPECT_EQ(options->from.flags, 0x80u);
    // The ten minutes between --from and --to are 600 seconds.
    EXPECT_EQ(options->to.seconds, 1772600767 + 600);
    EXPECT_EQ(options->output, QStringLiteral("/tmp/site.qxi"));
    // --split counts decimal megabytes: 640 gives 640000000 bytes.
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
    // base is a complete, valid command, so each extra below adds exactly one fault to it.
    const auto all = ExportOptions::Parse(base, &error, &help);
    ASSERT_TRUE(all) << error.toStdString();
    // "all" is the unit's cameras, known once it answers: the mask that stands for them.
    EXPECT_EQ(all->cameras, quint32(ExportWorkflow::AllUnitCameras));
    // Refused: a password on the command line, cameras 0 and 17, the reversed range 5-2, an
    // unreadable time, --to before --from, split 0 and a port above 65535.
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
        // Each refusal must also fill error.
        EXPECT_FALSE(error.isEmpty());
    }
    help.clear();
    // --help alone, without the required options, still parses and fills help, which has to name
    // VIDORA_PASSWORD.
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
    // Bytes are shown as decimal megabytes with one decimal place (12500000 as 12.5 MB), covered
    // 0.4 as 40%, and 32 seconds as minutes and seconds, 0:32.
    EXPECT_EQ(ProgressText::Figures(progress),
              QStringLiteral("12.5 MB written, 3.1 MB/s, 40% of the range, about 0:32 left"));
    // 0.4 of a width of 10 gives 4 hashes and 6 dashes inside brackets; a fraction above 1 gives a
    // full bar of the given width.
    EXPECT_EQ(ProgressText::Bar(0.4, 10), QStringLiteral("[####------]"));
    EXPECT_EQ(ProgressText::Bar(1.5, 4), QStringLiteral("[####]"));
    // Without secondsLeft the time-left clause and its comma are left out.
    progress.secondsLeft.reset();
    EXPECT_EQ(ProgressText::Figures(progress), QStringLiteral("12.5 MB written, 3.1 MB/s, 40% of the range"));
}
