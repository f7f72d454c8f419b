// vidora-export writing Matroska and MP4 straight from the unit, and asking for the fast pace.
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "tests/export/ContainerTestSupport.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/VideoTestSession.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace ContainerTestSupport;

namespace {

// Message type passed to the viewer client's waitFor; a message of this type arriving is taken as
// proof that pictures are reaching the viewer.
constexpr quint32 ImageType = 6;
constexpr qint64 FramePeriodMs = 100; // the unit's ten pictures a second

// Each test gets a fresh unit with four cameras and its own temporary directory; the export
// program is started by RunExport against that unit's address and port.
class ContainerExportProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before the unit is started, so a machine without the FFmpeg tools skips the test
        // without launching a unit.
        if (!ToolsInstalled())
            GTEST_SKIP() << "ffprobe and ffmpeg (package ffmpeg) are needed to read the files back";
        unit = std::make_unique<RunningUnit>(QStringList{QStringLiteral("--cameras"), QStringLiteral("4"),
                                                         QStringLiteral("--user"), QStringLiteral("u:p")});
        ASSERT_TRUE(unit->ok()) << unit->error().toStdString();
    }
    // Flags every export in this file shares; tests append --format, --per-camera or --accelerate
    // with <<.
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
    // What the unit sends for the range: each camera's title and number of pictures.
    std::map<int, std::pair<QString, int>> camerasOf(qint32 from, qint32 to)
    {
        // std::map keeps cameras in ascending number, the same order the tests expect tracks in.
        std::map<int, std::pair<QString, int>> cameras;
        for (const QByteArray& payload : PayloadsOf(*unit, 0xF, from, to)) {
            const auto info = ImageRecord::ReadInfoBlock(payload);
            // Payloads without a readable information block count neither for the title nor for
            // the number of pictures.
            if (!info)
                continue;
            // Only the low six bits of the camera byte key the map; the tests then look cameras up
            // as 1 to 4.
            auto& [title, count] = cameras[info->cameraByte & 0x3F];
            // Set again on every picture, so the title of the camera's last picture is the one
            // kept.
            title = QString::fromLatin1(info->title).trimmed();
            ++count;
        }
        return cameras;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts from an empty
    // directory, which the Matroska test's file listing relies on.
    QTemporaryDir dir;
    std::unique_ptr<RunningUnit> unit;
};

// Each camera's pictures, one after the other at the unit's frame period from the first.
QList<qint64> Steady(int count)
{
    // For example count 3 gives {0, 100, 200}: the first picture sits at zero.
    QList<qint64> times;
    for (int i = 0; i < count; ++i)
        times << i * FramePeriodMs;
    return times;
}

} // namespace

TEST_F(ContainerExportProgram, MatroskaHoldsOneTrackPerCameraWithItsTitleAndTimes)
{
    // Ten minutes back on the unit's own clock, so the one-second range lies wholly in the past.
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const auto cameras = camerasOf(from, from + 1);
    // One entry per camera the unit was started with; a camera sending nothing in that second
    // would fail here rather than as a wrong track count.
    ASSERT_EQ(cameras.size(), 4u);
    const QString name = dir.filePath(QStringLiteral("site.mkv"));
    // The output has no extension; the name checked below, site.mkv, shows the program adds the
    // one for the chosen format.
    const ExportRun run = RunExport(arguments(dir.filePath(QStringLiteral("site")), from, from + 1)
                                    << QStringLiteral("--format") << QStringLiteral("mkv"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The program reports each written file on its error output, which is where the test looks.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("wrote ") + name)) << run.errors.toStdString();
    const QJsonObject probe = Probe(name);
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    ASSERT_EQ(streams.size(), 4);
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        const int index = stream.value(QStringLiteral("index")).toInt();
        const int camera = index + 1; // tracks in camera order
        SCOPED_TRACE(camera);
        EXPECT_EQ(stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString(),
                  cameras.at(camera).first);
        // Both the times and the number of decoded frames follow the count camerasOf found, at the
        // fixed frame period.
        EXPECT_EQ(PacketTimesMs(probe, index), Steady(cameras.at(camera).second));
        EXPECT_EQ(DecodedFrames(name, index), cameras.at(camera).second);
    }
    EXPECT_EQ(DecodeErrors(name), QString());
    // The directory holds nothing but the export: no hidden or leftover file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.mkv")});
}

TEST_F(ContainerExportProgram, PerCameraMp4GivesEachCameraItsFile)
{
    const qint32 from = UnitNowSeconds(*unit) - 600;
    const auto cameras = camerasOf(from, from + 1);
    const ExportRun run =
        RunExport(arguments(dir.filePath(QStringLiteral("site.mp4")), from, from + 1)
                  << QStringLiteral("--format") << QStringLiteral("mp4") << QStringLiteral("--per-camera"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const auto& [camera, expected] : cameras) {
        // The camera number is padded to two digits: camera 3 gives site-cam03.mp4 beside the
        // site.mp4 given as output.
        const QString name = dir.filePath(QStringLiteral("site-cam%1.mp4").arg(camera, 2, 10, QChar(u'0')));
        SCOPED_TRACE(name.toStdString());
        const QJsonObject probe = Probe(name);
        ASSERT_EQ(probe.value(QStringLiteral("streams")).toArray().size(), 1);
        // MP4 carries the track name as handler_name where Matroska has a title tag.
        EXPECT_EQ(probe.value(QStringLiteral("streams"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("tags"))
                      .toObject()
                      .value(QStringLiteral("handler_name"))
                      .toString(),
                  expected.first);
        EXPECT_EQ(DecodedFrames(name, 0), expected.second);
        // Only the number of packet times is compared here, not their values.
        EXPECT_EQ(PacketTimesMs(probe, 0).size(), expected.second);
    }
}

// While a viewer on this machine shows pictures, the unit keeps an export to the recording's pace and says
// so; --accelerate asks for the fast pace, which the unit gives and says.
TEST_F(ContainerExportProgram, AccelerateAsksForTheFastPaceWhileAViewerWatches)
{
    VideoTestSession viewer;
    // The viewer must be open and receiving before the export starts, since the pace note checked
    // below depends on it.
    ASSERT_TRUE(viewer.open(*unit));
    viewer.client.send(Messages::BuildLiveRequest(viewer.client.channelId(), {0xF, 0}));
    // Waiting for one picture makes sure the live stream is flowing, not just requested.
    ASSERT_TRUE(viewer.client.waitFor(ImageType).has_value());
    const qint32 from = UnitNowSeconds(*unit) - 600;

    // No --format and a .qxi name; this run only checks the pace note and the time taken.
    const ExportRun paced = RunExport(arguments(dir.filePath(QStringLiteral("paced.qxi")), from, from + 2));
    ASSERT_EQ(paced.exitCode, 0) << paced.errors.toStdString();
    EXPECT_TRUE(paced.errors.contains(QStringLiteral(
        "the unit sends at recording pace: a viewer shows pictures (--accelerate asks for the fast pace)")))
        << paced.errors.toStdString();
    // Three seconds of recording at the recording's pace take (nearly) three seconds.
    EXPECT_GE(paced.elapsedMs, 2000);

    // Clears what the viewer received so far, so the last check sees a picture sent after the fast
    // export, not one left from before.
    viewer.client.clearReceived();
    const ExportRun fast =
        RunExport(arguments(dir.filePath(QStringLiteral("fast.mkv")), from, from + 59)
                  << QStringLiteral("--accelerate") << QStringLiteral("--format") << QStringLiteral("mkv"));
    ASSERT_EQ(fast.exitCode, 0) << fast.errors.toStdString();
    // The newline ends the match, so the note must stop at "fast" with no reason added after it.
    EXPECT_TRUE(fast.errors.contains(QStringLiteral("the unit sends at fast\n"))) << fast.errors.toStdString();
    EXPECT_FALSE(fast.errors.contains(QStringLiteral("recording pace"))) << fast.errors.toStdString();
    // A minute of recording, far quicker than the minute the recording's pace would take.
    EXPECT_LT(fast.elapsedMs, 45000);
    // The viewer went on watching.
    EXPECT_TRUE(viewer.client.waitFor(ImageType).has_value());
}
