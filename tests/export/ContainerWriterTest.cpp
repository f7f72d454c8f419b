/*
 * Tests the pieces of container export on their own, then ContainerWriter's Matroska and MP4 files
 * as ffprobe and ffmpeg read them. PictureGeometry is checked for the frame size it reads from a
 * record and the sample aspect it picks, PictureTimes for the times it hands to its callback. The
 * Shots table drives the writer tests: RecordOf builds each shot's record, TimesOf gives the
 * packet times expected for a camera, and StreamTitled finds a stream by type and track name. The
 * writer fixture skips when the tools are missing and captures the log so a passed-over picture
 * can be looked for.
 */
#include "export/container/ContainerWriter.h"

#include "export/container/ContainerMetadata.h"
#include "export/container/PictureGeometry.h"
#include "export/container/PictureTimes.h"
#include "tests/export/ContainerTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ContainerTestSupport;

namespace {

constexpr qint64 T0 = 1765000000LL * 1000; // a whole second on the unit's clock

struct Shot
{
    int camera;
    qint64 atMs; // after T0
};

// Two cameras of different shapes, a moment they share, a gap of one and a half seconds.
const Shot Shots[] = {{1, 0}, {2, 0}, {1, 100}, {1, 200}, {2, 500}, {1, 1700}, {2, 1750}, {1, 1800}};

// Camera 1 is 704 x 288 and carries sound when asked; camera 2 is 352 x 288 and never does, so the
// format test finds a single audio stream, Front door's.
QByteArray RecordOf(const Shot& shot, bool sound)
{
    return shot.camera == 1 ? Record(1, {704, 288}, T0 + shot.atMs, "Front door", sound)
                            : Record(2, {352, 288}, T0 + shot.atMs, "Yard");
}

// For camera 1 this gives {0, 100, 200, 1700, 1800}, for camera 2 {0, 500, 1750}, in milliseconds
// after T0, which is also the time of the first pictures.
QList<qint64> TimesOf(int camera)
{
    QList<qint64> times;
    for (const Shot& shot : Shots)
        if (shot.camera == camera)
            times << shot.atMs;
    return times;
}

QJsonObject StreamTitled(const QJsonObject& probe, const QString& type, const QString& title)
{
    for (const QJsonValue& value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
        // A title tag is used when present, otherwise handler_name, so one lookup serves Matroska
        // and MP4.
        const QString name =
            tags.value(QStringLiteral("title")).toString(tags.value(QStringLiteral("handler_name")).toString());
        if (stream.value(QStringLiteral("codec_type")).toString() == type && name == title)
            return stream;
    }
    // An empty object when nothing matches; callers assert it is not empty before reading from it.
    return {};
}

class ContainerWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ToolsInstalled())
            GTEST_SKIP() << "ffprobe and ffmpeg (package ffmpeg) are needed to read the files back";
    }
    QTemporaryDir dir;
    // Collects log messages during the test, so the message for the passed-over picture can be
    // looked for.
    LogCapture log;
};

} // namespace

TEST(PictureGeometry, FrameSizeComesFromTheFrameHeaderAndDamageGivesNothing)
{
    for (const QSize size : {QSize(704, 288), QSize(352, 288), QSize(704, 576), QSize(176, 144)}) {
        const QByteArray record = Record(1, size, T0, "x");
        EXPECT_EQ(PictureGeometry::FrameSize(record), std::optional<QSize>(size));
        // Cut inside the segments before the frame header: its length runs past the bytes.
        EXPECT_EQ(PictureGeometry::FrameSize(QByteArrayView(record).first(60)), std::nullopt);
    }
    // Text that is no picture and two six-byte fragments all give nullopt rather than a size.
    EXPECT_EQ(PictureGeometry::FrameSize(QByteArray("not a picture")), std::nullopt);
    EXPECT_EQ(PictureGeometry::FrameSize(QByteArray("\xFF\xD8\xFF\xE0\x00\x01", 6)), std::nullopt);
    EXPECT_EQ(PictureGeometry::FrameSize(QByteArray("\xFF\xD8\xFF\xDA\x00\x02", 6)), std::nullopt);
}

TEST(PictureGeometry, SampleAspectShowsEachPictureAtItsTrueShape)
{
    // Each size paired with the sample aspect that makes it show as 4:3.
    const struct
    {
        QSize size;
        PictureGeometry::Ratio aspect;
    } cases[] = {
        {{704, 288}, {59, 108}}, // a PAL field: each line stands for two
        {{704, 576}, {59, 54}},  {{352, 288}, {59, 54}},
        {{352, 144}, {59, 108}}, {{704, 240}, {5, 11}}, // an NTSC field
        {{704, 480}, {10, 11}},  {{352, 240}, {10, 11}},
    };
    // Worked for the first cases: 704 x 59 / 108 = 384.6 shown columns over 288 lines is 1.335,
    // and 352 x 59 / 54 gives the same 384.6, so both PAL shapes match; 704 x 10 / 11 = 640 over
    // 480 is exactly 4:3.
    for (const auto& c : cases) {
        EXPECT_EQ(PictureGeometry::SampleAspect(c.size), c.aspect) << c.size.width() << "x" << c.size.height();
        // 704 x 288 at 59/108 shows as 4:3 within the standard's pixel shape.
    }
}

TEST(PictureTimes, PicturesWithoutMillisecondsAreSpreadOverTheirSecond)
{
    QList<qint64> times;
    QList<QByteArray> order;
    // The callback keeps each record handed on with the time given to it, and returns true for
    // every one.
    PictureTimes spread([&](QByteArrayView record, qint64 ms) {
        order << record.toByteArray();
        times << ms;
        return true;
    });
    // Camera 1: four pictures in second 10, one in 11; camera 2 gives its milliseconds.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(spread.add(QByteArray::number(i), 1, 10, std::nullopt));
    ASSERT_TRUE(spread.add("m", 2, 10, 640));
    ASSERT_TRUE(spread.add("4", 1, 11, std::nullopt));
    // Camera 2's picture, with its own milliseconds, comes out first as 10640; camera 1's four
    // second-10 pictures follow, spread 1000 / 4 = 250 ms apart from 10000; the second-11 picture
    // is still held at this point.
    EXPECT_EQ(times, (QList<qint64>{10640, 10000, 10250, 10500, 10750}));
    // flush hands on the held second-11 picture; alone in its second, it gets 11000.
    ASSERT_TRUE(spread.flush());
    EXPECT_EQ(times.last(), 11000);
    EXPECT_EQ(order.last(), QByteArray("4"));
}

// The files as FFmpeg reads them: one track per camera named after it, every picture at its time, the true
// shape, the unit and span as metadata, the sound in Matroska; every frame decodes.
TEST_F(ContainerWriterTest, TracksTimesShapesAndTitlesAsFfprobeReadsThem)
{
    // The same records go through both formats, each into its own file.
    for (const ContainerFormat format : {ContainerFormat::Matroska, ContainerFormat::Mp4}) {
        const bool mkv = format == ContainerFormat::Matroska;
        SCOPED_TRACE(mkv ? "mkv" : "mp4");
        const QString name = dir.filePath(mkv ? QStringLiteral("a.mkv") : QStringLiteral("a.mp4"));
        ContainerWriter::Options options;
        options.format = format;
        // The unit name and a one-second span come out as the format tags checked below.
        options.metadata = ContainerMetadata::Of(QStringLiteral("Shop 12"), T0 / 1000, T0 / 1000 + 1);
        ContainerWriter writer(name, options);
        writer.expectCameras(0b11);
        for (const Shot& shot : Shots)
            ASSERT_TRUE(writer.add(RecordOf(shot, true), T0 + shot.atMs));
        // A damaged record is passed over, the rest goes on.
        ASSERT_TRUE(writer.add(QByteArray(3000, 'x'), T0 + 1900));
        ASSERT_TRUE(writer.finish()) << writer.errorString().toStdString();
        // All eight shots are written.
        EXPECT_EQ(writer.picturesWritten(), qint64(std::size(Shots)));
        EXPECT_EQ(writer.picturesSkipped(), 1);
        EXPECT_FALSE(log.texts().filter(QStringLiteral("picture passed over")).isEmpty());
        // One file holds both cameras when perCamera is not set.
        EXPECT_EQ(writer.fileNames(), QStringList{name});

        const QJsonObject probe = Probe(name);
        const QJsonObject front = StreamTitled(probe, QStringLiteral("video"), QStringLiteral("Front door"));
        const QJsonObject yard = StreamTitled(probe, QStringLiteral("video"), QStringLiteral("Yard"));
        ASSERT_FALSE(front.isEmpty());
        ASSERT_FALSE(yard.isEmpty());
        EXPECT_EQ(front.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mjpeg"));
        EXPECT_EQ(front.value(QStringLiteral("width")).toInt(), 704);
        EXPECT_EQ(front.value(QStringLiteral("height")).toInt(), 288);
        // These match what PictureGeometry::SampleAspect gives for 704 x 288 and 352 x 288 above.
        EXPECT_EQ(front.value(QStringLiteral("sample_aspect_ratio")).toString(), QStringLiteral("59:108"));
        EXPECT_EQ(yard.value(QStringLiteral("sample_aspect_ratio")).toString(), QStringLiteral("59:54"));
        const int frontIndex = front.value(QStringLiteral("index")).toInt();
        const int yardIndex = yard.value(QStringLiteral("index")).toInt();
        // Times equal TimesOf because both cameras' first pictures fall at T0, so the file's clock
        // starts there.
        EXPECT_EQ(PacketTimesMs(probe, frontIndex), TimesOf(1));
        EXPECT_EQ(PacketTimesMs(probe, yardIndex), TimesOf(2));
        EXPECT_EQ(DecodedFrames(name, frontIndex), TimesOf(1).size());
        EXPECT_EQ(DecodedFrames(name, yardIndex), TimesOf(2).size());
        EXPECT_EQ(DecodeErrors(name), QString());
        // Matroska spells tag names in capitals.
        const QJsonObject tags =
            probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
        const auto tag = [&tags](const char* key) {
            const QString name = QString::fromLatin1(key);
            // The lower-case name is tried first, then the upper-case one.
            return tags.value(name).toString(tags.value(name.toUpper()).toString());
        };
        EXPECT_EQ(tag("unit"), QStringLiteral("Shop 12"));
        EXPECT_EQ(tag("span"), QStringLiteral("2025-12-06 05:46:40 to 2025-12-06 05:46:41"));
        // Only camera 1's records carry sound, so this is the only audio stream.
        const QJsonObject sound = StreamTitled(probe, QStringLiteral("audio"), QStringLiteral("Front door"));
        // Matroska keeps the samples as PCM; MP4, which has no PCM, as lossless ALAC.
        EXPECT_EQ(sound.value(QStringLiteral("codec_name")).toString(),
                  mkv ? QStringLiteral("pcm_s16le") : QStringLiteral("alac"));
        // ffprobe reports the sample rate as a string.
        EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("8000"));
    }
}

TEST_F(ContainerWriterTest, EachCameraGetsItsOwnFileOnRequest)
{
    ContainerWriter::Options options;
    options.perCamera = true;
    ContainerWriter writer(dir.filePath(QStringLiteral("site.mkv")), options);
    for (const Shot& shot : Shots)
        ASSERT_TRUE(writer.add(RecordOf(shot, false), T0 + shot.atMs));
    ASSERT_TRUE(writer.finish());
    // The per-camera names put -cam and the two-digit camera number before the extension of the
    // name given.
    const QString one = dir.filePath(QStringLiteral("site-cam01.mkv"));
    const QString two = dir.filePath(QStringLiteral("site-cam02.mkv"));
    EXPECT_EQ(writer.fileNames(), (QStringList{one, two}));
    // Times stay those of the whole export, so the files play side by side.
    EXPECT_EQ(PacketTimesMs(Probe(one), 0), TimesOf(1));
    EXPECT_EQ(PacketTimesMs(Probe(two), 0), TimesOf(2));
}

// A disk that fills half-way leaves no half file, and the file of that name from before stays as it was.
TEST_F(ContainerWriterTest, AFailureMidWriteLeavesNoHalfFile)
{
    for (const ContainerFormat format : {ContainerFormat::Matroska, ContainerFormat::Mp4}) {
        const QString name =
            dir.filePath(format == ContainerFormat::Mp4 ? QStringLiteral("b.mp4") : QStringLiteral("b.mkv"));
        // A file already at the target name, which the failed write must leave untouched.
        ASSERT_TRUE(TestFiles::Write(name, "earlier"));
        ContainerWriter::Options options;
        options.format = format;
        ContainerWriter writer(name, options);
        // Writing stops with an error after 40000 bytes; the text checked below is the one a full
        // disk gives.
        writer.failAfterBytes = 40000;
        writer.expectCameras(0b11);
        bool ok = true;
        // Up to twenty rounds of the eight shots, each round 2000 ms later so times keep rising;
        // the first failing add stops the loop, and finish is then not called.
        for (int round = 0; ok && round < 20; ++round)
            for (const Shot& shot : Shots)
                ok = ok && writer.add(RecordOf(shot, false), T0 + round * 2000 + shot.atMs);
        ok = ok && writer.finish();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(writer.errorString().contains(QStringLiteral("No space left on device")))
            << writer.errorString().toStdString();
        // The earlier file is unchanged, and no .part file is left beside it.
        EXPECT_EQ(TestFiles::Read(name), QByteArray("earlier"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")),
                  QStringList{});
        QFile::remove(name);
    }
}
