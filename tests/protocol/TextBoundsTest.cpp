/*
 * Checks that message readers bound each text field by its width. Each case builds a message,
 * brings it to host order as a receiver would, fills one text field entirely with 'A' so it holds
 * no NUL, and expects the reader to return exactly width bytes. Received applies the video
 * conversion for the connect reply and the TCP conversion otherwise; the session request is used
 * as built.
 */
#include "protocol/Messages.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Messages;

namespace {

// A text field whose NUL has been overwritten: the reader must stop at the field's width and never take
// the neighbouring field's bytes.
struct TextCase
{
    const char* name;
    QByteArray message; // as received, host order
    qsizetype offset;
    qsizetype width;
    std::function<QByteArray(const Wire::MessageView&)> read;
};

QByteArray Received(QByteArray bytes, bool video = false)
{
    if (video)
        Wire::ConvertVideoMessageToHost(bytes);
    else
        Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Tcp);
    return bytes;
}

SystemStatus TwoCameras()
{
    SystemStatus status;
    status.cameraCount = 2;
    // Camera 0's title spans offsets 56 to 84, so an overrun would run into this second title.
    status.titles[1] = "Second";
    return status;
}

ConnectReply NamedUnit()
{
    ConnectReply reply;
    reply.unit.machineName = "MACHINE";
    return reply;
}

} // namespace

TEST(TextBounds, FieldsWithoutNulAreReadToTheirWidthOnly)
{
    const TextCase cases[] = {
        {"camera title", Received(BuildSystemStatus(1, TwoCameras())), 56, 28,
         [](const Wire::MessageView& v) {
             return ReadSystemStatus(v).titles[0];
         }},
        {"unit id", Received(BuildConnectReply(1, NamedUnit()), true), 516, 16,
         [](const Wire::MessageView& v) {
             return ReadConnectReply(v).unit.unitId;
         }},
        {"user name", Received(BuildUpdateAccessRightsReply(1, {0, "x"})), 32, 32,
         [](const Wire::MessageView& v) {
             return ReadUpdateAccessRightsReply(v).userName;
         }},
        {"hello name at the message end", Received(BuildHello(0, {"10.0.0.1", "n"})), 52, 32,
         [](const Wire::MessageView& v) {
             return ReadHello(v).name;
         }},
        {"event title", Received(BuildEventReply(1, {})), 56, 64,
         [](const Wire::MessageView& v) {
             return ReadEventReply(v).title;
         }},
        {"session address", BuildChangeSessionRequest(ChangeSessionChannelId, {}), 28, 32,
         [](const Wire::MessageView& v) {
             return ReadChangeSessionRequest(v).unitAddress;
         }},
    };
    for (const TextCase& c : cases) {
        QByteArray bytes = c.message;
        // The field must lie wholly inside the message.
        ASSERT_LE(c.offset + c.width, bytes.size()) << c.name;
        for (qsizetype i = 0; i < c.width; ++i)
            bytes[c.offset + i] = 'A';
        // The view is built in host order, matching the conversion done by Received.
        const QByteArray text = c.read(Wire::MessageView(bytes, Wire::ByteOrder::Host));
        EXPECT_EQ(text, QByteArray(c.width, 'A')) << c.name;
    }
}
