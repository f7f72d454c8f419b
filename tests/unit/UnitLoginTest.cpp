/*
 * Starts a unit with command-line options and drives its login through UnitTestClient. It checks
 * the feature reply (type 66) and what it reports, the challenge in a connect reject (type 2),
 * refusals and lockout by reason, the fixed answers of a unit run with --no-login, and the forced
 * password change. Each test starts its own RunningUnit, so no state carries between tests.
 */
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <gtest/gtest.h>

namespace {

// Reads the received bytes as a message in the wire byte order.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// Returns 0xFFFF when nothing arrived or the answer is not a connect reject. A real reason can be
// 0, as in the --reject "0" case, so 0 cannot mean "no reject".
quint32 RejectReason(const std::optional<QByteArray>& answer)
{
    if (!answer || View(*answer).type() != 2)
        return 0xFFFF;
    return Messages::ReadConnectReject(View(*answer)).reason;
}

} // namespace

TEST(UnitLogin, RightPasswordGetsFeatureReplyWithUnitAndRights)
{
    // bob's third field gives his rights one character per access word: "110000000000" comes back
    // as {1,1,0,…,0} below. "--title 2:Gate" names camera 2, which is titles[1]; the others keep
    // "Camera N".
    RunningUnit unit({"--user", "alice:secret", "--user", "bob:pw:110000000000", "--cameras", "4", "--title", "2:Gate",
                      "--name", "DEPOT", "--pos"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    const auto answer = client.login("alice", "secret");
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(View(*answer).type(), 66u);
    const Messages::FeatureConnectReply reply = Messages::ReadFeatureConnectReply(View(*answer));
    EXPECT_NE(client.channelId(), 0u);
    EXPECT_NE(client.channelId(), Messages::FreshConnectChannelId);
    EXPECT_EQ(reply.unit.cameraCount, 4u);
    // Four cameras give four low bits, 0xF, all viewable by alice, who has no rights string.
    EXPECT_EQ(reply.unit.viewableMask, 0xFu);
    EXPECT_EQ(reply.unit.titles[1], QByteArray("Gate"));
    EXPECT_EQ(reply.unit.titles[0], QByteArray("Camera 1"));
    EXPECT_EQ(reply.unit.applicationVersion, 0x202002u);
    EXPECT_EQ(reply.unit.machineName, QByteArray("DEPOT"));
    EXPECT_EQ(reply.unit.unitId, unit.unit().state().unitId());
    EXPECT_EQ(reply.featureFlags, Messages::RelayFeatureFlag | Messages::PosTextFeatureFlag);
    EXPECT_EQ(reply.accessRightCount, 12u);
    EXPECT_EQ(reply.accessRights, (Messages::AccessWords{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Allows two seconds because the unit's clock can tick between building the reply and this
    // check.
    EXPECT_LE(std::abs(reply.unit.unitTime.seconds - unit.unit().state().now().seconds), 2);

    UnitTestClient restricted;
    ASSERT_TRUE(restricted.connectTo(unit.address(), unit.port()));
    const auto second = restricted.login("BOB", "pw"); // names compare without case
    ASSERT_TRUE(second && View(*second).type() == 66u);
    EXPECT_EQ(Messages::ReadFeatureConnectReply(View(*second)).accessRights,
              (Messages::AccessWords{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(restricted.channelId(), client.channelId());
}

TEST(UnitLogin, ChallengeCarriesUnitKeyAndVersions)
{
    RunningUnit unit({"--user", "a:b", "--unit-id", "0A1B2C3D4E5F", "--min-viewer-version", "0x202003"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    const auto answer = client.waitFor(2);
    ASSERT_TRUE(answer.has_value());
    const Messages::ConnectReject reject = Messages::ReadConnectReject(View(*answer));
    EXPECT_EQ(reject.reason, 2u);
    EXPECT_EQ(reject.challenge, QByteArray("0A1B2C3D4E5F"));
    // Only the low 16 bits of the header version are checked, and only for a minimum of 2.
    EXPECT_GE(View(*answer).header().version & 0xFFFF, 2u);
    EXPECT_EQ(reject.applicationVersion, 0x202002u);
    EXPECT_EQ(reject.minimumViewerVersion, 0x202003u);
}

TEST(UnitLogin, WrongPasswordsAreRejectedThenLockedOut)
{
    // The failure limit counts per address, not per user. alice's wrong password is failure 1 and
    // mallory's is failure 2, so mallory gets reason 1 (locked out) instead of 3.
    RunningUnit unit({"--user", "alice:secret", "--max-failed-logins", "2"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    EXPECT_EQ(RejectReason(client.login("alice", "wrong")), 3u);
    UnitTestClient unknownUser;
    ASSERT_TRUE(unknownUser.connectTo(unit.address(), unit.port()));
    // The second failure reaches the limit.
    EXPECT_EQ(RejectReason(unknownUser.login("mallory", "secret")), 1u);
    UnitTestClient afterwards;
    ASSERT_TRUE(afterwards.connectTo(unit.address(), unit.port()));
    // A bare connect with no digest is already refused with the lockout reason instead of a fresh
    // challenge.
    afterwards.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    EXPECT_EQ(RejectReason(afterwards.waitFor(2)), 1u); // even the right password waits for the lockout
}

TEST(UnitLogin, DigestForAnotherChallengeIsRefused)
{
    RunningUnit unit({"--user", "alice:secret"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    const Messages::ConnectReject reject = Messages::ReadConnectReject(View(*client.waitFor(2)));
    Messages::Connect access;
    access.userName = "alice";
    // The digest is built for a parameter one above the one the unit sent. Refusal with reason 3
    // shows that the unit checks against the parameter it issued, not one the client picks.
    access.response = LoginDigest::MakeDigestResponse("alice", "secret", reject.digestParameter + 1, reject.challenge,
                                                      reject.applicationVersion);
    client.send(Messages::BuildConnect(0, access));
    EXPECT_EQ(RejectReason(client.waitFor(2)), 3u);
}

TEST(UnitLogin, RejectOptionAnswersEveryConnectWithItsReason)
{
    // The reject reason is fixed for each unit, so each reason needs its own RunningUnit.
    for (const char* reason : {"0", "4", "5", "7", "8"}) {
        RunningUnit unit({"--no-login", "--reject", reason});
        ASSERT_TRUE(unit.ok());
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        EXPECT_EQ(RejectReason(client.waitFor(2)), QByteArray(reason).toUInt()) << reason;
    }
}

TEST(UnitLogin, NoLoginRepliesAtOnceWithTheChosenReplyKind)
{
    struct Case
    {
        const char* kind;
        quint32 type;
        quint32 version;
    };
    // "connect" and "generic" both answer with type 3. They differ in header version: 0x10001
    // carries 12 access rights and 1 carries none, which the check on accessRightCount below
    // relies on.
    for (const Case& c : {Case{"feature", 66, 1}, Case{"connect", 3, 0x10001}, Case{"generic", 3, 1}}) {
        RunningUnit unit({"--no-login", "--reply", c.kind});
        ASSERT_TRUE(unit.ok());
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto answer = client.waitForAny({2, 3, 66});
        ASSERT_TRUE(answer.has_value()) << c.kind;
        EXPECT_EQ(View(*answer).type(), c.type) << c.kind;
        if (c.type == 3) {
            EXPECT_EQ(View(*answer).header().version, c.version) << c.kind;
            const Messages::ConnectReply reply = Messages::ReadConnectReply(View(*answer));
            // No --cameras option was given, so the reply reports 16 cameras.
            EXPECT_EQ(reply.unit.cameraCount, 16u);
            EXPECT_EQ(reply.accessRightCount, c.version == 1 ? 0u : 12u);
        }
    }
}

TEST(UnitLogin, PasswordChangeRequiredThenNewPasswordWorks)
{
    RunningUnit unit({"--user", "carol:first", "--must-change-password", "carol"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    // Reason 6 demands a new password. The key from that last challenge, lastKey(), encodes the
    // new one.
    EXPECT_EQ(RejectReason(client.login("carol", "first")), 6u);
    const QByteArray encoded = LoginDigest::EncodePassword("carol", "second", client.lastKey(), 0x202002);
    // Sent on the same connection. The accepted change completes the login with a feature reply
    // rather than needing a new connect.
    client.send(Messages::BuildPasswordChange(0, {encoded}));
    const auto reply = client.waitForAny({2, 66});
    ASSERT_TRUE(reply && View(*reply).type() == 66u);

    UnitTestClient oldPassword;
    ASSERT_TRUE(oldPassword.connectTo(unit.address(), unit.port()));
    // After the change the old password is a plain wrong password, reason 3.
    EXPECT_EQ(RejectReason(oldPassword.login("carol", "first")), 3u);
    UnitTestClient newPassword;
    ASSERT_TRUE(newPassword.connectTo(unit.address(), unit.port()));
    const auto answer = newPassword.login("carol", "second");
    ASSERT_TRUE(answer && View(*answer).type() == 66u);
}

TEST(UnitLogin, PasswordChangeWithoutPendingChangeIsRefused)
{
    RunningUnit unit({"--user", "carol:first"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    // With no change pending, the unit answers the change with reason 2, a challenge, and stores
    // nothing. The later login with "first" proves the password is unchanged.
    client.send(Messages::BuildPasswordChange(0, {QByteArray(32, 'a')}));
    EXPECT_EQ(RejectReason(client.waitFor(2)), 2u);
    UnitTestClient check;
    ASSERT_TRUE(check.connectTo(unit.address(), unit.port()));
    EXPECT_EQ(View(*check.login("carol", "first")).type(), 66u);
}
