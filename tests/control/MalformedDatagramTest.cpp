// Datagrams that are not well-formed control messages reach the viewer's UDP base port: each is dropped
// with its own line, and no handler runs.
#include "ControlFixture.h"
#include "app/TfrmController.h"
#include "protocol/StatusMessages.h"

namespace {

class MalformedDatagramTest : public ControlFixture
{
protected:
    // Counts how often the exact line is already in the captured log. Each case compares against
    // the count taken just before its send, so a line left by an earlier case cannot satisfy the
    // wait.
    qsizetype count(const QString& line) const { return log().count(line); }
};

// Returns a copy of the message with four bytes at offset set to value, most significant byte
// first. For example, 0x12345678 at offset 0 gives the bytes 12 34 56 78. The message is taken by
// value, so reply stays unchanged for later cases.
QByteArray WithWord(QByteArray message, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        message[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    return message;
}

TEST_F(MalformedDatagramTest, EachIsDroppedWithItsLine)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    const QByteArray reply = Messages::BuildMCIReply(7, {"hello"});
    const QByteArray status = Messages::BuildSystemStatus(7, {});
    // Every byte from offset 28 to the end becomes 'A', so the text there has no NUL. The expected
    // line names that same offset.
    QByteArray noNul = reply;
    for (qsizetype i = 28; i < noNul.size(); ++i)
        noNul[i] = 'A';
    const QString magicLine = QStringLiteral("TUDPMessageServer::HandleMessageFailure : magic number incorrect");
    const struct
    {
        const char* name;
        QByteArray datagram;
        QString line;
    } cases[] = {
        {"bad magic", WithWord(reply, 0, 0x12345678), magicLine},
        {"type 0", WithWord(reply, 24, 0), magicLine},
        {"type 87", WithWord(reply, 24, 87), magicLine},
        {"2,500 bytes", reply + QByteArray(2500 - reply.size(), '\0'),
         QStringLiteral("TUDPMessageServer::ReceiveUDPData : Buffer too small for data")},
        {"truncated", status.left(status.size() - 10),
         QStringLiteral("TUDPMessageServer::ProcessMessage : Message truncated, Type = 12 dropped")},
        {"text without NUL", noNul,
         QStringLiteral("TUDPMessageServer::ProcessMessage : Text without terminator at offset 28, Type = 21 dropped")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Waiting for exactly one more line than before ties the line to this datagram.
        const qsizetype before = count(c.line);
        sendToViewer(c.datagram);
        ASSERT_TRUE(WaitFor([&] { return count(c.line) == before + 1; }));
        // Neither handler may have logged at any point, so no case can have run one.
        EXPECT_FALSE(logged("MyMCIReplyHandler()"));
        EXPECT_FALSE(logged("MySystemStatusHandler()"));
    }
    // One byte less than the limit is read and handled like any message.
    sendToViewer(reply + QByteArray(2499 - reply.size(), '\0'));
    // A datagram of 2499 bytes is read and handled, while the 2,500-byte case above was refused
    // with the buffer line.
    ASSERT_TRUE(waitForLine("UDP : MCIReply message received :hello"));
}

} // namespace
