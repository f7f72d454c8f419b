/*
 * Gives each record a time and passes it to the sink. A record with its own milliseconds goes out
 * at once, at its second plus those milliseconds clamped to 0..999. Other records wait, copied and
 * grouped by camera, until that camera's next second or its next timed record arrives. Then they
 * are spread over their second.
 */
#include "export/container/PictureTimes.h"

#include "archive/PictureTimeSpread.h"

#include <QtGlobal>

bool PictureTimes::release(Second& second)
{
    const int count = int(second.records.size());
    // On a sink failure, release stops and the records stay waiting, because the clear below is
    // never reached.
    for (int i = 0; i < count; ++i)
        if (!m_sink(second.records[i], second.seconds * 1000 + PictureTimeSpread::SpreadMs(i, count)))
            return false;
    second.records.clear();
    return true;
}

bool PictureTimes::add(QByteArrayView record, int camera, qint64 seconds, std::optional<int> milliseconds)
{
    Second& waiting = m_waiting[camera];
    // A timed record releases the waiting ones first, so each camera's records still reach the
    // sink in arrival order.
    if (!waiting.records.isEmpty() && (milliseconds || waiting.seconds != seconds) && !release(waiting))
        return false;
    if (milliseconds)
        return m_sink(record, seconds * 1000 + qBound(0, *milliseconds, 999));
    waiting.seconds = seconds;
    waiting.records.append(record.toByteArray());
    return true;
}

bool PictureTimes::flush()
{
    for (auto& [camera, second] : m_waiting)
        if (!release(second))
            return false;
    return true;
}
