/*
 * Reports whether the --silent-after moment has passed; false while options, state or the start
 * time are unset, or when silentAfterSeconds is negative.
 */
#include "unit/UnitContext.h"

#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

bool UnitContext::silent() const
{
    return options && state && options->silentAfterSeconds >= 0 && startedMs &&
           state->clock().elapsedMs() - *startedMs > qint64(options->silentAfterSeconds) * 1000;
}
