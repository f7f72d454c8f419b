/*
 * Checks the session messages between viewer and unit by building each one with its Build function
 * and reading it back with its Read function. Most cases go through RoundTrip::Check. Check is
 * given the builder, the reader, the value sent, the header the bytes must carry and the receiving
 * side. It can also take the value the reader should return when reading drops or cuts fields. The
 * plain TEST blocks then pin byte offsets on the wire and show how readers behave on short,
 * overlong or truncated input.
 */
#include "protocol/SessionMessages.h"

#include "RoundTrip.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Messages;
using RoundTrip::Check;
using RoundTrip::Receiver;

namespace {

constexpr quint32 Channel = 0x00A1B2C3;
// Two different times, so a start and end swapped in PlayRequest or DataRequest would fail the
// comparison.
const UnitClock::UnitTime SampleTime{0x5F5E1000, 0x81};
const UnitClock::UnitTime LaterTime{0x5F5E2000, 0x01};

// Fills the first count titles with one-based names, "Camera 1" onward, and leaves the later slots
// empty. This is what a reader keeps for a unit with that many cameras.
CameraTitles Titles(int count)
{
    CameraTitles titles;
    for (int i = 0; i < count; ++i)
        titles[size_t(i)] = "Camera " + QByteArray::number(i + 1);
    return titles;
}

// Alternates 0 and 1 over the first count words and leaves the rest zero, so Rights(3) is 0, 1, 0
// followed by zeros.
AccessWords Rights(int count)
{
    AccessWords rights{};
    for (int i = 0; i < count; ++i)
        rights[size_t(i)] = quint32(i % 2);
    return rights;
}

// Every unit field gets a nonzero value, so a field the reader drops shows up as a difference. The
// titles follow the camera count.
UnitDescription SampleUnit(int cameras)
{
    UnitDescription unit;
    unit.cameraCount = quint32(cameras);
    unit.viewableMask = 0xFFFF;
    unit.telemetryMask = 0x0003;
    unit.failedMask = 0x0100;
    unit.interval = 30;
    unit.unitTime = SampleTime;
    unit.titles = Titles(cameras);
    unit.identityCode = 0x51;
    unit.applicationVersion = 0x00201014;
    unit.videoStandard = 1;
    unit.unitId = "QX-000123";
    unit.machineName = "Front office";
    return unit;
}

ConnectReply SampleConnectReply(quint32 version, int cameras, quint32 rightCount)
{
    ConnectReply reply;
    reply.version = version;
    reply.unit = SampleUnit(cameras);
    reply.accessRightCount = rightCount;
    // Only up to twelve words are filled, the most a reader keeps. A reply announcing more rights
    // therefore still reads back equal to what was sent.
    reply.accessRights = Rights(int(std::min(rightCount, 12u)));
    reply.trailingWord = 77;
    return reply;
}

// This reply always carries twelve right words, whatever count it announces. Counts below twelve
// are compared against Rights(kept) in the loop test rather than through Check.
FeatureConnectReply SampleFeatureReply(quint32 rightCount)
{
    FeatureConnectReply reply;
    reply.unit = SampleUnit(16);
    reply.word564 = 5;
    reply.featureFlags = RelayFeatureFlag | PosTextFeatureFlag;
    reply.extraWords = {1, 2, 3};
    reply.accessRightCount = rightCount;
    reply.accessRights = Rights(12);
    return reply;
}

// Each case covers one message. The braced list is the header the built bytes must carry, and a
// trailing value, where given, is what the reader must return instead of the value sent.
const std::vector<RoundTrip::Case> Cases = {
    {"FreshConnect",
     [] {
         // A first connect goes out on FreshConnectChannelId, while the other connects use channel
         // 0.
         Check(BuildConnect, ReadConnect, Connect{8234, 0, {}, {}},
               {MessageType::Connect, 100, FreshConnectChannelId, 3}, Receiver::Unit);
     }},
    {"AccessConnect",
     [] {
         Check(BuildConnect, ReadConnect, Connect{8240, 1, "operator", "0123456789abcdef0123456789abcdef"},
               {MessageType::Connect, 100, 0, 3}, Receiver::Unit);
     }},
    {"DataConnect",
     [] {
         Check(BuildConnect, ReadConnect, Connect{8234, DataConnectMode, "export", {}},
               {MessageType::Connect, 100, 0, 3}, Receiver::Unit);
     }},
    {"LiveRequest",
     [] {
         Check(BuildLiveRequest, ReadLiveRequest, LiveRequest{0x000F, 2}, {MessageType::LiveRequest, 32, Channel},
               Receiver::Unit);
     }},
    {"PlayRequest",
     [] {
         // The negative third value goes out as its two's-complement word, as the layout test
         // below shows for -1.
         Check(BuildPlayRequest, ReadPlayRequest, PlayRequest{0x8001, 1, -7, SampleTime, LaterTime},
               {MessageType::PlayRequest, 52, Channel}, Receiver::Unit);
     }},
    {"PlayRequestOpenEnd",
     [] {
         // The end time is built from UnitClock::OpenEnd and must survive the round trip
         // unchanged.
         Check(BuildPlayRequest, ReadPlayRequest,
               PlayRequest{0x0001, 0, 5, SampleTime, UnitClock::UnitTime::fromU64(UnitClock::OpenEnd)},
               {MessageType::PlayRequest, 52, Channel}, Receiver::Unit);
     }},
    {"PasswordChange",
     [] {
         Check(BuildPasswordChange, ReadPasswordChange, PasswordChange{"ABCDEF0123456789ABCDEF0123456789"},
               {MessageType::PasswordChange, 60, 0}, Receiver::Unit);
     }},
    {"DataRequest",
     [] {
         Check(BuildDataRequest, ReadDataRequest, DataRequest{SampleTime, LaterTime, 0x0005},
               {MessageType::DataRequest, 52, Channel}, Receiver::Unit);
     }},
    {"ControlConnectRequest",
     [] {
         Check(BuildControlConnectRequest, ReadControlConnectRequest, ControlConnectRequest{"supervisor"},
               {MessageType::ControlConnectRequest, 54, 0}, Receiver::Unit);
     }},
    {"ControlConnectRequestLongNameCutTo29",
     [] {
         const QByteArray name(40, 'n');
         // Forty 'n' bytes go out and only the first 29 come back.
         Check(BuildControlConnectRequest, ReadControlConnectRequest, ControlConnectRequest{name},
               {MessageType::ControlConnectRequest, 54, 0}, Receiver::Unit, ControlConnectRequest{name.first(29)});
     }},
    {"ConnectRejectWithVersions",
     [] {
         Check(BuildConnectReject, ReadConnectReject, ConnectReject{2, 3, 0x1234, "nonce-0123456789", 0x00201014, 7},
               {MessageType::ConnectReject, 56, Channel, 2}, Receiver::VideoChannel,
               // the challenge field is 16 bytes: the text keeps 15 and its NUL
               ConnectReject{2, 3, 0x1234, "nonce-012345678", 0x00201014, 7});
     }},
    {"ConnectRejectVersionOneHasNoVersionWords",
     [] {
         // Version 1 carries no version words, so 0x00201014 and 7 read back as 0 on the data
         // channel.
         Check(BuildConnectReject, ReadConnectReject, ConnectReject{1, 2, 9, "abc", 0x00201014, 7},
               {MessageType::ConnectReject, 56, Channel, 1}, Receiver::DataChannel,
               ConnectReject{1, 2, 9, "abc", 0, 0});
     }},
    {"ConnectReply",
     [] {
         // Sixteen cameras and twelve rights fill every title and right slot, so the reply reads
         // back exactly as sent.
         Check(BuildConnectReply, ReadConnectReply, SampleConnectReply(0x00010003, 16, 12),
               {MessageType::ConnectReply, 616, Channel, 0x00010003}, Receiver::VideoChannel);
     }},
    {"ConnectReplyOnDataChannel",
     [] {
         // Eight cameras and ten rights, received on the data channel, also read back unchanged.
         Check(BuildConnectReply, ReadConnectReply, SampleConnectReply(0x00010003, 8, 10),
               {MessageType::ConnectReply, 616, Channel, 0x00010003}, Receiver::DataChannel);
     }},
    {"ConnectReplyGenericUnitReadsNoIdentity",
     [] {
         // With version 0x00000003 instead of 0x00010003, the reader keeps the common unit fields.
         // It leaves identity, application version, standard, id, name, rights and trailing word
         // unset. The right count reads as 0 even though 12 were sent.
         ConnectReply expected = SampleConnectReply(0x00000003, 16, 0);
         expected.unit.identityCode = expected.unit.applicationVersion = expected.unit.videoStandard = 0;
         expected.unit.unitId.clear();
         expected.unit.machineName.clear();
         expected.accessRights = {};
         expected.trailingWord = 0;
         Check(BuildConnectReply, ReadConnectReply, SampleConnectReply(0x00000003, 16, 12),
               {MessageType::ConnectReply, 616, Channel, 0x00000003}, Receiver::VideoChannel, expected);
     }},
    {"ConnectReplyFourCamerasReadsFourTitles",
     [] {
         // Sixteen titles go out but the unit reports four cameras, so the reader stops at four
         // and titles 5 to 16 come back empty.
         ConnectReply sent = SampleConnectReply(0x00010003, 4, 12);
         sent.unit.titles = Titles(16);
         Check(BuildConnectReply, ReadConnectReply, sent, {MessageType::ConnectReply, 616, Channel, 0x00010003},
               Receiver::VideoChannel, SampleConnectReply(0x00010003, 4, 12));
     }},
    {"ConnectReplyCameraCountAboveSixteenReadsSixteenTitles",
     [] {
         // The count of 40 is returned as sent, while only sixteen title slots exist. All sixteen
         // are read, so the reply matches what was sent.
         ConnectReply sent = SampleConnectReply(0x00010003, 16, 12);
         sent.unit.cameraCount = 40;
         Check(BuildConnectReply, ReadConnectReply, sent, {MessageType::ConnectReply, 616, Channel, 0x00010003},
               Receiver::VideoChannel, sent);
     }},
    {"ConnectReplyAccessRightCountAbove12KeepsTwelveWords",
     [] {
         // The count comes back as announced; the words behind the twelfth are never read.
         Check(BuildConnectReply, ReadConnectReply, SampleConnectReply(0x00010003, 16, 30),
               {MessageType::ConnectReply, 616, Channel, 0x00010003}, Receiver::VideoChannel);
     }},
    {"ConnectReplyReadsOnlyCountedRights",
     [] {
         // Twelve words go out under a count of three. The reader keeps three and the rest stay
         // zero, as in Rights(3).
         ConnectReply sent = SampleConnectReply(0x00010003, 16, 3);
         sent.accessRights = Rights(12);
         Check(BuildConnectReply, ReadConnectReply, sent, {MessageType::ConnectReply, 616, Channel, 0x00010003},
               Receiver::VideoChannel, SampleConnectReply(0x00010003, 16, 3));
     }},
    {"FeatureConnectReply",
     [] {
         Check(BuildFeatureConnectReply, ReadFeatureConnectReply, SampleFeatureReply(12),
               {MessageType::FeatureConnectReply, 632, Channel}, Receiver::VideoChannel);
     }},
    {"FeatureConnectReplyAccessRightCountAbove12KeepsTwelveWords",
     [] {
         // Count 13 with twelve words reads back unchanged: the announced count is kept and no
         // thirteenth word is expected.
         Check(BuildFeatureConnectReply, ReadFeatureConnectReply, SampleFeatureReply(13),
               {MessageType::FeatureConnectReply, 632, Channel}, Receiver::DataChannel);
     }},
    {"Image",
     [] {
         // The header length is 24 plus the 19 record bytes, and the reader takes the record size
         // from that word.
         const QByteArray record("\xFF\xD8 picture bytes \xFF\xD9", 19);
         Check(BuildImage, ReadImage, Image{record}, {MessageType::Image, 24 + 19, Channel}, Receiver::VideoChannel);
     }},
    {"Nudge",
     [] {
         Check(BuildNudge, ReadNudge, Nudge{0x0006, CameraFailureNudge}, {MessageType::Nudge, 32, Channel},
               Receiver::VideoChannel);
     }},
    {"NudgeOnDataChannel",
     [] {
         Check(BuildNudge, ReadNudge, Nudge{0, 2}, {MessageType::Nudge, 32, Channel}, Receiver::DataChannel);
     }},
    {"Disconnect",
     [] {
         Check(BuildDisconnect, ReadDisconnect, Disconnect{}, {MessageType::Disconnect, 28, Channel},
               Receiver::VideoChannel);
     }},
    {"Data",
     [] {
         Check(BuildData, ReadData, Data{QByteArray(3000, 'd')}, {MessageType::Data, 24 + 3000, Channel},
               Receiver::DataChannel);
     }},
    {"NoData",
     [] {
         Check(BuildNoData, ReadNoData, NoData{4}, {MessageType::NoData, 28, Channel}, Receiver::DataChannel);
     }},
    {"ControlConnectReject",
     [] {
         Check(BuildControlConnectReject, ReadControlConnectReject, ControlConnectReject{6},
               {MessageType::ControlConnectReject, 28, Channel}, Receiver::ControlTcp);
     }},
    {"ControlConnectReply",
     [] {
         Check(BuildControlConnectReply, ReadControlConnectReply, ControlConnectReply{},
               {MessageType::ControlConnectReply, 28, Channel}, Receiver::ControlTcp);
     }},
};

} // namespace

class SessionRoundTrip : public ::testing::TestWithParam<RoundTrip::Case>
{};

TEST_P(SessionRoundTrip, BuiltByOneSideReadByTheOther)
{
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Messages, SessionRoundTrip, ::testing::ValuesIn(Cases), RoundTrip::CaseName);

TEST(SessionMessages, ConnectLayoutOnTheWire)
{
    // Mode 2, the name "abc" and an empty fourth field, so each field can be found by offset.
    const QByteArray bytes = BuildConnect(FreshConnectChannelId, Connect{0x2020, 2, "abc", {}});
    // The channel word sits at offset 8, and the fresh-connect id goes out there as 0xFFFFFFFE.
    EXPECT_EQ(Wire::ReadBE32(bytes, 8), 0xFFFFFFFEu);
    EXPECT_EQ(Wire::ReadBE32(bytes, 28), 0x2020u);
    EXPECT_EQ(Wire::ReadBE32(bytes, 32), 2u);
    // The name field starts at 36, and a NUL follows the three letters.
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("abc\0", 4));
    // The 38 bytes from 66 to 104 stay zero when the fourth field is empty. 104 is the length of
    // 100 plus the four bytes before the length word.
    EXPECT_EQ(bytes.mid(66, 38), QByteArray(38, '\0'));
}

TEST(SessionMessages, PlayRequestTimesAreBigEndianOnTheWire)
{
    // The start time has a different byte in every position, and the speed is -1.
    const QByteArray bytes = BuildPlayRequest(
        Channel, PlayRequest{1, 0, -1, {0x01020304, 0x05060708}, UnitClock::UnitTime::fromU64(UnitClock::OpenEnd)});
    // The high word comes first and each word is big-endian, so 0x01020304 and 0x05060708 appear
    // as bytes 01 through 08.
    EXPECT_EQ(bytes.mid(40, 8), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(bytes.mid(48, 8), QByteArray(8, '\xFF'));
    // The speed -1 goes out as 0xFFFFFFFF at offset 36.
    EXPECT_EQ(Wire::ReadBE32(bytes, 36), 0xFFFFFFFFu);
}

TEST(SessionMessages, TruncatedConnectReplyReadsOnlyWhatItHolds)
{
    // The reply is cut to 116 bytes, which ends four bytes into the third title. It is then
    // converted to host order the way a received video message is.
    QByteArray bytes = BuildConnectReply(Channel, SampleConnectReply(0x00010003, 16, 12)).first(116);
    Wire::ConvertVideoMessageToHost(bytes);
    const ConnectReply reply = ReadConnectReply(Wire::MessageView(bytes, Wire::ByteOrder::Host));
    EXPECT_EQ(reply.unit.cameraCount, 16u);
    EXPECT_EQ(reply.unit.titles[1], QByteArray("Camera 2"));
    EXPECT_EQ(reply.unit.titles[2], QByteArray("Came")); // cut at the end of the bytes
    EXPECT_TRUE(reply.unit.titles[3].isEmpty());
    // The right count lies past the cut, so it stays at its default of 0.
    EXPECT_EQ(reply.accessRightCount, 0u);
}

// A unit announcing more rights than the twelve there are: the readers report the announced count (the
// viewer logs it) and keep only twelve words.
TEST(SessionMessages, ConnectRepliesReportTheAnnouncedRightCountAndKeepTwelveWords)
{
    struct Case
    {
        quint32 announced;
        quint32 kept;
    };
    // The counts run from none, through exactly twelve, to one over and the largest 32-bit value.
    // The reported count is returned unchanged even at 0xFFFFFFFF, while the kept words never
    // exceed twelve.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{12, 12}, Case{13, 12}, Case{0xFFFFFFFF, 12}}) {
        QByteArray plain = BuildConnectReply(Channel, SampleConnectReply(0x00010003, 16, c.announced));
        // Converted as a received video message before it is read in host order.
        Wire::ConvertVideoMessageToHost(plain);
        const ConnectReply reply = ReadConnectReply(Wire::MessageView(plain, Wire::ByteOrder::Host));
        EXPECT_EQ(reply.accessRightCount, c.announced);
        EXPECT_EQ(reply.keptAccessRightCount(), c.kept);
        EXPECT_EQ(reply.accessRights, Rights(int(c.kept))) << c.announced;

        // FeatureConnectReply always sends twelve words, so counts below twelve show that its
        // reader drops the words past the count.
        QByteArray feature = BuildFeatureConnectReply(Channel, SampleFeatureReply(c.announced));
        Wire::ConvertVideoMessageToHost(feature);
        const FeatureConnectReply read = ReadFeatureConnectReply(Wire::MessageView(feature, Wire::ByteOrder::Host));
        EXPECT_EQ(read.accessRightCount, c.announced);
        EXPECT_EQ(read.keptAccessRightCount(), c.kept);
        EXPECT_EQ(read.accessRights, Rights(int(c.kept))) << c.announced;
    }
}

TEST(SessionMessages, ImageBodyBoundedByLengthAndBytes)
{
    QByteArray bytes = BuildImage(Channel, Image{QByteArray(100, 'x')});
    Wire::WriteBE32(bytes, 4, 1000000); // length claims far more than arrived
    // Converting also swaps the forged length into host order, which is why the second change uses
    // WriteHost32 rather than WriteBE32.
    Wire::ConvertVideoMessageToHost(bytes);
    // The length promises 1000000 bytes but only 100 arrived, so the record is exactly the 100
    // bytes present.
    EXPECT_EQ(ReadImage(Wire::MessageView(bytes, Wire::ByteOrder::Host)).record, QByteArray(100, 'x'));
    Wire::WriteHost32(bytes, 4, 10); // and a length shorter than a header
    // A length of 10 leaves no room for a body, so the record comes back empty.
    EXPECT_TRUE(ReadImage(Wire::MessageView(bytes, Wire::ByteOrder::Host)).record.isEmpty());
}

TEST(SessionMessages, DataBodyViewPointsIntoTheMessage)
{
    QByteArray bytes = BuildData(Channel, Data{QByteArray(64, 'p')});
    bytes.append(QByteArray(8, 'n')); // the next message in a receive buffer
    Wire::ConvertDataMessageToHost(bytes);
    // BodyView points into the received buffer at offset 28, where the header ends, without
    // copying. It stops at the length word, not at the eight appended bytes.
    const QByteArrayView body = BodyView(Wire::MessageView(bytes, Wire::ByteOrder::Host));
    EXPECT_EQ(body.data(), bytes.constData() + 28);
    EXPECT_EQ(body, QByteArray(64, 'p'));
}
