/*
 * Checks that each request method of ControlRequestSender hands exactly one message to the
 * SendControlMessage hook, with the right address, magic, type, channel id, version and total size
 * in its header. RecordingSender overrides the two protected hooks and only records what reaches
 * them, so each test reads back the bytes a transport would have sent. A table drives the header
 * checks across all request kinds. Two further tests check body offsets of both image control
 * forms, and that closing channel 0 produces no message at all.
 */
#include "protocol/ControlRequestSender.h"

#include "protocol/MessageType.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records what a transport would send.
class RecordingSender : public ControlRequestSender
{
public:
    // One captured call to SendControlMessage: the target address and the complete message bytes,
    // header included.
    struct Sent
    {
        QString address;
        QByteArray message;
    };
    // Grows by one entry per SendControlMessage call, in call order, so index 0 is the first
    // request sent.
    std::vector<Sent> sent;
    // Counts calls to TraceEventFilterRequest; only the event filter case expects it to reach 1.
    int traces = 0;

protected:
    // Records instead of sending, so a test sees exactly the bytes the sender built and nothing
    // leaves the process.
    void SendControlMessage(const QString& address, const QByteArray& message) override
    {
        sent.push_back({address, message});
    }
    void TraceEventFilterRequest() override { ++traces; }
};

// One table row: a label for failure output, the call to make, and the header values that call
// must produce.
struct RequestCase
{
    const char* name;
    // Takes the sender by reference so the same lambda can run against a fresh RecordingSender in
    // each loop pass.
    std::function<void(ControlRequestSender&)> send;
    MessageType type;
    quint32 channelId;
    quint32 version;
};

TEST(ControlRequestSender, EachRequestBuildsItsMessage)
{
    const QString unit = QStringLiteral("127.0.0.2");
    // Versions differ per request: system status expects 4, channel close 2, change email 3, and
    // the rest 1. Abort data passes 42 and must carry 42 in the header's channel id.
    const std::vector<RequestCase> cases = {
        {"live image control", [&](auto& s) { s.SendLiveImageControlRequest(unit, 7, 0x5, 2); },
         MessageType::ImageControlRequest, 7, 1},
        {"system status", [&](auto& s) { s.SendSystemStatusRequest(unit, 7); }, MessageType::SystemStatusRequest, 7, 4},
        {"telemetry command", [&](auto& s) { s.SendTelemetryCommand(unit, 7, {}); }, MessageType::TelemetryCommand, 7,
         1},
        {"telemetry status", [&](auto& s) { s.SendTelemetryStatusRequest(unit, 7); },
         MessageType::TelemetryStatusRequest, 7, 1},
        {"channel close", [&](auto& s) { s.SendChannelClose(unit, 7, {1}); }, MessageType::ChannelClose, 7, 2},
        {"mci command", [&](auto& s) { s.SendMCICommand(unit, 7, {QByteArray("M\\GET\\")}); }, MessageType::MCICommand,
         7, 1},
        {"event filter", [&](auto& s) { s.SendEventFilterRequest(unit, 7, {}); }, MessageType::EventFilterRequest, 7,
         1},
        {"events", [&](auto& s) { s.SendEventsRequest(unit, 7, {}); }, MessageType::EventsRequest, 7, 1},
        {"admin", [&](auto& s) { s.SendAdminRequest(unit, 7); }, MessageType::AdminRequest, 7, 1},
        {"user info", [&](auto& s) { s.SendUserInfoRequest(unit, 7, {}); }, MessageType::UserInfoRequest, 7, 1},
        {"add user", [&](auto& s) { s.SendAddUserRequest(unit, 7, {}); }, MessageType::AddUserRequest, 7, 1},
        {"delete user", [&](auto& s) { s.SendDeleteUserRequest(unit, 7, {}); }, MessageType::DeleteUserRequest, 7, 1},
        {"change password", [&](auto& s) { s.SendChangePasswordRequest(unit, 7, {}); },
         MessageType::ChangePasswordRequest, 7, 1},
        {"access rights", [&](auto& s) { s.SendUpdateAccessRightsRequest(unit, 7, {}); },
         MessageType::UpdateAccessRightsRequest, 7, 1},
        {"own password", [&](auto& s) { s.SendChangeOwnPasswordRequest(unit, 7, {}); },
         MessageType::ChangeOwnPasswordRequest, 7, 1},
        {"email", [&](auto& s) { s.SendEmailRequest(unit, 7); }, MessageType::EmailRequest, 7, 1},
        {"change email", [&](auto& s) { s.SendChangeEmailRequest(unit, 7, {}); }, MessageType::ChangeEmailRequest, 7,
         3},
        {"abort data on the data channel's id", [&](auto& s) { s.SendAbortData(unit, 42); }, MessageType::AbortData, 42,
         1},
        {"event data", [&](auto& s) { s.SendEventDataRequest(unit, 7, {}); }, MessageType::EventDataRequest, 7, 1},
        {"relay", [&](auto& s) { s.SendRelayRequest(unit, 7); }, MessageType::RelayRequest, 7, 1},
        {"pos filter", [&](auto& s) { s.SendPosFilterRequest(unit, 7, {}); }, MessageType::PosFilterRequest, 7, 1},
        {"pos lines", [&](auto& s) { s.SendPosLinesRequest(unit, 7, {}); }, MessageType::PosLinesRequest, 7, 1},
        {"pos data", [&](auto& s) { s.SendPosDataRequest(unit, 7, {}); }, MessageType::PosDataRequest, 7, 1},
    };
    for (const RequestCase& c : cases) {
        // A fresh sender per case keeps sent and traces from carrying over, so each count starts
        // at zero.
        RecordingSender sender;
        c.send(sender);
        // ASSERT_EQ returns from the whole test on failure, so cases after a failing one are not
        // run; front() below relies on exactly one message.
        ASSERT_EQ(sender.sent.size(), 1u) << c.name;
        const QByteArray& message = sender.sent.front().message;
        const Wire::MessageHeader header = Wire::ReadHeader(message, Wire::ByteOrder::Wire);
        EXPECT_EQ(sender.sent.front().address, unit) << c.name;
        EXPECT_EQ(header.magic, Wire::MessageMagic) << c.name;
        EXPECT_EQ(header.type, TypeNumber(c.type)) << c.name;
        EXPECT_EQ(header.channelId, c.channelId) << c.name;
        EXPECT_EQ(header.version, c.version) << c.name;
        // The header's own total size must match the byte count, so a receiver framing on it reads
        // the whole message and no more.
        EXPECT_EQ(header.totalSize(), message.size()) << c.name;
        EXPECT_EQ(sender.traces, c.type == MessageType::EventFilterRequest ? 1 : 0) << c.name;
    }
}

// Reads the image control bodies as big-endian words at fixed offsets; the word at 28 tells the
// live form (0) from the recorded form (1).
TEST(ControlRequestSender, ImageControlFormsCarryTheirFields)
{
    RecordingSender sender;
    sender.SendLiveImageControlRequest(QStringLiteral("u"), 1, 0x0F, 2);
    sender.SendRecordedImageControlRequest(QStringLiteral("u"), 1, 0x01, 1, -3, UnitClock::UnitTime::fromU64(1234));
    ASSERT_EQ(sender.sent.size(), 2u);
    const QByteArray& live = sender.sent[0].message;
    EXPECT_EQ(Wire::ReadBE32(live, 28), 0u);
    EXPECT_EQ(Wire::ReadBE32(live, 32), 0x0Fu);
    EXPECT_EQ(Wire::ReadBE32(live, 36), 2u);
    const QByteArray& rewind = sender.sent[1].message;
    EXPECT_EQ(Wire::ReadBE32(rewind, 28), 1u);
    EXPECT_EQ(Wire::ReadBE32(rewind, 36), 1u);
    // The word at 40 is read unsigned and cast back to qint32, so -3 must travel in two's
    // complement.
    EXPECT_EQ(qint32(Wire::ReadBE32(rewind, 40)), -3);
    EXPECT_EQ(Wire::ReadBE64(rewind, 44), 1234u);
    // Only a start time is passed, so the 64-bit word at 52 must hold UnitClock::OpenEnd.
    EXPECT_EQ(Wire::ReadBE64(rewind, 52), UnitClock::OpenEnd);
}

TEST(ControlRequestSender, ChannelCloseWithoutChannelSendsNothing)
{
    RecordingSender sender;
    // Channel id 0 means no channel is open, so no close message may be sent even though a list is
    // given.
    sender.SendChannelClose(QStringLiteral("127.0.0.2"), 0, {0});
    EXPECT_TRUE(sender.sent.empty());
}

} // namespace
