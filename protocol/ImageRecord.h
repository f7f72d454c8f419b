#pragma once

#include "protocol/ImageRecordLayout.h"
#include "protocol/UnitClock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// The image record carried by an Image message: a whole JPEG file whose application segments hold the
// picture information block (APP0 "Brixmol"), and optionally audio (APP2 "audio") and POS text
// (APP3 "text"). Shared by the viewer (reading) and the simulated unit (writing).
namespace ImageRecord {

inline constexpr qsizetype InfoBlockBodyOffset = ImageRecordLayout::Info::UsualPosition;
inline constexpr qsizetype InfoBlockSize = ImageRecordLayout::Info::WrittenSize; // marker to the end of the title
inline constexpr quint8 PosTextCameraBit = 0x40;
inline constexpr quint8 PosTextChangedBit = 0x20;
inline constexpr quint16 AudioPresentFlag = 0x0002;
inline constexpr quint16 TextPresentFlag = 0x0004;

struct PictureInfo
{
    quint32 infoWord = 1; // non-zero: the block carries picture information
    UnitClock::UnitTime time;
    quint8 cameraByte = 0; // camera number 1..16 (bit 0x40: POS text present)
    quint8 changeByte = 0; // bit 0x20: POS text changed since the previous picture
    quint16 flags = 0;
    QByteArray title;
};

// Inserts the information block into a JPEG so that it starts at body offset 20 (behind the SOI marker
// and the JFIF APP0 segment that every libjpeg-written file begins with).
QByteArray BuildRecord(QByteArrayView jpeg, const PictureInfo& info);
// Rewrites the picture time, its milliseconds within the second (nothing: not given) and the camera byte of a
// record built by BuildRecord, in place: a unit streams pre-encoded pictures and only touches these bytes per
// picture.
void PatchPicture(QByteArray& record, UnitClock::UnitTime time, quint8 cameraByte,
                  std::optional<int> milliseconds = std::nullopt);
// The same for a moment in milliseconds on the unit's clock (0 or later): the whole seconds go into the time
// (flags 0), the rest into the milliseconds.
void PatchPictureMoment(QByteArray& record, qint64 unitMs, quint8 cameraByte);
// The picture's milliseconds within its second (0..999), from a record's information block at its fixed place,
// or from an information block given from its marker on; nothing when not given (or out of range).
std::optional<int> ReadMilliseconds(QByteArrayView record);
std::optional<int> BlockMilliseconds(QByteArrayView infoBlock);
// The POS text block: twenty lines (slot 0 first; at most 63 characters each) and the change counter.
QByteArray PosTextSegment(const QList<QByteArray>& slots, quint32 changeCounter);
// Puts a POS text block behind the information block of a record built by BuildRecord and marks the text as
// present (and as changed when `changed`).
void InsertPosText(QByteArray& record, const QByteArray& segment, bool changed);
// Writes a send time (monotonic nanoseconds, non-zero) into the unit's own bytes of a record's information
// block; ReadSendStamp gives it back, or nothing when the record carries none.
void PatchSendStamp(QByteArray& record, quint64 nanoseconds);
std::optional<quint64> ReadSendStamp(QByteArrayView record);
// The information block at its fixed place (body offset 20), as a unit writes it; nothing when the record
// holds no block there.
std::optional<PictureInfo> ReadInfoBlock(QByteArrayView record);

} // namespace ImageRecord
