/*
 * Finds and decodes the blocks of an image record, whether or not they sit at the fixed place a
 * unit writes them to. ReadFixedFields reads the information block's fields at offset 20 as
 * announcements. Parse then lists every information block and, only when the fixed fields announce
 * audio or POS text, looks for those blocks too; every search goes through FindBlock's bounded
 * scan for a marker followed by an identifier. The *At functions decode a position that a search
 * found, and the Find* functions search and decode in one call. DateTimeFormats turns a locale's
 * short formats into strftime formats, which FormatTm applies to a unit calendar time.
 */
#include "protocol/ImageRecordReader.h"

#include "protocol/ImageRecord.h"
#include "protocol/Wire.h"

#include <QStringList>
#include <cstring>
#include <ctime>

namespace ImageRecordReader {

namespace {

using namespace ImageRecordLayout;
using ImageRecordLayout::Info::CameraOffset;
using ImageRecordLayout::Info::ChangeOffset;
using ImageRecordLayout::Info::FlagsOffset;
using ImageRecordLayout::Info::TimeOffset;
using ImageRecordLayout::Info::TitleOffset;

// A title is read up to its NUL but never further than this, whatever the segment claims.
constexpr qsizetype TitleMaxWidth = 64;

// An offset out of range reads as 0, so a short record yields zero bytes instead of failing.
quint8 ByteAt(QByteArrayView bytes, qsizetype offset)
{
    return offset >= 0 && offset < bytes.size() ? quint8(bytes[offset]) : 0;
}

InfoBlock ReadInfoAt(QByteArrayView scanned, qsizetype pos)
{
    InfoBlock block;
    block.position = pos;
    block.infoWord = Wire::ReadBE32(scanned, pos + Info::WordOffset);
    block.time = UnitClock::UnitTime::fromU64(Wire::ReadBE64(scanned, pos + TimeOffset));
    block.cameraByte = ByteAt(scanned, pos + CameraOffset);
    block.changeByte = ByteAt(scanned, pos + ChangeOffset);
    block.flags = Wire::ReadBE16(scanned, pos + FlagsOffset);
    // The title runs to its NUL, bounded by the segment's own length, the scanned bytes and a sane width.
    const qsizetype segmentEnd = pos + SegmentLengthOffset + Wire::ReadBE16(scanned, pos + SegmentLengthOffset);
    // A block at 20 with segment length 90 ends at 112, so its title spans 82..111, which is 30
    // bytes. A segment that claims more is cut at 64 title bytes, and a title that would start at
    // or past the end stays empty.
    const qsizetype titleEnd = std::min({segmentEnd, scanned.size(), pos + TitleOffset + TitleMaxWidth});
    if (titleEnd > pos + TitleOffset)
        block.title = Wire::ReadText(scanned, pos + TitleOffset, titleEnd - pos - TitleOffset);
    return block;
}

QByteArray DefaultDateFormat()
{
    return QByteArrayLiteral("%d/%m/%Y");
}

// The first character of a Qt date or time format that is not a letter: the separator between fields.
std::optional<QChar> FirstSeparator(const QString& format)
{
    for (const QChar c : format) {
        // A quote character counts as format text, not as a separator.
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return std::nullopt;
}

QByteArray StrftimeLiteral(QChar c)
{
    // strftime treats % as the start of a conversion, so a % separator is doubled; any other
    // character is copied as its UTF-8 bytes.
    if (c == QLatin1Char('%'))
        return QByteArrayLiteral("%%");
    return QString(c).toUtf8();
}

QByteArray DateFormatFor(const QString& shortDateFormat)
{
    const std::optional<QChar> separator = FirstSeparator(shortDateFormat);
    if (!separator)
        return DefaultDateFormat();
    // Upper case lets d and D, m and M, y and Y match alike; for example dd.MM.yyyy splits at '.'
    // into DD, MM and YYYY.
    const QStringList parts = shortDateFormat.toUpper().split(*separator);
    // A format with fewer than three fields falls back to %d/%m/%Y; any field after the third is
    // ignored.
    if (parts.size() < 3)
        return DefaultDateFormat();

    QByteArray format;
    for (int i = 0; i < 3; ++i) {
        QChar letter;
        for (const QChar c : parts[i]) {
            if (c.isLetter()) {
                letter = c;
                break;
            }
        }
        // Only day, month and year become conversions; anything else would put a foreign field (or
        // none) into the text.
        if (letter != QLatin1Char('D') && letter != QLatin1Char('M') && letter != QLatin1Char('Y'))
            return DefaultDateFormat();
        if (i > 0)
            format += StrftimeLiteral(*separator);
        format += '%';
        // The year always becomes the four-digit %Y, even for yy, while D and M become %d and %m;
        // so M/d/yy gives %m/%d/%Y.
        format += letter == QLatin1Char('Y') ? 'Y' : char(letter.toLower().toLatin1());
    }
    return format;
}

QByteArray TimeFormatFor(const QString& shortTimeFormat)
{
    // The result is always 24-hour with seconds, and only the separator comes from the locale, ':'
    // when the format has none; h:mm AP gives %H:%M:%S.
    const QByteArray separator = StrftimeLiteral(FirstSeparator(shortTimeFormat).value_or(QLatin1Char(':')));
    return "%H" + separator + "%M" + separator + "%S";
}

} // namespace

bool FixedFields::audioPresent() const
{
    return (flags & ImageRecord::AudioPresentFlag) != 0;
}

bool FixedFields::textPresent() const
{
    // Either the text bit of the flag word or the camera byte's 0x40 bit counts as text present.
    return (flags & ImageRecord::TextPresentFlag) != 0 || (cameraByte & ImageRecord::PosTextCameraBit) != 0;
}

bool FixedFields::textChanged() const
{
    return (changeByte & ImageRecord::PosTextChangedBit) != 0;
}

qsizetype FindBlock(QByteArrayView record, quint16 marker, QByteArrayView identifierWithNul, qsizetype positions,
                    qsizetype limit, qsizetype minimumSize, qsizetype from)
{
    const QByteArrayView scanned = record.first(std::min(limit, record.size()));
    // A match needs this many bytes from its marker on: the larger of the block's minimum size and
    // the end of its identifier, at least 4 + 8 = 12 for the information identifier.
    const qsizetype needed = std::max(minimumSize, IdentifierOffset + identifierWithNul.size());
    // Both bounds together: the last position scanned, and the last one at which the block still fits.
    const qsizetype last = std::min(positions - 1, scanned.size() - needed);
    const char first = char(marker >> 8);
    const char second = char(marker & 0xFF);
    // Starting at from lets a caller resume one byte past a hit to find the next block, and a
    // negative from starts at 0. When the scanned bytes are fewer than needed, last is negative
    // and nothing is found.
    for (qsizetype pos = std::max<qsizetype>(from, 0); pos <= last; ++pos) {
        if (scanned[pos] != first || scanned[pos + 1] != second)
            continue;
        if (std::memcmp(scanned.data() + pos + IdentifierOffset, identifierWithNul.data(),
                        size_t(identifierWithNul.size())) == 0)
            return pos;
    }
    return -1;
}

FixedFields ReadFixedFields(QByteArrayView record)
{
    // The fields at 32 (info word), 52 (camera), 53 (change) and 80 (flags) are read whether or
    // not a block sits at 20; Parse uses them only as announcements.
    const QByteArrayView head = record.first(std::min(FixedFieldBytes, record.size()));
    FixedFields fields;
    fields.infoWord = Wire::ReadBE32(head, Fixed::InfoWord);
    fields.cameraByte = ByteAt(head, Fixed::Camera);
    fields.changeByte = ByteAt(head, Fixed::Change);
    fields.flags = Wire::ReadBE16(head, Fixed::Flags);
    return fields;
}

namespace {

QByteArrayView Scanned(QByteArrayView record)
{
    return record.first(std::min(ScanBytes, record.size()));
}

qsizetype FindInfoPosition(QByteArrayView record, qsizetype from)
{
    // The limit is the whole record, but only the first InfoScanPositions positions can start a
    // block, and the whole block must fit in the record.
    return FindBlock(record, App0, InfoIdentifier, InfoScanPositions, record.size(), InfoBlockFixedSize, from);
}

// The first audio block whose samples lie inside the scanned bytes too; one that claims more is not taken.
qsizetype FindAudioPosition(QByteArrayView record)
{
    const QByteArrayView scanned = Scanned(record);
    for (qsizetype from = 0;; ++from) {
        // When a candidate is rejected, the search resumes at the next byte, so each APP2 block in
        // range is tried once.
        from = FindBlock(scanned, App2, AudioIdentifier, InfoScanPositions, ScanBytes, AudioHeaderSize, from);
        if (from < 0)
            return -1;
        const qsizetype segmentLength = Wire::ReadBE16(scanned, from + SegmentLengthOffset);
        // For example, a block at 100 with segment length 1022 ends at 1124 and holds 1022 - 22 =
        // 1000 sample bytes; a length below 22 could not even cover the header.
        if (segmentLength >= Audio::HeaderLength && from + SegmentLengthOffset + segmentLength <= scanned.size())
            return from;
    }
}

qsizetype FindPosTextPosition(QByteArrayView record)
{
    // The text block may start anywhere in the scanned bytes, as long as all of it fits there.
    return FindBlock(Scanned(record), App3, TextIdentifier, ScanBytes, ScanBytes, PosBlockSize);
}

} // namespace

ParsedRecord Parse(QByteArrayView record)
{
    ParsedRecord parsed;
    parsed.fixed = ReadFixedFields(record);
    // Each hit resumes the search one byte later, so every block is listed in order of position.
    for (qsizetype pos = 0; (pos = FindInfoPosition(record, pos)) >= 0; ++pos)
        parsed.infoPositions.append(pos);
    // The first block of the whole record is the first of the scanned bytes too: it starts within the
    // first 1,900 positions, and all of it lies well inside the first 32,000 bytes.
    if (parsed.fixed.infoPresent() && !parsed.infoPositions.isEmpty())
        parsed.infoPosition = parsed.infoPositions.first();
    // Audio and POS text are searched for only when the fixed fields announce them; otherwise
    // their positions keep their defaults.
    if (parsed.fixed.audioPresent())
        parsed.audioPosition = FindAudioPosition(record);
    if (parsed.fixed.textPresent())
        parsed.posTextPosition = FindPosTextPosition(record);
    return parsed;
}

InfoBlock InfoBlockAt(QByteArrayView record, qsizetype position)
{
    // Nothing is searched or checked: position must come from a search, and the read covers the
    // whole record, so the title is bounded by its segment and the record rather than by the
    // scanned bytes.
    return ReadInfoAt(record, position);
}

std::optional<InfoBlock> DisplayInfoBlock(QByteArrayView record, const ParsedRecord& parsed)
{
    if (parsed.infoPosition < 0)
        return std::nullopt;
    // The block is read through the scanned bytes only, so a title that runs past them is cut
    // there.
    return ReadInfoAt(Scanned(record), parsed.infoPosition);
}

std::optional<AudioBlock> AudioBlockAt(QByteArrayView record, qsizetype position)
{
    if (position < 0)
        return std::nullopt;
    const QByteArrayView scanned = Scanned(record);
    // position must be one that FindAudioPosition accepted, since that guarantees the segment lies
    // inside the scanned bytes; the samples are the segment length less the 22 header bytes behind
    // the length field.
    const qsizetype segmentLength = Wire::ReadBE16(scanned, position + SegmentLengthOffset);
    AudioBlock block;
    block.position = position;
    block.sampleRate = Wire::ReadBE32(scanned, position + Audio::SampleRateOffset);
    block.stepIndex = ByteAt(scanned, position + Audio::StepIndexOffset);
    block.predictor = qint16(Wire::ReadBE16(scanned, position + Audio::PredictorOffset));
    block.samples = scanned.sliced(position + AudioHeaderSize, segmentLength - Audio::HeaderLength);
    return block;
}

std::optional<PosTextBlock> PosTextBlockAt(QByteArrayView record, qsizetype position)
{
    if (position < 0)
        return std::nullopt;
    const QByteArrayView scanned = Scanned(record);
    PosTextBlock block;
    block.position = position;
    // The counter at block offset 64 lies inside the first line slot, which spans 12..75.
    block.changeCounter = Wire::ReadBE32(scanned, position + PosText::ChangeCounterOffset);
    for (int i = 0; i < PosLineCount; ++i) {
        // A line's text starts at the second byte of its slot.
        block.lines[size_t(i)] =
            Wire::ReadText(scanned, position + PosText::FirstSlotOffset + i * PosSlotSize + 1, PosSlotSize - 1);
    }
    return block;
}

std::optional<InfoBlock> FindInfoBlock(QByteArrayView record)
{
    const QByteArrayView scanned = Scanned(record);
    // Unlike FindInfoPosition, both the search and the read stay inside the scanned bytes, and
    // only the first block found is returned.
    const qsizetype pos = FindBlock(scanned, App0, InfoIdentifier, InfoScanPositions, ScanBytes, InfoBlockFixedSize);
    if (pos < 0)
        return std::nullopt;
    return ReadInfoAt(scanned, pos);
}

void ForEachInfoBlock(QByteArrayView record, const std::function<void(const InfoBlock&)>& visit)
{
    // Each block is read over the whole record, so each title is bounded by its segment and the
    // record, not by the scanned bytes.
    for (qsizetype pos = 0; (pos = FindInfoPosition(record, pos)) >= 0; ++pos)
        visit(ReadInfoAt(record, pos));
}

std::optional<AudioBlock> FindAudioBlock(QByteArrayView record)
{
    // A record with no acceptable audio block gives -1, which AudioBlockAt turns into nothing.
    return AudioBlockAt(record, FindAudioPosition(record));
}

std::optional<PosTextBlock> FindPosTextBlock(QByteArrayView record)
{
    return PosTextBlockAt(record, FindPosTextPosition(record));
}

DateTimeFormats DateTimeFormats::fromFormats(const QString& shortDateFormat, const QString& shortTimeFormat)
{
    return {DateFormatFor(shortDateFormat), TimeFormatFor(shortTimeFormat)};
}

DateTimeFormats DateTimeFormats::fromLocale(const QLocale& locale)
{
    // The locale's short formats are used: a locale with dd.MM.yyyy and HH:mm gives %d.%m.%Y and
    // %H:%M:%S.
    return fromFormats(locale.dateFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::ShortFormat));
}

QString FormatTm(const UnitClock::Tm& cal, const QByteArray& format)
{
    // The std::tm is zero-initialised, so any field beyond the ones copied stays zero.
    std::tm tm{};
    tm.tm_sec = cal.sec;
    tm.tm_min = cal.min;
    tm.tm_hour = cal.hour;
    tm.tm_mday = cal.mday;
    tm.tm_mon = cal.mon;
    tm.tm_year = cal.year;
    tm.tm_wday = cal.wday;
    tm.tm_yday = cal.yday;
    tm.tm_isdst = cal.isdst;
    char text[128];
    // strftime returns 0 when the text and its NUL do not fit in 128 bytes, and the result is then
    // empty; the bytes it writes are read as UTF-8.
    const size_t length = std::strftime(text, sizeof text, format.constData(), &tm);
    return QString::fromUtf8(text, qsizetype(length));
}

} // namespace ImageRecordReader
