// vidora-export convert: archives exported from vidora-unit into Matroska and MP4, read back with ffprobe.
#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "tests/export/ContainerTestSupport.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace ContainerTestSupport;

namespace {

// One camera's title and picture times, as read from the archives.
struct CameraPictures
{
    QString title;
    QList<qint64> timesMs; // on the unit's clock
};

// What the archives hold, camera by camera, as the archive reader finds it.
std::map<int, CameraPictures> PicturesOf(const QStringList& archives, qint64* firstMs)
{
    std::map<int, CameraPictures> cameras;
    *firstMs = -1;
    for (const QString& archive : archives) {
        ArchiveSeries series;
        // Any archive that will not open makes the whole answer empty, with firstMs left wherever
        // it stood.
        if (!series.open(archive))
            return {};
        ArchiveScanner scanner(series);
        ArchiveRecord record;
        // Times are appended in the order the scanner gives them, archive after archive as listed.
        while (scanner.next(record)) {
            CameraPictures& pictures = cameras[record.camera];
            // Overwritten by every record, so a camera keeps its last record's title.
            pictures.title = QString::fromLatin1(record.title.toByteArray()).trimmed();
            pictures.timesMs << record.timeMs;
            // The earliest time over every archive and camera; it stays -1 when no record is
            // found.
            if (*firstMs < 0 || record.timeMs < *firstMs)
                *firstMs = record.timeMs;
        }
    }
    return cameras;
}

// Each test starts a unit with three cameras and has its own temporary directory; archives are
// first exported from the unit, then converted.
class Convert : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ToolsInstalled())
            GTEST_SKIP() << "ffprobe and ffmpeg (package ffmpeg) are needed to read the files back";
        unit = std::make_unique<RunningUnit>(QStringList{QStringLiteral("--cameras"), QStringLiteral("3"),
                                                         QStringLiteral("--user"), QStringLiteral("u:p")});
        ASSERT_TRUE(unit->ok()) << unit->error().toStdString();
    }
    // An export of the range into `name` (split into parts of one megabyte with `split`).
    void exportTo(const QString& name, qint32 from, qint32 to, bool split = false)
    {
        QStringList args{QStringLiteral("--address"),    unit->address().toString(),
                         QStringLiteral("--port"),       QString::number(unit->port()),
                         QStringLiteral("--user"),       QStringLiteral("u"),
                         QStringLiteral("--cameras"),    QStringLiteral("all"),
                         QStringLiteral("--from"),       TimeText(from),
                         QStringLiteral("--to"),         TimeText(to),
                         QStringLiteral("--output"),     name,
                         QStringLiteral("--no-progress")};
        if (split)
            args << QStringLiteral("--split") << QStringLiteral("1");
        const ExportRun run = RunExport(args);
        // A failed ASSERT here returns only from exportTo; the calling test goes on.
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    // Every camera a track with its title, every picture a frame at its time from the first, all decoded.
    void expectHolds(const QString& file, const std::map<int, CameraPictures>& cameras, qint64 firstMs, bool mp4)
    {
        const QJsonObject probe = Probe(file);
        const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
        // One stream per camera and no more.
        ASSERT_EQ(streams.size(), qsizetype(cameras.size()));
        int index = 0;
        // The map runs in ascending camera number and the stream index counts along with it, so
        // the i-th camera must be stream i.
        for (const auto& [camera, pictures] : cameras) {
            SCOPED_TRACE(camera);
            const QJsonObject tags = streams.at(index).toObject().value(QStringLiteral("tags")).toObject();
            // MP4 carries the name as handler_name, Matroska as a title tag.
            EXPECT_EQ(tags.value(mp4 ? QStringLiteral("handler_name") : QStringLiteral("title")).toString(),
                      pictures.title);
            QList<qint64> expected;
            for (const qint64 ms : pictures.timesMs)
                expected << ms - firstMs;
            EXPECT_EQ(PacketTimesMs(probe, index), expected);
            EXPECT_EQ(DecodedFrames(file, index), pictures.timesMs.size());
            ++index;
        }
        EXPECT_EQ(DecodeErrors(file), QString());
    }
    // Puts the convert subcommand ahead of the given arguments.
    ExportRun convert(const QStringList& args) { return RunExport(QStringList{QStringLiteral("convert")} + args); }

    QTemporaryDir dir;
    std::unique_ptr<RunningUnit> unit;
};

} // namespace

// A split archive named by one of its parts is converted as one; MP4 as well as Matroska.
TEST_F(Convert, ASplitArchiveBecomesOneFileWithEveryPictureAtItsTime)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const QString archive = dir.filePath(QStringLiteral("site.qxi"));
    // Exported in parts of one megabyte; the part named with 0001 appended must exist for the
    // conversion below.
    exportTo(archive, from, from + 19, true);
    ASSERT_TRUE(QFile::exists(archive + QStringLiteral("0001")));
    qint64 firstMs = 0;
    const auto cameras = PicturesOf({archive}, &firstMs);
    ASSERT_EQ(cameras.size(), 3u);
    for (const bool mp4 : {false, true}) {
        const QString out = dir.filePath(mp4 ? QStringLiteral("site.mp4") : QStringLiteral("site.mkv"));
        // Only that part's name is given, yet the expectations come from the whole series read
        // above, so the conversion must take in every part.
        const ExportRun run = convert({archive + QStringLiteral("0001"), QStringLiteral("-o"), out});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The counts in this note are matched as text; changing the range or the number of cameras
        // changes them.
        EXPECT_TRUE(run.errors.contains(QStringLiteral("converted 600 pictures of 3 camera(s) into 1 file(s)")))
            << run.errors.toStdString();
        expectHolds(out, cameras, firstMs, mp4);
    }
}

// Archives given out of order are joined in time order, the gap between them kept.
TEST_F(Convert, SeveralArchivesAreJoinedInTimeOrder)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const QString early = dir.filePath(QStringLiteral("early.qxi"));
    const QString late = dir.filePath(QStringLiteral("late.qxi"));
    exportTo(early, from, from + 1);
    exportTo(late, from + 5, from + 6);
    qint64 firstMs = 0;
    // The expected times span both archives, so the five-second gap between them must survive the
    // join.
    const auto cameras = PicturesOf({early, late}, &firstMs);
    const QString out = dir.filePath(QStringLiteral("joined.mkv"));
    // Given late before early; the output must still start at the early archive's first picture.
    const ExportRun run = convert({late, early, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    expectHolds(out, cameras, firstMs, false);
}

// A disk that fills mid-way leaves nothing behind; damaged bytes are passed over and said; bad input is refused.
TEST_F(Convert, FailuresLeaveNoFileAndDamageIsPassedOver)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const QString archive = dir.filePath(QStringLiteral("site.qxi"));
    exportTo(archive, from, from + 9);

    const QString out = dir.filePath(QStringLiteral("full.mkv"));
    // With the extra settings passed to RunExport, the conversion must stop with exit code 4 and
    // say that no file was written.
    const ExportRun full =
        RunExport({QStringLiteral("convert"), archive, QStringLiteral("-o"), out}, QStringLiteral("p"), {}, 64 * 1024);
    EXPECT_EQ(full.exitCode, 4) << full.errors.toStdString();
    EXPECT_TRUE(full.errors.contains(QStringLiteral("no file written"))) << full.errors.toStdString();
    // Nothing of full.mkv is left: the directory holds only the archive.
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("site.qxi")});

    // Garbage between two records in the middle of the archive.
    QByteArray bytes = TestFiles::Read(archive);
    // The search starts at the middle of the file, so the inserted bytes fall between two records
    // rather than before the first.
    const qsizetype between = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3), bytes.size() / 2);
    ASSERT_GT(between, 0);
    // Five thousand bytes are pushed in ahead of the match, leaving every record itself intact.
    bytes.insert(between, QByteArray(5000, '\x5a'));
    const QString damaged = dir.filePath(QStringLiteral("damaged.qxi"));
    ASSERT_TRUE(TestFiles::Write(damaged, bytes));
    // The output name has no extension; the check below reads d.mkv, the default format's name.
    const ExportRun run = convert({damaged, QStringLiteral("-o"), dir.filePath(QStringLiteral("d"))});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("damaged byte(s) skipped"))) << run.errors.toStdString();
    // The damaged archive still converts into a file FFmpeg decodes without complaint.
    EXPECT_EQ(DecodeErrors(dir.filePath(QStringLiteral("d.mkv"))), QString());

    // Arguments the program must refuse, with their exit codes: 1 for no input, no output or an
    // unknown format, 8 for an archive that does not exist, 4 for an output already there; that
    // last case needs the d.mkv written by the conversion above.
    const struct
    {
        QStringList args;
        int exitCode;
    } refused[] = {
        {{QStringLiteral("-o"), out}, 1},
        {{archive}, 1},
        {{archive, QStringLiteral("-o"), out, QStringLiteral("--format"), QStringLiteral("avi")}, 1},
        {{dir.filePath(QStringLiteral("missing.qxi")), QStringLiteral("-o"), out}, 8},
        {{archive, QStringLiteral("-o"), dir.filePath(QStringLiteral("d.mkv"))}, 4}, // exists, no --overwrite
    };
    for (const auto& r : refused) {
        const ExportRun bad = convert(r.args);
        EXPECT_EQ(bad.exitCode, r.exitCode) << r.args.join(u' ').toStdString() << ": " << bad.errors.toStdString();
    }
}
