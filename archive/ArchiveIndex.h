#pragma once

#include "archive/ArchiveScanner.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

class ArchiveSeries;

// Where one picture of an archive lies and when it was taken.
struct ArchivePicture
{
    // (Ordered for size: an hour of 16 cameras at 25 a second is 1.4 million of them.)
    qint64 offset = 0; // of the record within its part
    qint64 timeMs = 0; // unit seconds * 1000 + milliseconds (given or spread)
    int part = 0;      // file of the series (0: the first)
    qint32 size = 0;   // of the record
    bool hasAudio = false;
    bool hasText = false;

    friend bool operator==(const ArchivePicture&, const ArchivePicture&) = default;
};

// The pictures of an archive per camera in time order, for playing it. Opening is quick whatever the
// archive's size: the constructor reads the first pictures (the first one and about the first second of
// every camera) and searches the last ones backward from the end, so the first picture, the span (first and
// last time), and the cameras with their titles seen at both ends are known at once. The rest is indexed
// incrementally by indexMore() (ArchiveIndexBuilder calls it on a worker thread) while playback starts:
// what is indexed so far answers at once, and covers(t) tells whether a time is indexed yet.
//
// Threads: every const member may be called from any thread at any time, also while another thread runs
// indexMore(); indexMore() and indexAll() run one at a time (a second caller waits). The series must outlive
// the index (it is shared).
class ArchiveIndex
{
public:
    static constexpr int Cameras = 16;
    // Bytes read by the constructor ahead of the first picture: about one second of every camera.
    static constexpr qint64 OpeningBytes = 8 * 1024 * 1024;
    // How far back from the end the tail search looks for the start of the last second.
    static constexpr qint64 TailBytes = 32 * 1024 * 1024;

    explicit ArchiveIndex(std::shared_ptr<const ArchiveSeries> series);
    ~ArchiveIndex();
    ArchiveIndex(const ArchiveIndex&) = delete;
    ArchiveIndex& operator=(const ArchiveIndex&) = delete;

    const ArchiveSeries& series() const { return *m_series; }

    // --- Known at once after construction ---
    // No picture at all in the archive.
    bool isEmpty() const;
    std::optional<ArchivePicture> firstPicture() const;
    // The camera of the first picture (0 when empty).
    int firstCamera() const;
    // The span: the first and the last picture's time (both 0 when empty). Widened if the index meets pictures
    // outside it (a damaged archive out of order).
    qint64 firstMs() const;
    qint64 lastMs() const;
    // Cameras seen so far (1..16, ascending), as a list and as a mask (bit n-1 for camera n), and a camera's
    // title as its pictures carry it (the first one seen).
    QList<int> cameras() const;
    quint32 cameraMask() const;
    QString title(int camera) const;

    // --- Incremental indexing ---
    // Indexes about `budgetBytes` more of the series; false once the whole series is indexed.
    bool indexMore(qint64 budgetBytes);
    void indexAll();
    bool isComplete() const;
    // Share of the series' bytes indexed, 0..1.
    double progress() const;
    // Every picture at or before this time is indexed (the archive being in time order, as units send):
    // the second before the latest one indexed; the last time once complete.
    qint64 indexedUntilMs() const;
    bool covers(qint64 timeMs) const { return isComplete() || timeMs <= indexedUntilMs(); }
    qint64 skippedBytes() const;
    qint64 pictureCount() const;

    // --- Pictures (from what is indexed so far) ---
    qsizetype pictureCount(int camera) const;
    // The camera's picture `number` (0 the first in time).
    std::optional<ArchivePicture> picture(int camera, qsizetype number) const;
    // The camera's last picture at or before timeMs; nothing before its first. While !covers(timeMs), the
    // last picture indexed so far before it.
    std::optional<ArchivePicture> pictureAt(int camera, qint64 timeMs) const;
    // The camera's neighbours of a picture: `steps` pictures later (positive) or earlier (negative) in time
    // order; nothing past either end (or, while indexing, past what is indexed).
    std::optional<ArchivePicture> neighbour(int camera, const ArchivePicture& from, int steps) const;
    std::optional<ArchivePicture> next(int camera, const ArchivePicture& from) const
    {
        return neighbour(camera, from, 1);
    }
    std::optional<ArchivePicture> previous(int camera, const ArchivePicture& from) const
    {
        return neighbour(camera, from, -1);
    }
    // The whole image record of a picture: a view into the series, valid while the series lives; empty for a
    // picture that does not lie inside it.
    QByteArrayView recordOf(const ArchivePicture& picture) const;

private:
    // Appends a batch read by indexMore, with the lock held.
    void publish(const std::vector<ArchiveRecord>& batch, bool complete);
    void note(const ArchiveRecord& record); // cameras, titles, span: with the lock held
    void readTail();
    static ArchivePicture PictureOf(const ArchiveRecord& record);
    const std::vector<ArchivePicture>* listOf(int camera) const;

    std::shared_ptr<const ArchiveSeries> m_series;

    std::mutex m_building; // one indexMore at a time; guards m_scanner
    ArchiveScanner m_scanner;

    mutable std::shared_mutex m_lock; // guards everything below
    std::array<std::vector<ArchivePicture>, Cameras + 1> m_pictures;
    std::array<QString, Cameras + 1> m_titles;
    quint32 m_cameraMask = 0;
    std::optional<ArchivePicture> m_first;
    int m_firstCamera = 0;
    qint64 m_firstMs = 0;
    qint64 m_lastMs = 0;
    bool m_haveSpan = false;
    qint64 m_latestSeconds = 0; // of the pictures indexed
    bool m_anyIndexed = false;
    bool m_complete = false;
    qint64 m_position = 0;
    qint64 m_skipped = 0;
    qint64 m_count = 0;
};
