#pragma once

#include <QString>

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
