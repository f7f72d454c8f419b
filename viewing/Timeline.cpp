/*
 * Keeps the visible span as a start time plus an index into Spans. The position, once known,
 * steers where the span sits, and marks are filtered and hit-tested against the span as fractions.
 */
#include "viewing/Timeline.h"

#include <algorithm>
#include <cmath>

void Timeline::centreOn(qint64 seconds)
{
    // For example, span 600 and seconds 1000 give start 700.
    m_start = seconds - span() / 2;
}

bool Timeline::widen()
{
    if (!canWiden())
        return false;
    ++m_spanIndex;
    // With no position yet, the span grows about its old middle. From span 120 at start 0 (middle
    // 60), span 600 gives start -240.
    centreOn(m_position.value_or(m_start + Spans[size_t(m_spanIndex - 1)] / 2));
    return true;
}

bool Timeline::narrow()
{
    if (!canNarrow())
        return false;
    --m_spanIndex;
    centreOn(m_position.value_or(m_start + Spans[size_t(m_spanIndex + 1)] / 2));
    return true;
}

void Timeline::setPosition(qint64 seconds)
{
    const bool first = !m_position;
    m_position = seconds;
    // The margin is a tenth of the span. With span 600 running from 700 to 1300, a position below
    // 760 or above 1240 re-centres the span, and the first position always does.
    const qint64 margin = span() / 10;
    if (first || seconds < m_start + margin || seconds > end() - margin)
        centreOn(seconds);
}

double Timeline::fractionOf(qint64 seconds) const
{
    return double(seconds - m_start) / double(span());
}

qint64 Timeline::timeAt(double fraction) const
{
    if (!std::isfinite(fraction))
        fraction = 0.0;
    // A non-finite place is taken as the left end.
    fraction = std::clamp(fraction, 0.0, 1.0);
    return m_start + qint64(std::llround(fraction * double(span())));
}

std::vector<Timeline::Mark> Timeline::visibleMarks() const
{
    std::vector<Mark> visible;
    for (const Mark& m : m_marks)
        if (m.seconds >= m_start && m.seconds <= end())
            visible.push_back(m);
    return visible;
}

std::optional<Timeline::Mark> Timeline::markNear(double fraction, double tolerance) const
{
    std::optional<Mark> best;
    double bestDistance = tolerance;
    for (const Mark& m : visibleMarks()) {
        const double distance = std::abs(fractionOf(m.seconds) - fraction);
        // Because of the <=, a mark at an equal distance replaces the best, so ties go to the
        // later mark in the list.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = m;
        }
    }
    return best;
}

std::optional<qint64> Timeline::jumpTarget(qint64 seconds) const
{
    if (!m_position)
        return std::nullopt;
    return *m_position + seconds;
}
