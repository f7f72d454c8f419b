#pragma once

#include "protocol/Versions.h"

#include <QtGlobal>

// Whether the unit of the session offers file export at all (the user's Export right is asked separately).
namespace ExportAvailability {

// From the first exporting version on, and not while the unit records at a long interval.
inline bool UnitExports(quint32 unitVersion, quint32 interval)
{
    return unitVersion >= Versions::FirstFileExportVersion && interval < Versions::NoFileExportInterval;
}

} // namespace ExportAvailability
