#include "audio/ImaAdpcm.h"

#include <algorithm>

namespace ImaAdpcm {

const std::array<int, MaxStepIndex + 1> StepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const std::array<int, 8> IndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};

State StartState(qint16 predictor, int stepIndex)
{
    // An out-of-range index is clamped: 200 gives 88 and -3 gives 0.
    return {predictor, std::clamp(stepIndex, 0, MaxStepIndex)};
}

qint16 DecodeNibble(State& state, quint8 nibble)
{
    nibble &= 0x0F;
    const int step = StepTable[size_t(state.stepIndex)];
    // The magnitude is step/8, plus step, step/2 and step/4 for bits 4, 2 and 1. Example: at index
    // 0 (step 7), nibble 5 gives 0+7+1 = 8, so the predictor rises by 8.
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    state.predictor = std::clamp(nibble & 8 ? state.predictor - diff : state.predictor + diff, -32768, 32767);
    // Bit 8 is only the sign, so the adjustment uses the low three bits. Nibble 5 moves the index
    // from 0 to 4.
    state.stepIndex = std::clamp(state.stepIndex + IndexAdjust[nibble & 7], 0, MaxStepIndex);
    return qint16(state.predictor);
}

QByteArray DecodeBlock(QByteArrayView adpcm, State state)
{
    // Two samples of two bytes each per input byte; empty input gives empty PCM.
    QByteArray pcm(adpcm.size() * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(pcm.data());
    const auto put = [&out](qint16 sample) {
        const auto bits = quint16(sample);
        *out++ = uchar(bits & 0xFF);
        *out++ = uchar(bits >> 8);
    };
    for (const char byte : adpcm) {
        put(DecodeNibble(state, quint8(uchar(byte) >> 4)));
        put(DecodeNibble(state, quint8(uchar(byte) & 0x0F)));
    }
    return pcm;
}

quint8 EncodeNibble(State& state, int sample)
{
    const int step = StepTable[size_t(state.stepIndex)];
    int delta = sample - state.predictor;
    quint8 nibble = 0;
    if (delta < 0) {
        nibble = 8;
        delta = -delta;
    }
    // The magnitude bits, largest first, as the decoder adds them back.
    int part = step;
    // Example: step 7, predictor 0, sample 8. Delta 8 ≥ 7 sets bit 4 and leaves 1. 1 < 3 leaves
    // bit 2 clear, and 1 ≥ 1 sets bit 1, so the nibble is 5 and decodes back to 8.
    for (quint8 bit = 4; bit != 0; bit >>= 1) {
        if (delta >= part) {
            nibble |= bit;
            delta -= part;
        }
        part >>= 1;
    }
    // The state moves through the decoder itself, so the encoder's predictor matches the one the
    // decoder will rebuild, and the rounding error does not build up.
    DecodeNibble(state, nibble);
    return nibble;
}

} // namespace ImaAdpcm
