#pragma once

#include "protocol/SilenceWatchdog.h"

#include <QString>
#include <optional>

// Which limit the no-picture watchdog applies: the unit's own, a custom value typed by the operator
// (read at every tick), or none.
class ImageTimeoutOption
{
public:
    enum Mode
    {
        UseDefault,
        UseCustom,
        Ignore
    };

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // The custom time-out box's text, kept up to date as the operator types; read at every tick.
    void setCustomText(const QString& text) { m_customText = text; }

    // The limit for this tick, logging the override; nothing when the watchdog is to be skipped.
    std::optional<quint32> limit(quint32 unitLimit) const;

    static constexpr quint32 DefaultCustomSeconds = 40;

private:
    Mode m_mode = UseDefault;
    QString m_customText = QString::number(DefaultCustomSeconds);
};
