/*
 * Checks the routines that turn big-endian wire messages into host order. The tests cover which
 * message types ValidateMessage accepts, the standard length table, and exactly which words each
 * control, video and data conversion swaps. PatternMessage builds a header followed by a body of
 * varying bytes. Words, Quad and operator+ assemble lists of 4- and 8-byte fields. ExpectConverted
 * compares a copy taken before conversion with the converted bytes: listed fields must read back
 * in host order and every other byte must be unchanged. Header words 0 to 6 are always added to
 * the expected list, so each case names only body fields.
 */
#include "protocol/MessageConversion.h"

#include "protocol/Wire.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Wire;

namespace {

// Expected once when a conversion meets a type that has no word list. LogCapture::count matches it
// by exact text.
const QString UnrecognisedLine =
    QStringLiteral("TUDPMessageServer::ConvertMessageToIntelByteFormat : Unrecognised message type");

// A message of the given total size whose body bytes all differ, so that any swap shows.
QByteArray PatternMessage(quint32 type, qsizetype totalSize, quint32 version = 1, quint32 magic = MessageMagic)
{
    // Byte i gets the low eight bits of i*7+3, so byte 40 holds 283 - 256 = 27. Because 7 is odd,
    // any 256 consecutive body bytes all differ.
    QByteArray bytes(totalSize, '\0');
    for (qsizetype i = HeaderSize; i < totalSize; ++i)
        bytes[i] = char(i * 7 + 3);
    // The header words are written big-endian over the buffer. Word 1 counts the bytes after the
    // magic word, so a 32-byte message says 28. Word 2 gets a value with four distinct bytes so
    // that a header swap is visible, word 4 is the version and word 6 is the type.
    WriteBE32(bytes, 0, magic);
    WriteBE32(bytes, 4, quint32(totalSize - 4));
    WriteBE32(bytes, 8, 0x01020304);
    WriteBE32(bytes, 12, 0);
    WriteBE32(bytes, 16, version);
    WriteBE32(bytes, 20, 0);
    WriteBE32(bytes, 24, type);
    return bytes;
}

// A byte range expected to be swapped: offset is its first byte, and width is 4 for a word or 8
// for a 64-bit value swapped as one.
struct Field
{
    qsizetype offset;
    int width; // 4 or 8
};

// Lists every 4-byte word from index first to last inclusive, at byte 4*index, so Words(7, 9)
// covers bytes 28 to 39. When first is greater than last the list is empty, which the access-right
// tests rely on when the count is zero.
std::vector<Field> Words(int first, int last)
{
    std::vector<Field> fields;
    for (int w = first; w <= last; ++w)
        fields.push_back({4 * w, 4});
    return fields;
}

// a is taken by value, so the left list is copied, extended with b and returned.
std::vector<Field> operator+(std::vector<Field> a, const std::vector<Field>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One 8-byte field starting at word index word, so Quad(12) covers bytes 48 to 55.
std::vector<Field> Quad(int word)
{
    return {{4 * word, 8}};
}

// Every listed field reads in host order what it held big-endian; every other byte is unchanged.
void ExpectConverted(const QByteArray& before, const QByteArray& after, const std::vector<Field>& fields)
{
    // The sizes must match before any byte is indexed. touched marks every byte that some listed
    // field claims.
    ASSERT_EQ(before.size(), after.size());
    std::vector<bool> touched(size_t(before.size()), false);
    for (const Field& field : Words(0, 6) + fields) {
        if (field.width == 4) {
            // A field passes when its host-order read of the converted bytes equals its big-endian
            // read of the original. An 8-byte field is compared as a whole, so two separately
            // swapped halves fail.
            EXPECT_EQ(ReadHost32(after, field.offset), ReadBE32(before, field.offset)) << "offset " << field.offset;
        } else {
            EXPECT_EQ(ReadHost64(after, field.offset), ReadBE64(before, field.offset)) << "offset " << field.offset;
        }
        for (int i = 0; i < field.width; ++i)
            touched[size_t(field.offset + i)] = true;
    }
    // Every unclaimed byte must be identical, which catches conversions that reach too far,
    // including into bytes behind the message.
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!touched[size_t(i)]) {
            EXPECT_EQ(before[i], after[i]) << "byte " << i << " changed";
        }
}

} // namespace

TEST(StandardMessageLength, TableValues)
{
    // Types 0, 87 and 1000 are expected to give a length of 0.
    const std::vector<std::pair<quint32, quint16>> cases = {
        {0, 0},   {1, 100},  {2, 56},   {3, 616},  {6, 24},   {11, 28},  {12, 564}, {13, 156}, {20, 25},
        {26, 25}, {30, 112}, {43, 956}, {44, 952}, {46, 324}, {53, 54},  {58, 25},  {65, 25},  {66, 632},
        {67, 76}, {70, 136}, {74, 144}, {75, 144}, {80, 100}, {84, 112}, {86, 56},  {87, 0},   {1000, 0}};
    for (const auto& [type, length] : cases)
        EXPECT_EQ(StandardMessageLength(type), length) << "type " << type;
}

TEST(ValidateMessage, ResultTable)
{
    // magic and type go into a 40-byte pattern message. expected is the ValidateMessage result,
    // and localCommandRun says whether the callback must be called.
    struct Case
    {
        quint32 magic;
        quint32 type;
        int expected;
        bool localCommandRun;
    };
    const Case cases[] = {
        {MessageMagic, 12, ValidMessage, false},    {MessageMagic, 0, TypeOutOfRange, false},
        {MessageMagic, 87, TypeOutOfRange, false},  {0xDEADBEEF, 12, BadMagic, false},
        {InternalMagic, 90, TypeOutOfRange, false}, {InternalMagic, 7, LocalControlDatagram, true},
    };
    // Under InternalMagic only type 7 reaches the callback, once and with the whole datagram,
    // while type 90 is out of range. Under MessageMagic types 0 and 87 are out of range. A wrong
    // magic with the valid type 12 gives BadMagic.
    for (const Case& c : cases) {
        QByteArray datagram = PatternMessage(c.type, 40, 1, c.magic);
        int calls = 0;
        QByteArray seen;
        // The bytes are copied out of the view so that they can still be compared after the call
        // returns.
        const int result = ValidateMessage(datagram, [&](QByteArrayView bytes) {
            ++calls;
            seen = bytes.toByteArray();
        });
        EXPECT_EQ(result, c.expected) << "magic " << c.magic << " type " << c.type;
        EXPECT_EQ(calls, c.localCommandRun ? 1 : 0) << "magic " << c.magic << " type " << c.type;
        if (c.localCommandRun) {
            EXPECT_EQ(seen, datagram);
        }
    }
}

TEST(ValidateMessage, DatagramTooShortForATypeIsOutOfRange)
{
    // A four-byte datagram and an empty one both give TypeOutOfRange, and an empty callback is
    // passed for both.
    EXPECT_EQ(ValidateMessage(QByteArray("\xFA\xCE\xD0\xFF", 4), {}), TypeOutOfRange);
    EXPECT_EQ(ValidateMessage(QByteArray(), {}), TypeOutOfRange);
}

// One table row. type and transport select the conversion, totalSize is the pattern message
// length, body lists the expected swapped fields after the header, and logsUnrecognised says
// whether the unrecognised line is logged once.
struct ControlCase
{
    quint32 type;
    Transport transport;
    qsizetype totalSize;
    std::vector<Field> body;
    bool logsUnrecognised;
};

class ControlConversion : public ::testing::TestWithParam<ControlCase>
{};

TEST_P(ControlConversion, ConvertsExactlyTheListedWords)
{
    const ControlCase& c = GetParam();
    const QByteArray before = PatternMessage(c.type, c.totalSize);
    QByteArray after = before;
    // The capture is created before the conversion so that the conversion's log output is there to
    // count.
    LogCapture log;
    ConvertMessageToIntelByteFormat(after, c.transport);
    ExpectConverted(before, after, c.body);
    EXPECT_EQ(log.count(UnrecognisedLine), c.logsUnrecognised ? 1 : 0);
}

// A type can differ by transport. Type 54 swaps word 7 over TCP but only its header over UDP,
// where it also logs the unrecognised line. Types 19, 21, 55 and 57 change only the header and log
// nothing.
INSTANTIATE_TEST_SUITE_P(
    WordTable, ControlConversion,
    ::testing::Values(
        ControlCase{10, Transport::Udp, 32, Words(7, 7), false},
        ControlCase{22, Transport::Tcp, 32, Words(7, 7), false},
        ControlCase{81, Transport::Udp, 32, Words(7, 7), false},
        ControlCase{12, Transport::Udp, 568, Words(7, 11) + Quad(12) + Words(126, 130) + Words(139, 141), false},
        ControlCase{12, Transport::Tcp, 568, Words(7, 11) + Quad(12) + Words(126, 130) + Words(139, 141), false},
        ControlCase{16, Transport::Udp, 96, Words(7, 23), false},
        ControlCase{24, Transport::Udp, 52, Words(7, 8) + Quad(9) + Quad(11), false},
        ControlCase{26, Transport::Tcp, 132, Words(7, 11) + Quad(12) + Quad(30) + Words(32, 32), false},
        ControlCase{28, Transport::Udp, 40, Words(7, 9), false},
        ControlCase{30, Transport::Udp, 116, Words(7, 8) + Words(17, 28), false},
        ControlCase{43, Transport::Udp, 960, Words(7, 8) + Words(10, 25) + Words(154, 155) + Words(216, 219), false},
        ControlCase{52, Transport::Udp, 56, Words(7, 9) + Quad(10) + Quad(12), false},
        ControlCase{54, Transport::Tcp, 32, Words(7, 7), false}, ControlCase{54, Transport::Udp, 32, {}, true},
        ControlCase{57, Transport::Udp, 32, {}, false}, ControlCase{75, Transport::Tcp, 148, Words(7, 12), false},
        ControlCase{82, Transport::Udp, 36, Words(7, 8), false},
        ControlCase{84, Transport::Udp, 116, Words(7, 10) + Quad(11), false},
        ControlCase{86, Transport::Udp, 60, Words(7, 10) + Quad(11) + Quad(13), false},
        ControlCase{19, Transport::Udp, 84, {}, false}, ControlCase{21, Transport::Udp, 60, {}, false},
        ControlCase{55, Transport::Tcp, 32, {}, false},
        // Types without a word list change only the header; only the UDP flavour says so.
        ControlCase{18, Transport::Udp, 32, {}, true}, ControlCase{46, Transport::Udp, 328, {}, true},
        ControlCase{18, Transport::Tcp, 32, {}, false}, ControlCase{46, Transport::Tcp, 328, {}, false}));

TEST(ControlConversion, TypeOutOfRangeIsLeftUntouched)
{
    // None of these types is a valid message type, so even the header stays big-endian and nothing
    // is logged.
    for (quint32 type : {0u, 87u, 0xFFFFFFFFu}) {
        const QByteArray before = PatternMessage(type, 64);
        QByteArray after = before;
        LogCapture log;
        ConvertMessageToIntelByteFormat(after, Transport::Udp);
        EXPECT_EQ(after, before) << "type " << type;
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST(ControlConversion, SystemStatusTimeArrivesMostSignificantByteFirst)
{
    QByteArray message = PatternMessage(12, 568);
    // The expected value is set only in the low half. A conversion that swapped the two 4-byte
    // halves separately would not read 0x12345678 in host order.
    WriteBE64(message, 48, 0x12345678ull); // a unit time below 2^32: its first four bytes are zero
    ASSERT_EQ(ReadBE32(message, 48), 0u);
    ConvertMessageToIntelByteFormat(message, Transport::Tcp);
    EXPECT_EQ(ReadHost64(message, 48), 0x12345678ull);
}

TEST(ControlConversion, ShortMessageIsConvertedOnlyAsFarAsItReaches)
{
    // A System Status cut short after 100 bytes: the words it holds are converted, nothing beyond.
    const QByteArray whole = PatternMessage(12, 568);
    // The length word still says 564, so the actual byte count must bound the conversion. Words
    // 126 to 130 and 139 to 141 lie past byte 99 and are left alone.
    const QByteArray before = whole.first(100);
    QByteArray after = before;
    ConvertMessageToIntelByteFormat(after, Transport::Udp);
    ExpectConverted(before, after, Words(7, 11) + Quad(12));
}

TEST(ControlConversion, LengthWordBoundsTheBody)
{
    // The length word says 40 bytes follow the magic; bytes behind the message are not the message's.
    QByteArray before = PatternMessage(12, 568);
    // Length 40 plus the 4-byte magic ends the message at byte 44. Only words 7 to 10 of the
    // System Status list fit, so word 11 and the 64-bit field at byte 48 stay unchanged.
    WriteBE32(before, 4, 40);
    QByteArray after = before;
    ConvertMessageToIntelByteFormat(after, Transport::Tcp);
    ExpectConverted(before, after, Words(7, 10));
}

TEST(VideoConversion, ConnectRejectVersionWordsOnlyFromVersionTwo)
{
    for (quint32 version : {1u, 0x00050001u, 2u}) {
        const QByteArray before = PatternMessage(2, 60, version);
        QByteArray after = before;
        ConvertVideoMessageToHost(after);
        // Only the low 16 bits of the version word count. 0x00050001 has a low half of 1 and is
        // treated like version 1, while version 2 also swaps words 13 and 14.
        const bool withVersions = (version & 0xFFFF) > 1;
        ExpectConverted(before, after, Words(7, 8) + (withVersions ? Words(13, 14) : std::vector<Field>{}));
    }
}

TEST(VideoConversion, ConnectReplyIdentityOnlyWithHighVersionHalf)
{
    // Version 3 with a zero high half swaps only words 7 to 11 and the 64-bit field at byte 48.
    // The later words stay as sent.
    const QByteArray before = PatternMessage(3, 620, 0x00000003);
    QByteArray after = before;
    ConvertVideoMessageToHost(after);
    ExpectConverted(before, after, Words(7, 11) + Quad(12));
}

TEST(VideoConversion, ConnectReplyAccessRightsFollowTheirCount)
{
    for (quint32 count : {0u, 3u, 12u}) {
        QByteArray before = PatternMessage(3, 620, 0x00010003);
        // The count sits at byte 564, word 141. Words 126 to 128, the count, count words from 142
        // on and word 154 are expected swapped, so a count of 3 adds words 142 to 144.
        WriteBE32(before, 564, count);
        QByteArray after = before;
        ConvertVideoMessageToHost(after);
        ExpectConverted(before, after,
                        Words(7, 11) + Quad(12) + Words(126, 128) + Words(141, 141) + Words(142, 141 + int(count)) +
                            Words(154, 154));
    }
}

TEST(VideoConversion, AccessRightCountAboveTwelveIsClamped)
{
    // With 20 taken literally the word at 616 would be swapped twice and the count would reach past
    // the message; clamped to 12, every word is converted exactly once.
    for (quint32 count : {13u, 20u, 0xFFFFFFFFu}) {
        QByteArray before = PatternMessage(3, 620, 0x00010003);
        WriteBE32(before, 564, count);
        QByteArray after = before;
        ConvertVideoMessageToHost(after);
        // Clamped to 12, the access words run from 142 to 153. With the count at 141 and word 154,
        // they make one run from 141 to 154.
        ExpectConverted(before, after, Words(7, 11) + Quad(12) + Words(126, 128) + Words(141, 154));
    }
}

TEST(VideoConversion, FeatureConnectReplyClampsItsCountToo)
{
    // Bytes behind the message (another message in the receive buffer) must stay as they are.
    QByteArray before = PatternMessage(66, 636);
    // The count at byte 584, word 146, is set to 40. Clamped to 12 it covers words 147 to 158,
    // which is the last word of the 636-byte message, so the 64 appended bytes must come out
    // equal.
    WriteBE32(before, 584, 40);
    before.append(QByteArray(64, '\x5A'));
    QByteArray after = before;
    ConvertVideoMessageToHost(after);
    ExpectConverted(before, after,
                    Words(7, 11) + Quad(12) + Words(126, 128) + Words(141, 141) + Words(142, 145) + Words(146, 146) +
                        Words(147, 158));
}

TEST(VideoConversion, NudgeAndOtherTypes)
{
    {
        // Type 7 swaps words 7 and 8 on the video channel. Types 6, 8, 49 and 12 change only the
        // header there, although type 12 has a body list in the control conversion.
        const QByteArray before = PatternMessage(7, 36);
        QByteArray after = before;
        ConvertVideoMessageToHost(after);
        ExpectConverted(before, after, Words(7, 8));
    }
    for (quint32 type : {6u, 8u, 49u, 12u}) {
        const QByteArray before = PatternMessage(type, 64);
        QByteArray after = before;
        ConvertVideoMessageToHost(after);
        ExpectConverted(before, after, {});
    }
}

TEST(DataConversion, NoDataStatusAndDataHeaderOnly)
{
    {
        // On the data channel type 49 swaps word 7, type 48 changes only its header despite a
        // 200-byte body, and type 7 swaps words 7 and 8 as on the video channel.
        const QByteArray before = PatternMessage(49, 32);
        QByteArray after = before;
        ConvertDataMessageToHost(after);
        ExpectConverted(before, after, Words(7, 7));
    }
    {
        const QByteArray before = PatternMessage(48, 200);
        QByteArray after = before;
        ConvertDataMessageToHost(after);
        ExpectConverted(before, after, {});
    }
    {
        const QByteArray before = PatternMessage(7, 36);
        QByteArray after = before;
        ConvertDataMessageToHost(after);
        ExpectConverted(before, after, Words(7, 8));
    }
}
