/*
 * Pictures wait in m_waiting in arrival order. Pictures without milliseconds also join their
 * camera's group for that second; groups sit in m_groups under ids that count up from
 * m_firstGroup. push() closes groups whose second has passed. pop() releases the front picture
 * only once its group is closed, then drops closed, fully emitted groups from the front so the
 * remaining ids still resolve.
 */
#include "archive/PictureTimeSpread.h"

// Marks the group complete and clears any camera slot still pointing at it, so that camera's next
// picture starts a new group.
void PictureTimeSpread::close(qint64 id)
{
    Group& g = group(id);
    g.closed = true;
    for (qint64& open : m_open)
        if (open == id)
            open = -1;
}

void PictureTimeSpread::closeBefore(qint32 seconds)
{
    // Input comes in archive order, so a group of an earlier second can get no more pictures once
    // a later second arrives.
    for (qint64& open : m_open)
        if (open >= 0 && group(open).seconds < seconds) {
            group(open).closed = true;
            open = -1;
        }
}

void PictureTimeSpread::push(const ArchiveRecord& record, std::optional<int> milliseconds)
{
    const qint32 seconds = record.time.seconds;
    closeBefore(seconds);
    Waiting waiting{record, -1, 0};
    if (milliseconds) {
        waiting.record.timeMs = qint64(seconds) * 1000 + *milliseconds;
    } else {
        // Camera numbers outside 1..Cameras all share slot 0.
        const int camera = record.camera >= 1 && record.camera <= Cameras ? record.camera : 0;
        qint64& open = m_open[size_t(camera)];
        // The same camera moving to another second ends its group, even if that second is not over
        // for other cameras.
        if (open >= 0 && group(open).seconds != seconds)
            close(open);
        if (open < 0) {
            m_groups.push_back(Group{seconds, 0, false, 0});
            // The new group's id is m_firstGroup plus its position; for example, m_firstGroup 5
            // with three groups gives id 7.
            open = m_firstGroup + qint64(m_groups.size()) - 1;
        }
        waiting.group = open;
        waiting.index = group(open).count++;
    }
    m_waiting.push_back(waiting);
    // Only the front picture's group blocks pop(), so closing it lets output move on.
    if (pending() > MaxPending) {
        const qint64 front = m_waiting.front().group;
        if (front >= 0 && !group(front).closed)
            close(front);
    }
}

bool PictureTimeSpread::pop(ArchiveRecord& record)
{
    if (m_waiting.empty())
        return false;
    Waiting& front = m_waiting.front();
    if (front.group >= 0) {
        Group& g = group(front.group);
        if (!g.closed)
            return false;
        // For example, picture 2 of 3 at second 100 gets 100000 + 666 = 100666.
        front.record.timeMs = qint64(g.seconds) * 1000 + SpreadMs(front.index, g.count);
        ++g.emitted;
    }
    record = front.record;
    m_waiting.pop_front();
    // Groups leave only from the front, so group(id) stays valid for every picture still waiting.
    while (!m_groups.empty() && m_groups.front().closed && m_groups.front().emitted == m_groups.front().count) {
        m_groups.pop_front();
        ++m_firstGroup;
    }
    return true;
}

void PictureTimeSpread::finish()
{
    for (qint64& open : m_open)
        if (open >= 0) {
            group(open).closed = true;
            open = -1;
        }
}
