#pragma once

#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

// The playback timeline's rules: a span of recorded time around the current picture time, the mapping
// between places on it (fractions 0..1 from its left end) and unit times (seconds), the event marks that
// fall inside it, and the jumps. Times are unit seconds as the pictures carry them (no zone applied).
class Timeline
{
public:
    // The spans offered, narrowest first (seconds).
    static constexpr std::array<qint64, 6> Spans{120, 600, 1800, 3600, 6 * 3600, 24 * 3600};
    static constexpr int DefaultSpanIndex = 1;
    // The jumps of the keys and buttons.
    static constexpr qint64 ShortJump = 10;
    static constexpr qint64 LongJump = 60;

    struct Mark
    {
        qint64 seconds = 0;
        int row = 0;    // the event's row in the last search's list
        int camera = 0; // 0: not a camera event
    };

    qint64 span() const { return Spans[size_t(m_spanIndex)]; }
    int spanIndex() const { return m_spanIndex; }
    bool canWiden() const { return m_spanIndex + 1 < int(Spans.size()); }
    bool canNarrow() const { return m_spanIndex > 0; }
    // A wider or narrower span, centred on the current time. Returns whether the span changed.
    bool widen();
    bool narrow();

    // The picture time moved; the span follows it when it leaves the middle four fifths.
    void setPosition(qint64 seconds);
    std::optional<qint64> position() const { return m_position; }
    qint64 start() const { return m_start; }
    qint64 end() const { return m_start + span(); }

    // Where a time sits (may lie outside 0..1) and the time at a place (clamped to the span).
    double fractionOf(qint64 seconds) const;
    qint64 timeAt(double fraction) const;

    void setMarks(std::vector<Mark> marks) { m_marks = std::move(marks); }
    const std::vector<Mark>& marks() const { return m_marks; }
    // The marks inside the span.
    std::vector<Mark> visibleMarks() const;
    // The visible mark nearest to a place within `tolerance` (a fraction of the span), if any.
    std::optional<Mark> markNear(double fraction, double tolerance) const;

    // Where a jump of `seconds` from the current time lands; nothing while no picture time is known.
    std::optional<qint64> jumpTarget(qint64 seconds) const;

private:
    void centreOn(qint64 seconds);

    int m_spanIndex = DefaultSpanIndex;
    std::optional<qint64> m_position;
    qint64 m_start = 0;
    std::vector<Mark> m_marks;
};
