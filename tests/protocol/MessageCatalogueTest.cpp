/*
 * Checks that MessageCatalogue::Rows agrees with the message builders and readers, the receivers'
 * conversions, the trace decoder and the lengths a unit serves. Codecs maps each MessageType to a
 * builder and reader with the body type erased. FillFields writes a distinct small value at every
 * catalogue field offset. ReceiversOf lists the RoundTrip receivers a row's message passes
 * through. Two parameterised suites run over the type numbers of rows picked by InUse and
 * UnitServed. A round trip builds a message, fills it, converts it through each receiver, reads
 * it, builds it again and compares field by field.
 */
#include "protocol/MessageCatalogue.h"

#include "RoundTrip.h"
#include "protocol/ChannelTypes.h"
#include "protocol/Messages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "protocol/TraceDecoder.h"

#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace Messages;
using MessageCatalogue::FieldKind;
using MessageCatalogue::Row;
using RoundTrip::Receiver;

namespace {

// Every build in the codecs uses this one channel id, so an original and its rebuild share header
// values and only body fields can differ.
constexpr quint32 Channel = 0x00000203;

// One message's builder and reader with the body type erased: the default body built, and a received
// message read and built again (what a relay of the message would send).
struct Codec
{
    // Builds a message from a value-initialised body, giving the builder's own defaults and
    // length.
    std::function<QByteArray()> buildDefault;
    // Reads a received view into a body and builds it again, so any field the reader drops shows
    // up as a changed value.
    std::function<QByteArray(const Wire::MessageView&)> rebuild;
};

// Body is deduced from both function pointers, so a builder and reader whose body types differ
// fail to compile as a pair.
template <class Body>
Codec Pair(QByteArray (*build)(quint32, const Body&), Body (*read)(const Wire::MessageView&))
{
    // The lambdas capture the plain function pointers by value, so the Codec outlives this call.
    return {[build] { return build(Channel, Body{}); },
            [build, read](const Wire::MessageView& view) {
                return build(Channel, read(view));
            }};
}

// The builder and reader of every message some side sends or takes. A new catalogue row that a side uses
// needs its pair here, or CatalogueRow.HasBuilderAndReader fails.
const std::map<MessageType, Codec>& Codecs()
{
    using T = MessageType;
    // A function-local static is built once, on the first call, and each later call returns the
    // same map by reference.
    static const std::map<MessageType, Codec> codecs = {
        {T::Connect, Pair(BuildConnect, ReadConnect)},
        {T::ConnectReject, Pair(BuildConnectReject, ReadConnectReject)},
        {T::ConnectReply, Pair(BuildConnectReply, ReadConnectReply)},
        {T::LiveRequest, Pair(BuildLiveRequest, ReadLiveRequest)},
        {T::PlayRequest, Pair(BuildPlayRequest, ReadPlayRequest)},
        {T::Image, Pair(BuildImage, ReadImage)},
        {T::Nudge, Pair(BuildNudge, ReadNudge)},
        {T::Disconnect, Pair(BuildDisconnect, ReadDisconnect)},
        {T::ImageControlRequest, Pair(BuildImageControlRequest, ReadImageControlRequest)},
        {T::ImageControlReply, Pair(BuildImageControlReply, ReadImageControlReply)},
        {T::SystemStatusRequest, Pair(BuildSystemStatusRequest, ReadSystemStatusRequest)},
        {T::SystemStatus, Pair(BuildSystemStatus, ReadSystemStatus)},
        {T::TelemetryCommand, Pair(BuildTelemetryCommand, ReadTelemetryCommand)},
        {T::TelemetryStatusRequest, Pair(BuildTelemetryStatusRequest, ReadTelemetryStatusRequest)},
        {T::TelemetryStatus, Pair(BuildTelemetryStatus, ReadTelemetryStatus)},
        {T::ChannelClose, Pair(BuildChannelClose, ReadChannelClose)},
        {T::HelloRequest, Pair(BuildHelloRequest, ReadHelloRequest)},
        {T::Hello, Pair(BuildHello, ReadHello)},
        {T::MCICommand, Pair(BuildMCICommand, ReadMCICommand)},
        {T::MCIReply, Pair(BuildMCIReply, ReadMCIReply)},
        {T::MsgFail, Pair(BuildMsgFail, ReadMsgFail)},
        {T::EventFilterRequest, Pair(BuildEventFilterRequest, ReadEventFilterRequest)},
        {T::EventFilterReply, Pair(BuildEventFilterReply, ReadEventFilterReply)},
        {T::EventsRequest, Pair(BuildEventsRequest, ReadEventsRequest)},
        {T::EventReply, Pair(BuildEventReply, ReadEventReply)},
        {T::AdminRequest, Pair(BuildAdminRequest, ReadAdminRequest)},
        {T::AdminReply, Pair(BuildAdminReply, ReadAdminReply)},
        {T::UserInfoRequest, Pair(BuildUserInfoRequest, ReadUserInfoRequest)},
        {T::UserInfoReply, Pair(BuildUserInfoReply, ReadUserInfoReply)},
        {T::AddUserRequest, Pair(BuildAddUserRequest, ReadAddUserRequest)},
        {T::AddUserReply, Pair(BuildAddUserReply, ReadAddUserReply)},
        {T::DeleteUserRequest, Pair(BuildDeleteUserRequest, ReadDeleteUserRequest)},
        {T::DeleteUserReply, Pair(BuildDeleteUserReply, ReadDeleteUserReply)},
        {T::ChangePasswordRequest, Pair(BuildChangePasswordRequest, ReadChangePasswordRequest)},
        {T::ChangePasswordReply, Pair(BuildChangePasswordReply, ReadChangePasswordReply)},
        {T::UpdateAccessRightsRequest, Pair(BuildUpdateAccessRightsRequest, ReadUpdateAccessRightsRequest)},
        {T::UpdateAccessRightsReply, Pair(BuildUpdateAccessRightsReply, ReadUpdateAccessRightsReply)},
        {T::PasswordChange, Pair(BuildPasswordChange, ReadPasswordChange)},
        {T::ChangeOwnPasswordRequest, Pair(BuildChangeOwnPasswordRequest, ReadChangeOwnPasswordRequest)},
        {T::ChangeOwnPasswordReply, Pair(BuildChangeOwnPasswordReply, ReadChangeOwnPasswordReply)},
        {T::EmailRequest, Pair(BuildEmailRequest, ReadEmailRequest)},
        {T::EmailReply, Pair(BuildEmailReply, ReadEmailReply)},
        {T::ChangeEmailRequest, Pair(BuildChangeEmailRequest, ReadChangeEmailRequest)},
        {T::ChangeEmailReply, Pair(BuildChangeEmailReply, ReadChangeEmailReply)},
        {T::ChangeSessionRequest, Pair(BuildChangeSessionRequest, ReadChangeSessionRequest)},
        {T::DataRequest, Pair(BuildDataRequest, ReadDataRequest)},
        {T::Data, Pair(BuildData, ReadData)},
        {T::NoData, Pair(BuildNoData, ReadNoData)},
        {T::AbortData, Pair(BuildAbortData, ReadAbortData)},
        {T::EventDataRequest, Pair(BuildEventDataRequest, ReadEventDataRequest)},
        {T::EventDataReply, Pair(BuildEventDataReply, ReadEventDataReply)},
        {T::ControlConnectRequest, Pair(BuildControlConnectRequest, ReadControlConnectRequest)},
        {T::ControlConnectReject, Pair(BuildControlConnectReject, ReadControlConnectReject)},
        {T::ControlConnectReply, Pair(BuildControlConnectReply, ReadControlConnectReply)},
        {T::ServiceCheck, Pair(BuildServiceCheck, ReadServiceCheck)},
        {T::ServiceCheckReply, Pair(BuildServiceCheckReply, ReadServiceCheckReply)},
        {T::FeatureConnectReply, Pair(BuildFeatureConnectReply, ReadFeatureConnectReply)},
        {T::ConfigReject, Pair(BuildConfigReject, ReadConfigReject)},
        {T::ConfigDataReply, Pair(BuildConfigDataReply, ReadConfigDataReply)},
        {T::RelayRequest, Pair(BuildRelayRequest, ReadRelayRequest)},
        {T::RelayReply, Pair(BuildRelayReply, ReadRelayReply)},
        {T::IgnoredNotice, Pair(BuildIgnoredNotice, ReadIgnoredNotice)},
        {T::PosFilterRequest, Pair(BuildPosFilterRequest, ReadPosFilterRequest)},
        {T::PosTick, Pair(BuildPosTick, ReadPosTick)},
        {T::PosFilterReply, Pair(BuildPosFilterReply, ReadPosFilterReply)},
        {T::PosLinesRequest, Pair(BuildPosLinesRequest, ReadPosLinesRequest)},
        {T::PosLinesReply, Pair(BuildPosLinesReply, ReadPosLinesReply)},
        {T::PosDataRequest, Pair(BuildPosDataRequest, ReadPosDataRequest)},
        {T::PosDataReply, Pair(BuildPosDataReply, ReadPosDataReply)},
    };
    return codecs;
}

// Whether any side of this system sends or takes the type.
bool InUse(const Row& row)
{
    // A row counts as used if it is traced, rides any channel, has a UDP or TCP slot, or has a
    // minimum length a unit serves.
    return row.traced || row.channels != MessageCatalogue::NoChannel || row.udpSlot >= 0 || row.tcpSlot >= 0 ||
           row.minimumLength > 0;
}

// The bytes a field occupies: Text and Secret use their declared width, Time and U64 take 8, Byte
// takes 1, and every other kind 4.
qsizetype FieldWidth(const MessageCatalogue::Field& field)
{
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Secret:
        return field.width;
    case FieldKind::Time:
    case FieldKind::U64:
        return 8;
    case FieldKind::Byte:
        return 1;
    default:
        return 4;
    }
}

// Writes a small value of its own into every field of the row that the message holds. Small numbers, so
// that counts stay within what their readers keep.
void FillFields(const Row& row, QByteArray& wire)
{
    int index = 0;
    for (const MessageCatalogue::Field& field : row.fields) {
        // Values run 1 to 12 by field position, so the 13th field gets 1 again; all stay small
        // enough for counts that readers bound.
        const quint32 value = quint32(index % 12) + 1;
        // The index advances before the size check, so a skipped field still uses up its value and
        // later fields keep theirs.
        ++index;
        // A message built shorter than the catalogue layout, such as a variable-length one, simply
        // leaves the fields beyond its end unwritten.
        if (field.offset + FieldWidth(field) > wire.size())
            continue;
        switch (field.kind) {
        case FieldKind::Text:
        case FieldKind::Secret:
            // The text names its offset, e.g. "f32" for a field at 32, so two text fields never
            // hold the same text.
            Wire::WriteText(wire, field.offset, field.width, "f" + QByteArray::number(field.offset));
            break;
        case FieldKind::Time:
        case FieldKind::U64:
            // High word is the value and low word the value plus 0x80; value 3 writes
            // 0x0000000300000083, so swapped halves would be seen.
            Wire::WriteBE64(wire, field.offset, (quint64(value) << 32) | (value + 0x80u));
            break;
        case FieldKind::Byte:
            wire[field.offset] = char(value);
            break;
        default:
            Wire::WriteBE32(wire, field.offset, value);
            break;
        }
    }
}

// The receivers a message of the row reaches: the unit reads requests from the wire bytes, the viewer
// converts replies by the channel that takes them.
std::vector<Receiver> ReceiversOf(const Row& row)
{
    std::vector<Receiver> receivers;
    // ChangeSessionRequest, the one UDP-only message, keeps its body as sent and has no fields to check.
    if (row.channels & MessageCatalogue::Control) {
        // Every control row goes through the TCP control receiver; a row with a UDP slot also goes
        // through the UDP one.
        receivers.push_back(Receiver::ControlTcp);
        if (row.udpSlot >= 0)
            receivers.push_back(Receiver::ControlUdp);
    }
    // Data takes precedence over Video: a row marked for both goes only through the data channel
    // receiver.
    if (row.channels & MessageCatalogue::Data)
        receivers.push_back(Receiver::DataChannel);
    else if (row.channels & MessageCatalogue::Video)
        receivers.push_back(Receiver::VideoChannel);
    // A row with no viewer-side channel is taken by the unit, which reads it from the wire bytes.
    if (receivers.empty())
        receivers.push_back(Receiver::Unit);
    return receivers;
}

// Keeps catalogue order and yields type numbers, because the test parameter is a quint32 rather
// than a Row.
std::vector<quint32> RowTypes(bool (*pick)(const Row&))
{
    std::vector<quint32> types;
    for (const Row& row : MessageCatalogue::Rows) {
        if (pick(row))
            types.push_back(TypeNumber(row.type));
    }
    return types;
}

bool UnitServed(const Row& row)
{
    // A nonzero minimum length marks a request the unit serves.
    return row.minimumLength > 0;
}

class CatalogueRow : public ::testing::TestWithParam<quint32>
{
protected:
    // The parameter always comes from Rows through RowTypes, so Find is given a type number the
    // catalogue holds.
    const Row& row() const { return *MessageCatalogue::Find(GetParam()); }
};

// The requests a unit serves with a minimum length.
class UnitServedRow : public CatalogueRow
{};

std::string RowName(const ::testing::TestParamInfo<quint32>& info)
{
    // Names each instance after its row, so a failure reads as the message name rather than a bare
    // index.
    return MessageCatalogue::Find(info.param)->name;
}

} // namespace

TEST(MessageCatalogue, RowsMatchTheTypeNamesAndStandardLengths)
{
    for (const Row& row : MessageCatalogue::Rows) {
        EXPECT_EQ(Wire::StandardMessageLength(TypeNumber(row.type)), row.standardLength);
        EXPECT_GE(row.standardLength, Wire::HeaderSize - 4) << TypeNumber(row.type);
    }
    // Types 0 and LastType + 1 both give 0, bounding the length table at both ends.
    EXPECT_EQ(Wire::StandardMessageLength(0), 0u);
    EXPECT_EQ(Wire::StandardMessageLength(MessageCatalogue::LastType + 1), 0u);
}

TEST(MessageCatalogue, SlotsAreUniquePerTransport)
{
    // Loops over the two slot fields through member pointers; a negative slot means the transport
    // does not dispatch that type.
    for (int Row::*slot : {&Row::udpSlot, &Row::tcpSlot}) {
        std::vector<int> taken;
        for (const Row& row : MessageCatalogue::Rows) {
            if (row.*slot < 0)
                continue;
            // Counting before pushing makes any slot already taken by an earlier row fail, naming
            // the later row.
            EXPECT_EQ(std::count(taken.begin(), taken.end(), row.*slot), 0) << row.name;
            taken.push_back(row.*slot);
        }
    }
    // Every TCP slot taker is a type the TCP control channel takes from its stream.
    const std::vector<quint32> control = ChannelTypes::Control();
    for (quint32 type : TTCPControlClient::SlotTypes) {
        // A zero entry in SlotTypes is a slot no type takes, so it is skipped rather than looked
        // up.
        if (type != 0) {
            EXPECT_NE(std::find(control.begin(), control.end(), type), control.end()) << type;
        }
    }
    EXPECT_EQ(TUDPMessageServer::SlotForType(TypeNumber(MessageType::PosDataReply)),
              TUDPMessageServer::PosDataReplySlot);
}

TEST_P(CatalogueRow, HasBuilderAndReader)
{
    // A row without a pair would also fail the round-trip and trace tests at their ASSERT_NE, and
    // this test names the cause.
    EXPECT_TRUE(Codecs().contains(row().type)) << "no builder and reader listed for " << row().name;
}

// Build with the builder, fill every field the catalogue lists, let each receiver convert and read it, build
// it again and compare field by field: builder, reader, conversion and catalogue agree on every offset.
TEST_P(CatalogueRow, RoundTripKeepsEveryField)
{
    const auto codec = Codecs().find(row().type);
    ASSERT_NE(codec, Codecs().end());
    QByteArray sent = codec->second.buildDefault();
    const Wire::MessageHeader header = Wire::ReadHeader(sent, Wire::ByteOrder::Wire);
    EXPECT_EQ(header.type, TypeNumber(row().type));
    // A fixed layout is sent whole (variable-length messages such as Data may be shorter).
    if (row().standardLength != MessageCatalogue::Placeholder && row().fields.size() > 0) {
        EXPECT_GE(header.length, row().standardLength);
    }
    // Fields are filled after the header check, so the check sees the builder's own length.
    FillFields(row(), sent);

    for (Receiver receiver : ReceiversOf(row())) {
        // Each receiver works on its own copy, so a conversion that rewrites the bytes cannot
        // alter sent, the reference for the comparison, or the input to the next receiver.
        QByteArray received = sent;
        const QByteArray again = codec->second.rebuild(RoundTrip::Receive(received, receiver));
        const Wire::MessageView before(sent, Wire::ByteOrder::Wire);
        const Wire::MessageView after(again, Wire::ByteOrder::Wire);
        for (const MessageCatalogue::Field& field : row().fields) {
            // Fields beyond a shorter message are skipped here as FillFields skipped them.
            if (!before.contains(field.offset, FieldWidth(field)))
                continue;
            const bool text = field.kind == FieldKind::Text || field.kind == FieldKind::Secret;
            if (text) {
                EXPECT_EQ(after.text(field.offset, field.width), before.text(field.offset, field.width))
                    << field.name << " receiver " << int(receiver);
            } else if (FieldWidth(field) == 8) {
                EXPECT_EQ(after.u64(field.offset), before.u64(field.offset))
                    << field.name << " receiver " << int(receiver);
            } else {
                // Byte fields and other 4-byte kinds are compared as 32-bit words read at the
                // field's offset.
                EXPECT_EQ(after.u32(field.offset), before.u32(field.offset))
                    << field.name << " receiver " << int(receiver);
            }
        }
    }
}

// The trace names a traced row and shows each of its fields; any other row is shown by its number.
TEST_P(CatalogueRow, TraceNamesItAndItsFields)
{
    const auto codec = Codecs().find(row().type);
    ASSERT_NE(codec, Codecs().end());
    QByteArray wire = codec->second.buildDefault();
    FillFields(row(), wire);
    const QJsonObject trace = TraceDecoder::Decode(wire);
    // An untraced row must be named by its number instead, e.g. a row of type 57 reads "type 57".
    const QString expectedName =
        row().traced ? QString::fromLatin1(row().name) : QStringLiteral("type %1").arg(TypeNumber(row().type));
    EXPECT_EQ(trace.value(QStringLiteral("name")).toString(), expectedName);
    // MessageName must give the same name Decode puts into the trace.
    EXPECT_EQ(TraceDecoder::MessageName(TypeNumber(row().type)), expectedName);
    const QJsonObject fields = trace.value(QStringLiteral("fields")).toObject();
    const Wire::MessageView view(wire, Wire::ByteOrder::Wire);
    for (const MessageCatalogue::Field& field : row().fields) {
        // Every field inside the message must appear in the trace by name, but only U32 fields
        // have their values compared.
        if (!view.contains(field.offset, FieldWidth(field)))
            continue;
        ASSERT_TRUE(fields.contains(QString::fromLatin1(field.name))) << field.name;
        if (field.kind == FieldKind::U32) {
            EXPECT_EQ(fields.value(QString::fromLatin1(field.name)).toInteger(), view.u32(field.offset)) << field.name;
        }
    }
}

// A unit serves a request only from its minimum length on; every field the request's reader uses lies
// within that length, so that nothing a unit serves is read as zeros past the message.
TEST_P(UnitServedRow, MinimumLengthHoldsEveryField)
{
    for (const MessageCatalogue::Field& field : row().fields)
        EXPECT_LE(field.offset + FieldWidth(field), qsizetype(row().minimumLength) + 4) << field.name;
    const auto codec = Codecs().find(row().type);
    ASSERT_NE(codec, Codecs().end());
    const QByteArray built = codec->second.buildDefault();
    // The builder's length must reach the minimum, or the unit would not serve a request built by
    // this system.
    EXPECT_GE(Wire::ReadHeader(built, Wire::ByteOrder::Wire).length, row().minimumLength)
        << "its own builder sends less than the unit serves";
}

// Each in-use row becomes one instance of all CatalogueRow tests, named by RowName.
INSTANTIATE_TEST_SUITE_P(EveryRow, CatalogueRow, ::testing::ValuesIn(RowTypes(InUse)), RowName);
// Only rows with a minimum length get the length test.
INSTANTIATE_TEST_SUITE_P(EveryRequest, UnitServedRow, ::testing::ValuesIn(RowTypes(UnitServed)), RowName);
