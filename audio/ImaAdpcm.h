#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <array>

// The IMA ADPCM codec of the audio blocks: four bits per sample, high nibble first. The viewer decodes
// (one block at a time, from the state the block's header gives); the simulated unit encodes.
namespace ImaAdpcm {

inline constexpr int MaxStepIndex = 88;

// The standard's 89 step sizes and the index adjustment for nibble magnitudes 0 to 7.
extern const std::array<int, MaxStepIndex + 1> StepTable;
extern const std::array<int, 8> IndexAdjust;

struct State
{
    int predictor = 0; // -32768 .. 32767
    int stepIndex = 0; // 0 .. MaxStepIndex
};

// The starting state a block's header gives. The step index is a byte from the network: one outside the
// table is held at its last entry.
State StartState(qint16 predictor, int stepIndex);

// Decodes one nibble (its low four bits) and returns the sample, which is also the new predictor.
qint16 DecodeNibble(State& state, quint8 nibble);
// Decodes every byte, high nibble first, into 16-bit little-endian PCM: four bytes per input byte.
QByteArray DecodeBlock(QByteArrayView adpcm, State state);

// The nibble that brings the predictor closest to `sample`; updates the state as the decoder will.
quint8 EncodeNibble(State& state, int sample);

} // namespace ImaAdpcm
