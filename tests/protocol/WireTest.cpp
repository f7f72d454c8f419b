#include "protocol/Wire.h"

#include <gtest/gtest.h>

using namespace Wire;

TEST(Wire, SwapFunctionsReverseBytes)
{
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
    // The first word in memory becomes the high half.
    EXPECT_EQ(Swap64(0x04030201u, 0x08070605u), 0x0102030405060708ull);
}

TEST(Wire, RequestWithoutParametersIs32BytesWithZeroBodyWord)
{
    MessageWriter writer(15, 28, 7);
    const QByteArray bytes = writer.bytes();
    ASSERT_EQ(bytes.size(), 32);
    const MessageHeader header = ReadHeader(bytes, ByteOrder::Wire);
    EXPECT_EQ(header.magic, MessageMagic);
    EXPECT_EQ(header.length, 28u);
    EXPECT_EQ(header.channelId, 7u);
    EXPECT_EQ(header.sequence, 0u);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.check, 0u);
    EXPECT_EQ(header.type, 15u);
    EXPECT_EQ(ReadBE32(bytes, 28), 0u);
    EXPECT_EQ(quint8(bytes[0]), 0xFA); // big-endian on the wire
}

TEST(Wire, ReadsBeyondTheEndGiveZero)
{
    const QByteArray bytes("\x01\x02\x03", 3);
    EXPECT_EQ(ReadBE32(bytes, 0), 0u);
    EXPECT_EQ(ReadBE16(bytes, 1), 0x0203);
    EXPECT_EQ(ReadBE64(bytes, -1), 0u);
    MessageView view(bytes, ByteOrder::Wire);
    EXPECT_EQ(view.u32(100), 0u);
    EXPECT_EQ(view.u8(3), 0u);
}

TEST(Wire, TextFieldsAreBoundedToTheirWidth)
{
    QByteArray bytes(16, '\0');
    WriteText(bytes, 4, 8, "ABCDEFGHIJ");
    EXPECT_EQ(ReadText(bytes, 4, 8), QByteArray("ABCDEFG")); // cut so the NUL fits
    // A field without NUL is read to its width only.
    QByteArray full(12, 'X');
    EXPECT_EQ(ReadText(full, 2, 4), QByteArray("XXXX"));
    // A field that runs past the message is read to the message's end.
    EXPECT_EQ(ReadText(full, 10, 8), QByteArray("XX"));
    EXPECT_EQ(ReadText(full, 12, 8), QByteArray());
}

TEST(Wire, HostOrderViewReadsNativeWords)
{
    QByteArray bytes(16, '\0');
    WriteHost32(bytes, 0, 0xA1B2C3D4u);
    WriteHost64(bytes, 8, 0x0102030405060708ull);
    MessageView view(bytes, ByteOrder::Host);
    EXPECT_EQ(view.u32(0), 0xA1B2C3D4u);
    EXPECT_EQ(view.u64(8), 0x0102030405060708ull);
}

TEST(Wire, EmptyTextZeroesTheField)
{
    QByteArray bytes(8, 'x');
    WriteText(bytes, 2, 4, QByteArrayView());
    WriteText(bytes, 6, 2, QByteArray());
    EXPECT_EQ(bytes, QByteArray("xx\0\0\0\0\0\0", 8));
}
