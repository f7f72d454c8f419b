#pragma once

#include "diagnostics/DebugLog.h"

#include <QString>

// Developer trace lines of the transports (dropped datagrams, empty handler slots, request traces): they
// go through the one sink like every line, at the general level.
inline void WriteSystemDebugLine(const QString& text)
{
    WriteDebugLine(Diagnostics::General, text);
}
