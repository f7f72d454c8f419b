#include "protocol/StreamReassembler.h"

#include "tests/support/LogCapture.h"

#include <QObject>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace Wire;

namespace {

constexpr quint32 SystemStatusType = 12;
constexpr quint32 DataType = 48;
constexpr quint32 NoDataType = 49;

// A message in wire order whose body bytes are a pattern derived from `seed` that never holds 0xFA, so
// no chance magic word can appear inside it.
QByteArray Message(quint32 type, qsizetype total, quint32 seed = 1)
{
    QByteArray bytes = MessageWriter(type, quint32(total - 4), seed).take();
    for (qsizetype i = HeaderSize; i < bytes.size(); ++i)
        bytes[i] = char((seed * 31 + quint32(i) * 7) % 0xF0);
    return bytes;
}

// Converts the header words to host order, as every channel's conversion does.
void ConvertHeader(std::span<char> message)
{
    for (qsizetype offset = 0; offset + 4 <= HeaderSize && offset + 4 <= qsizetype(message.size()); offset += 4) {
        const quint32 value = ReadBE32(QByteArrayView(message.data(), qsizetype(message.size())), offset);
        std::memcpy(message.data() + offset, &value, 4);
    }
}

struct Received
{
    quint32 type;
    QByteArray bytes; // as handed on (header in host order)
};

// The receiver of the reassemblers under test: collects what they hand on and pass over, and what they log.
class ReassemblerTest : public ::testing::Test, public StreamReceiver
{
protected:
    static StreamReassembler::Config Config(std::vector<quint32> accepted, QString prefix = QStringLiteral("TCPClient"))
    {
        StreamReassembler::Config config;
        config.logPrefix = prefix;
        config.overrunLine = prefix + QStringLiteral(": Overrun");
        config.acceptedTypes = std::move(accepted);
        return config;
    }

    ByteOrder convertMessage(std::span<char> message) override
    {
        if (!m_convert)
            return ByteOrder::Wire;
        ConvertHeader(message);
        return ByteOrder::Host;
    }

    void handleMessage(quint32 type, const MessageView& view) override
    {
        EXPECT_EQ(view.order(), m_convert ? ByteOrder::Host : ByteOrder::Wire);
        EXPECT_EQ(view.header().magic, MessageMagic);
        EXPECT_EQ(view.header().type, type);
        EXPECT_EQ(view.header().totalSize(), view.size());
        m_received.push_back({type, view.bytes().toByteArray()});
        if (m_onMessage)
            m_onMessage(type);
    }

    void passedOver(quint32 type) override
    {
        m_passedOver.append(type);
        if (m_onPassedOver)
            m_onPassedOver(type);
    }

    int LogCount(const QString& text) const { return int(m_log.count(text)); }
    int LogCountContaining(const QString& text) const { return int(m_log.countContaining(text)); }

    // The message as the handler should see it.
    static QByteArray Converted(QByteArray wire)
    {
        ConvertHeader(std::span<char>(wire.data(), std::size_t(wire.size())));
        return wire;
    }

    LogCapture m_log;
    std::vector<Received> m_received;
    std::function<void(quint32)> m_onMessage;
    std::function<void(quint32)> m_onPassedOver;
    QList<quint32> m_passedOver;
    bool m_convert = true; // the header to host order, as every channel's conversion does
};

TEST_F(ReassemblerTest, MessagesAreCutFromReadsOfAnyShape)
{
    const QByteArray a = Message(SystemStatusType, 568, 1);
    const QByteArray b = Message(7, 36, 2);
    struct Case
    {
        const char* name;
        std::vector<QByteArray> reads;
        std::vector<qsizetype> dispatchedAfterRead;
        std::vector<QByteArray> expected;
    };
    const Case cases[] = {
        {"split over three reads, header split", {a.first(14), a.sliced(14, 300), a.sliced(314)}, {0, 0, 1}, {a}},
        {"system status in 300 and 268", {a.first(300), a.sliced(300)}, {0, 1}, {a}},
        {"two in one read, in order", {a + b}, {2}, {a, b}},
        {"three garbage bytes before the magic", {QByteArray("\x01\xFA\xCE", 3) + b}, {1}, {b}},
        {"garbage split around a magic", {QByteArray("\xFA\xCE\xD0", 3), b.first(2), b.sliced(2)}, {0, 0, 1}, {b}},
        {"magic split over reads", {b.first(1), b.sliced(1, 2), b.sliced(3)}, {0, 0, 1}, {b}},
        {"second completes with the next read", {a + b.first(30), b.sliced(30)}, {1, 2}, {a, b}},
    };
    for (const Case& c : cases) {
        m_received.clear();
        StreamReassembler reassembler(Config({SystemStatusType, 7}), *this);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            EXPECT_EQ(reassembler.feed(c.reads[i]), c.reads[i].size()) << c.name;
            EXPECT_EQ(qsizetype(m_received.size()), c.dispatchedAfterRead[i]) << c.name << " read " << i;
        }
        ASSERT_EQ(m_received.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(m_received[i].bytes, Converted(c.expected[i])) << c.name << " message " << i;
        EXPECT_EQ(reassembler.heldBytes(), 0) << c.name; // everything consumed: back at the buffer start
    }
    EXPECT_EQ(LogCountContaining(QStringLiteral("Overrun")), 0);
}

TEST_F(ReassemblerTest, TypesNotAcceptedArePassedOverOnceEach)
{
    // The video channel: a no-data message is logged and passed over, a control reply is ignored.
    StreamReassembler reassembler(Config({2, 3, 6, 7, 8, 66}), *this);
    const QByteArray noData = Message(NoDataType, 32, 3);
    const QByteArray reply = Message(10, 32, 4);
    const QByteArray nudge = Message(7, 36, 5);
    // The no-data message arrives in two reads: it must be reported once, not on every pass.
    reassembler.feed(noData.first(29));
    reassembler.feed(noData.sliced(29) + reply + nudge.first(10));
    reassembler.feed(nudge.sliced(10));
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].type, 7u);
    EXPECT_EQ(m_received[0].bytes, Converted(nudge));
    EXPECT_EQ(m_passedOver, (QList<quint32>{NoDataType, 10}));
}

TEST_F(ReassemblerTest, OverrunEmptiesTheBufferOfUnframedBytes)
{
    struct Case
    {
        qsizetype garbage;
        bool overrun;
    };
    for (const Case& c : {Case{102299, false}, Case{102300, true}, Case{250000, true}}) {
        m_log.clear();
        m_received.clear();
        StreamReassembler reassembler(Config({7}, QStringLiteral("TCPFileClient")), *this);
        const QByteArray garbage(c.garbage, '\x11');
        EXPECT_EQ(reassembler.feed(garbage), c.garbage);
        EXPECT_EQ(LogCount(QStringLiteral("TCPFileClient: Overrun")) > 0, c.overrun) << c.garbage;
        for (const LogCapture::Line& line : m_log.lines()) {
            if (line.text.endsWith(QStringLiteral("Overrun"))) {
                EXPECT_EQ(line.level, 1);
            }
        }
        // The stream resynchronises on the next message.
        const QByteArray nudge = Message(7, 36);
        reassembler.feed(nudge);
        ASSERT_EQ(m_received.size(), 1u) << c.garbage;
        EXPECT_EQ(m_received[0].bytes, Converted(nudge));
    }
}

TEST_F(ReassemblerTest, ImpossibleLengthsAreTreatedAsChanceMagicWords)
{
    struct Case
    {
        const char* name;
        quint32 length;
        bool dispatched;
    };
    const Case cases[] = {
        {"longer than the buffer", quint32(StreamReassembler::BufferSize - 3), false},
        {"largest length", 0xFFFFFFFFu, false},
        {"shorter than the header", 23, false},
        {"zero", 0, false},
    };
    for (const Case& c : cases) {
        m_log.clear();
        m_received.clear();
        StreamReassembler reassembler(Config({SystemStatusType, 7}), *this);
        QByteArray bad = Message(SystemStatusType, 40);
        WriteBE32(bad, 4, c.length);
        const QByteArray good = Message(7, 36, 9);
        reassembler.feed(bad + good);
        ASSERT_EQ(m_received.size(), 1u) << c.name;
        EXPECT_EQ(m_received[0].bytes, Converted(good)) << c.name;
        EXPECT_EQ(LogCountContaining(QStringLiteral("impossible length")), 1) << c.name;
        EXPECT_EQ(reassembler.heldBytes(), 0) << c.name;
    }
}

TEST_F(ReassemblerTest, MessageFillingTheWholeBufferCompletes)
{
    // Larger than the overrun line but within the buffer: it is held, not thrown away, until complete.
    StreamReassembler reassembler(Config({6}), *this);
    const QByteArray image = Message(6, StreamReassembler::BufferSize, 5);
    for (qsizetype offset = 0; offset < image.size(); offset += 4096)
        reassembler.feed(image.sliced(offset, std::min<qsizetype>(4096, image.size() - offset)));
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].bytes, Converted(image));
    EXPECT_EQ(LogCountContaining(QStringLiteral("Overrun")), 0);
}

TEST_F(ReassemblerTest, CompleteMessagesNeverCreepTowardsTheOverrunLine)
{
    // A steady stream of whole messages followed by one still arriving: nothing may be discarded.
    StreamReassembler reassembler(Config({SystemStatusType}, QStringLiteral("TCPControlClient")), *this);
    const QByteArray status = Message(SystemStatusType, 568);
    for (int i = 0; i < 400; ++i)
        reassembler.feed(status);
    reassembler.feed(status.first(100));
    reassembler.feed(status.sliced(100));
    EXPECT_EQ(m_received.size(), 401u);
    EXPECT_EQ(LogCount(QStringLiteral("TCPControlClient: Overrun")), 0);
}

TEST_F(ReassemblerTest, DataMessageLengthTrustedFromThirtyTwoBytes)
{
    struct Case
    {
        bool rule;
        qsizetype total;
        qsizetype firstRead;
        qsizetype dispatchedAfterFirst;
    };
    const Case cases[] = {
        {true, 28, 28, 0},                     // 28 bytes present: not yet trusted
        {true, 28, 31, 0},  {true, 28, 32, 1}, // with the next message's first bytes behind it
        {true, 100, 30, 0}, {false, 28, 28, 1},
    };
    for (const Case& c : cases) {
        m_received.clear();
        auto config = Config({DataType, 7}, QStringLiteral("TCPFileClient"));
        config.dataLengthRule = c.rule;
        StreamReassembler reassembler(std::move(config), *this);
        const QByteArray data = Message(DataType, c.total, 3);
        const QByteArray stream = data + Message(7, 36, 4);
        reassembler.feed(stream.first(c.firstRead));
        EXPECT_EQ(qsizetype(m_received.size()), c.dispatchedAfterFirst)
            << c.rule << ' ' << c.total << ' ' << c.firstRead;
        reassembler.feed(stream.sliced(c.firstRead));
        ASSERT_EQ(m_received.size(), 2u);
        EXPECT_EQ(m_received[0].bytes, Converted(data));
        EXPECT_EQ(m_received[1].type, 7u);
    }
}

TEST_F(ReassemblerTest, HandlerThatClearsStopsThePassOverTheOldConnection)
{
    StreamReassembler reassembler(Config({7, 8}), *this);
    const QByteArray first = Message(8, 32, 1);
    const QByteArray second = Message(7, 36, 2);
    const QByteArray fresh = Message(7, 40, 3);
    m_onMessage = [&](quint32 type) {
        if (type == 8)
            reassembler.clear(); // a disconnect message: the channel is closed and reopened
    };
    reassembler.feed(first + second + second);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(reassembler.heldBytes(), 0);

    // Bytes of a feed larger than the buffer that were not yet taken when the handler cleared are refused.
    const QByteArray large = first + QByteArray(StreamReassembler::BufferSize, '\x11') + second;
    EXPECT_EQ(reassembler.feed(large), StreamReassembler::BufferSize);
    EXPECT_EQ(m_received.size(), 2u);
    EXPECT_EQ(reassembler.heldBytes(), 0);
    m_received.pop_back();

    // A handler that clears and then receives the new connection's first bytes from a nested read.
    m_onMessage = [&](quint32 type) {
        if (type == 8) {
            reassembler.clear();
            EXPECT_EQ(reassembler.feed(fresh.first(20)), 20);
        }
    };
    reassembler.feed(first + second);
    ASSERT_EQ(m_received.size(), 2u);
    reassembler.feed(fresh.sliced(20));
    ASSERT_EQ(m_received.size(), 3u);
    EXPECT_EQ(m_received[2].bytes, Converted(fresh));
}

TEST_F(ReassemblerTest, PassedOverThatClearsDropsTheOldConnectionsBytes)
{
    // A receiver may start a new connection when told of a message it does not take; what followed that
    // message belonged to the old connection.
    StreamReassembler reassembler(Config({7}), *this);
    m_onPassedOver = [&](quint32 type) {
        if (type == NoDataType)
            reassembler.clear();
    };
    const QByteArray nudge = Message(7, 36, 1);
    reassembler.feed(Message(NoDataType, 32) + nudge);
    EXPECT_TRUE(m_received.empty());
    EXPECT_EQ(reassembler.heldBytes(), 0);
    EXPECT_EQ(m_passedOver, (QList<quint32>{NoDataType}));

    reassembler.feed(nudge);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].bytes, Converted(nudge));
}

TEST_F(ReassemblerTest, HandlerThatOnlyClosesLetsThePassFinish)
{
    // Closing the channel from a handler (a no-data reply ends an export) leaves the bytes already
    // received to be handed on.
    StreamReassembler reassembler(Config({NoDataType, 7}, QStringLiteral("TCPFileClient")), *this);
    bool closed = false;
    m_onMessage = [&](quint32 type) {
        if (type == NoDataType)
            closed = true;
    };
    reassembler.feed(Message(NoDataType, 32) + Message(7, 36));
    EXPECT_TRUE(closed);
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[1].type, 7u);
}

TEST_F(ReassemblerTest, NestedReceiveDuringAHandlerIsProcessedByTheRunningPass)
{
    StreamReassembler reassembler(Config({7}), *this);
    const QByteArray a = Message(7, 36, 1);
    const QByteArray b = Message(7, 44, 2);
    bool nested = false;
    m_onMessage = [&](quint32) {
        if (!nested) {
            nested = true;
            // A modal dialog's event loop delivers the next read while the first message is handled.
            const std::span<char> space = reassembler.writeSpace();
            ASSERT_GE(qsizetype(space.size()), b.size());
            std::memcpy(space.data(), b.constData(), std::size_t(b.size()));
            reassembler.commit(b.size());
            EXPECT_EQ(m_received.size(), 1u); // not handed on from inside the first handler
        }
    };
    reassembler.feed(a);
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[1].bytes, Converted(b));
}

TEST_F(ReassemblerTest, WithoutConversionMessagesStayInWireOrder)
{
    m_convert = false;
    StreamReassembler reassembler(Config({7}), *this);
    const QByteArray nudge = Message(7, 36);
    reassembler.feed(nudge);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].bytes, nudge);
}

TEST_F(ReassemblerTest, RandomStreamInRandomChunksYieldsExactlyTheMessagesSent)
{
    std::mt19937 random(20061214);
    const std::vector<quint32> accepted = {2, 3, 6, 7, 8, DataType, 66};
    const std::vector<quint32> others = {10, 12, 13, NoDataType, 86, 0, 200};
    auto pick = [&](const std::vector<quint32>& from) {
        return from[random() % from.size()];
    };

    QByteArray stream;
    std::vector<QByteArray> expected;
    for (int i = 0; i < 600; ++i) {
        const int kind = int(random() % 10);
        if (kind < 6) {
            // Mostly small messages, some large pictures, one in a while close to the buffer size.
            const qsizetype total = (random() % 50 == 0)  ? qsizetype(90000 + random() % 12400)
                                    : (random() % 5 == 0) ? qsizetype(1000 + random() % 40000)
                                                          : qsizetype(32 + random() % 600);
            QByteArray message = Message(pick(accepted), total, quint32(i));
            expected.push_back(Converted(message));
            stream += message;
        } else if (kind < 8) {
            stream += Message(pick(others), qsizetype(32 + random() % 3000), quint32(i));
        } else {
            QByteArray garbage(qsizetype(1 + random() % 40), Qt::Uninitialized);
            for (char& c : garbage)
                c = char(random() % 0xF0);
            stream += garbage;
        }
    }

    auto config = Config(accepted);
    config.dataLengthRule = true;
    StreamReassembler reassembler(std::move(config), *this);
    qsizetype offset = 0;
    while (offset < stream.size()) {
        const qsizetype chunk = std::min<qsizetype>(stream.size() - offset, 1 + qsizetype(random() % 9000));
        if (random() % 2) {
            EXPECT_EQ(reassembler.feed(stream.sliced(offset, chunk)), chunk);
            offset += chunk;
        } else {
            // The socket path: read what fits.
            const std::span<char> space = reassembler.writeSpace();
            ASSERT_FALSE(space.empty());
            const qsizetype count = std::min(chunk, qsizetype(space.size()));
            std::memcpy(space.data(), stream.constData() + offset, std::size_t(count));
            reassembler.commit(count);
            offset += count;
        }
    }
    ASSERT_EQ(m_received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(m_received[i].bytes, expected[i]) << "message " << i;
    EXPECT_EQ(LogCountContaining(QStringLiteral("Overrun")), 0);
    EXPECT_EQ(LogCountContaining(QStringLiteral("impossible length")), 0);
}

} // namespace
