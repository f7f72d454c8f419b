#include "unit/UnitContext.h"

#include "unit/UnitOptions.h"

bool UnitContext::silent() const
{
    return options && options->silentAfterSeconds >= 0 && started.isValid() &&
           started.hasExpired(qint64(options->silentAfterSeconds) * 1000);
}
