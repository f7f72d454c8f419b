#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Where things lie inside an image record: the JPEG application segments that carry the picture
// information block (APP0 "Brixmol"), audio (APP2 "audio") and POS text (APP3 "text"). The unit's writer
// and the viewer's readers both take their offsets from here.
namespace ImageRecordLayout {

inline constexpr quint16 App0 = 0xFFE0;
inline constexpr quint16 App2 = 0xFFE2;
inline constexpr quint16 App3 = 0xFFE3;

// Every block starts with its marker, its segment length (counted from offset 2) and, at offset 4, its
// identifier with the terminating NUL: a longer name that merely starts with one is another block.
inline constexpr qsizetype SegmentLengthOffset = 2;
inline constexpr qsizetype IdentifierOffset = 4;
inline constexpr QByteArrayView InfoIdentifier("Brixmol\0", 8);
inline constexpr QByteArrayView AudioIdentifier("audio\0", 6);
inline constexpr QByteArrayView TextIdentifier("text\0", 5);

// The information block. A unit writes it behind the SOI marker and the standard 18-byte JFIF segment,
// at body offset 20, ending with a 30-byte title.
namespace Info {
inline constexpr qsizetype WordOffset = 12;
inline constexpr qsizetype TimeOffset = 24;
inline constexpr qsizetype CameraOffset = 32;
inline constexpr qsizetype ChangeOffset = 33;
// Bytes 34 to 59 are the unit's own. vidora-unit puts the picture's milliseconds within its second at 34
// (16 bits, big-endian: MillisecondsGiven set and 0..999 in the low bits; 0 when not given), so that the
// pictures of a second keep their moments in an archive. It may also put a picture's send time at 40 (8 bytes,
// big-endian, the machine's monotonic clock in nanoseconds) so that a benchmark on the same machine can measure
// latency.
inline constexpr qsizetype MillisecondsOffset = 34;
inline constexpr quint16 MillisecondsGiven = 0x8000;
inline constexpr quint16 MillisecondsValue = 0x03FF;
inline constexpr qsizetype SendStampOffset = 40;
inline constexpr qsizetype FlagsOffset = 60;
inline constexpr qsizetype TitleOffset = 62;
inline constexpr qsizetype WrittenTitleWidth = 30;
inline constexpr qsizetype WrittenSize = TitleOffset + WrittenTitleWidth;
inline constexpr qsizetype FixedSize = TitleOffset; // through the flags: what a reader needs of a block
inline constexpr qsizetype UsualPosition = 20;
} // namespace Info

// The information block's fields at their usual place, read before any block is looked for.
namespace Fixed {
inline constexpr qsizetype InfoWord = Info::UsualPosition + Info::WordOffset;
inline constexpr qsizetype Camera = Info::UsualPosition + Info::CameraOffset;
inline constexpr qsizetype Change = Info::UsualPosition + Info::ChangeOffset;
inline constexpr qsizetype Flags = Info::UsualPosition + Info::FlagsOffset;
inline constexpr qsizetype Bytes = Info::UsualPosition + Info::WrittenSize;
} // namespace Fixed

// The audio block: a 24-byte header, then the samples up to the segment's end.
namespace Audio {
inline constexpr qsizetype SampleRateOffset = 12;
inline constexpr qsizetype StepIndexOffset = 19;
inline constexpr qsizetype PredictorOffset = 20;
inline constexpr qsizetype HeaderSize = 24;
inline constexpr qsizetype HeaderLength = HeaderSize - SegmentLengthOffset; // segment length without samples
} // namespace Audio

// The POS text block: twenty 64-byte line slots from offset 12 (a line's text from the slot's second
// byte); the change counter shares the first slot.
namespace PosText {
inline constexpr int LineCount = 20;
inline constexpr qsizetype FirstSlotOffset = 12;
inline constexpr qsizetype SlotSize = 64;
inline constexpr qsizetype ChangeCounterOffset = 64;
inline constexpr qsizetype Size = FirstSlotOffset + LineCount * SlotSize;
} // namespace PosText

} // namespace ImageRecordLayout
