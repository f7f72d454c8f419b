/*
 * Runs a unit with its audio switch on and checks the sound carried inside its pictures. Each of
 * four cameras sends its own tone at its own rate in IMA ADPCM blocks, and each block decodes
 * alone from its own header. Without the switch, no record carries sound. An AudioTrack fed an
 * activity event puts a beep in place of the tone at the start of the event's second. Decode is
 * the one path from a found audio block to PCM sample values for the tone checks.
 */
#include "audio/AudioRates.h"
#include "audio/ImaAdpcm.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/ToneCheck.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/VideoTestSession.h"
#include "unit/AudioTrack.h"
#include "unit/EventLog.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

constexpr quint32 ImageType = 6;

// The decoder starts from the predictor and step index in the block's own header, so no state
// carries over from the block before; the ADPCM output is turned into PCM sample values.
std::vector<double> Decode(const ImageRecordReader::AudioBlock& block)
{
    return PcmSamples(ImaAdpcm::DecodeBlock(block.samples, ImaAdpcm::StartState(block.predictor, block.stepIndex)));
}

} // namespace

TEST(UnitAudio, EachCameraCarriesItsOwnToneAtItsRate)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--fps", "10", "--audio"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    VideoTestSession s;
    ASSERT_TRUE(s.open(unit));
    // Mask 0xF asks for all four cameras, one bit per camera.
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0xF, 0}));
    // A second's pictures; the long limit is for slow (sanitized, loaded) runs.
    const QList<QByteArray> images = s.client.waitForCount(ImageType, 40, 60000);
    ASSERT_GE(images.size(), 40);

    // Samples are appended per camera byte in arrival order, so each camera's blocks form one
    // signal. rates keeps only the last block's rate field for each camera, and that is the one
    // checked below.
    QMap<int, std::vector<double>> sound;
    QMap<int, quint32> rates;
    for (const QByteArray& image : images) {
        const QByteArray record = Messages::ReadImage(Wire::MessageView(image, Wire::ByteOrder::Wire)).record;
        const auto fixed = ImageRecordReader::ReadFixedFields(record);
        ASSERT_TRUE(fixed.audioPresent());
        const auto block = ImageRecordReader::FindAudioBlock(record);
        ASSERT_TRUE(block.has_value());
        const int camera = fixed.cameraByte;
        rates[camera] = block->sampleRate;
        // Each block starts from its own header: decoded alone, blocks join into one tone.
        const std::vector<double> samples = Decode(*block);
        EXPECT_FALSE(samples.empty());
        sound[camera].insert(sound[camera].end(), samples.begin(), samples.end());
    }
    // Four distinct camera bytes must have sent sound; the loop then expects them to be 1 to 4.
    ASSERT_EQ(sound.size(), 4);
    const quint32 expectedRates[] = {8000, 11000, 22000, 44000};
    for (int camera = 1; camera <= 4; ++camera) {
        EXPECT_EQ(rates[camera], expectedRates[camera - 1]) << camera;
        // The raw rate field goes through AudioRates::OutputRate to get the sample rate the
        // frequency search works in.
        const int rate = AudioRates::OutputRate(rates[camera]);
        // Camera n's tone is 200 + 100 × n Hz, so 300 Hz for camera 1 up to 600 Hz for camera 4,
        // all inside the 150–1200 Hz search window; loudness above 3000 keeps a near-silent signal
        // from passing on a faint peak.
        EXPECT_EQ(DominantFrequency(sound[camera], rate, 150, 1200), 200 + 100 * camera) << camera;
        EXPECT_GT(Loudness(sound[camera]), 3000.0) << camera;
    }
}

TEST(UnitAudio, WithoutTheSwitchPicturesCarryNoSound)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    VideoTestSession s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x1, 0}));
    const QList<QByteArray> images = s.client.waitForCount(ImageType, 3);
    ASSERT_GE(images.size(), 3);
    for (const QByteArray& image : images) {
        const QByteArray record = Messages::ReadImage(Wire::MessageView(image, Wire::ByteOrder::Wire)).record;
        EXPECT_FALSE(ImageRecordReader::ReadFixedFields(record).audioPresent());
        EXPECT_FALSE(ImageRecordReader::FindAudioBlock(record).has_value());
    }
}

TEST(UnitAudio, AnActivityEventBeepsAtTheStartOfItsSecond)
{
    EventLog log;
    log.add(EventLog::Make(EventLog::ActivityType, 0, 2, 1, 5, "ACTIVITY"));
    AudioTrack track(&log);
    // One-second blocks of camera 2 (11,025 Hz) ending at 5.5 s and 6.5 s of the unit's clock.
    track.block(2, 0, 4500, 1000);
    // Only this second block's bytes are examined; the block before it is asked for first and its
    // result is dropped.
    const QByteArray first = track.block(2, 1000, 5500, 1000);
    const auto block = ImageRecordReader::FindAudioBlock(first);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->sampleRate, 11000u);
    const std::vector<double> samples = Decode(*block);
    ASSERT_NEAR(double(samples.size()), 11025.0, 2.0); // a second at 11,025 Hz, in whole pairs
    // The block covers 4.5 s .. 5.5 s: the beep sits in 5.0 s .. 5.15 s, the tone around it.
    const auto part = [&](double fromS, double toS) {
        // Maps seconds of the unit's clock to sample indices from the block's start at 4.5 s, for
        // example part(5.01, 5.14) takes samples 5622 to 7056. The largest end, (5.45 − 4.5) ×
        // 11025 = 10473, stays inside the 11025 samples asserted above.
        return std::vector<double>(samples.begin() + qsizetype((fromS - 4.5) * 11025),
                                   samples.begin() + qsizetype((toS - 4.5) * 11025));
    };
    // The slices stop short of the beep edges at 5.0 s and 5.15 s so each holds one sound only;
    // outside the beep, camera 2's usual 400 Hz tone must remain.
    EXPECT_EQ(DominantFrequency(part(5.01, 5.14), 11025, 150, 1500), AudioTrack::BeepHz);
    EXPECT_EQ(DominantFrequency(part(4.6, 4.95), 11025, 150, 1500), 400);
    EXPECT_EQ(DominantFrequency(part(5.2, 5.45), 11025, 150, 1500), 400);
}
