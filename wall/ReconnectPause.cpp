/*
 * Returns the stored pause and stores the next one, doubled and capped.
 */
#include "wall/ReconnectPause.h"

#include <algorithm>

int ReconnectPause::next()
{
    const int pause = m_nextSeconds;
    // Starting from 1 this gives 1, 2, 4, 8, 16, then 30 on every later call.
    m_nextSeconds = std::min(pause * 2, LongestSeconds);
    return pause;
}
