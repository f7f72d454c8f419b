#pragma once

#include <QtGlobal>

// The output rate for an audio block's sample-rate field: 11000, 22000 and 44000 stand for the CD family's
// 11,025, 22,050 and 44,100 Hz; every other value (8000 included) plays at 8,000 Hz.
namespace AudioRates {

inline constexpr int DefaultRate = 8000;

int OutputRate(quint32 blockRate);

} // namespace AudioRates
