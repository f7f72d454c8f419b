#pragma once

#include "archive/ArchiveRecord.h"

#include <QtGlobal>
#include <array>
#include <deque>
#include <optional>

// Gives every picture its moment to the millisecond. A picture whose unit gave its milliseconds keeps
// them; the pictures of one camera within one second that carry whole seconds only are spread evenly over
// that second (picture k of n at k * 1000 / n ms). Pictures go in in archive order and come out in the same
// order, each as soon as its second is known to be complete: when a picture of a later second arrives, when
// the same camera's next picture is of another second, or at the end (finish()). A second that never ends
// (damage) is closed after MaxPending pictures waiting, so the look-ahead stays bounded.
class PictureTimeSpread
{
public:
    static constexpr qsizetype MaxPending = 8192;
    static constexpr int Cameras = 16;

    PictureTimeSpread() { m_open.fill(-1); }

    // Where picture `index` of the `count` pictures of one second lies in it, in milliseconds.
    static int SpreadMs(int index, int count) { return count > 0 ? int(qint64(index) * 1000 / count) : 0; }

    void push(const ArchiveRecord& record, std::optional<int> milliseconds);
    // The next picture whose moment is known; false when none is ready yet.
    bool pop(ArchiveRecord& record);
    // No more pictures come: every second is complete.
    void finish();
    qsizetype pending() const { return qsizetype(m_waiting.size()); }

private:
    struct Group
    {
        qint32 seconds = 0;
        int count = 0;
        bool closed = false;
        int emitted = 0;
    };
    struct Waiting
    {
        ArchiveRecord record;
        qint64 group = -1; // -1: the unit gave its milliseconds
        int index = 0;     // within its group
    };
    Group& group(qint64 id) { return m_groups[size_t(id - m_firstGroup)]; }
    void close(qint64 id);
    void closeBefore(qint32 seconds);

    std::deque<Waiting> m_waiting;
    std::deque<Group> m_groups; // ids m_firstGroup, m_firstGroup + 1, ...
    qint64 m_firstGroup = 0;
    std::array<qint64, Cameras + 1> m_open{}; // open group per camera, -1 none
};
