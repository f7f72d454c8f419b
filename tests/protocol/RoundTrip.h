#pragma once

#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Round-trip checks shared by the catalogue tests: a message built by one side and read by the other,
// as it would be read after crossing the wire.
namespace RoundTrip {

enum class Receiver
{
    Unit,       // requests: read from the wire bytes as they arrive
    ControlTcp, // replies on the TCP control channel: converted in place, then read
    ControlUdp, // replies by UDP
    VideoChannel,
    DataChannel,
};

struct ExpectedHeader
{
    MessageType type;
    quint32 length;
    quint32 channelId;
    quint32 version = 1;
};

inline void ExpectHeader(const QByteArray& bytes, const ExpectedHeader& expected)
{
    const Wire::MessageHeader header = Wire::ReadHeader(bytes, Wire::ByteOrder::Wire);
    EXPECT_EQ(header.magic, Wire::MessageMagic);
    EXPECT_EQ(header.type, TypeNumber(expected.type));
    EXPECT_EQ(header.length, expected.length);
    EXPECT_EQ(header.channelId, expected.channelId);
    EXPECT_EQ(header.version, expected.version);
    EXPECT_EQ(header.sequence, 0u);
    EXPECT_EQ(header.check, 0u);
    EXPECT_EQ(bytes.size(), qsizetype(expected.length) + 4);
}

// Converts the message as the receiver would and returns the view its reader is given. The bytes must
// outlive the view.
inline Wire::MessageView Receive(QByteArray& bytes, Receiver receiver)
{
    switch (receiver) {
    case Receiver::Unit:
        return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
    case Receiver::ControlTcp:
        Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Tcp);
        break;
    case Receiver::ControlUdp:
        Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Udp);
        break;
    case Receiver::VideoChannel:
        Wire::ConvertVideoMessageToHost(bytes);
        break;
    case Receiver::DataChannel:
        Wire::ConvertDataMessageToHost(bytes);
        break;
    }
    return Wire::MessageView(bytes, Wire::ByteOrder::Host);
}

// Builds the body, checks the header, has the receiver read it back and compares with `expected`
// (the body itself unless the reader is meant to bound or drop something).
template <class Body>
void Check(QByteArray (*build)(quint32, const Body&), Body (*read)(const Wire::MessageView&), const Body& body,
           const ExpectedHeader& header, Receiver receiver, const Body& expected)
{
    QByteArray bytes = build(header.channelId, body);
    ExpectHeader(bytes, header);
    const Wire::MessageView view = Receive(bytes, receiver);
    EXPECT_TRUE(read(view) == expected);
    if (receiver != Receiver::Unit) {
        EXPECT_EQ(view.header().type, TypeNumber(header.type));
        EXPECT_EQ(view.header().channelId, header.channelId);
    }
}

template <class Body>
void Check(QByteArray (*build)(quint32, const Body&), Body (*read)(const Wire::MessageView&), const Body& body,
           const ExpectedHeader& header, Receiver receiver)
{
    Check(build, read, body, header, receiver, body);
}

// One named case of a table test.
struct Case
{
    std::string name;
    std::function<void()> check;
};

inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

inline std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

} // namespace RoundTrip
