/*
 * Walks an ArchiveSeries part by part. readOne either reads the record at the current offset or
 * marks damage and jumps to the next candidate start, and each picture it reads goes into the
 * PictureTimeSpread look-ahead. next pops from the look-ahead, reading more until a record comes
 * out or the series is exhausted. It then finishes the spread so the pictures still held there
 * come out.
 */
#include "archive/ArchiveScanner.h"

#include "archive/ArchiveRecordReader.h"
#include "archive/ArchiveSeries.h"
#include "diagnostics/DebugLog.h"

ArchiveScanner::ArchiveScanner(const ArchiveSeries& series) : m_series(series) {}

// Both values are clamped: a part past the last one starts at partCount, with nothing left to
// read, and an offset past its part's size starts at that part's end.
ArchiveScanner::ArchiveScanner(const ArchiveSeries& series, int part, qint64 offset)
    : m_series(series), m_part(qBound(0, part, series.partCount())),
      m_offset(qBound<qint64>(0, offset, series.part(m_part).size()))
{}

qint64 ArchiveScanner::position() const
{
    return m_series.partStart(m_part) + m_offset;
}

bool ArchiveScanner::atEnd() const
{
    // Reading can be finished while pictures still wait in the spread, so both conditions are
    // needed.
    return m_finished && m_spread.pending() == 0;
}

void ArchiveScanner::endDamage(qint64 upTo)
{
    if (m_damageStart < 0)
        return;
    // A stretch runs from the first unreadable offset to upTo, which is either the next good
    // record or the part's end, so one stretch never spans two parts.
    const qint64 skipped = upTo - m_damageStart;
    m_skippedBytes += skipped;
    ++m_damagedStretches;
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("Archive %1: %2 damaged bytes skipped at offset %3")
                       .arg(m_series.partPath(m_part), QString::number(skipped), QString::number(m_damageStart)));
    m_damageStart = -1;
}

bool ArchiveScanner::readOne()
{
    while (m_part < m_series.partCount()) {
        const QByteArrayView bytes = m_series.part(m_part);
        if (m_offset >= bytes.size()) {
            endDamage(bytes.size());
            ++m_part;
            m_offset = 0;
            continue;
        }
        const ArchiveRecordReader::Measure measure = ArchiveRecordReader::MeasureRecord(bytes, m_offset);
        if (auto picture = ArchiveRecordReader::ReadPicture(bytes, m_offset, measure)) {
            endDamage(m_offset);
            picture->record.part = m_part;
            picture->record.offset = m_offset;
            m_offset += measure.size;
            ++m_records;
            m_spread.push(picture->record, picture->milliseconds);
            return true;
        }
        if (m_damageStart < 0)
            m_damageStart = m_offset;
        // Searching from m_offset + 1 makes progress even when a failed candidate starts exactly
        // here; with no further start, the rest of the part is skipped.
        const qsizetype next = ArchiveRecordReader::NextStart(bytes, m_offset + 1);
        m_offset = next < 0 ? bytes.size() : next;
    }
    return false;
}

bool ArchiveScanner::next(ArchiveRecord& record)
{
    while (!m_spread.pop(record)) {
        if (m_finished)
            return false;
        if (!readOne()) {
            m_finished = true;
            m_spread.finish();
        }
    }
    return true;
}
