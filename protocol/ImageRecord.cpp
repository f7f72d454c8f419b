/*
 * Builds the image records a unit sends, patches them in place and reads back the few fields the
 * unit itself stores there. BuildRecord lays out a record as the SOI marker, the standard 18-byte
 * JFIF segment and the 92-byte information block at offset 20, then the rest of the encoder's
 * JPEG. Every later step that takes a whole record (PatchPicture, InsertPosText, PatchSendStamp,
 * ReadMilliseconds, ReadSendStamp, ReadInfoBlock) first checks through HasInfoBlockAtFixedPlace
 * that a block sits at that fixed place, and otherwise changes nothing or gives nothing.
 * InsertPosText grows the record only behind the block, so the block's offsets stay valid
 * afterwards.
 */
#include "protocol/ImageRecord.h"

#include "protocol/Wire.h"

#include <cstring>

namespace ImageRecord {

namespace {

constexpr char StartOfImage[] = "\xFF\xD8";
constexpr qsizetype JfifSegmentSize = 18; // marker, length 16, "JFIF\0", version, units, densities, thumbnail size
using namespace ImageRecordLayout::Info;
using ImageRecordLayout::IdentifierOffset;
using ImageRecordLayout::InfoIdentifier;
// Thirty bytes: the title width used both for writing and for reading back here, so ReadInfoBlock
// never looks beyond the 92-byte block.
constexpr qsizetype TitleWidth = WrittenTitleWidth;

// The APP0 segment that libjpeg writes by default: JFIF 1.01, no units, 1:1 density, no thumbnail.
QByteArray StandardJfifSegment()
{
    static const char bytes[JfifSegmentSize] = {'\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0,
                                                1,      1,      0, 0,  1,   0,   1,   0,   0};
    return QByteArray(bytes, JfifSegmentSize);
}

// True when the bytes at offset hold the APP0 marker and, four bytes further, JFIF with its NUL;
// the segment's length is not checked here.
bool IsJfifSegmentAt(QByteArrayView jpeg, qsizetype offset)
{
    return Wire::ReadBE16(jpeg, offset) == 0xFFE0 && jpeg.size() >= offset + 9 &&
           std::memcmp(jpeg.data() + offset + 4, "JFIF\0", 5) == 0;
}

// The segment length written is 92 - 2 = 90, counted from the length field. Bytes not set here,
// among them the unit's own bytes 34..59 that hold the milliseconds and the send stamp, start as
// zero, which the readers take as not given.
QByteArray InfoBlock(const PictureInfo& info)
{
    QByteArray block(InfoBlockSize, '\0');
    Wire::WriteBE16(block, 0, ImageRecordLayout::App0);
    Wire::WriteBE16(block, ImageRecordLayout::SegmentLengthOffset,
                    quint16(InfoBlockSize - ImageRecordLayout::SegmentLengthOffset));
    std::memcpy(block.data() + IdentifierOffset, InfoIdentifier.data(), size_t(InfoIdentifier.size()));
    Wire::WriteBE32(block, WordOffset, info.infoWord);
    Wire::WriteBE64(block, TimeOffset, info.time.toU64());
    block[CameraOffset] = char(info.cameraByte);
    block[ChangeOffset] = char(info.changeByte);
    Wire::WriteBE16(block, FlagsOffset, info.flags);
    Wire::WriteText(block, TitleOffset, TitleWidth, info.title);
    return block;
}

// The record must hold at least 20 + 92 = 112 bytes, with the APP0 marker at 20 and the identifier
// with its NUL at 24.
bool HasInfoBlockAtFixedPlace(QByteArrayView record)
{
    return record.size() >= InfoBlockBodyOffset + InfoBlockSize &&
           Wire::ReadBE16(record, InfoBlockBodyOffset) == ImageRecordLayout::App0 &&
           std::memcmp(record.data() + InfoBlockBodyOffset + IdentifierOffset, InfoIdentifier.data(),
                       size_t(InfoIdentifier.size())) == 0;
}

} // namespace

QByteArray BuildRecord(QByteArrayView jpeg, const PictureInfo& info)
{
    // Input shorter than 4 bytes, or not starting with SOI, gives an empty record.
    if (jpeg.size() < 4 || std::memcmp(jpeg.data(), StartOfImage, 2) != 0)
        return {};

    // Keep the encoder's JFIF segment when it has the standard size, so the block lands at offset 20;
    // any other JFIF segment (one with a thumbnail) is replaced by the standard one.
    qsizetype rest = 2;
    // rest is where the kept JPEG data begins: a JFIF segment with length 16 gives 4 + 16 = 20, so
    // the existing segment is dropped whatever its length and the standard one is written in its
    // place; without a JFIF segment only the SOI is skipped.
    if (IsJfifSegmentAt(jpeg, 2))
        rest = 4 + Wire::ReadBE16(jpeg, 4);
    // A segment length that runs past the end of the input gives an empty record instead of a
    // slice out of range.
    if (rest > jpeg.size())
        return {};

    QByteArray record;
    record.reserve(jpeg.size() + JfifSegmentSize + InfoBlockSize);
    record.append(StartOfImage, 2);
    record.append(StandardJfifSegment());
    record.append(InfoBlock(info));
    record.append(jpeg.sliced(rest));
    return record;
}

void PatchPicture(QByteArray& record, UnitClock::UnitTime time, quint8 cameraByte, std::optional<int> milliseconds)
{
    if (!HasInfoBlockAtFixedPlace(record))
        return;
    Wire::WriteBE64(record, InfoBlockBodyOffset + TimeOffset, time.toU64());
    record[InfoBlockBodyOffset + CameraOffset] = char(cameraByte);
    // Milliseconds that are absent or outside 0..999 write 0, which BlockMilliseconds reads as not
    // given; 250 is written as 0x8000 | 250 = 0x80FA.
    const bool given = milliseconds && *milliseconds >= 0 && *milliseconds < 1000;
    Wire::WriteBE16(record, InfoBlockBodyOffset + MillisecondsOffset,
                    given ? quint16(MillisecondsGiven | quint16(*milliseconds)) : quint16(0));
}

void PatchPictureMoment(QByteArray& record, qint64 unitMs, quint8 cameraByte)
{
    // Negative moments are clamped to 0; 12,345 ms becomes second 12 with 345 milliseconds.
    const qint64 ms = qMax<qint64>(0, unitMs);
    PatchPicture(record, UnitClock::TimeTToUnitTime(qint32(ms / 1000)), cameraByte, int(ms % 1000));
}

std::optional<int> BlockMilliseconds(QByteArrayView infoBlock)
{
    // The block, given from its marker on, must reach past the 16-bit word at 34, so it needs at
    // least 36 bytes.
    if (infoBlock.size() < MillisecondsOffset + 2)
        return std::nullopt;
    const quint16 word = Wire::ReadBE16(infoBlock, MillisecondsOffset);
    // The low ten bits can hold up to 1023, so the values 1000..1023 are refused, just as a
    // missing flag is.
    const int value = word & MillisecondsValue;
    // Bits outside the flag and the value belong to no writer we know: the word is not ours.
    if (!(word & MillisecondsGiven) || (word & ~(MillisecondsGiven | MillisecondsValue)) || value > 999)
        return std::nullopt;
    return value;
}

std::optional<int> ReadMilliseconds(QByteArrayView record)
{
    if (!HasInfoBlockAtFixedPlace(record))
        return std::nullopt;
    // This reads only at the fixed place; a block found elsewhere has to be passed to
    // BlockMilliseconds directly.
    return BlockMilliseconds(record.sliced(InfoBlockBodyOffset, InfoBlockSize));
}

QByteArray PosTextSegment(const QList<QByteArray>& slots, quint32 changeCounter)
{
    using namespace ImageRecordLayout::PosText;
    // 12 header bytes plus twenty 64-byte slots make 1292 bytes, and the segment length is 1290.
    // Slots with no line stay zero, and lines beyond the twentieth are dropped.
    QByteArray block(Size, '\0');
    Wire::WriteBE16(block, 0, ImageRecordLayout::App3);
    Wire::WriteBE16(block, ImageRecordLayout::SegmentLengthOffset,
                    quint16(Size - ImageRecordLayout::SegmentLengthOffset));
    std::memcpy(block.data() + IdentifierOffset, ImageRecordLayout::TextIdentifier.data(),
                size_t(ImageRecordLayout::TextIdentifier.size()));
    for (int i = 0; i < LineCount && i < slots.size(); ++i) {
        // A line's text starts at the second byte of its slot and keeps its NUL; the first slot's text stops
        // short of the change counter that shares the slot.
        const qsizetype width = i == 0 ? ChangeCounterOffset - FirstSlotOffset - 1 : SlotSize - 1;
        // Slot 0's text starts at 13 with width 64 - 12 - 1 = 51, so it ends before the counter at
        // 64; slot i > 0 starts at 12 + 64i + 1 with width 63.
        Wire::WriteText(block, FirstSlotOffset + i * SlotSize + 1, width, slots[i]);
    }
    Wire::WriteBE32(block, ChangeCounterOffset, changeCounter);
    return block;
}

void InsertPosText(QByteArray& record, const QByteArray& segment, bool changed)
{
    if (!HasInfoBlockAtFixedPlace(record))
        return;
    // The segment goes right behind the block, at 20 + 92 = 112, so the flags at 80 and the change
    // byte at 53 still lie where they did when they are updated below.
    record.insert(InfoBlockBodyOffset + InfoBlockSize, segment);
    const qsizetype flagsAt = InfoBlockBodyOffset + FlagsOffset;
    // Only the text bit of the flag word is set; the camera byte's 0x40 bit is left as it was, and
    // FixedFields::textPresent accepts either bit.
    Wire::WriteBE16(record, flagsAt, quint16(Wire::ReadBE16(record, flagsAt) | TextPresentFlag));
    if (changed)
        record[InfoBlockBodyOffset + ChangeOffset] =
            char(quint8(record[InfoBlockBodyOffset + ChangeOffset]) | PosTextChangedBit);
}

void PatchSendStamp(QByteArray& record, quint64 nanoseconds)
{
    // The stamp fills record bytes 60..67, inside the unit's own bytes of the block.
    if (HasInfoBlockAtFixedPlace(record))
        Wire::WriteBE64(record, InfoBlockBodyOffset + SendStampOffset, nanoseconds);
}

std::optional<quint64> ReadSendStamp(QByteArrayView record)
{
    if (!HasInfoBlockAtFixedPlace(record))
        return std::nullopt;
    const quint64 stamp = Wire::ReadBE64(record, InfoBlockBodyOffset + SendStampOffset);
    // A zero stamp counts as none, because BuildRecord leaves these bytes zero.
    return stamp != 0 ? std::optional<quint64>(stamp) : std::nullopt;
}

std::optional<PictureInfo> ReadInfoBlock(QByteArrayView record)
{
    if (!HasInfoBlockAtFixedPlace(record))
        return std::nullopt;
    const QByteArrayView block = record.sliced(InfoBlockBodyOffset, InfoBlockSize);
    PictureInfo info;
    info.infoWord = Wire::ReadBE32(block, WordOffset);
    info.time = UnitClock::UnitTime::fromU64(Wire::ReadBE64(block, TimeOffset));
    info.cameraByte = quint8(block[CameraOffset]);
    info.changeByte = quint8(block[ChangeOffset]);
    info.flags = Wire::ReadBE16(block, FlagsOffset);
    // The title is read at the written width of 30; the reader's scan instead takes the title's
    // width from the segment length.
    info.title = Wire::ReadText(block, TitleOffset, TitleWidth);
    return info;
}

} // namespace ImageRecord
