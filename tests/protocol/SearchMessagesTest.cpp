/*
 * Checks the search messages. Each entry in Cases builds a message with its Build function, checks
 * the header, passes the bytes through the named receiver and reads them back through
 * RoundTrip::Check. Requests are read straight from wire order, and replies are read after the TCP
 * or UDP control conversion. Further tests cover event source decoding, camera event kinds,
 * invalid and refusal flags, the not-authorised result codes and the byte layout of one request.
 */
#include "protocol/SearchMessages.h"

#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace Messages;
using RoundTrip::Check;
using RoundTrip::Receiver;

namespace {

// Channel id written into every built header and expected back after reading. From and To are the
// two unit times used wherever a message carries a time.
constexpr quint32 Channel = 0x00000222;
const UnitClock::UnitTime From{0x60000000, 0x00000001};
const UnitClock::UnitTime To{0x60001000, 0x80000000};

const std::vector<RoundTrip::Case> Cases = {
    {"EventFilterRequest",
     [] {
         // A length of 60 means 64 bytes in total, because ExpectHeader compares the size with the
         // length plus 4.
         Check(BuildEventFilterRequest, ReadEventFilterRequest,
               EventFilterRequest{17, AlarmEventBit | ActivityEventBit, 2, From, To, 0xFFFF, 3},
               {MessageType::EventFilterRequest, 60, Channel}, Receiver::Unit);
     }},
    {"EventFilterReply",
     [] {
         // Both 64-bit values have bits set in both halves, so a mistake in how either half is
         // converted changes the read-back value.
         Check(BuildEventFilterReply, ReadEventFilterReply,
               EventFilterReply{17, FilterAccepted, 0x0000000100000002ull, 0x8000000000000003ull},
               {MessageType::EventFilterReply, 48, Channel}, Receiver::ControlUdp);
     }},
    {"EventsRequest",
     [] {
         Check(BuildEventsRequest, ReadEventsRequest, EventsRequest{13, 12}, {MessageType::EventsRequest, 32, Channel},
               Receiver::Unit);
     }},
    {"EventReply",
     [] {
         Check(BuildEventReply, ReadEventReply, EventReply{5, 0, 1, 1, 20, From, "Motion in yard", To, 9},
               {MessageType::EventReply, 128, Channel}, Receiver::ControlTcp);
     }},
    {"EventReplyTitleFillsItsField",
     [] {
         const QByteArray title(80, 't');
         // The expected reply differs from the built one only in its title, which is cut to its
         // first 63 characters.
         Check(BuildEventReply, ReadEventReply, EventReply{1, 0, 0, 0, 16, From, title, To, 0},
               {MessageType::EventReply, 128, Channel}, Receiver::ControlUdp,
               EventReply{1, 0, 0, 0, 16, From, title.first(63), To, 0});
     }},
    {"EventDataRequest",
     [] {
         Check(BuildEventDataRequest, ReadEventDataRequest, EventDataRequest{44},
               {MessageType::EventDataRequest, 28, Channel}, Receiver::Unit);
     }},
    {"EventDataReply",
     [] {
         Check(BuildEventDataReply, ReadEventDataReply, EventDataReply{0, 0, 0x0A0B, From, To},
               {MessageType::EventDataReply, 52, Channel}, Receiver::ControlUdp);
     }},
    {"PosFilterRequest",
     [] {
         Check(BuildPosFilterRequest, ReadPosFilterRequest, PosFilterRequest{3, From, To, 0x5, "VOID SALE"},
               {MessageType::PosFilterRequest, 100, Channel}, Receiver::Unit);
     }},
    {"PosTick",
     [] {
         Check(BuildPosTick, ReadPosTick, PosTick{3}, {MessageType::PosTick, 28, Channel}, Receiver::ControlTcp);
     }},
    {"PosFilterReply",
     [] {
         Check(BuildPosFilterReply, ReadPosFilterReply, PosFilterReply{3, NothingFound},
               {MessageType::PosFilterReply, 32, Channel}, Receiver::ControlUdp);
     }},
    {"PosLinesRequest",
     [] {
         Check(BuildPosLinesRequest, ReadPosLinesRequest, PosLinesRequest{3, 9, 8},
               {MessageType::PosLinesRequest, 36, Channel}, Receiver::Unit);
     }},
    {"PosLinesRequestStop",
     [] {
         // -1 in both counts must survive building and reading in wire order unchanged.
         Check(BuildPosLinesRequest, ReadPosLinesRequest, PosLinesRequest{3, -1, -1},
               {MessageType::PosLinesRequest, 36, Channel}, Receiver::Unit);
     }},
    {"PosLinesReply",
     [] {
         Check(BuildPosLinesReply, ReadPosLinesReply, PosLinesReply{3, 12, 10, 0, From, "2 x COFFEE      3.40"},
               {MessageType::PosLinesReply, 112, Channel}, Receiver::ControlTcp);
     }},
    {"PosDataRequest",
     [] {
         Check(BuildPosDataRequest, ReadPosDataRequest, PosDataRequest{3, 10},
               {MessageType::PosDataRequest, 32, Channel}, Receiver::Unit);
     }},
    {"PosDataReply",
     [] {
         Check(BuildPosDataReply, ReadPosDataReply, PosDataReply{0, 12, 10, 0, From, To},
               {MessageType::PosDataReply, 56, Channel}, Receiver::ControlUdp);
     }},
};

} // namespace

class SearchRoundTrip : public ::testing::TestWithParam<RoundTrip::Case>
{};

TEST_P(SearchRoundTrip, BuiltByOneSideReadByTheOther)
{
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Messages, SearchRoundTrip, ::testing::ValuesIn(Cases), RoundTrip::CaseName);

TEST(SearchMessages, EventSourceDecoding)
{
    // Each row gives a source word and the expected kind and index. Indices start at 1 within each
    // range, so word 20 is the third activity source after 18. From 117 on the kind is 12 and the
    // index is the word minus 116, so 200 gives 84 and 32767 gives 32651.
    const std::tuple<quint32, int, int> cases[] = {
        {0, AlarmInputSource, 1},
        {15, AlarmInputSource, 16},
        {16, GlobalSystemSource, 1},
        {17, 8, 1},
        {18, ActivitySource, 1},
        {20, ActivitySource, 3},
        {33, ActivitySource, 16},
        {34, PanicSource, 1},
        {35, TimeChangeSource, 1},
        {36, PowerSource, 1},
        {37, 6, 1},
        {53, CameraFailSource, 1},
        {68, CameraFailSource, 16},
        {69, SystemSource, 1},
        {80, SystemSource, 12},
        {81, 10, 1},
        {100, 10, 20},
        {101, KeywordSource, 1},
        {116, KeywordSource, 16},
        {117, 12, 1},
        {200, 12, 84},
        {32767, 12, 32651},
        {32768, NoEventSource, 0}, // negative as a signed 16-bit number
        {0xFFFF, NoEventSource, 0},
        {0xABCD0014, ActivitySource, 3}, // only the low 16 bits count
    };
    for (const auto& [word, kind, index] : cases) {
        const EventSource source = DecodeEventSource(word);
        EXPECT_EQ(source.kind, kind) << "source " << word;
        EXPECT_EQ(source.index, index) << "source " << word;
    }
}

TEST(SearchMessages, CameraEventKinds)
{
    // Kinds -1 to 12 are swept, and only 0, 2, 9 and 11 count as camera event kinds.
    for (int kind = -1; kind <= 12; ++kind) {
        const bool camera = kind == 0 || kind == 2 || kind == 9 || kind == 11;
        EXPECT_EQ(IsCameraEventKind(kind), camera) << "kind " << kind;
    }
}

TEST(SearchMessages, InvalidFlagsAndResults)
{
    // Flag value 3 makes an EventReply invalid while 2 does not. A PosLinesReply with ones in its
    // first four fields is invalid, and the PosDataReply shown is refused. Of the results 0 to 11,
    // only 2, 6, 8 and 9 are not-authorised.
    EXPECT_TRUE((EventReply{1, 0, 0x3, 0, 0, {}, {}, {}, 0}.invalid()));
    EXPECT_FALSE((EventReply{1, 0, 0x2, 0, 0, {}, {}, {}, 0}.invalid()));
    EXPECT_TRUE((PosLinesReply{1, 1, 1, 1, {}, {}}.invalid()));
    EXPECT_TRUE((PosDataReply{0, 1, 1, 1, {}, {}}.refused()));
    for (quint32 result = 0; result < 12; ++result)
        EXPECT_EQ(IsNotAuthorisedResult(result), result == 2 || result == 6 || result == 8 || result == 9);
}

TEST(SearchMessages, EventFilterRequestLayoutOnTheWire)
{
    // The 64-byte request holds From at byte 40 and To at byte 48 as big-endian 64-bit values,
    // followed by its last two fields as words at bytes 56 and 60.
    const QByteArray bytes = BuildEventFilterRequest(Channel, EventFilterRequest{1, 0xF, 3, From, To, 0x3, 1});
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(Wire::ReadBE64(bytes, 40), From.toU64());
    EXPECT_EQ(Wire::ReadBE64(bytes, 48), To.toU64());
    EXPECT_EQ(Wire::ReadBE32(bytes, 56), 0x3u);
    EXPECT_EQ(Wire::ReadBE32(bytes, 60), 1u);
}
