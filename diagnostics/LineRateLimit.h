#pragma once

#include <QString>
#include <QtGlobal>

// At most a number of lines in each second of one output of the debug log; the rest are counted, and the
// count goes out as one summary line when the second is over. Keeps the log bounded whatever the lines are,
// where the repeat counting only catches a line that repeats itself. Times are a monotonic count of
// milliseconds handed in by the caller.
class LineRateLimit
{
public:
    static constexpr qint64 WindowMs = 1000;

    explicit LineRateLimit(int linesPerSecond);

    // Whether a line at `nowMs` may be written. When it opens a new second after lines were refused in the
    // one before, their count is put in `droppedBefore` (to be written as the summary first).
    bool admit(qint64 nowMs, qint64* droppedBefore);
    // The count of lines refused in a second that is over at `nowMs`, taken off; 0 while the second runs.
    qint64 takeDropped(qint64 nowMs);
    // Refused lines not yet summarised, and how long until their second is over.
    qint64 pending() const { return m_dropped; }
    qint64 msUntilSummary(qint64 nowMs) const;

    int linesPerSecond() const { return m_perSecond; }
    void setLinesPerSecond(int linesPerSecond);

    // The summary of `count` refused lines.
    static QString Summary(qint64 count);

private:
    int m_perSecond;
    bool m_started = false;
    qint64 m_windowStart = 0;
    int m_written = 0;
    qint64 m_dropped = 0;
};
