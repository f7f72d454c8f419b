/*
 * Builds, for each camera, a list of the archive series' pictures sorted by time, which it fills
 * in byte-budgeted batches so that readers can use it while it grows. The constructor indexes up
 * to the first picture and roughly one second past it, then reads the series' end so that the
 * overall span is known early. indexMore scans one batch while holding only m_building, then
 * publish takes m_lock exclusively to append it; every reader takes m_lock shared. Lookups go by
 * picture number, by time (the last picture at or before it) and by neighbour steps, and recordOf
 * returns a picture's bytes.
 */
#include "archive/ArchiveIndex.h"

#include "archive/ArchiveRecordReader.h"
#include "archive/ArchiveSeries.h"

#include <algorithm>

namespace {

// Batches read per step while opening: small, so that opening stops soon after the first second.
constexpr qint64 OpeningStepBytes = 256 * 1024;
// The tail search gives up on an end that is damage for this long.
constexpr qint64 MaxTailSearchBytes = 4 * ArchiveIndex::TailBytes;

// The value comes first, as std::upper_bound passes it, so the search lands after every picture of
// the same moment.
bool EarlierThan(qint64 timeMs, const ArchivePicture& picture)
{
    return timeMs < picture.timeMs;
}

} // namespace

ArchiveIndex::ArchiveIndex(std::shared_ptr<const ArchiveSeries> series)
    : m_series(series ? std::move(series) : std::make_shared<const ArchiveSeries>()), m_scanner(*m_series)
{
    // The first picture, then about a second of every camera behind it.
    while (!firstPicture() && indexMore(OpeningStepBytes)) {
    }
    if (const auto first = firstPicture()) {
        const qint64 firstSeconds = first->timeMs / 1000;
        // Stops at OpeningBytes, at the end of the scan, or once a later whole second than the
        // first picture's has been indexed. For example, a first picture at 12 345 ms gives 12,
        // and a picture in second 13 ends the loop.
        while (m_position < OpeningBytes && indexMore(OpeningStepBytes)) {
            std::shared_lock lock(m_lock);
            if (m_latestSeconds > firstSeconds)
                break;
        }
    }
    // A complete index already knows its last moment, so the tail is read only while the index is
    // incomplete.
    if (!isComplete())
        readTail();
}

ArchiveIndex::~ArchiveIndex() = default;

ArchivePicture ArchiveIndex::PictureOf(const ArchiveRecord& record)
{
    return ArchivePicture{.offset = record.offset,
                          .timeMs = record.timeMs,
                          .part = record.part,
                          .size = qint32(record.bytes.size()),
                          .hasAudio = record.hasAudio,
                          .hasText = record.hasText};
}

void ArchiveIndex::note(const ArchiveRecord& record)
{
    const int camera = record.camera;
    // Camera N owns bit N-1, so camera 3 is bit 4. The title is taken only from that camera's
    // first record.
    if (!(m_cameraMask & (1u << (camera - 1)))) {
        m_cameraMask |= 1u << (camera - 1);
        m_titles[size_t(camera)] = QString::fromLatin1(record.title);
    }
    // The first record seeds both ends. After that, min and max are used because the tail's
    // records are noted before the body's.
    if (!m_haveSpan) {
        m_firstMs = m_lastMs = record.timeMs;
        m_haveSpan = true;
    }
    m_firstMs = qMin(m_firstMs, record.timeMs);
    m_lastMs = qMax(m_lastMs, record.timeMs);
}

void ArchiveIndex::readTail()
{
    // Backward from the end to a picture of an earlier second than the last one: scanning forward from there
    // gives the last second's pictures their moments exactly as the full index will.
    const ArchiveSeries& series = *m_series;
    int startPart = 0;
    qint64 startOffset = 0;
    std::optional<qint32> lastSeconds;
    bool found = false;
    // Goes from the last part to the first, and within each part from record to record backwards.
    for (int part = series.partCount() - 1; part >= 0 && !found; --part) {
        const QByteArrayView bytes = series.part(part);
        for (qsizetype at = ArchiveRecordReader::PreviousStart(bytes, bytes.size()); at >= 0;
             at = ArchiveRecordReader::PreviousStart(bytes, at)) {
            const qint64 behind = series.totalBytes() - (series.partStart(part) + at);
            // If the search gets further from the end than MaxTailSearchBytes, it gives up. When
            // no picture has been read by then, the return below skips the tail.
            if (behind > MaxTailSearchBytes) { // damage all the way: the full index finds the end
                found = true;
                break;
            }
            const auto measure = ArchiveRecordReader::MeasureRecord(bytes, at, true);
            const auto picture = ArchiveRecordReader::ReadPicture(bytes, at, measure);
            if (!picture)
                continue;
            startPart = part;
            startOffset = at;
            const qint32 seconds = picture->record.time.seconds;
            if (!lastSeconds)
                lastSeconds = seconds;
            // Stops at the first picture of an earlier second than the last one, or once past
            // TailBytes from the end. For example, walking back over seconds 100, 100, 99 starts
            // the forward scan at the picture of second 99.
            if (seconds < *lastSeconds || behind > TailBytes) {
                found = true;
                break;
            }
        }
    }
    if (!lastSeconds)
        return;
    // The records are read before the lock is taken. The tail only widens the span and the camera
    // set: it adds no pictures and leaves the count alone.
    ArchiveScanner tail(series, startPart, startOffset);
    std::vector<ArchiveRecord> records;
    ArchiveRecord record;
    while (tail.next(record))
        records.push_back(record);
    std::unique_lock lock(m_lock);
    for (const ArchiveRecord& r : records)
        note(r);
}

bool ArchiveIndex::indexMore(qint64 budgetBytes)
{
    // m_building lets one builder run at a time, and m_lock is held only inside publish, so
    // readers are not blocked during the scan.
    std::lock_guard building(m_building);
    if (isComplete())
        return false;
    std::vector<ArchiveRecord> batch;
    const qint64 start = m_scanner.position();
    ArchiveRecord record;
    bool more = true;
    // An empty batch always takes one more record, so each call makes progress even with a budget
    // smaller than a record.
    while (more && (batch.empty() || m_scanner.position() - start < budgetBytes)) {
        more = m_scanner.next(record);
        if (more)
            batch.push_back(record);
    }
    // The index counts as complete only once the scanner reports that nothing is left.
    publish(batch, !more);
    return more;
}

void ArchiveIndex::indexAll()
{
    // Steps of 64 MiB, each published separately, so readers see the index grow between steps.
    while (indexMore(64 * 1024 * 1024)) {
    }
}

void ArchiveIndex::publish(const std::vector<ArchiveRecord>& batch, bool complete)
{
    std::unique_lock lock(m_lock);
    for (const ArchiveRecord& record : batch) {
        const ArchivePicture picture = PictureOf(record);
        std::vector<ArchivePicture>& list = m_pictures[size_t(record.camera)];
        // For example, with times 10, 20, 20, 30, a late 20 is inserted after the second 20, which
        // keeps the list sorted.
        if (list.empty() || list.back().timeMs <= picture.timeMs)
            list.push_back(picture);
        else // out of time order (a damaged archive): in its place, after pictures of the same moment
            list.insert(std::upper_bound(list.begin(), list.end(), picture.timeMs, EarlierThan), picture);
        if (!m_first) {
            m_first = picture;
            m_firstCamera = record.camera;
        }
        note(record);
        // Tracks the latest whole second indexed so far. The first record sets it directly instead
        // of comparing against an unset value.
        m_latestSeconds = m_anyIndexed ? qMax<qint64>(m_latestSeconds, record.time.seconds) : record.time.seconds;
        m_anyIndexed = true;
        ++m_count;
    }
    m_position = m_scanner.position();
    m_skipped = m_scanner.skippedBytes();
    m_complete = complete;
}

bool ArchiveIndex::isEmpty() const
{
    std::shared_lock lock(m_lock);
    return !m_first;
}

std::optional<ArchivePicture> ArchiveIndex::firstPicture() const
{
    std::shared_lock lock(m_lock);
    return m_first;
}

int ArchiveIndex::firstCamera() const
{
    std::shared_lock lock(m_lock);
    return m_firstCamera;
}

qint64 ArchiveIndex::firstMs() const
{
    std::shared_lock lock(m_lock);
    return m_firstMs;
}

qint64 ArchiveIndex::lastMs() const
{
    std::shared_lock lock(m_lock);
    return m_lastMs;
}

QList<int> ArchiveIndex::cameras() const
{
    std::shared_lock lock(m_lock);
    QList<int> list;
    for (int camera = 1; camera <= Cameras; ++camera)
        if (m_cameraMask & (1u << (camera - 1)))
            list << camera;
    return list;
}

quint32 ArchiveIndex::cameraMask() const
{
    std::shared_lock lock(m_lock);
    return m_cameraMask;
}

QString ArchiveIndex::title(int camera) const
{
    std::shared_lock lock(m_lock);
    return camera >= 1 && camera <= Cameras ? m_titles[size_t(camera)] : QString();
}

bool ArchiveIndex::isComplete() const
{
    std::shared_lock lock(m_lock);
    return m_complete;
}

double ArchiveIndex::progress() const
{
    std::shared_lock lock(m_lock);
    const qint64 total = m_series->totalBytes();
    // An empty series or a finished index counts as done. Otherwise the result is the share of
    // bytes scanned, so 1 MiB of 4 MiB gives 0.25.
    return m_complete || total <= 0 ? 1.0 : double(m_position) / double(total);
}

qint64 ArchiveIndex::indexedUntilMs() const
{
    std::shared_lock lock(m_lock);
    if (m_complete)
        return m_lastMs;
    // While incomplete, the result ends just before the latest indexed second, since that second
    // may still gain pictures. A latest second of 13 gives 12 999.
    return m_anyIndexed ? m_latestSeconds * 1000 - 1 : m_firstMs - 1;
}

qint64 ArchiveIndex::skippedBytes() const
{
    std::shared_lock lock(m_lock);
    return m_skipped;
}

qint64 ArchiveIndex::pictureCount() const
{
    std::shared_lock lock(m_lock);
    return m_count;
}

const std::vector<ArchivePicture>* ArchiveIndex::listOf(int camera) const
{
    // Takes no lock of its own: every caller already holds m_lock.
    return camera >= 1 && camera <= Cameras ? &m_pictures[size_t(camera)] : nullptr;
}

qsizetype ArchiveIndex::pictureCount(int camera) const
{
    std::shared_lock lock(m_lock);
    const auto* list = listOf(camera);
    return list ? qsizetype(list->size()) : 0;
}

std::optional<ArchivePicture> ArchiveIndex::picture(int camera, qsizetype number) const
{
    std::shared_lock lock(m_lock);
    const auto* list = listOf(camera);
    if (!list || number < 0 || number >= qsizetype(list->size()))
        return std::nullopt;
    return (*list)[size_t(number)];
}

std::optional<ArchivePicture> ArchiveIndex::pictureAt(int camera, qint64 timeMs) const
{
    std::shared_lock lock(m_lock);
    const auto* list = listOf(camera);
    if (!list)
        return std::nullopt;
    // Returns the last picture at or before timeMs, or nothing when every picture is later.
    const auto after = std::upper_bound(list->begin(), list->end(), timeMs, EarlierThan);
    if (after == list->begin())
        return std::nullopt;
    return *(after - 1);
}

std::optional<ArchivePicture> ArchiveIndex::neighbour(int camera, const ArchivePicture& from, int steps) const
{
    std::shared_lock lock(m_lock);
    const auto* list = listOf(camera);
    if (!list)
        return std::nullopt;
    // The picture itself among those of its moment; a picture not in the list stands after them.
    auto at = std::lower_bound(list->begin(), list->end(), from.timeMs,
                               [](const ArchivePicture& p, qint64 t) { return p.timeMs < t; });
    // Among the pictures that share from's moment, from itself is found by part and offset.
    while (at != list->end() && at->timeMs == from.timeMs && !(at->part == from.part && at->offset == from.offset))
        ++at;
    qsizetype target = 0;
    const qsizetype here = at - list->begin();
    // If from was found, the steps count from it. If not, here is the insertion point, so a
    // forward step lands on here itself. With times 10, 20, 30 and from at 15, here is 1: +1 gives
    // the 20 and -1 gives the 10.
    if (at != list->end() && at->timeMs == from.timeMs)
        target = here + steps;
    else
        target = steps > 0 ? here + steps - 1 : here + steps;
    if (target < 0 || target >= qsizetype(list->size()))
        return std::nullopt;
    return (*list)[size_t(target)];
}

QByteArrayView ArchiveIndex::recordOf(const ArchivePicture& picture) const
{
    const QByteArrayView bytes = m_series->part(picture.part);
    // Written as offset > size - picture.size, so no sum can overflow. A record out of range
    // yields an empty view. No lock is needed because only m_series is read.
    if (picture.offset < 0 || picture.size <= 0 || picture.offset > bytes.size() - picture.size)
        return {};
    return bytes.sliced(qsizetype(picture.offset), picture.size);
}
