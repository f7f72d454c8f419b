#include "session/SilenceWatchdog.h"

#include "diagnostics/DebugLog.h"

std::optional<quint32> ImageTimeoutOption::limit(quint32 unitLimit) const
{
    switch (m_mode) {
    case Ignore:
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("MaxMsgTimeout Disabled"));
        return std::nullopt;
    case UseCustom: {
        const QString text = m_customText.trimmed();
        bool ok = false;
        const quint32 value = text.toUInt(&ok, 10);
        // A box that does not hold a decimal number keeps the watchdog on the unit's own limit.
        if (!ok)
            return unitLimit;
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("MaxMsgTimeout Overidden with ") + QString::number(value));
        return value;
    }
    case UseDefault:
        break;
    }
    return unitLimit;
}
