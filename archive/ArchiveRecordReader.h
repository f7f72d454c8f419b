#pragma once

#include "archive/ArchiveRecord.h"

#include <QByteArrayView>
#include <optional>

// The structure of one image record in an archive file: a JPEG from its SOI marker through the marker
// segments (each skipped by its length), the start of scan and the entropy-coded data up to the EOI marker.
// A record counts only when it carries a picture information block (APP0 "Brixmol") among its segments
// before the scan, starting at one of the first 1,900 positions, as the viewer looks for it. Every length is
// bounded by the bytes given and by MaxRecordBytes, and the number of segments by MaxSegments, so damaged or
// hostile bytes cost little and are never read past.
namespace ArchiveRecordReader {

// Far more than any picture a unit sends (the data channel takes messages of at most 100 kB).
inline constexpr qsizetype MaxRecordBytes = 4 * 1024 * 1024;
// A picture has about a dozen segments (a progressive one a few dozen).
inline constexpr int MaxSegments = 256;

enum class Shape
{
    Record,   // a whole record with its information block
    Damaged,  // not a record here
    CutShort, // a record that runs past the end of the bytes (a truncated last record)
};

struct Measure
{
    Shape shape = Shape::Damaged;
    qsizetype size = 0;          // of the whole record, for Record
    qsizetype infoBlock = -1;    // of the information block's marker, from the record's start
    qsizetype infoBlockSize = 0; // the block's segment from its marker to its end
};

// The record starting at `offset` of `bytes`. With headerOnly the entropy data is not walked: a record then
// counts as soon as its information block and its start of scan are there (size stays 0).
Measure MeasureRecord(QByteArrayView bytes, qsizetype offset, bool headerOnly = false);

// The picture of a measured record: its fields from the information block; nothing when the block carries
// no picture (information word 0) or a camera outside 1..16. `part` and `offset` are left to the caller.
struct Picture
{
    ArchiveRecord record;            // timeMs set from the milliseconds when given, else whole seconds
    std::optional<int> milliseconds; // as the unit gave them
};
std::optional<Picture> ReadPicture(QByteArrayView bytes, qsizetype offset, const Measure& measure);

// Where the next possible record starts at or after `from` ("FF D8 FF"), or -1.
qsizetype NextStart(QByteArrayView bytes, qsizetype from);
// Where the last possible record starts before `before`, or -1.
qsizetype PreviousStart(QByteArrayView bytes, qsizetype before);

} // namespace ArchiveRecordReader
