#pragma once

#include "protocol/ImageRecordLayout.h"
#include "protocol/UnitClock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QVarLengthArray>
#include <array>
#include <functional>
#include <optional>

// Reading the blocks that an image record carries in its JPEG application segments: the picture
// information block (APP0 "Brixmol"), audio (APP2 "audio") and POS text (APP3 "text"). Every read is
// bounded by the record and by the scan limits, so a damaged or hostile record can never be read past.
namespace ImageRecordReader {

inline constexpr qsizetype FixedFieldBytes = ImageRecordLayout::Fixed::Bytes; // read before any scan
inline constexpr qsizetype InfoScanPositions = 1900; // information and audio blocks start here or earlier
inline constexpr qsizetype ScanBytes = 32000;        // the display thread looks at no more of a record
inline constexpr int PosLineCount = ImageRecordLayout::PosText::LineCount;

// Sizes of the fixed parts of each block, from its marker's first byte: a block is only taken when at
// least this much of it lies inside the bytes the scan may look at.
inline constexpr qsizetype InfoBlockFixedSize = ImageRecordLayout::Info::FixedSize; // the title follows
inline constexpr qsizetype AudioHeaderSize = ImageRecordLayout::Audio::HeaderSize;
inline constexpr qsizetype PosSlotSize = ImageRecordLayout::PosText::SlotSize;
inline constexpr qsizetype PosBlockSize = ImageRecordLayout::PosText::Size;

// The fields read at their fixed body offsets, before any block is looked for.
struct FixedFields
{
    quint32 infoWord = 0;
    quint8 cameraByte = 0;
    quint8 changeByte = 0;
    quint16 flags = 0;

    bool audioPresent() const;
    bool textPresent() const;
    bool infoPresent() const { return infoWord != 0; }
    bool textChanged() const;
};

struct InfoBlock
{
    qsizetype position = 0; // of the marker, from the record's start
    quint32 infoWord = 0;
    UnitClock::UnitTime time;
    quint8 cameraByte = 0;
    quint8 changeByte = 0;
    quint16 flags = 0;
    QByteArray title;
};

struct AudioBlock
{
    qsizetype position = 0;
    quint32 sampleRate = 0;
    quint8 stepIndex = 0;
    qint16 predictor = 0;
    QByteArrayView samples; // view into the record: valid as long as the record is
};

struct PosTextBlock
{
    qsizetype position = 0;
    quint32 changeCounter = 0;
    std::array<QByteArray, PosLineCount> lines; // slot 0 first
};

// Position of the first block whose marker (two bytes) starts at one of the first `positions` byte
// positions and whose identifier (compared whole, including its NUL) lies 4 bytes past the marker, with
// `minimumSize` bytes of the block inside the first `limit` bytes of the record; -1 when there is none.
qsizetype FindBlock(QByteArrayView record, quint16 marker, QByteArrayView identifierWithNul, qsizetype positions,
                    qsizetype limit, qsizetype minimumSize, qsizetype from = 0);

FixedFields ReadFixedFields(QByteArrayView record);

// The display thread's search: positions 0..1,899 within the first 32,000 bytes; the first block wins.
std::optional<InfoBlock> FindInfoBlock(QByteArrayView record);
std::optional<AudioBlock> FindAudioBlock(QByteArrayView record);
std::optional<PosTextBlock> FindPosTextBlock(QByteArrayView record);

// The video channel client's search: every information block at positions 0..1,899 of the whole record.
void ForEachInfoBlock(QByteArrayView record, const std::function<void(const InfoBlock&)>& visit);

// A record read once on receipt: its fixed fields and where its blocks are, as offsets from the record's
// start, so that every copy of the same bytes can be read again without a search. A block is only
// looked for when the fixed fields announce it; -1 means none.
struct ParsedRecord
{
    FixedFields fixed;
    QVarLengthArray<qsizetype, 2> infoPositions; // every information block (ForEachInfoBlock's)
    qsizetype infoPosition = -1;                 // the display thread's (FindInfoBlock's)
    qsizetype audioPosition = -1;                // FindAudioBlock's
    qsizetype posTextPosition = -1;              // FindPosTextBlock's
};

ParsedRecord Parse(QByteArrayView record);

// The blocks at the positions Parse found, read from the same bytes (or a copy of them); nothing for -1.
InfoBlock InfoBlockAt(QByteArrayView record, qsizetype position);
std::optional<InfoBlock> DisplayInfoBlock(QByteArrayView record, const ParsedRecord& parsed);
std::optional<AudioBlock> AudioBlockAt(QByteArrayView record, qsizetype position);
std::optional<PosTextBlock> PosTextBlockAt(QByteArrayView record, qsizetype position);

// strftime formats for the date and time texts of a tile's status bar, derived from a locale's short
// date and time formats.
struct DateTimeFormats
{
    QByteArray date; // e.g. "%d/%m/%Y"
    QByteArray time; // e.g. "%H:%M:%S"

    // From Qt short date and time formats such as "dd/MM/yyyy" and "HH:mm".
    static DateTimeFormats fromFormats(const QString& shortDateFormat, const QString& shortTimeFormat);
    static DateTimeFormats fromLocale(const QLocale& locale);
    static DateTimeFormats system() { return fromLocale(QLocale::system()); }
};

QString FormatTm(const UnitClock::Tm& cal, const QByteArray& format);

} // namespace ImageRecordReader
