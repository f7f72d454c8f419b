/*
 * Walks JPEG-shaped image records in a byte view without copying them. MeasureRecord follows the
 * marker chain from SOI to EOI and notes where the information block lies. ReadPicture turns a
 * measured Record into an ArchiveRecord taken from that block. NextStart and PreviousStart find
 * candidate record starts forward or backward, so a reader can resynchronise after damage. Every
 * read is bounded by the view's end and, for long views, by MaxRecordBytes past the record's
 * start.
 */
#include "archive/ArchiveRecordReader.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordLayout.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/Wire.h"

#include <cstring>

namespace ArchiveRecordReader {

namespace {

namespace Layout = ImageRecordLayout;

constexpr quint8 MarkerByte = 0xFF;
constexpr quint8 StartOfImage = 0xD8;
constexpr quint8 EndOfImage = 0xD9;
constexpr quint8 StartOfScan = 0xDA;
constexpr quint8 App0 = 0xE0;
constexpr quint8 Temporary = 0x01;
constexpr qsizetype TitleLimit = 255; // a title longer than any unit writes is cut here
constexpr int HighestCamera = 16;

inline quint8 ByteAt(const char* data, qsizetype i)
{
    return quint8(data[i]);
}

// Markers that stand alone, without a length: restart markers and TEM.
inline bool StandsAlone(quint8 marker)
{
    return (marker >= 0xD0 && marker <= 0xD7) || marker == Temporary;
}

bool IsInfoBlock(const char* data, qsizetype at, qsizetype segmentEnd)
{
    // The size check comes before memcmp, so the identifier comparison never reads past the
    // segment's end.
    return segmentEnd - at >= Layout::Info::FixedSize &&
           std::memcmp(data + at + Layout::IdentifierOffset, Layout::InfoIdentifier.data(),
                       size_t(Layout::InfoIdentifier.size())) == 0;
}

} // namespace

Measure MeasureRecord(QByteArrayView bytes, qsizetype offset, bool headerOnly)
{
    Measure measure;
    const char* data = bytes.data();
    const qsizetype end = bytes.size();
    // A record needs at least SOI plus two more bytes; otherwise the measure keeps its default
    // shape, Damaged.
    if (offset < 0 || end - offset < 4 || ByteAt(data, offset) != MarkerByte ||
        ByteAt(data, offset + 1) != StartOfImage)
        return measure;
    // A record larger than any picture is damage that happens to start like one.
    const bool bounded = end - offset > MaxRecordBytes;
    // bounded separates two cases. With 10 MB after offset, limit is offset + 4 MB, and a record
    // not ended by then is Damaged. With 1 MB left, limit is the view's end, and running out there
    // means CutShort, because the record may continue beyond the bytes given.
    const qsizetype limit = bounded ? offset + MaxRecordBytes : end;
    const auto ranOut = [&] {
        measure.shape = bounded ? Shape::Damaged : Shape::CutShort;
        return measure;
    };

    // Outside the scan, p must sit on a marker's 0xFF. segments counts the length-bearing segments
    // against MaxSegments.
    qsizetype p = offset + 2;
    int segments = 0;
    bool inScan = false;
    while (true) {
        if (!inScan) {
            if (limit - p < 2)
                return ranOut();
            if (ByteAt(data, p) != MarkerByte)
                return measure;
        } else {
            // Entropy-coded data: only a 0xFF byte can end it.
            const void* hit = std::memchr(data + p, MarkerByte, size_t(limit - p));
            if (!hit)
                return ranOut();
            // p jumps to the 0xFF that was found; the checks below decide whether it is a fill
            // byte, stuffing, a restart marker or a real marker.
            p = static_cast<const char*>(hit) - data;
            if (limit - p < 2)
                return ranOut();
        }
        const quint8 marker = ByteAt(data, p + 1);
        if (marker == MarkerByte) { // fill byte before a marker
            ++p;
            continue;
        }
        if (inScan && marker == 0x00) { // a stuffed 0xFF in the data
            p += 2;
            continue;
        }
        if (StandsAlone(marker)) {
            p += 2;
            continue;
        }
        if (marker == EndOfImage) {
            if (!inScan)
                return measure; // a picture without a scan
            measure.shape = Shape::Record;
            // The size includes both EOI bytes: a record at offset 100 whose EOI starts at 5000
            // measures 5000 + 2 - 100 = 4902.
            measure.size = p + 2 - offset;
            return measure;
        }
        if (marker == StartOfImage || marker == 0x00)
            return measure; // another record starts inside this one: this one was cut short
        // A marker segment: its length counts from the length field on.
        if (limit - p < 4)
            return ranOut();
        // The big-endian length includes its own two bytes, so the segment ends at p + 2 + length.
        // A length below 2 cannot occur, and a record with more than MaxSegments segments is given
        // up as Damaged.
        const qsizetype length = Wire::ReadBE16(bytes, p + 2);
        if (length < 2 || ++segments > MaxSegments)
            return measure;
        const qsizetype segmentEnd = p + 2 + length;
        if (segmentEnd > limit)
            return ranOut();
        // Only the first APP0 that passes IsInfoBlock and whose marker lies within
        // InfoScanPositions bytes of the record start is taken. infoBlock is kept relative to the
        // record start so ReadPicture can add the offset back.
        if (marker == App0 && measure.infoBlock < 0 && p - offset < ImageRecordReader::InfoScanPositions &&
            IsInfoBlock(data, p, segmentEnd)) {
            measure.infoBlock = p - offset;
            measure.infoBlockSize = segmentEnd - p;
        }
        p = segmentEnd;
        // A scan before any information block ends the walk as Damaged. With headerOnly the record
        // is accepted here with size 0; otherwise the walk switches to searching the entropy data
        // for 0xFF.
        if (marker == StartOfScan) {
            if (measure.infoBlock < 0)
                return measure;
            if (headerOnly) {
                measure.shape = Shape::Record;
                return measure;
            }
            inScan = true;
        }
    }
}

std::optional<Picture> ReadPicture(QByteArrayView bytes, qsizetype offset, const Measure& measure)
{
    // Only a whole Record with an information block yields a picture. The block view spans exactly
    // the segment MeasureRecord found, which IsInfoBlock required to be at least Info::FixedSize
    // bytes.
    if (measure.shape != Shape::Record || measure.infoBlock < 0)
        return std::nullopt;
    const QByteArrayView block = bytes.sliced(offset + measure.infoBlock, measure.infoBlockSize);
    if (Wire::ReadBE32(block, Layout::Info::WordOffset) == 0)
        return std::nullopt;
    const quint8 cameraByte = quint8(block[Layout::Info::CameraOffset]);
    // The POS text bit is masked off to get the camera number but still sets hasText below. A
    // masked value of 0 or 17 is rejected.
    const int camera = cameraByte & ~ImageRecord::PosTextCameraBit;
    if (camera < 1 || camera > HighestCamera)
        return std::nullopt;
    const quint16 flags = Wire::ReadBE16(block, Layout::Info::FlagsOffset);

    Picture picture;
    ArchiveRecord& record = picture.record;
    record.bytes = bytes.sliced(offset, measure.size);
    record.camera = quint8(camera);
    record.time = UnitClock::UnitTime::fromU64(Wire::ReadBE64(block, Layout::Info::TimeOffset));
    picture.milliseconds = ImageRecord::BlockMilliseconds(block);
    record.millisecondsGiven = picture.milliseconds.has_value();
    // Without given milliseconds, timeMs is the whole second times 1000; the scanner's
    // PictureTimeSpread later spreads such pictures over their second.
    record.timeMs = qint64(record.time.seconds) * 1000 + picture.milliseconds.value_or(0);
    record.hasAudio = flags & ImageRecord::AudioPresentFlag;
    record.hasText = (flags & ImageRecord::TextPresentFlag) || (cameraByte & ImageRecord::PosTextCameraBit);
    // The title runs from TitleOffset to the block's end, is cut to TitleLimit bytes and then at
    // the first NUL, and stays a view into the bytes.
    QByteArrayView title = block.sliced(Layout::Info::TitleOffset);
    title = title.first(qMin(title.size(), TitleLimit));
    if (const qsizetype nul = title.indexOf('\0'); nul >= 0)
        title = title.first(nul);
    record.title = title;
    return picture;
}

qsizetype NextStart(QByteArrayView bytes, qsizetype from)
{
    // The pattern is three bytes: SOI and the 0xFF that must begin the following marker.
    static constexpr char Start[] = {char(MarkerByte), char(StartOfImage), char(MarkerByte)};
    // A negative `from`, one at or past the end, or an empty view finds nothing.
    if (from < 0 || from >= bytes.size())
        return -1;
    const void* hit = ::memmem(bytes.data() + from, size_t(bytes.size() - from), Start, sizeof Start);
    return hit ? static_cast<const char*>(hit) - bytes.data() : -1;
}

qsizetype PreviousStart(QByteArrayView bytes, qsizetype before)
{
    const char* data = bytes.data();
    // Candidates lie wholly inside the bytes: a start at p needs p + 3 <= size.
    for (qsizetype p = qMin(before - 1, bytes.size() - 3); p >= 0; --p) {
        const void* hit = ::memrchr(data, MarkerByte, size_t(p + 1));
        if (!hit)
            return -1;
        p = static_cast<const char*>(hit) - data;
        if (ByteAt(data, p + 1) == StartOfImage && ByteAt(data, p + 2) == MarkerByte)
            return p;
    }
    return -1;
}

} // namespace ArchiveRecordReader
