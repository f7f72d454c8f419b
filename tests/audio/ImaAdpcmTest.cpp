/*
 * Checks IMA ADPCM decoding one nibble and one block at a time, the clamping of a start state, and
 * an encoded tone that round-trips to the same tone. It also checks which block sample rates map
 * to which output rate.
 */
#include "audio/ImaAdpcm.h"

#include "audio/AudioRates.h"
#include "tests/support/ToneCheck.h"

#include <gtest/gtest.h>

namespace {

// Reads little-endian 16-bit samples; a trailing odd byte is dropped.
std::vector<qint16> Samples(const QByteArray& pcm)
{
    std::vector<qint16> out;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        out.push_back(qFromLittleEndian<qint16>(pcm.constData() + i));
    return out;
}

} // namespace

TEST(ImaAdpcm, ByteSevenFromRestDecodesToZeroThenElevenAndLeavesStepIndexEight)
{
    ImaAdpcm::State state = ImaAdpcm::StartState(0, 0);
    // At index 0 the step is 7. Nibble 0 adds 7 >> 3 = 0, and its index step of minus one is held
    // at 0.
    EXPECT_EQ(ImaAdpcm::DecodeNibble(state, 0x0), 0);
    EXPECT_EQ(state.stepIndex, 0);
    // Nibble 7 gives 0 + 7 + 3 + 1 = 11 and raises the index by eight.
    EXPECT_EQ(ImaAdpcm::DecodeNibble(state, 0x7), 11);
    EXPECT_EQ(state.stepIndex, 8);

    // The high nibble decodes first, so byte 0x07 yields 0 and then 11.
    const QByteArray pcm = ImaAdpcm::DecodeBlock(QByteArray("\x07", 1), ImaAdpcm::StartState(0, 0));
    EXPECT_EQ(Samples(pcm), (std::vector<qint16>{0, 11}));
}

TEST(ImaAdpcm, NibbleVectors)
{
    struct Case
    {
        int predictor;
        int stepIndex;
        quint8 nibble;
        int sample;
        int nextIndex;
    };
    // step 16 at index 8; step 32767 at index 88.
    const Case cases[] = {
        {0, 8, 0x8, -2, 7},            // sign, magnitude 0: minus step >> 3, index down one
        {100, 8, 0x8, 98, 7},          //
        {0, 8, 0x4, 18, 10},           // step + step >> 3
        {0, 8, 0xC, -18, 10},          //
        {0, 8, 0x7, 30, 16},           // 2 + 16 + 8 + 4
        {32760, 50, 0x4, 32767, 52},   // step 876: 32760 + 985 held at 32767
        {-32760, 50, 0xC, -32768, 52}, // and at -32768
        {0, 88, 0x7, 32767, 88},       // the index never passes 88
        {0, 0, 0x3, 4, 0},             // step 7: 0 + 3 + 1, and the index never below 0
        {0, 0, 0x8, 0, 0},             // step 7 >> 3 = 0
    };
    for (const Case& c : cases) {
        // Built directly, so this state skips the clamping that StartState applies.
        ImaAdpcm::State state{c.predictor, c.stepIndex};
        EXPECT_EQ(ImaAdpcm::DecodeNibble(state, c.nibble), c.sample)
            << c.predictor << " " << c.stepIndex << " " << int(c.nibble);
        EXPECT_EQ(state.stepIndex, c.nextIndex) << c.predictor << " " << c.stepIndex << " " << int(c.nibble);
    }
}

TEST(ImaAdpcm, PredictorPlusOneHundredHeldAtTop)
{
    // Step 73 (index 24) and nibble 5: a diff of 9 + 73 + 18 = 100.
    ImaAdpcm::State state{32760, 24};
    EXPECT_EQ(ImaAdpcm::DecodeNibble(state, 0x5), 32767);
}

TEST(ImaAdpcm, BlockOfNBytesGivesTwoNSamplesInFourNBytes)
{
    // Each byte holds two nibbles and each gives one 16-bit sample, so n bytes become 4n bytes of
    // PCM, and an empty block stays empty.
    for (const int n : {0, 1, 7, 1000, 16384}) {
        const QByteArray adpcm(n, '\x5a');
        EXPECT_EQ(ImaAdpcm::DecodeBlock(adpcm, ImaAdpcm::StartState(0, 0)).size(), 4 * n) << n;
    }
}

TEST(ImaAdpcm, StateStartsAfreshWithEveryBlockAndAStepIndexOutsideTheTableIsHeld)
{
    const QByteArray adpcm("\x77\x77\x77", 3);
    EXPECT_EQ(ImaAdpcm::DecodeBlock(adpcm, ImaAdpcm::StartState(0, 0)),
              ImaAdpcm::DecodeBlock(adpcm, ImaAdpcm::StartState(0, 0)));
    // The index is clamped to 0..88, while the predictor is kept as given.
    EXPECT_EQ(ImaAdpcm::StartState(-5, 200).stepIndex, 88);
    EXPECT_EQ(ImaAdpcm::StartState(-5, 200).predictor, -5);
    EXPECT_EQ(ImaAdpcm::StartState(0, -3).stepIndex, 0);
}

TEST(ImaAdpcm, EncodedToneDecodesBackToTheSameTone)
{
    constexpr int Rate = 8000;
    ImaAdpcm::State encoder;
    // This copy is taken before encoding, so decoding starts from the same state the encoder did.
    const ImaAdpcm::State start = encoder;
    QByteArray adpcm;
    // Each pass packs two samples into one byte. Rate / 2 gives 4000 samples, half a second of
    // tone in 2000 bytes.
    for (int i = 0; i < Rate / 2; i += 2) {
        const auto sample = [](int n) {
            return int(8000 * std::sin(2 * std::numbers::pi * 440.0 * n / Rate));
        };
        const quint8 high = ImaAdpcm::EncodeNibble(encoder, sample(i));
        const quint8 low = ImaAdpcm::EncodeNibble(encoder, sample(i + 1));
        // The first sample goes in the high nibble, the order in which DecodeBlock reads it back.
        adpcm.append(char((high << 4) | low));
    }
    const std::vector<double> decoded = PcmSamples(ImaAdpcm::DecodeBlock(adpcm, start));
    EXPECT_EQ(DominantFrequency(decoded, Rate, 200, 1500), 440);
    EXPECT_GT(Loudness(decoded), 4000.0);
}

TEST(AudioRates, BlockRatesChooseTheOutputRate)
{
    // Only 11000, 22000 and 44000 map to their standard rates. Every other block rate here, even
    // 11025 itself, gives 8000.
    const std::pair<quint32, int> cases[] = {{11000, 11025}, {22000, 22050}, {44000, 44100}, {8000, 8000},
                                             {16000, 8000},  {0, 8000},      {11025, 8000}};
    for (const auto& [block, output] : cases)
        EXPECT_EQ(AudioRates::OutputRate(block), output) << block;
}
