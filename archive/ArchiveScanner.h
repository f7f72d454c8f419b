#pragma once

#include "archive/ArchiveRecord.h"
#include "archive/PictureTimeSpread.h"

#include <QtGlobal>

class ArchiveSeries;

// Reads an archive series from start to end, record after record, as fast as the bytes can be walked (the
// records are found by their JPEG structure, see ArchiveRecordReader; nothing is copied: each record views
// the series' mapping). A record never crosses from one part into the next. Bytes that are not a record
// (damage, a record cut short, a picture without its information block or of no camera) are skipped up to
// the next start of a record with an information block; they are counted in skippedBytes(), and each
// stretch gets one log line. The moments of pictures that carry whole seconds only are spread over their
// second (PictureTimeSpread), which needs a look-ahead of at most one second of pictures.
// One scanner is used by one thread at a time; the series must outlive it.
class ArchiveScanner
{
public:
    explicit ArchiveScanner(const ArchiveSeries& series);
    // Starts at a record's first byte in a part (a place found by an earlier scan or a search).
    ArchiveScanner(const ArchiveSeries& series, int part, qint64 offset);

    // The next record; false at the end of the series.
    bool next(ArchiveRecord& record);

    qint64 skippedBytes() const { return m_skippedBytes; }
    int damagedStretches() const { return m_damagedStretches; }
    qint64 recordsRead() const { return m_records; }
    // Bytes of the series behind the scan (records waiting in the look-ahead included), for progress.
    qint64 position() const;
    bool atEnd() const;

private:
    // Reads one more record into the look-ahead; false at the end of the series.
    bool readOne();
    void endDamage(qint64 upTo);

    const ArchiveSeries& m_series;
    int m_part = 0;
    qint64 m_offset = 0;
    qint64 m_damageStart = -1; // within m_part, while skipping
    qint64 m_skippedBytes = 0;
    int m_damagedStretches = 0;
    qint64 m_records = 0;
    bool m_finished = false;
    PictureTimeSpread m_spread;
};
