/*
 * Tests FindMalformation and IsLocalControlSenderAllowed. FindMalformation returns an empty string
 * for a well-formed control message and a description otherwise; it compares the announced length
 * with the bytes present and requires each text field to end in a NUL within its slot.
 * IsLocalControlSenderAllowed admits only loopback senders. Test messages are built with
 * Wire::MessageWriter and then damaged with Filled.
 */
#include "protocol/ControlMessageChecks.h"

#include <gtest/gtest.h>

using namespace ControlMessageChecks;

namespace {

QByteArray Message(quint32 type, quint32 length, quint32 version = 1)
{
    // A zero-filled message of the given type and announced length on channel 5, so every text
    // field starts out terminated.
    return Wire::MessageWriter(type, length, 5, version).take();
}

struct MalformationCase
{
    const char* name;
    QByteArray bytes;
    bool malformed;
};

QByteArray Filled(QByteArray bytes, qsizetype offset, qsizetype count)
{
    // Overwrites count bytes from offset with 'A', stopping at the end of the array, so any text
    // field it covers loses its NUL.
    for (qsizetype i = 0; i < count && offset + i < bytes.size(); ++i)
        bytes[offset + i] = 'A';
    return bytes;
}

QByteArray StatusWithCameras(quint32 cameras, quint32 version)
{
    QByteArray bytes = Message(12, 564, version);
    // The camera count at offset 28 decides how many 28-byte titles, starting at 56, the check
    // reads.
    Wire::WriteBE32(bytes, 28, cameras);
    return bytes;
}

TEST(ControlMessageChecks, FindsTruncationAndUnterminatedText)
{
    const QByteArray hello = Message(19, 80);
    const QByteArray mci = Wire::MessageWriter(21, 28 + 8, 5).text(28, 12, "OK").take();
    // Longer than announced is accepted and shorter is not. Status title i sits at 56 + 28 * i, so
    // with 4 cameras the title at index 3 is checked and the one at index 4 is not. A count of
    // 1000 is bounded to 16 zero-filled titles. The 32-byte relay caption at 524 is checked only
    // from version 3.
    const std::vector<MalformationCase> cases = {
        {"whole hello", hello, false},
        {"header only", hello.first(28), true},
        {"shorter than announced", hello.first(60), true},
        {"longer than announced", hello + QByteArray(8, 'x'), false},
        {"length word below header",
         [] {
             QByteArray b = Message(10, 28);
             Wire::WriteBE32(b, 4, 20);
             return b;
         }(),
         true},
        {"hello address without NUL", Filled(hello, 28, 24), true},
        {"hello name without NUL", Filled(hello, 52, 32), true},
        {"hello name with NUL in last byte", Filled(hello, 52, 31), false},
        {"mci reply terminated", mci, false},
        {"mci reply running to the end", Filled(mci, 28, 12), true},
        {"status titles within count", Filled(StatusWithCameras(4, 1), 56 + 28 * 3, 28), true},
        {"status title beyond count not read", Filled(StatusWithCameras(4, 1), 56 + 28 * 4, 28), false},
        {"status count above 16 is bounded", StatusWithCameras(1000, 1), false},
        {"relay caption of version 3", Filled(StatusWithCameras(1, 3), 524, 32), true},
        {"relay caption of version 2 not read", Filled(StatusWithCameras(1, 2), 524, 32), false},
        {"no text fields in image control reply", Filled(Message(10, 28), 28, 4), false},
    };
    for (const MalformationCase& c : cases) {
        const QString found = FindMalformation(Wire::MessageView(c.bytes, Wire::ByteOrder::Wire));
        EXPECT_EQ(!found.isEmpty(), c.malformed) << c.name << ": " << found.toStdString();
    }
}

TEST(ControlMessageChecks, SameVerdictInHostOrder)
{
    // The TCP channel checks after conversion: the camera count must be read in the view's order.
    QByteArray status = StatusWithCameras(2, 1);
    status = Filled(status, 56 + 28, 28);
    QByteArray host = status;
    // Rewrites words 0 to 7, which are the header and the camera count at 28, from big-endian into
    // host order, and leaves the rest as built.
    for (int word = 0; word < 8; ++word)
        Wire::WriteHost32(host, 4 * word, Wire::ReadBE32(status, 4 * word));
    // The unterminated title at index 1 is still reported.
    EXPECT_FALSE(FindMalformation(Wire::MessageView(host, Wire::ByteOrder::Host)).isEmpty());
}

TEST(ControlMessageChecks, OnlyLoopbackSendersMayUseLocalControl)
{
    EXPECT_TRUE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("127.0.0.2"))));
    EXPECT_TRUE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("::1"))));
    EXPECT_TRUE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    EXPECT_FALSE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("192.168.1.20"))));
    EXPECT_FALSE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("10.0.0.1"))));
    EXPECT_FALSE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("::ffff:10.0.0.1"))));
    EXPECT_FALSE(IsLocalControlSenderAllowed(QHostAddress(QStringLiteral("0.0.0.0"))));
    EXPECT_FALSE(IsLocalControlSenderAllowed(QHostAddress()));
}

} // namespace
