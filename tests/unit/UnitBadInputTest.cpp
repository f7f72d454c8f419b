/*
 * Sends a running unit broken, truncated, misaddressed and premature messages on its video and
 * control TCP channels. Each must get its expected reject or MsgFail reason, or no answer at all,
 * and the unit must go on serving afterwards. Every bad case gets its own connection, and
 * ExpectUnitServes then proves the unit is alive with a full login and a live picture.
 * LogInWithControl prepares the viewer and control channel pair that the control-side tests need.
 */
#include "protocol/MessageCatalogue.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "unit/ControlService.h"

#include <gtest/gtest.h>
#include <set>

namespace {

Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// A viewer that logs in and gets a picture: the unit is still serving.
void ExpectUnitServes(RunningUnit& unit, const char* afterCase)
{
    // A new connection each time, so a case that left its own connection stuck or closed cannot
    // hide a unit that stopped serving.
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port())) << afterCase;
    const auto answer = client.login("u", "p");
    ASSERT_TRUE(answer && View(*answer).type() == 66u) << afterCase;
    client.send(Messages::BuildLiveRequest(client.channelId(), {0x1, 0}));
    EXPECT_TRUE(client.waitFor(6).has_value()) << afterCase;
}

// Logs a viewer in on `video` and opens the control channel on `control` for its user.
void LogInWithControl(RunningUnit& unit, UnitTestClient& video, UnitTestClient& control)
{
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_EQ(View(*video.login("u", "p")).type(), 66u);
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    // The control connect goes in only after the video login, since the unit refuses it for a user
    // without one.
    control.send(Messages::BuildControlConnectRequest(0, {"u"}));
    ASSERT_TRUE(control.waitFor(TypeNumber(MessageType::ControlConnectReply)).has_value());
}

} // namespace

TEST(UnitBadInput, VideoChannelSurvivesMalformedInputAndVanishingClients)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "2"});
    ASSERT_TRUE(unit.ok());

    const QByteArray connect = Messages::BuildConnect(Messages::FreshConnectChannelId, {});
    // Overwrites the length word at offset 4 with nearly 2 GiB; the valid connect appended after
    // it shows the unit rejects on the header instead of waiting for that many bytes.
    QByteArray oversized = connect;
    Wire::WriteBE32(oversized, 4, 0x7FFFFFF0);
    QByteArray tooShort = connect;
    Wire::WriteBE32(tooShort, 4, 20); // shorter than a header
    // Type 200 with a bare 28-byte header, the same size that connect.left(28) sends as header
    // only.
    QByteArray unknownType = Wire::MessageWriter(200, 28, 0).take();
    QByteArray controlOnVideo = Messages::BuildSystemStatusRequest(0, {});

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool vanish;                     // the client goes away right after sending
        std::optional<quint32> expected; // the reject the unit answers with, if any
    };
    const QList<Case> cases = {
        {"garbage", QByteArray(500, '\x37'), false, std::nullopt},
        {"garbage full of magic starts", QByteArray(5000, '\xFA'), false, std::nullopt},
        {"truncated connect, client vanishes", connect.left(40), true, std::nullopt},
        {"header only, client vanishes", connect.left(28), true, std::nullopt},
        {"oversized length word", oversized + connect, false, 2u},
        {"length shorter than a header", tooShort + connect, false, 2u},
        {"unknown type", unknownType + connect, false, 2u},
        {"control request on the video channel", controlOnVideo, false, std::nullopt},
        {"live request before any login", Messages::BuildLiveRequest(1234, {0x1, 0}), false, std::nullopt},
        {"connect with a short body", Wire::MessageWriter(1, 28, 0).take(), false, 5u},
        {"120 kB of noise", QByteArray(120 * 1024, '\x01'), false, std::nullopt},
    };
    // A case with an expected reason must get a type 2 reject carrying that reason. A silent case
    // must get none of types 2, 3, 6 or 66 within 200 ms. A vanishing case only closes its
    // connection.
    for (const Case& c : cases) {
        UnitTestClient bad;
        ASSERT_TRUE(bad.connectTo(unit.address(), unit.port())) << c.name;
        bad.send(c.bytes);
        if (c.vanish) {
            bad.close();
        } else if (c.expected) {
            const auto reject = bad.waitFor(2);
            ASSERT_TRUE(reject.has_value()) << c.name;
            EXPECT_EQ(Messages::ReadConnectReject(View(*reject)).reason, *c.expected) << c.name;
        } else {
            EXPECT_FALSE(bad.waitForAny({2, 3, 6, 66}, 200).has_value()) << c.name;
        }
        ExpectUnitServes(unit, c.name);
    }
}

TEST(UnitBadInput, ControlChannelAnswersUnknownTypesAndKeepsServing)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient video;
    UnitTestClient control;
    ASSERT_NO_FATAL_FAILURE(LogInWithControl(unit, video, control));

    // An unknown type on the control channel gets MsgFail reason 1, the same as the video-channel
    // connect sent there next.
    control.send(Wire::MessageWriter(200, 28, video.channelId()).take());
    EXPECT_EQ(Messages::ReadMsgFail(View(*control.waitFor(22))).reason, 1u);
    control.send(Messages::BuildConnect(0, {})); // a video message on the control channel
    EXPECT_EQ(Messages::ReadMsgFail(View(*control.waitFor(22))).reason, 1u);
    QByteArray wrongVersion = Messages::BuildImageControlRequest(video.channelId(), Messages::LiveImageControl(1, 0));
    // Offset 16 holds the version word; 7 there makes an otherwise valid image control request
    // fail with reason 0.
    Wire::WriteBE32(wrongVersion, 16, 7);
    control.send(wrongVersion);
    EXPECT_EQ(Messages::ReadMsgFail(View(*control.waitFor(22))).reason, 0u);
    // Half a message, then the rest: one answer once it is complete.
    const QByteArray request = Messages::BuildSystemStatusRequest(video.channelId(), {});
    // 13 bytes are less than a 28-byte header, so no status may come within 200 ms: the unit must
    // hold the part until the rest arrives.
    control.send(request.left(13));
    EXPECT_FALSE(control.waitFor(12, 200).has_value());
    control.send(request.mid(13));
    EXPECT_TRUE(control.waitFor(12).has_value());
}

TEST(UnitBadInput, RequestsBeforeTheControlConnectAreRejected)
{
    RunningUnit unit({"--user", "u:p"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    // A status request on a connection that never sent a control connect is answered with type 54,
    // read as a control connect reject with reason 2, and the status itself never follows.
    control.send(Messages::BuildSystemStatusRequest(0, {}));
    const auto answer = control.waitFor(54);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Messages::ReadControlConnectReject(View(*answer)).reason, 2u);
    EXPECT_FALSE(control.waitFor(12, 200).has_value());
}

// Every request the control service serves is refused with InvalidLength when its length word is one word
// short of the catalogue's minimum, before any other rule of the request is looked at.
TEST(UnitBadInput, RequestsShorterThanTheirMinimumLengthAreRefused)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0", "--pos"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient video;
    UnitTestClient control;
    ASSERT_NO_FATAL_FAILURE(LogInWithControl(unit, video, control));

    // Served elsewhere: the video session's own requests, the control handshake, and the requests a unit
    // takes by UDP only.
    using T = MessageType;
    const std::set<MessageType> servedElsewhere = {T::Connect, T::DataRequest, T::ControlConnectRequest,
                                                   T::HelloRequest, T::ServiceCheck};
    int checked = 0;
    // Each catalogue row with a nonzero minimum is sent as a message whose length word is 4 bytes
    // below that minimum, for example 28 for a row whose minimum is 32. It is addressed to the
    // logged-in viewer's channel, and each one must be answered with InvalidLength.
    for (const MessageCatalogue::Row& row : MessageCatalogue::Rows) {
        if (row.minimumLength == 0 || servedElsewhere.contains(row.type))
            continue;
        control.send(Wire::MessageWriter(TypeNumber(row.type), row.minimumLength - 4, video.channelId()).take());
        const auto answer = control.waitFor(TypeNumber(MessageType::MsgFail));
        ASSERT_TRUE(answer.has_value()) << row.name;
        EXPECT_EQ(Messages::ReadMsgFail(View(*answer)).reason, quint32(ControlService::InvalidLength)) << row.name;
        ++checked;
    }
    // More than 20 checked rows guards against a catalogue or skip list that would leave the loop
    // testing almost nothing.
    EXPECT_GT(checked, 20);
}
