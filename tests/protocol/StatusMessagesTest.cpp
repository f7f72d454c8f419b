/*
 * Round-trips the status, telemetry, control and service messages through their Build and Read
 * functions, then checks the wire bytes and readers directly. StatusCase builds the SystemStatus
 * cases from two helpers. FullStatus fills every field, and ExpectedStatus clears what a reader of
 * that version and camera count drops. Each case therefore states both what goes out and what must
 * come back. The plain tests pin image-control and status offsets, the MsgFail log texts, MCI text
 * read to the message end, and the single zero word of requests that take no parameters.
 */
#include "protocol/StatusMessages.h"

#include "RoundTrip.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Messages;
using RoundTrip::Check;
using RoundTrip::Receiver;

namespace {

constexpr quint32 Channel = 0x00000107;
const UnitClock::UnitTime SampleTime{0x63000000, 0x80000001};

// Every title slot is filled whatever the camera count, so ExpectedStatus can show the reader
// dropping titles beyond it.
SystemStatus FullStatus(quint32 version, quint32 cameras)
{
    SystemStatus status;
    status.version = version;
    status.cameraCount = cameras;
    status.viewableMask = 0xFFFF;
    status.telemetryMask = 0x000C;
    status.failMask = 0x0002;
    status.interval = 20;
    status.unitTime = SampleTime;
    for (size_t i = 0; i < status.titles.size(); ++i)
        status.titles[i] = "Cam " + QByteArray::number(int(i) + 1);
    status.alarmMask = 0x11;
    status.activityMask = 0x22;
    status.alarmFlags = 0x33;
    status.relayState = 0x101;
    status.relayCaption = "Gate";
    status.extensionWord = 0xABCD;
    return status;
}

// What a reader keeps of FullStatus: titles up to the count, groups up to the version.
SystemStatus ExpectedStatus(quint32 version, quint32 cameras)
{
    SystemStatus status = FullStatus(version, cameras);
    // Titles from index min(cameras, 16) onward are cleared. With 4 cameras, indices 4 to 15 go;
    // with 200, none do.
    for (size_t i = std::min<size_t>(cameras, 16); i < status.titles.size(); ++i)
        status.titles[i].clear();
    // Each later group is kept only from its version on. Version 2 keeps the alarm words but
    // clears relay and extension, and version 1 keeps none of the three groups.
    if (version < 2)
        status.alarmMask = status.activityMask = status.alarmFlags = 0;
    if (version < 3) {
        status.relayState = 0;
        status.relayCaption.clear();
    }
    if (version < 4)
        status.extensionWord = 0;
    return status;
}

RoundTrip::Case StatusCase(const char* name, quint32 version, quint32 cameras, Receiver receiver)
{
    // Version, cameras and receiver are captured by value, because the lambda runs after
    // StatusCase has returned.
    return {name, [=] {
                // The header length is 564 for every version and its fourth word is the status
                // version, so the version alone decides how much is read.
                Check(BuildSystemStatus, ReadSystemStatus, FullStatus(version, cameras),
                      {MessageType::SystemStatus, 564, Channel, version}, receiver, ExpectedStatus(version, cameras));
            }};
}

const std::vector<RoundTrip::Case> Cases = {
    {"ImageControlLive",
     [] {
         Check(BuildImageControlRequest, ReadImageControlRequest, LiveImageControl(0x000F, 2),
               {MessageType::ImageControlRequest, 56, Channel}, Receiver::Unit);
     }},
    {"ImageControlGoTo",
     [] {
         Check(BuildImageControlRequest, ReadImageControlRequest,
               RecordedImageControl(0x0001, PlayForward, 5, SampleTime),
               {MessageType::ImageControlRequest, 56, Channel}, Receiver::Unit);
     }},
    {"ImageControlReplyUdp",
     [] {
         Check(BuildImageControlReply, ReadImageControlReply, ImageControlReply{3},
               {MessageType::ImageControlReply, 28, Channel}, Receiver::ControlUdp);
     }},
    {"SystemStatusRequest",
     [] {
         // The empty request still carries 4 in its header's fourth word.
         Check(BuildSystemStatusRequest, ReadSystemStatusRequest, SystemStatusRequest{},
               {MessageType::SystemStatusRequest, 28, Channel, 4}, Receiver::Unit);
     }},
    StatusCase("SystemStatusVersion4Udp", 4, 16, Receiver::ControlUdp),
    StatusCase("SystemStatusVersion4Tcp", 4, 16, Receiver::ControlTcp),
    StatusCase("SystemStatusVersion1ReadUpToTitlesOnly", 1, 16, Receiver::ControlUdp),
    StatusCase("SystemStatusVersion2HasAlarmGroup", 2, 16, Receiver::ControlTcp),
    StatusCase("SystemStatusVersion3HasRelay", 3, 16, Receiver::ControlUdp),
    StatusCase("SystemStatusFourCamerasReadsFourTitles", 4, 4, Receiver::ControlUdp),
    StatusCase("SystemStatusCameraCountAboveSixteen", 4, 200, Receiver::ControlTcp),
    {"TelemetryCommand",
     [] {
         Check(BuildTelemetryCommand, ReadTelemetryCommand, TelemetryCommand{3, 0x21, 4},
               {MessageType::TelemetryCommand, 40, Channel}, Receiver::Unit);
     }},
    {"TelemetryStatusRequest",
     [] {
         Check(BuildTelemetryStatusRequest, ReadTelemetryStatusRequest, TelemetryStatusRequest{},
               {MessageType::TelemetryStatusRequest, 28, Channel}, Receiver::Unit);
     }},
    {"TelemetryStatus",
     [] {
         // Each camera word gets the distinct value 0x100 plus its index, so a shifted word would
         // show.
         TelemetryStatus status{9, {}};
         for (size_t i = 0; i < status.cameraStatus.size(); ++i)
             status.cameraStatus[i] = quint32(0x100 + i);
         Check(BuildTelemetryStatus, ReadTelemetryStatus, status, {MessageType::TelemetryStatus, 92, Channel},
               Receiver::ControlTcp);
     }},
    {"ChannelCloseReopening",
     [] {
         Check(BuildChannelClose, ReadChannelClose, ChannelClose{1}, {MessageType::ChannelClose, 28, Channel, 2},
               Receiver::Unit);
     }},
    {"HelloRequest",
     [] {
         Check(BuildHelloRequest, ReadHelloRequest, HelloRequest{8236}, {MessageType::HelloRequest, 28, 0},
               Receiver::Unit);
     }},
    {"Hello",
     [] {
         Check(BuildHello, ReadHello, Hello{"127.0.0.2:8300", "Warehouse"}, {MessageType::Hello, 80, 0},
               Receiver::ControlUdp);
     }},
    {"MCICommand",
     [] {
         Check(BuildMCICommand, ReadMCICommand, MCICommand{"M\\SET\\RELAY_NAME\\Gate"},
               {MessageType::MCICommand, 152, Channel}, Receiver::Unit);
     }},
    {"MCIReply",
     [] {
         // 9 characters, a NUL and two padding bytes
         Check(BuildMCIReply, ReadMCIReply, MCIReply{"RELAY OK!"}, {MessageType::MCIReply, 24 + 12, Channel},
               Receiver::ControlUdp);
     }},
    {"MsgFail",
     [] {
         Check(BuildMsgFail, ReadMsgFail, MsgFail{5}, {MessageType::MsgFail, 28, Channel}, Receiver::ControlTcp);
     }},
    {"ServiceCheck",
     [] {
         Check(BuildServiceCheck, ReadServiceCheck, ServiceCheck{}, {MessageType::ServiceCheck, 28, Channel},
               Receiver::Unit);
     }},
    {"ServiceCheckReply",
     [] {
         // the body is not converted: what the reader sees is the word as it lay on the wire
         QByteArray bytes = BuildServiceCheckReply(Channel, ServiceCheckReply{0x01020304});
         const Wire::MessageView view = RoundTrip::Receive(bytes, Receiver::ControlUdp);
         EXPECT_EQ(view.header().type, TypeNumber(MessageType::ServiceCheckReply));
         // 0x01020304 comes back as 0x04030201, with its bytes reversed.
         EXPECT_EQ(ReadServiceCheckReply(view).word, 0x04030201u);
     }},
    {"RelayRequest",
     [] {
         Check(BuildRelayRequest, ReadRelayRequest, RelayRequest{}, {MessageType::RelayRequest, 32, Channel},
               Receiver::Unit);
     }},
    {"RelayReply",
     [] {
         Check(BuildRelayReply, ReadRelayReply, RelayReply{1}, {MessageType::RelayReply, 28, Channel},
               Receiver::ControlUdp);
     }},
    {"AbortData",
     [] {
         Check(BuildAbortData, ReadAbortData, AbortData{}, {MessageType::AbortData, 28, 0x77}, Receiver::Unit);
     }},
    {"IgnoredNotice",
     [] {
         Check(BuildIgnoredNotice, ReadIgnoredNotice, IgnoredNotice{42}, {MessageType::IgnoredNotice, 28, Channel},
               Receiver::ControlTcp);
     }},
};

} // namespace

class StatusRoundTrip : public ::testing::TestWithParam<RoundTrip::Case>
{};

TEST_P(StatusRoundTrip, BuiltByOneSideReadByTheOther)
{
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Messages, StatusRoundTrip, ::testing::ValuesIn(Cases), RoundTrip::CaseName);

TEST(StatusMessages, ImageControlPlayModesOnTheWire)
{
    struct Case
    {
        const char* name;
        ImageControlRequest request;
        quint32 playMode;
        quint32 speedWord;
    };
    // Rewind, pause and fast forward go out as modes 1, 3 and 2. Negative speeds are two's
    // complement, so -3 becomes 0xFFFFFFFD. Pause and a one-frame step back share mode 3 and
    // differ only in the speed word.
    const Case cases[] = {
        {"rewind at 3", RecordedImageControl(0x1, PlayRewind, -3), 1, 0xFFFFFFFD},
        {"pause", RecordedImageControl(0x1, PlayPauseOrStep, 0), 3, 0},
        {"one frame back", RecordedImageControl(0x1, PlayPauseOrStep, -1), 3, 0xFFFFFFFF},
        {"fast forward at 4", RecordedImageControl(0x1, PlayFastForward, 4), 2, 4},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = BuildImageControlRequest(Channel, c.request);
        // 60 bytes: the length of 56 plus four.
        EXPECT_EQ(bytes.size(), 60) << c.name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 28), 1u) << c.name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 32), 0x1u) << c.name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 36), c.playMode) << c.name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 40), c.speedWord) << c.name;
        // No time was given, so the first 64-bit word is 0 and the second is all ones.
        EXPECT_EQ(Wire::ReadBE64(bytes, 44), 0u) << c.name;
        EXPECT_EQ(Wire::ReadBE64(bytes, 52), 0xFFFFFFFFFFFFFFFFull) << c.name;
    }
}

TEST(StatusMessages, MsgFailLogTexts)
{
    // Codes 0 to 6 each have their own reason. Code 7 and every higher code, up to 0xFFFFFFFF,
    // fall back to one generic text.
    const std::pair<quint32, const char*> cases[] = {
        {0, "Incorrect Version"}, {1, "Invalid Type"},        {2, "Invalid Check"},
        {3, "Out of Sequence"},   {4, "Invalid Length"},      {5, "Invalid Channel"},
        {6, "Unknown"},           {7, "Unknown fail status"}, {0xFFFFFFFF, "Unknown fail status"},
    };
    for (const auto& [code, reason] : cases)
        EXPECT_EQ(MsgFailLogText(code), QStringLiteral("Msg Fail message received : ") + QLatin1String(reason));
}

TEST(StatusMessages, SystemStatusLayoutOnTheWire)
{
    const QByteArray bytes = BuildSystemStatus(Channel, FullStatus(4, 16));
    // 568 bytes: the 564 of the length word plus four.
    ASSERT_EQ(bytes.size(), 568);
    // Title fields are 28 bytes each from offset 56, so the sixteenth starts at 56 + 28 × 15 =
    // 476.
    EXPECT_EQ(Wire::ReadText(bytes, 56 + 28 * 15, 28), QByteArray("Cam 16"));
    EXPECT_EQ(Wire::ReadBE32(bytes, 520), 0x101u);
    // The relay caption is a 32-byte text field right after the relay word.
    EXPECT_EQ(Wire::ReadText(bytes, 524, 32), QByteArray("Gate"));
    EXPECT_EQ(Wire::ReadBE32(bytes, 556), 0xABCDu);
    EXPECT_TRUE(FullStatus(4, 16).relayOn());
}

TEST(StatusMessages, MCIReplyWithoutNulIsReadToTheMessageEnd)
{
    QByteArray bytes = BuildMCIReply(Channel, MCIReply{"ABCDEFG"}); // 8 bytes of text field
    bytes[35] = 'H';                                                // overwrite the NUL
    bytes.append("trailing garbage");                               // not part of the message
    // Converted in place as a received UDP message. The appended text lies past the length word.
    Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Udp);
    // With no NUL in its 8-byte field, the text runs to the message end, giving ABCDEFGH and none
    // of the trailing bytes.
    EXPECT_EQ(ReadMCIReply(Wire::MessageView(bytes, Wire::ByteOrder::Host)).line, QByteArray("ABCDEFGH"));
}

TEST(StatusMessages, RequestsWithoutParametersCarryOneZeroWord)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"SystemStatusRequest", BuildSystemStatusRequest(Channel, {})},
        {"TelemetryStatusRequest", BuildTelemetryStatusRequest(Channel, {})},
        {"ServiceCheck", BuildServiceCheck(Channel, {})},
        {"AbortData", BuildAbortData(Channel, {})},
    };
    // Each request is 32 bytes, carries a length of 28, and has one zero parameter word at offset
    // 28.
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(bytes.size(), 32) << name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 4), 28u) << name;
        EXPECT_EQ(Wire::ReadBE32(bytes, 28), 0u) << name;
    }
}
