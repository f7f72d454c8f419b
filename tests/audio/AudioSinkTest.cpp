// The real sound path: the player's QAudioSink on a PulseAudio null sink (started by this executable's
// main), its monitor recorded with parec and the loudest frequency measured.
#include "audio/AudioPlayer.h"
#include "protocol/ImageRecordReader.h"
#include "tests/audio/NullSink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ToneCheck.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/WaitFor.h"
#include "unit/AudioTrack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int BlockMs = 100;

// Feeds camera `camera`'s sound as the unit sends it, one block every BlockMs, for `ms` milliseconds
// of real time, the way the display thread hands over the blocks of arriving pictures.
void Play(AudioPlayer& player, int camera, int ms, int* peak = nullptr)
{
    AudioTrack track;
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (clock.elapsed() < ms) {
        if (clock.elapsed() >= sent) {
            const QByteArray segment = track.block(camera, sent, sent, BlockMs);
            const auto block = ImageRecordReader::FindAudioBlock(segment);
            ASSERT_TRUE(block.has_value());
            player.feed()->SetSampleRate(block->sampleRate);
            player.feed()->PlayAdpcmBlock(block->samples, block->stepIndex, block->predictor);
            sent += BlockMs;
        }
        if (peak)
            *peak = std::max(*peak, player.feed()->queue().size());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The loudest frequency of the last second the monitor recorded (what was still queued from before the
// recording began has played by then).
int RecordedTone(const QByteArray& pcm, double* loudness)
{
    std::vector<double> samples = PcmSamples(pcm);
    if (samples.size() > size_t(NullSink::MonitorRate))
        samples.erase(samples.begin(), samples.end() - NullSink::MonitorRate);
    *loudness = Loudness(samples);
    return samples.empty() ? 0 : DominantFrequency(samples, NullSink::MonitorRate, 150, 1500);
}

class AudioSink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestNullSink().ok())
            GTEST_SKIP() << "no PulseAudio null sink: " << TestNullSink().whyNot.toStdString();
    }
};

} // namespace

TEST_F(AudioSink, EachCameraIsHeardAtItsOwnToneThroughTheDefaultOutput)
{
    AudioPlayer player;
    ASSERT_TRUE(player.Open());
    // Camera 1 plays at 8,000 Hz, camera 2 at 11,025 and camera 3 at 22,050: the output follows the rate.
    for (const int camera : {1, 2, 3}) {
        SCOPED_TRACE(camera);
        MonitorRecording monitor;
        ASSERT_TRUE(monitor.started()) << "parec (package pulseaudio-utils) did not start";
        int peak = 0;
        // Long enough for what the previous camera left queued (at most sixteen blocks) to play out first.
        Play(player, camera, 3500, &peak);
        EXPECT_EQ(player.outputRate(), camera == 1 ? 8000 : camera == 2 ? 11025 : 22050);
        double loudness = 0;
        EXPECT_NEAR(RecordedTone(monitor.stop(), &loudness), AudioTrack::ToneHz(camera), 3);
        EXPECT_GT(loudness, 1000.0);
        EXPECT_LE(peak, 16);
    }
    EXPECT_LE(player.feed()->queue().peakSize(), 16);
}

TEST_F(AudioSink, MutedPlayerIsSilent)
{
    AudioPlayer player;
    ASSERT_TRUE(player.Open());
    player.setMuted(true);
    MonitorRecording monitor;
    ASSERT_TRUE(monitor.started());
    Play(player, 2, 2000);
    double loudness = -1;
    RecordedTone(monitor.stop(), &loudness);
    EXPECT_GE(loudness, 0.0) << "nothing recorded";
    EXPECT_LT(loudness, 50.0);
    // Unmuted, the same player is heard again.
    player.setMuted(false);
    MonitorRecording again;
    Play(player, 2, 2000);
    RecordedTone(again.stop(), &loudness);
    EXPECT_GT(loudness, 1000.0);
}

TEST_F(AudioSink, TheQueueNeverHoldsMoreThanSixteenBlocks)
{
    AudioPlayer player;
    ASSERT_TRUE(player.Open());
    AudioTrack track;
    int accepted = 0;
    // Forty blocks at once, faster than any output plays them: the seventeenth and later are not heard.
    for (int i = 0; i < 40; ++i) {
        const QByteArray segment = track.block(1, i * BlockMs, i * BlockMs, BlockMs);
        const auto block = ImageRecordReader::FindAudioBlock(segment);
        ASSERT_TRUE(block.has_value());
        accepted += player.feed()->PlayAdpcmBlock(block->samples, block->stepIndex, block->predictor) ? 1 : 0;
    }
    EXPECT_EQ(accepted, 16);
    EXPECT_EQ(player.feed()->queue().peakSize(), 16);
    EXPECT_EQ(player.feed()->queue().refused(), 24);
    // And they drain as they play.
    EXPECT_TRUE(WaitFor([&] { return player.feed()->queue().size() == 0; }, 10000));
}

#ifdef VIDORA_BINARY
// The whole path: vidora-unit --audio, the viewer started with the AUDIO switch showing camera 2 in full
// view, and what the default output plays is camera 2's tone.
TEST_F(AudioSink, TheViewerWithTheAudioSwitchPlaysTheFullViewCamerasTone)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    UnitChildProcess unit({QStringLiteral("--cameras"), QStringLiteral("4"), QStringLiteral("--fps"),
                           QStringLiteral("10"), QStringLiteral("--audio"), QStringLiteral("--user"),
                           QStringLiteral("demo:demo"), QStringLiteral("--quiet")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const QString debugPath = work.filePath(QStringLiteral("debug.txt"));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // PULSE_SERVER: the tests' server
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIDORA_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("VIDORA_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VIDORA_DEBUG_FILE"), debugPath);
    env.insert(QStringLiteral("VIDORA_DIALOG_ANSWER"), QStringLiteral("yes"));
    env.insert(QStringLiteral("VIDORA_BROADCAST_ADDRESS"), QStringLiteral("127.255.255.255"));
    viewer.setProcessEnvironment(env);
    viewer.start(QStringLiteral(VIDORA_BINARY),
                 {QStringLiteral("LIVE"), unit.endpoint(), QStringLiteral("2"), QStringLiteral("0"),
                  QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("AUDIO")});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    const auto debug = [&] {
        QFile file(debugPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(WaitFor([&] { return debug().contains(QStringLiteral("Login State set : LOGGED IN")); }, 30000))
        << debug().right(2000).toStdString();
    // Pictures and their sound have time to arrive before the recording.
    QElapsedTimer settle;
    settle.start();
    WaitFor([&] { return settle.elapsed() > 1500; }, 3000);
    MonitorRecording monitor;
    ASSERT_TRUE(monitor.started());
    WaitFor([&] { return settle.elapsed() > 4000; }, 5000);
    const QByteArray pcm = monitor.stop();
    viewer.terminate();
    EXPECT_TRUE(viewer.waitForFinished(15000));
    double loudness = 0;
    EXPECT_NEAR(RecordedTone(pcm, &loudness), AudioTrack::ToneHz(2), 3);
    EXPECT_GT(loudness, 500.0);
    EXPECT_FALSE(debug().contains(QStringLiteral("no sound output device")));
}

// No sound device: one log line, pictures as ever, and the program ends when asked.
TEST(AudioWithoutDevice, OneLogLineAndSilence)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString tracePath = work.filePath(QStringLiteral("trace.jsonl"));
    UnitChildProcess unit({QStringLiteral("--cameras"), QStringLiteral("1"), QStringLiteral("--fps"),
                           QStringLiteral("10"), QStringLiteral("--audio"), QStringLiteral("--interval"),
                           QStringLiteral("3"), QStringLiteral("--user"), QStringLiteral("demo:demo"),
                           QStringLiteral("--trace"), tracePath, QStringLiteral("--quiet")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const QString debugPath = work.filePath(QStringLiteral("debug.txt"));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + work.filePath(QStringLiteral("no-server")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIDORA_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("VIDORA_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VIDORA_DEBUG_FILE"), debugPath);
    env.insert(QStringLiteral("VIDORA_STATS_FILE"), work.filePath(QStringLiteral("stats.json")));
    env.insert(QStringLiteral("VIDORA_DIALOG_ANSWER"), QStringLiteral("yes"));
    env.insert(QStringLiteral("VIDORA_BROADCAST_ADDRESS"), QStringLiteral("127.255.255.255"));
    viewer.setProcessEnvironment(env);
    viewer.start(QStringLiteral(VIDORA_BINARY),
                 {QStringLiteral("LIVE"), unit.endpoint(), QStringLiteral("1"), QStringLiteral("0"),
                  QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("AUDIO")});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    const auto debug = [&] {
        QFile file(debugPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Pictures with sound arrive: the unit has sent twenty, and the viewer has taken a keep-alive the unit
    // sent after them on the same connection.
    const auto sentImages = [&] {
        QFile trace(tracePath);
        return trace.open(QIODevice::ReadOnly) ? trace.readAll().count("\"name\":\"Image\"") : 0;
    };
    const auto keepAlives = [&] {
        return debug().count(QStringLiteral("\tNudge OK received\n"));
    };
    ASSERT_TRUE(WaitFor([&] { return sentImages() >= 20; }, 30000)) << debug().right(2000).toStdString();
    const qsizetype before = keepAlives();
    ASSERT_TRUE(WaitFor([&] { return keepAlives() > before; }, 30000)) << debug().right(2000).toStdString();
    viewer.terminate();
    ASSERT_TRUE(viewer.waitForFinished(15000));
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_EQ(debug().count(QStringLiteral("Audio : no sound output device, audio is not played")), 1);
    QFile stats(work.filePath(QStringLiteral("stats.json")));
    ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
    const QJsonObject counts = QJsonDocument::fromJson(stats.readAll()).object();
    EXPECT_GE(counts.value(QStringLiteral("pictures_received")).toInteger(), 20);
    EXPECT_GT(counts.value(QStringLiteral("pictures_decoded")).toInteger(), 0);
}
#endif
