/*
 * Only 11000, 22000 and 44000 get their exact CD-family rate; any other value, zero included,
 * gives DefaultRate.
 */
#include "audio/AudioRates.h"

namespace AudioRates {

int OutputRate(quint32 blockRate)
{
    switch (blockRate) {
    case 11000:
        return 11025;
    case 22000:
        return 22050;
    case 44000:
        return 44100;
    default:
        return DefaultRate;
    }
}

} // namespace AudioRates
