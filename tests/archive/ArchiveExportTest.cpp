/*
 * Runs the export tool against a unit served by this test process. It then checks, from either
 * file of the split result, that the scanner and the index read back exactly the pictures the unit
 * records. A second test checks that live pictures carry their own milliseconds. RunExport waits
 * for the tool to exit before any archive file is opened, so the checks only see finished files.
 * The expected pictures are rebuilt from the fixed 33 ms period, not read back from the unit.
 */
#include "archive/ArchiveIndex.h"
#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestApplication.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/VideoTestSession.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Formats a Unix second count as UTC text for the tool's --from and --to options, so the text does
// not change with the test machine's time zone.
QString TimeText(qint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Runs vidora-export to its end while this process serves the unit; its exit code, or -1.
int RunExport(const QStringList& arguments, QString* errors)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password matches the "u:p" user each test's unit is started with, and it reaches the
    // tool through the environment rather than its arguments.
    env.insert(QStringLiteral("VIDORA_PASSWORD"), QStringLiteral("p"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VIDORA_EXPORT_BINARY), arguments);
    if (!process.waitForStarted(5000))
        return -1;
    // With stdin closed, the tool reads end of input at once if it ever asks for input, instead of
    // waiting on this test.
    process.closeWriteChannel();
    WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
    // Still running after a minute: the tool is killed and reaped so no child outlives the test,
    // and the result is -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash also gives -1, so only a normal exit with code 0 can pass the test's check.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// One picture as the test compares it; the defaulted equality and the printer below let EXPECT_EQ
// compare whole lists and print the items that differ.
struct Picture
{
    int camera = 0;
    qint64 timeMs = 0;
    QByteArray title;
    friend bool operator==(const Picture&, const Picture&) = default;
};

std::ostream& operator<<(std::ostream& out, const Picture& p)
{
    return out << "{camera " << p.camera << " at " << p.timeMs << " \"" << p.title.constData() << "\"}";
}

} // namespace

// An export of three cameras at 30 pictures a second (every 33 ms, so a second holds 30 or 31 of them at
// moments that spreading could not guess), split into files of a megabyte: read from any of its
// files, the archive holds exactly the pictures the unit sent, each at its moment to the millisecond.
TEST(ArchiveOfAnExport, HoldsExactlyThePicturesTheUnitSentToTheMillisecond)
{
    EnsureApplication();
    QTemporaryDir dir;
    RunningUnit unit({"--cameras", "3", "--fps", "30", "--user", "u:p"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    // Ten minutes before the unit's clock, so the requested span lies wholly in the unit's past.
    const qint32 from = qint32(unit.unit().state().nowMs() / 1000) - 600;
    // The expected pictures run through the last millisecond of `to`, so the span covers three
    // whole seconds.
    const qint32 to = from + 2;
    const QString base = dir.filePath(QStringLiteral("site"));
    QString errors;
    const int exitCode = RunExport(
        {QStringLiteral("--address"), unit.address().toString(), QStringLiteral("--port"), QString::number(unit.port()),
         QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--cameras"), QStringLiteral("1-3"),
         QStringLiteral("--from"), TimeText(from), QStringLiteral("--to"), TimeText(to), QStringLiteral("--output"),
         base, QStringLiteral("--split"), QStringLiteral("1"), QStringLiteral("--no-progress")},
        &errors);
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    const QString first = base + QStringLiteral(".qxi");
    // With --split 1 the export must spill into a second file whose name ends in 0001.
    ASSERT_TRUE(QFileInfo::exists(first + QStringLiteral("0001"))) << "the export was not split";

    // The unit records a picture of every camera every 33 ms from the first such moment of the span, cameras
    // in ascending order at each moment.
    constexpr qint64 Period = 33;
    // Rounds the span's first millisecond up to a multiple of 33: for 1000 ms, (1000 + 32) / 33 =
    // 31, and 31 × 33 = 1023.
    const qint64 start = (qint64(from) * 1000 + Period - 1) / Period * Period;
    std::vector<Picture> expected;
    for (qint64 t = start; t <= qint64(to) * 1000 + 999; t += Period)
        for (int camera = 1; camera <= 3; ++camera)
            expected.push_back({camera, t, "Camera " + QByteArray::number(camera)});

    // The same series must open whether it is given the first file or its 0001 part.
    for (const QString& given : {first, first + QStringLiteral("0001")}) {
        SCOPED_TRACE(given.toStdString());
        auto series = std::make_shared<ArchiveSeries>();
        ASSERT_TRUE(series->open(given)) << series->errorString().toStdString();
        EXPECT_GE(series->partCount(), 2);
        std::vector<Picture> found;
        ArchiveScanner scanner(*series);
        ArchiveRecord record;
        bool allTimed = true;
        while (scanner.next(record)) {
            found.push_back({record.camera, record.timeMs, record.title.toByteArray()});
            // Every record must say its milliseconds were given, not spread over the second.
            allTimed = allTimed && record.millisecondsGiven;
        }
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(allTimed);
        EXPECT_EQ(scanner.skippedBytes(), 0);

        ArchiveIndex index(series);
        EXPECT_EQ(index.firstMs(), expected.front().timeMs);
        EXPECT_EQ(index.lastMs(), expected.back().timeMs);
        EXPECT_EQ(index.cameras(), (QList<int>{1, 2, 3}));
        index.indexAll();
        // Every moment holds one picture per camera, so camera 2 has exactly a third of the list.
        EXPECT_EQ(index.pictureCount(2), qsizetype(expected.size() / 3));
        // expected[30] is camera 1 at moment 10 (30 / 3, counting from 0). Adding 32 ms lands one
        // millisecond before the next moment, so the last picture of camera 2 at or before that
        // time is still from moment 10.
        const qint64 between = expected[30].timeMs + Period - 1;
        const auto picture = index.pictureAt(2, between);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->timeMs, expected[30].timeMs);
    }
}

// The unit stamps the pictures it streams the same way: each carries its moment to the millisecond.
TEST(UnitPictureTimes, StreamedPicturesCarryTheirMilliseconds)
{
    EnsureApplication();
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--fps", "30"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    VideoTestSession s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x2, 0}));
    const QList<QByteArray> images = s.client.waitForCount(6, 10);
    ASSERT_GE(images.size(), 10);
    const qint64 now = unit.unit().state().nowMs();
    qint64 previous = 0;
    for (const QByteArray& image : images) {
        // Unwraps each image message to its record, then reads the info block's whole seconds and
        // the separate milliseconds from that record.
        const QByteArray record = Messages::ReadImage(Wire::MessageView(image, Wire::ByteOrder::Wire)).record;
        const auto info = ImageRecord::ReadInfoBlock(record);
        const auto milliseconds = ImageRecord::ReadMilliseconds(record);
        ASSERT_TRUE(info && milliseconds);
        // Seconds times 1000 plus milliseconds: second 5 with 40 ms gives 5040.
        const qint64 moment = qint64(info->time.seconds) * 1000 + *milliseconds;
        // Each live picture must be stamped within two seconds of the unit's clock as read after
        // the pictures arrived.
        EXPECT_LE(std::abs(moment - now), 2000);
        EXPECT_GT(moment, previous) << "each picture a moment later";
        previous = moment;
    }
}
