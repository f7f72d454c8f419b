#include "protocol/TraceDecoder.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/Wire.h"

#include <QJsonArray>

namespace TraceDecoder {

namespace {

enum class Kind
{
    U32,
    I32,
    Mask,
    Time,
    Text,
    Byte,
    U64,
    // A login answer or an encoded password: a trace file must not become a dictionary for guessing, nor
    // let a reader answer a challenge. Only its presence is shown.
    Secret
};

struct Field
{
    const char* name;
    qsizetype offset;
    Kind kind;
    qsizetype width = 0;
};

struct Layout
{
    quint32 type;
    const char* name;
    std::initializer_list<Field> fields;
};

// clang-format off
const Layout Layouts[] = {
    {1, "Connect", {{"udp_port", 28, Kind::U32}, {"mode", 32, Kind::U32}, {"user", 36, Kind::Text, 30},
                    {"response", 66, Kind::Secret, 38}}},
    {2, "ConnectReject", {{"reason", 28, Kind::U32}, {"digest_parameter", 32, Kind::U32},
                          {"challenge", 36, Kind::Text, 16}, {"application_version", 52, Kind::U32},
                          {"min_viewer_version", 56, Kind::U32}}},
    {3, "ConnectReply", {{"cameras", 28, Kind::U32}, {"viewable", 32, Kind::Mask}, {"telemetry", 36, Kind::Mask},
                         {"failed", 40, Kind::Mask}, {"interval", 44, Kind::U32}, {"unit_time", 48, Kind::Time},
                         {"identity", 504, Kind::U32}, {"application_version", 508, Kind::U32},
                         {"video_standard", 512, Kind::U32}, {"unit_id", 516, Kind::Text, 16},
                         {"machine_name", 532, Kind::Text, 32}, {"access_count", 564, Kind::U32}}},
    {4, "LiveRequest", {{"cameras", 28, Kind::Mask}, {"resolution", 32, Kind::U32}}},
    {5, "PlayRequest", {{"cameras", 28, Kind::Mask}, {"play_mode", 32, Kind::U32}, {"speed", 36, Kind::I32},
                        {"from", 40, Kind::Time}, {"to", 48, Kind::Time}}},
    {6, "Image", {}},
    {7, "Nudge", {{"cameras", 28, Kind::Mask}, {"kind", 32, Kind::U32}}},
    {8, "Disconnect", {}},
    {9, "ImageControlRequest", {{"mode", 28, Kind::U32}, {"cameras", 32, Kind::Mask},
                                {"resolution_or_play_mode", 36, Kind::U32}, {"speed", 40, Kind::I32},
                                {"from", 44, Kind::Time}, {"to", 52, Kind::Time}}},
    {10, "ImageControlReply", {{"word", 28, Kind::U32}}},
    {11, "SystemStatusRequest", {}},
    {12, "SystemStatus", {{"cameras", 28, Kind::U32}, {"viewable", 32, Kind::Mask}, {"telemetry", 36, Kind::Mask},
                          {"failed", 40, Kind::Mask}, {"interval", 44, Kind::U32}, {"unit_time", 48, Kind::Time},
                          {"alarm", 504, Kind::Mask}, {"activity", 508, Kind::Mask}, {"alarm_flags", 512, Kind::U32},
                          {"relay_state", 520, Kind::U32}, {"relay_caption", 524, Kind::Text, 32},
                          {"extension", 556, Kind::U32}}},
    {14, "TelemetryCommand", {{"camera", 28, Kind::U32}, {"command", 32, Kind::U32}, {"parameter", 36, Kind::U32},
                              {"second_parameter", 40, Kind::U32}}},
    {15, "TelemetryStatusRequest", {}},
    {16, "TelemetryStatus", {{"word", 28, Kind::U32}, {"camera_1", 32, Kind::U32}, {"camera_2", 36, Kind::U32},
                             {"camera_3", 40, Kind::U32}, {"camera_4", 44, Kind::U32}, {"camera_5", 48, Kind::U32},
                             {"camera_6", 52, Kind::U32}, {"camera_7", 56, Kind::U32}, {"camera_8", 60, Kind::U32},
                             {"camera_9", 64, Kind::U32}, {"camera_10", 68, Kind::U32}, {"camera_11", 72, Kind::U32},
                             {"camera_12", 76, Kind::U32}, {"camera_13", 80, Kind::U32}, {"camera_14", 84, Kind::U32},
                             {"camera_15", 88, Kind::U32}, {"camera_16", 92, Kind::U32}}},
    {17, "ChannelClose", {{"reopening", 28, Kind::U32}}},
    {18, "HelloRequest", {{"port", 28, Kind::U32}}},
    {19, "Hello", {{"address", 28, Kind::Text, 24}, {"name", 52, Kind::Text, 32}}},
    {20, "MCICommand", {{"command", 28, Kind::Text, 128}}},
    {21, "MCIReply", {{"line", 28, Kind::Text, 1024}}},
    {22, "MsgFail", {{"reason", 28, Kind::U32}}},
    {23, "EventFilterRequest", {{"filter_number", 28, Kind::U32}, {"event_types", 32, Kind::Mask},
                                {"state", 36, Kind::U32}, {"from", 40, Kind::Time}, {"to", 48, Kind::Time},
                                {"cameras", 56, Kind::Mask}, {"storage", 60, Kind::U32}}},
    {24, "EventFilterReply", {{"filter_number", 28, Kind::U32}, {"result", 32, Kind::U32},
                              {"first_value", 36, Kind::U64}, {"second_value", 44, Kind::U64}}},
    {25, "EventsRequest", {{"first_event", 28, Kind::U32}, {"count", 32, Kind::U32}}},
    {26, "EventReply", {{"event_number", 28, Kind::U32}, {"filter_number", 32, Kind::U32}, {"flags", 36, Kind::U32},
                        {"state", 40, Kind::U32}, {"source", 44, Kind::U32}, {"time", 48, Kind::Time},
                        {"title", 56, Kind::Text, 64}, {"second_time", 120, Kind::Time}}},
    {31, "AddUserRequest", {{"user", 28, Kind::Text, 32}, {"encoded_password", 60, Kind::Secret, 36}}},
    {35, "ChangePasswordRequest", {{"user", 28, Kind::Text, 32}, {"encoded_password", 60, Kind::Secret, 36},
                                   {"force_change", 96, Kind::U32}}},
    {39, "PasswordChange", {{"encoded_password", 28, Kind::Secret, 36}}},
    {40, "ChangeOwnPasswordRequest", {{"encoded_password", 28, Kind::Secret, 36}}},
    {47, "DataRequest", {{"start", 28, Kind::Time}, {"end", 36, Kind::Time}, {"cameras", 44, Kind::Mask}}},
    {48, "Data", {}},
    {49, "NoData", {{"status", 28, Kind::I32}}},
    {50, "AbortData", {}},
    {51, "EventDataRequest", {{"event_number", 28, Kind::U32}}},
    {52, "EventDataReply", {{"result", 32, Kind::U32}, {"cameras", 36, Kind::Mask}, {"from", 40, Kind::Time},
                            {"to", 48, Kind::Time}}},
    {53, "ControlConnectRequest", {{"user", 28, Kind::Text, 30}}},
    {54, "ControlConnectReject", {{"reason", 28, Kind::U32}}},
    {55, "ControlConnectReply", {}},
    {56, "ServiceCheck", {}},
    {57, "ServiceCheckReply", {}},
    {66, "FeatureConnectReply", {{"cameras", 28, Kind::U32}, {"viewable", 32, Kind::Mask},
                                 {"telemetry", 36, Kind::Mask}, {"failed", 40, Kind::Mask},
                                 {"interval", 44, Kind::U32}, {"unit_time", 48, Kind::Time},
                                 {"identity", 504, Kind::U32}, {"application_version", 508, Kind::U32},
                                 {"video_standard", 512, Kind::U32}, {"unit_id", 516, Kind::Text, 16},
                                 {"machine_name", 532, Kind::Text, 32}, {"features", 568, Kind::Mask},
                                 {"access_count", 584, Kind::U32}}},
    {80, "PosFilterRequest", {{"filter_number", 28, Kind::U32}, {"from", 32, Kind::Time}, {"to", 40, Kind::Time},
                              {"sources", 48, Kind::Mask}, {"search_text", 52, Kind::Text, 52}}},
    {81, "PosTick", {{"filter_number", 28, Kind::U32}}},
    {82, "PosFilterReply", {{"filter_number", 28, Kind::U32}, {"result", 32, Kind::U32}}},
    {83, "PosLinesRequest", {{"filter_number", 28, Kind::U32}, {"first_line", 32, Kind::I32},
                             {"lines", 36, Kind::I32}}},
    {84, "PosLinesReply", {{"filter_number", 28, Kind::U32}, {"camera", 32, Kind::I32}, {"line_number", 36, Kind::U32},
                           {"flags", 40, Kind::U32}, {"time", 44, Kind::Time}, {"text", 52, Kind::Text, 64}}},
    {85, "PosDataRequest", {{"filter_number", 28, Kind::U32}, {"line_number", 32, Kind::U32}}},
    {86, "PosDataReply", {{"filter_number", 28, Kind::U32}, {"camera", 32, Kind::U32}, {"line_number", 36, Kind::U32},
                          {"flags", 40, Kind::U32}, {"from", 44, Kind::Time}, {"to", 52, Kind::Time}}},
    {76, "RelayRequest", {{"word7", 28, Kind::U32}, {"action", 32, Kind::U32}}},
    {77, "RelayReply", {}},
};
// clang-format on

const Layout* Find(quint32 type)
{
    for (const Layout& l : Layouts) {
        if (l.type == type)
            return &l;
    }
    return nullptr;
}

QJsonValue Value(const Wire::MessageView& view, const Field& f)
{
    switch (f.kind) {
    case Kind::U32:
        return qint64(view.u32(f.offset));
    case Kind::I32:
        return view.i32(f.offset);
    case Kind::Mask:
        return QStringLiteral("0x%1").arg(view.u32(f.offset), 8, 16, QChar(u'0'));
    case Kind::Time: {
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
        return QString::number(view.u64(f.offset));
    case Kind::Secret:
        return view.text(f.offset, f.width).isEmpty() ? QString() : QStringLiteral("redacted");
    }
    return {};
}

} // namespace

QString MessageName(quint32 type)
{
    const Layout* layout = Find(type);
    return layout ? QString::fromLatin1(layout->name) : QStringLiteral("type %1").arg(type);
}

QJsonObject Decode(QByteArrayView wire)
{
    QJsonObject out;
    out.insert(QStringLiteral("size"), qint64(wire.size()));
    if (wire.size() < Wire::HeaderSize) {
        out.insert(QStringLiteral("name"), QStringLiteral("malformed"));
        out.insert(QStringLiteral("error"), QStringLiteral("shorter than a header"));
        return out;
    }
    const Wire::MessageView view(wire, Wire::ByteOrder::Wire);
    const Wire::MessageHeader h = view.header();
    out.insert(QStringLiteral("type"), qint64(h.type));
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
    if (h.type == 6 || h.type == 48) {
        // An export's payload is a recorded picture's image record, read here for the trace only.
        const QByteArrayView record = wire.sliced(Wire::HeaderSize);
        fields.insert(h.type == 6 ? QStringLiteral("record_size") : QStringLiteral("payload_size"),
                      qint64(record.size()));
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
    } else if (const Layout* layout = Find(h.type)) {
        for (const Field& f : layout->fields) {
            const bool text = f.kind == Kind::Text || f.kind == Kind::Secret;
            if (view.contains(f.offset, text ? 1 : (f.kind == Kind::Time || f.kind == Kind::U64 ? 8 : 4)))
                fields.insert(QString::fromLatin1(f.name), Value(view, f));
        }
        if (h.type == 12 || h.type == 3 || h.type == 66) {
            QJsonArray titles;
            const quint32 count = qMin<quint32>(view.u32(28), 16);
            for (quint32 i = 0; i < count; ++i)
                titles.append(QString::fromLatin1(view.text(56 + 28 * qsizetype(i), 28)));
            fields.insert(QStringLiteral("titles"), titles);
        }
        if (h.type == 3 || h.type == 66) {
            const qsizetype at = h.type == 3 ? 568 : 588;
            QString rights;
            const quint32 count = qMin<quint32>(view.u32(at - 4), 12);
            for (quint32 i = 0; i < count; ++i)
                rights += view.u32(at + 4 * qsizetype(i)) ? u'1' : u'0';
            fields.insert(QStringLiteral("rights"), rights);
        }
        if (h.type == 16) {
            QJsonArray status;
            for (int i = 0; i < 16; ++i)
                status.append(qint64(view.u32(32 + 4 * i)));
            fields.insert(QStringLiteral("camera_status"), status);
        }
    } else {
        fields.insert(
            QStringLiteral("body_hex"),
            QString::fromLatin1(wire.sliced(Wire::HeaderSize, qMin<qsizetype>(64, wire.size() - Wire::HeaderSize))
                                    .toByteArray()
                                    .toHex()));
    }
    out.insert(QStringLiteral("fields"), fields);
    return out;
}

} // namespace TraceDecoder
