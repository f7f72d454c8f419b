#pragma once

#include <QtGlobal>

// The longest silence a unit announces for a channel (its connect reply's interval, in seconds) decides
// when a dead connection is given up. Taken as sent, a value far out of range would keep a dead session
// or export open for days (100,000 s is more than a day); the watchdogs use it within these bounds and log
// when they had to bound it.
namespace SilenceLimit {

inline constexpr quint32 MinSeconds = 1;
inline constexpr quint32 MaxSeconds = 300;

constexpr quint32 Bounded(quint32 announced)
{
    return announced < MinSeconds ? MinSeconds : (announced > MaxSeconds ? MaxSeconds : announced);
}

} // namespace SilenceLimit
