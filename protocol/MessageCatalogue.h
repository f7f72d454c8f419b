#pragma once

#include "protocol/MessageType.h"
#include "protocol/Wire.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

// Every fact about a message type in one row: its name, the viewer channels that take it, its standard
// length word, the least length word a unit serves, its reply handler slots, the words the control
// conversion turns to host order and the fields the trace names. Conversion, the trace decoder, the
// channels' accept lists, the handler slot tables and the unit's length checks all read this table, so
// that a new message is one row here plus its builder, reader and handler.
namespace MessageCatalogue {

// The viewer channels a type is taken from. The unit's connections take every type (see ChannelTypes).
enum Channel : quint8
{
    NoChannel = 0,
    Video = 1,
    Data = 2,
    Control = 4, // the TCP control channel; these are also the types the control conversion knows
};

// How the trace shows a field.
enum class FieldKind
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
    FieldKind kind;
    qsizetype width = 0; // text fields only
};

// Words first to last (numbered from the magic word) that the control conversion swaps, or, for a quad,
// the 8-byte field that starts at word `first`.
struct WordRun
{
    int first;
    int last;
    bool quad = false;
};

constexpr WordRun Words(int first, int last)
{
    return {first, last};
}
constexpr WordRun Word(int index)
{
    return {index, index};
}
constexpr WordRun Quad(int firstWord)
{
    return {firstWord, firstWord + 1, true};
}

struct Row
{
    MessageType type;
    const char* name = "";       // empty: a type no side of this system uses
    quint8 channels = NoChannel; // Channel bits
    quint16 standardLength = 0;  // the length word a standard-length message carries
    quint16 minimumLength = 0;   // the least length word a unit serves; 0: the unit has no rule of its own
    int udpSlot = -1;            // the UDP server's handler slot, -1 none
    int tcpSlot = -1;            // the TCP control client's handler slot, -1 none
    bool traced = false;         // the trace names it and lists its fields (otherwise "type N" and hex)
    std::initializer_list<Field> fields = {};
    std::initializer_list<WordRun> controlWords = {}; // body words of the control conversion
};

// Length word of the types whose length is variable or fixed by the sender.
inline constexpr quint16 Placeholder = 25;

using T = MessageType;
using K = FieldKind;

// One row per type, in type order from 1: a row's place is its type number - 1.
// clang-format off
inline constexpr Row Rows[] = {
    {.type = T::Connect, .name = "Connect", .standardLength = 100, .minimumLength = 100, .traced = true,
     .fields = {{"udp_port", 28, K::U32}, {"mode", 32, K::U32}, {"user", 36, K::Text, 30}, {"response", 66, K::Secret, 38}}},
    {.type = T::ConnectReject, .name = "ConnectReject", .channels = Video | Data, .standardLength = 56, .traced = true,
     .fields = {{"reason", 28, K::U32}, {"digest_parameter", 32, K::U32}, {"challenge", 36, K::Text, 16},
                {"application_version", 52, K::U32}, {"min_viewer_version", 56, K::U32}}},
    {.type = T::ConnectReply, .name = "ConnectReply", .channels = Video | Data, .standardLength = 616, .traced = true,
     .fields = {{"cameras", 28, K::U32}, {"viewable", 32, K::Mask}, {"telemetry", 36, K::Mask}, {"failed", 40, K::Mask},
                {"interval", 44, K::U32}, {"unit_time", 48, K::Time}, {"identity", 504, K::U32},
                {"application_version", 508, K::U32}, {"video_standard", 512, K::U32}, {"unit_id", 516, K::Text, 16},
                {"machine_name", 532, K::Text, 32}, {"access_count", 564, K::U32}}},
    {.type = T::LiveRequest, .name = "LiveRequest", .standardLength = 32, .traced = true,
     .fields = {{"cameras", 28, K::Mask}, {"resolution", 32, K::U32}}},
    {.type = T::PlayRequest, .name = "PlayRequest", .standardLength = 52, .traced = true,
     .fields = {{"cameras", 28, K::Mask}, {"play_mode", 32, K::U32}, {"speed", 36, K::I32}, {"from", 40, K::Time},
                {"to", 48, K::Time}}},
    {.type = T::Image, .name = "Image", .channels = Video, .standardLength = 24, .traced = true},
    {.type = T::Nudge, .name = "Nudge", .channels = Video | Data, .standardLength = 32, .traced = true,
     .fields = {{"cameras", 28, K::Mask}, {"kind", 32, K::U32}}},
    {.type = T::Disconnect, .name = "Disconnect", .channels = Video | Data, .standardLength = 28, .traced = true},
    {.type = T::ImageControlRequest, .name = "ImageControlRequest", .standardLength = 56, .minimumLength = 56, .traced = true,
     .fields = {{"mode", 28, K::U32}, {"cameras", 32, K::Mask}, {"resolution_or_play_mode", 36, K::U32},
                {"speed", 40, K::I32}, {"from", 44, K::Time}, {"to", 52, K::Time}}},
    {.type = T::ImageControlReply, .name = "ImageControlReply", .channels = Control, .standardLength = 28, .udpSlot = 2,
     .tcpSlot = 7, .traced = true, .fields = {{"word", 28, K::U32}}, .controlWords = {Word(7)}},
    {.type = T::SystemStatusRequest, .name = "SystemStatusRequest", .standardLength = 28, .minimumLength = 28, .traced = true},
    {.type = T::SystemStatus, .name = "SystemStatus", .channels = Control, .standardLength = 564, .udpSlot = 1,
     .tcpSlot = 6, .traced = true,
     .fields = {{"cameras", 28, K::U32}, {"viewable", 32, K::Mask}, {"telemetry", 36, K::Mask}, {"failed", 40, K::Mask},
                {"interval", 44, K::U32}, {"unit_time", 48, K::Time}, {"alarm", 504, K::Mask}, {"activity", 508, K::Mask},
                {"alarm_flags", 512, K::U32}, {"relay_state", 520, K::U32}, {"relay_caption", 524, K::Text, 32},
                {"extension", 556, K::U32}},
     .controlWords = {Words(7, 11), Quad(12), Words(126, 130), Words(139, 141)}},
    {.type = MessageType(13), .standardLength = 156},
    {.type = T::TelemetryCommand, .name = "TelemetryCommand", .standardLength = 40, .minimumLength = 40, .traced = true,
     .fields = {{"camera", 28, K::U32}, {"command", 32, K::U32}, {"parameter", 36, K::U32}, {"second_parameter", 40, K::U32}}},
    {.type = T::TelemetryStatusRequest, .name = "TelemetryStatusRequest", .standardLength = 28, .minimumLength = 28,
     .traced = true},
    {.type = T::TelemetryStatus, .name = "TelemetryStatus", .channels = Control, .standardLength = 92, .udpSlot = 0,
     .tcpSlot = 5, .traced = true,
     .fields = {{"word", 28, K::U32}, {"camera_1", 32, K::U32}, {"camera_2", 36, K::U32}, {"camera_3", 40, K::U32},
                {"camera_4", 44, K::U32}, {"camera_5", 48, K::U32}, {"camera_6", 52, K::U32}, {"camera_7", 56, K::U32},
                {"camera_8", 60, K::U32}, {"camera_9", 64, K::U32}, {"camera_10", 68, K::U32}, {"camera_11", 72, K::U32},
                {"camera_12", 76, K::U32}, {"camera_13", 80, K::U32}, {"camera_14", 84, K::U32}, {"camera_15", 88, K::U32},
                {"camera_16", 92, K::U32}},
     .controlWords = {Words(7, 23)}},
    {.type = T::ChannelClose, .name = "ChannelClose", .standardLength = 28, .minimumLength = 28, .traced = true,
     .fields = {{"reopening", 28, K::U32}}},
    {.type = T::HelloRequest, .name = "HelloRequest", .standardLength = 28, .minimumLength = 28, .traced = true,
     .fields = {{"port", 28, K::U32}}},
    {.type = T::Hello, .name = "Hello", .channels = Control, .standardLength = 80, .udpSlot = 3, .tcpSlot = 8, .traced = true,
     .fields = {{"address", 28, K::Text, 24}, {"name", 52, K::Text, 32}}},
    {.type = T::MCICommand, .name = "MCICommand", .standardLength = Placeholder, .minimumLength = 152, .traced = true,
     .fields = {{"command", 28, K::Text, 128}}},
    {.type = T::MCIReply, .name = "MCIReply", .channels = Control, .standardLength = Placeholder, .udpSlot = 4, .tcpSlot = 9,
     .traced = true, .fields = {{"line", 28, K::Text, 1024}}},
    {.type = T::MsgFail, .name = "MsgFail", .channels = Control, .standardLength = Placeholder, .udpSlot = 5, .tcpSlot = 10,
     .traced = true, .fields = {{"reason", 28, K::U32}}, .controlWords = {Word(7)}},
    {.type = T::EventFilterRequest, .name = "EventFilterRequest", .standardLength = Placeholder, .minimumLength = 60,
     .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"event_types", 32, K::Mask}, {"state", 36, K::U32}, {"from", 40, K::Time},
                {"to", 48, K::Time}, {"cameras", 56, K::Mask}, {"storage", 60, K::U32}}},
    {.type = T::EventFilterReply, .name = "EventFilterReply", .channels = Control, .standardLength = Placeholder,
     .udpSlot = 6, .tcpSlot = 11, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"result", 32, K::U32}, {"first_value", 36, K::U64},
                {"second_value", 44, K::U64}},
     .controlWords = {Words(7, 8), Quad(9), Quad(11)}},
    {.type = T::EventsRequest, .name = "EventsRequest", .standardLength = Placeholder, .minimumLength = 32, .traced = true,
     .fields = {{"first_event", 28, K::U32}, {"count", 32, K::U32}}},
    {.type = T::EventReply, .name = "EventReply", .channels = Control, .standardLength = Placeholder, .udpSlot = 7,
     .tcpSlot = 12, .traced = true,
     .fields = {{"event_number", 28, K::U32}, {"filter_number", 32, K::U32}, {"flags", 36, K::U32}, {"state", 40, K::U32},
                {"source", 44, K::U32}, {"time", 48, K::Time}, {"title", 56, K::Text, 64}, {"second_time", 120, K::Time}},
     .controlWords = {Words(7, 11), Quad(12), Quad(30), Word(32)}},
    {.type = T::AdminRequest, .name = "AdminRequest", .standardLength = 28, .minimumLength = 28},
    {.type = T::AdminReply, .name = "AdminReply", .channels = Control, .standardLength = 36, .udpSlot = 8, .tcpSlot = 13,
     .controlWords = {Words(7, 9)}},
    {.type = T::UserInfoRequest, .name = "UserInfoRequest", .standardLength = 28, .minimumLength = 28},
    {.type = T::UserInfoReply, .name = "UserInfoReply", .channels = Control, .standardLength = 112, .udpSlot = 9,
     .tcpSlot = 14, .controlWords = {Words(7, 8), Words(17, 28)}},
    {.type = T::AddUserRequest, .name = "AddUserRequest", .standardLength = 140, .minimumLength = 140, .traced = true,
     .fields = {{"user", 28, K::Text, 32}, {"encoded_password", 60, K::Secret, 36}}},
    {.type = T::AddUserReply, .name = "AddUserReply", .channels = Control, .standardLength = 28, .udpSlot = 10,
     .tcpSlot = 15, .controlWords = {Word(7)}},
    {.type = T::DeleteUserRequest, .name = "DeleteUserRequest", .standardLength = 56, .minimumLength = 56},
    {.type = T::DeleteUserReply, .name = "DeleteUserReply", .channels = Control, .standardLength = 28, .udpSlot = 11,
     .tcpSlot = 16, .controlWords = {Word(7)}},
    {.type = T::ChangePasswordRequest, .name = "ChangePasswordRequest", .standardLength = 96, .minimumLength = 96,
     .traced = true,
     .fields = {{"user", 28, K::Text, 32}, {"encoded_password", 60, K::Secret, 36}, {"force_change", 96, K::U32}}},
    {.type = T::ChangePasswordReply, .name = "ChangePasswordReply", .channels = Control, .standardLength = 28,
     .udpSlot = 12, .tcpSlot = 17, .controlWords = {Word(7)}},
    {.type = T::UpdateAccessRightsRequest, .name = "UpdateAccessRightsRequest", .standardLength = 104,
     .minimumLength = 104},
    {.type = T::UpdateAccessRightsReply, .name = "UpdateAccessRightsReply", .channels = Control, .standardLength = 60,
     .udpSlot = 13, .tcpSlot = 18, .controlWords = {Word(7)}},
    {.type = T::PasswordChange, .name = "PasswordChange", .standardLength = 60, .traced = true,
     .fields = {{"encoded_password", 28, K::Secret, 36}}},
    {.type = T::ChangeOwnPasswordRequest, .name = "ChangeOwnPasswordRequest", .standardLength = 60, .minimumLength = 60,
     .traced = true, .fields = {{"encoded_password", 28, K::Secret, 36}}},
    {.type = T::ChangeOwnPasswordReply, .name = "ChangeOwnPasswordReply", .channels = Control, .standardLength = 28,
     .udpSlot = 14, .tcpSlot = 19, .controlWords = {Word(7)}},
    {.type = T::EmailRequest, .name = "EmailRequest", .standardLength = 28, .minimumLength = 28},
    {.type = T::EmailReply, .name = "EmailReply", .channels = Control, .standardLength = 956, .udpSlot = 15, .tcpSlot = 20,
     .controlWords = {Words(7, 8), Words(10, 25), Words(154, 155), Words(216, 219)}},
    {.type = T::ChangeEmailRequest, .name = "ChangeEmailRequest", .standardLength = 952, .minimumLength = 952},
    {.type = T::ChangeEmailReply, .name = "ChangeEmailReply", .channels = Control, .standardLength = 28, .udpSlot = 16,
     .tcpSlot = 21, .controlWords = {Word(7)}},
    // Sent by a unit over UDP only; its body stays in the sender's order.
    {.type = T::ChangeSessionRequest, .name = "ChangeSessionRequest", .standardLength = 324, .udpSlot = 17},
    {.type = T::DataRequest, .name = "DataRequest", .standardLength = 52, .minimumLength = 52, .traced = true,
     .fields = {{"start", 28, K::Time}, {"end", 36, K::Time}, {"cameras", 44, K::Mask}}},
    {.type = T::Data, .name = "Data", .channels = Data, .standardLength = 28, .traced = true},
    {.type = T::NoData, .name = "NoData", .channels = Data, .standardLength = 28, .traced = true,
     .fields = {{"status", 28, K::I32}}},
    {.type = T::AbortData, .name = "AbortData", .standardLength = 28, .minimumLength = 28, .traced = true},
    {.type = T::EventDataRequest, .name = "EventDataRequest", .standardLength = 28, .minimumLength = 28, .traced = true,
     .fields = {{"event_number", 28, K::U32}}},
    {.type = T::EventDataReply, .name = "EventDataReply", .channels = Control, .standardLength = 52, .udpSlot = 18,
     .tcpSlot = 23, .traced = true,
     .fields = {{"result", 32, K::U32}, {"cameras", 36, K::Mask}, {"from", 40, K::Time}, {"to", 48, K::Time}},
     .controlWords = {Words(7, 9), Quad(10), Quad(12)}},
    {.type = T::ControlConnectRequest, .name = "ControlConnectRequest", .standardLength = 54, .minimumLength = 54,
     .traced = true, .fields = {{"user", 28, K::Text, 30}}},
    // Its word is converted on the TCP control channel only.
    {.type = T::ControlConnectReject, .name = "ControlConnectReject", .channels = Control, .standardLength = 28,
     .tcpSlot = 0, .traced = true, .fields = {{"reason", 28, K::U32}}, .controlWords = {Word(7)}},
    {.type = T::ControlConnectReply, .name = "ControlConnectReply", .channels = Control, .standardLength = 28,
     .tcpSlot = 1, .traced = true},
    {.type = T::ServiceCheck, .name = "ServiceCheck", .standardLength = 28, .minimumLength = 28, .traced = true},
    {.type = T::ServiceCheckReply, .name = "ServiceCheckReply", .channels = Control, .standardLength = 28, .udpSlot = 19,
     .traced = true},
    {.type = MessageType(58), .standardLength = Placeholder},
    {.type = MessageType(59), .standardLength = Placeholder},
    {.type = MessageType(60), .standardLength = Placeholder},
    {.type = MessageType(61), .standardLength = Placeholder},
    {.type = MessageType(62), .standardLength = Placeholder},
    {.type = MessageType(63), .standardLength = Placeholder},
    {.type = MessageType(64), .standardLength = Placeholder},
    {.type = MessageType(65), .standardLength = Placeholder},
    {.type = T::FeatureConnectReply, .name = "FeatureConnectReply", .channels = Video | Data, .standardLength = 632,
     .traced = true,
     .fields = {{"cameras", 28, K::U32}, {"viewable", 32, K::Mask}, {"telemetry", 36, K::Mask}, {"failed", 40, K::Mask},
                {"interval", 44, K::U32}, {"unit_time", 48, K::Time}, {"identity", 504, K::U32},
                {"application_version", 508, K::U32}, {"video_standard", 512, K::U32}, {"unit_id", 516, K::Text, 16},
                {"machine_name", 532, K::Text, 32}, {"features", 568, K::Mask}, {"access_count", 584, K::U32}}},
    {.type = MessageType(67), .standardLength = 76},
    {.type = MessageType(68), .standardLength = 36},
    {.type = MessageType(69), .standardLength = 28},
    {.type = MessageType(70), .standardLength = 136},
    {.type = MessageType(71), .standardLength = 32},
    {.type = T::ConfigRequest, .name = "ConfigRequest", .standardLength = 60},
    {.type = T::ConfigReject, .name = "ConfigReject", .channels = Control, .standardLength = 28, .udpSlot = 20,
     .tcpSlot = 24, .controlWords = {Word(7)}},
    {.type = T::ConfigData, .name = "ConfigData", .standardLength = 144},
    {.type = T::ConfigDataReply, .name = "ConfigDataReply", .channels = Control, .standardLength = 144, .udpSlot = 21,
     .tcpSlot = 25, .controlWords = {Words(7, 12)}},
    {.type = T::RelayRequest, .name = "RelayRequest", .standardLength = 32, .minimumLength = 32, .traced = true,
     .fields = {{"word7", 28, K::U32}, {"action", 32, K::U32}}},
    {.type = T::RelayReply, .name = "RelayReply", .channels = Control, .standardLength = 28, .udpSlot = 22, .tcpSlot = 26,
     .traced = true, .controlWords = {Word(7)}},
    {.type = MessageType(78), .standardLength = 32},
    {.type = T::IgnoredNotice, .name = "IgnoredNotice", .channels = Control, .standardLength = 28, .udpSlot = 23,
     .tcpSlot = 27, .controlWords = {Word(7)}},
    {.type = T::PosFilterRequest, .name = "PosFilterRequest", .standardLength = 100, .minimumLength = 100, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"from", 32, K::Time}, {"to", 40, K::Time}, {"sources", 48, K::Mask},
                {"search_text", 52, K::Text, 52}}},
    {.type = T::PosTick, .name = "PosTick", .channels = Control, .standardLength = 28, .udpSlot = 24, .tcpSlot = 28,
     .traced = true, .fields = {{"filter_number", 28, K::U32}}, .controlWords = {Word(7)}},
    {.type = T::PosFilterReply, .name = "PosFilterReply", .channels = Control, .standardLength = 32, .udpSlot = 25,
     .tcpSlot = 29, .traced = true, .fields = {{"filter_number", 28, K::U32}, {"result", 32, K::U32}},
     .controlWords = {Words(7, 8)}},
    {.type = T::PosLinesRequest, .name = "PosLinesRequest", .standardLength = 36, .minimumLength = 36, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"first_line", 32, K::I32}, {"lines", 36, K::I32}}},
    {.type = T::PosLinesReply, .name = "PosLinesReply", .channels = Control, .standardLength = 112, .udpSlot = 26,
     .tcpSlot = 30, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"camera", 32, K::I32}, {"line_number", 36, K::U32}, {"flags", 40, K::U32},
                {"time", 44, K::Time}, {"text", 52, K::Text, 64}},
     .controlWords = {Words(7, 10), Quad(11)}},
    {.type = T::PosDataRequest, .name = "PosDataRequest", .standardLength = 32, .minimumLength = 32, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"line_number", 32, K::U32}}},
    {.type = T::PosDataReply, .name = "PosDataReply", .channels = Control, .standardLength = 56, .udpSlot = 27,
     .tcpSlot = 31, .traced = true,
     .fields = {{"filter_number", 28, K::U32}, {"camera", 32, K::U32}, {"line_number", 36, K::U32}, {"flags", 40, K::U32},
                {"from", 44, K::Time}, {"to", 52, K::Time}},
     .controlWords = {Words(7, 10), Quad(11), Quad(13)}},
};
// clang-format on

inline constexpr quint32 FirstType = 1;
inline constexpr quint32 LastType = quint32(std::size(Rows));

constexpr bool RowsInTypeOrder()
{
    for (quint32 i = 0; i < LastType; ++i) {
        if (TypeNumber(Rows[i].type) != i + FirstType)
            return false;
    }
    return true;
}
static_assert(RowsInTypeOrder(), "a row's place is its type number - 1");
static_assert(FirstType == Wire::FirstMessageType && LastType == Wire::LastMessageType);

// The row of a type, or nullptr outside the catalogue.
constexpr const Row* Find(quint32 type)
{
    return type >= FirstType && type <= LastType ? &Rows[type - FirstType] : nullptr;
}
constexpr const Row& Of(MessageType type)
{
    return Rows[TypeNumber(type) - FirstType];
}

// The standard length word of a type; 0 outside the catalogue.
constexpr quint16 StandardLength(quint32 type)
{
    const Row* row = Find(type);
    return row ? row->standardLength : 0;
}
constexpr quint16 StandardLength(MessageType type)
{
    return Of(type).standardLength;
}

// The least length word a unit serves a request of this type with.
constexpr quint16 MinimumLength(MessageType type)
{
    return Of(type).minimumLength;
}

// Whether a view of `size` bytes holds the whole standard-length body of the type (every fixed field).
constexpr bool HoldsStandardBody(MessageType type, qsizetype size)
{
    return size >= qsizetype(StandardLength(type)) + 4;
}

// The number of handler slots of a transport: one past the highest slot a row takes.
constexpr int SlotCount(int Row::*slotOf)
{
    int count = 0;
    for (const Row& row : Rows)
        count = std::max(count, row.*slotOf + 1);
    return count;
}

// The type of each handler slot (0 for a slot no type uses); `slotOf` picks the UDP or TCP slot.
template <std::size_t Count>
constexpr std::array<quint32, Count> SlotTypes(int Row::*slotOf)
{
    std::array<quint32, Count> types{};
    for (const Row& row : Rows) {
        const int slot = row.*slotOf;
        if (slot >= 0 && std::size_t(slot) < Count)
            types[std::size_t(slot)] = TypeNumber(row.type);
    }
    return types;
}

// The types a viewer channel takes, in type order.
inline std::vector<quint32> TypesOn(Channel channel)
{
    std::vector<quint32> types;
    for (const Row& row : Rows) {
        if (row.channels & channel)
            types.push_back(TypeNumber(row.type));
    }
    return types;
}

} // namespace MessageCatalogue
