/*
 * Turns one wire-order message into a JSON object for the trace: its size, every header field, a
 * name from the message catalogue, and a "fields" object. Traced catalogue types have their fields
 * decoded one by one, plus a few extra arrays for some types. Image and Data payloads are read as
 * image records, and any other type gets a hex dump of the start of its body. Secret fields are
 * never written out; only whether they are empty.
 */
#include "protocol/TraceDecoder.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/Wire.h"

#include <QJsonArray>

namespace TraceDecoder {

namespace {

using MessageCatalogue::Field;
using Kind = MessageCatalogue::FieldKind;

// The catalogue row of a type the trace names, or nullptr.
const MessageCatalogue::Row* Find(quint32 type)
{
    // Types whose catalogue row is not marked traced count as unknown, so they are named "type N"
    // and dumped as hex.
    const MessageCatalogue::Row* row = MessageCatalogue::Find(type);
    return row && row->traced ? row : nullptr;
}

QJsonValue Value(const Wire::MessageView& view, const Field& f)
{
    switch (f.kind) {
    case Kind::U32:
        // JSON has no unsigned integers, so the full 32-bit range is widened to qint64.
        return qint64(view.u32(f.offset));
    case Kind::I32:
        return view.i32(f.offset);
    case Kind::Mask:
        // Masks are printed as eight hex digits with zero padding, e.g. 0x0000ff01.
        return QStringLiteral("0x%1").arg(view.u32(f.offset), 8, 16, QChar(u'0'));
    case Kind::Time: {
        // The high word is signed seconds and the low word flags: 0x0000000500000003 gives seconds
        // 5, flags 3. All ones means no end and is shown as "open".
        const quint64 t = view.u64(f.offset);
        if (t == ~quint64(0))
            return QStringLiteral("open");
        return QJsonObject{{QStringLiteral("seconds"), qint64(qint32(quint32(t >> 32)))},
                           {QStringLiteral("flags"), qint64(quint32(t))}};
    }
    case Kind::Text:
        return QString::fromLatin1(view.text(f.offset, f.width));
    case Kind::Byte:
        return int(view.u8(f.offset));
    case Kind::U64:
        // A string keeps all 64 bits; a JSON number, being a double, would round values above
        // 2^53.
        return QString::number(view.u64(f.offset));
    case Kind::Secret:
        // The value itself is never written; only whether it is empty.
        return view.text(f.offset, f.width).isEmpty() ? QString() : QStringLiteral("redacted");
    }
    return {};
}

} // namespace

QString MessageName(quint32 type)
{
    const MessageCatalogue::Row* row = Find(type);
    return row ? QString::fromLatin1(row->name) : QStringLiteral("type %1").arg(type);
}

QJsonObject Decode(QByteArrayView wire)
{
    QJsonObject out;
    // The size is recorded even for input too short to decode.
    out.insert(QStringLiteral("size"), qint64(wire.size()));
    if (wire.size() < Wire::HeaderSize) {
        out.insert(QStringLiteral("name"), QStringLiteral("malformed"));
        out.insert(QStringLiteral("error"), QStringLiteral("shorter than a header"));
        return out;
    }
    const Wire::MessageView view(wire, Wire::ByteOrder::Wire);
    const Wire::MessageHeader h = view.header();
    out.insert(QStringLiteral("type"), qint64(h.type));
    // A bad magic still dumps the header for the trace, but it is named "malformed" and decoding
    // stops there.
    out.insert(QStringLiteral("name"),
               h.magic == Wire::MessageMagic ? MessageName(h.type) : QStringLiteral("malformed"));
    out.insert(QStringLiteral("header"),
               QJsonObject{
                   {QStringLiteral("magic"), QStringLiteral("0x%1").arg(h.magic, 8, 16, QChar(u'0'))},
                   {QStringLiteral("length"), qint64(h.length)},
                   {QStringLiteral("channel_id"), qint64(h.channelId)},
                   {QStringLiteral("sequence"), qint64(h.sequence)},
                   {QStringLiteral("version"), qint64(h.version)},
                   {QStringLiteral("check"), qint64(h.check)},
               });
    if (h.magic != Wire::MessageMagic)
        return out;

    QJsonObject fields;
    using T = MessageType;
    const T type = T(h.type);
    if (type == T::Image || type == T::Data) {
        // An export's payload is a recorded picture's image record, read here for the trace only.
        const QByteArrayView record = wire.sliced(Wire::HeaderSize);
        fields.insert(type == T::Image ? QStringLiteral("record_size") : QStringLiteral("payload_size"),
                      qint64(record.size()));
        // When no info block can be read, only the size is recorded.
        if (const auto info = ImageRecord::ReadInfoBlock(record)) {
            fields.insert(QStringLiteral("camera"), int(info->cameraByte));
            fields.insert(QStringLiteral("time"), QJsonObject{{QStringLiteral("seconds"), info->time.seconds},
                                                              {QStringLiteral("flags"), qint64(info->time.flags)}});
            fields.insert(QStringLiteral("title"), QString::fromLatin1(info->title));
            fields.insert(QStringLiteral("flags"), int(info->flags));
            // The till's newest line and the counter, when the picture carries POS text.
            if (info->flags & ImageRecord::TextPresentFlag) {
                if (const auto text = ImageRecordReader::FindPosTextBlock(record)) {
                    fields.insert(QStringLiteral("pos_counter"), qint64(text->changeCounter));
                    fields.insert(QStringLiteral("pos_line"), QString::fromLatin1(text->lines[0]));
                }
            }
        }
    } else if (const MessageCatalogue::Row* row = Find(h.type)) {
        for (const Field& f : row->fields) {
            const bool text = f.kind == Kind::Text || f.kind == Kind::Secret;
            // A field is written only if its bytes lie inside the message: 1 byte for text, 8 for
            // time and U64, 4 for the rest, including Byte. This leaves out the tail fields of a
            // short message.
            if (view.contains(f.offset, text ? 1 : (f.kind == Kind::Time || f.kind == Kind::U64 ? 8 : 4)))
                fields.insert(QString::fromLatin1(f.name), Value(view, f));
        }
        if (type == T::SystemStatus || type == T::ConnectReply || type == T::FeatureConnectReply) {
            QJsonArray titles;
            // At most 16 titles of 28 bytes each are read from offset 56, so a count of 3 reads
            // offsets 56, 84 and 112.
            const quint32 count = qMin<quint32>(view.u32(28), 16);
            for (quint32 i = 0; i < count; ++i)
                titles.append(QString::fromLatin1(view.text(56 + 28 * qsizetype(i), 28)));
            fields.insert(QStringLiteral("titles"), titles);
        }
        if (type == T::ConnectReply || type == T::FeatureConnectReply) {
            // The count word sits just before the rights words and is capped at 12. Each non-zero
            // word becomes '1', so the words 1, 0, 5 give "101".
            const qsizetype at = type == T::ConnectReply ? 568 : 588;
            QString rights;
            const quint32 count = qMin<quint32>(view.u32(at - 4), 12);
            for (quint32 i = 0; i < count; ++i)
                rights += view.u32(at + 4 * qsizetype(i)) ? u'1' : u'0';
            fields.insert(QStringLiteral("rights"), rights);
        }
        if (type == T::TelemetryStatus) {
            QJsonArray status;
            // Sixteen camera status words are read from offset 32.
            for (int i = 0; i < 16; ++i)
                status.append(qint64(view.u32(32 + 4 * i)));
            fields.insert(QStringLiteral("camera_status"), status);
        }
    } else {
        // At most 64 body bytes are dumped, so a 200-byte unknown message gives 128 hex
        // characters.
        fields.insert(
            QStringLiteral("body_hex"),
            QString::fromLatin1(wire.sliced(Wire::HeaderSize, qMin<qsizetype>(64, wire.size() - Wire::HeaderSize))
                                    .toByteArray()
                                    .toHex()));
    }
    // "fields" is always present after a good magic, even when it is empty.
    out.insert(QStringLiteral("fields"), fields);
    return out;
}

} // namespace TraceDecoder
