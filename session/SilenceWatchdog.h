#pragma once

#include <QString>
#include <functional>
#include <optional>

// Counts the seconds a channel has been silent, five at a time, and reports when the silence exceeds the
// channel's limit. The video channel's no-picture watchdog and the data channel's watchdog are two of these.
class SilenceWatchdog
{
public:
    explicit SilenceWatchdog(QString linePrefix) : m_linePrefix(std::move(linePrefix)) {}

    void reset() { m_seconds = 0; }
    quint32 seconds() const { return m_seconds; }

    // A five-second tick against the given limit. Returns true when the limit is less than the silence so
    // far (the caller drops the connection); otherwise logs the progress and counts on.
    bool tick(quint32 limit);

    static constexpr quint32 TickSeconds = 5;

private:
    QString m_linePrefix; // "MaxMsgTimeout = " or "DataMaxMsgTimeout = "
    quint32 m_seconds = 0;
};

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
    // Supplies the custom time-out box's text at every tick.
    void setCustomText(std::function<QString()> text) { m_customText = std::move(text); }

    // The limit for this tick, logging the override; nothing when the watchdog is to be skipped.
    std::optional<quint32> limit(quint32 unitLimit) const;

    static constexpr quint32 DefaultCustomSeconds = 40;

private:
    Mode m_mode = UseDefault;
    std::function<QString()> m_customText;
};
