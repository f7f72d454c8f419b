/*
 * Round-trip tests for the administration messages. Each case builds a message with a Build
 * function, checks the header type, announced length, channel id and, where given, version, and
 * then reads the message back with the matching Read function as the given Receiver. The cases run
 * as a parameterised suite named by RoundTrip::CaseName. Further tests pin byte offsets in the
 * email record, show that ChangeSession keeps its integers in host order through the byte-order
 * conversion, and show that a truncated user info reply reads no access word past its end.
 */
#include "protocol/AdminMessages.h"

#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace Messages;
using RoundTrip::Check;
using RoundTrip::Receiver;

namespace {

constexpr quint32 Channel = 0x00000345;

// Fills each access word with seed plus its index, so Words(1) gives 1, 2, 3 and so on, and a word
// read from the wrong slot shows up as a wrong value.
AccessWords Words(quint32 seed)
{
    AccessWords words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = seed + quint32(i);
    return words;
}

// Gives every field of the email record a distinct value, so a field read from the wrong offset
// does not compare equal.
EmailSettings SampleSettings()
{
    EmailSettings s;
    s.flags = EmailEnabled | EmailServerIsSmtp | EmailChangeMarker | EmailDialUpSupported;
    s.serverAddress = {192, 168, 1, 20};
    s.alarmMasks = {0, 0x1, 0x2, 0x3};
    s.activityMasks = {0, 0x10, 0x20, 0x30};
    s.cameraFailMasks = {0, 0x100, 0x200, 0x300};
    s.systemEventFlags = {0, 0x1, 0xF, 0x8};
    s.recipients = "ops@example.org;guard@example.org";
    s.pollingInterval = 60;
    s.embargoInterval = 300;
    s.ispNumber = "0800 123";
    s.localNumber = "555 0100";
    s.ispLogon = "unit7";
    s.ispPassword = "dialpass";
    s.modemInit = "ATZ";
    s.keywordMasks = {0, 0x1000, 0x2000, 0x3000};
    s.senderAddress = "unit7@example.org";
    return s;
}

ChangeSessionRequest SampleSession()
{
    // The second and third fields, 3 and -2, are the integers that
    // ChangeSessionIntegersAreNotSwapped finds at offsets 60 and 64.
    return {"127.0.0.2", 3, -2, "12:30:00", "24/12/26", 0, "operator", "secret", "Gate", "/usr/bin/true"};
}

UserInfoReply SampleUser(qint32 realms)
{
    // The second field is the realm count, which decides how many access words the reader takes;
    // the last field is false in a well-formed reply.
    return {4, realms, "alice", Words(1), false};
}

const std::vector<RoundTrip::Case> Cases = {
    {"AdminRequest",
     [] {
         // The braced values are the message type, announced length and channel id the built
         // header must carry, plus a version for the email messages; a trailing value, where
         // present, is what the reader should return instead of the sent value.
         Check(BuildAdminRequest, ReadAdminRequest, AdminRequest{}, {MessageType::AdminRequest, 28, Channel},
               Receiver::Unit);
     }},
    {"AdminReply",
     [] {
         Check(BuildAdminReply, ReadAdminReply, AdminReply{AdminAccessGranted, 12, 5},
               {MessageType::AdminReply, 36, Channel}, Receiver::ControlUdp);
     }},
    {"UserInfoRequest",
     [] {
         Check(BuildUserInfoRequest, ReadUserInfoRequest, UserInfoRequest{7},
               {MessageType::UserInfoRequest, 28, Channel}, Receiver::Unit);
     }},
    {"UserInfoReply",
     [] {
         // With 12 realms, all twelve access words come back unchanged.
         Check(BuildUserInfoReply, ReadUserInfoReply, SampleUser(12), {MessageType::UserInfoReply, 112, Channel},
               Receiver::ControlTcp);
     }},
    {"UserInfoReplyReadsOnlyItsRealms",
     [] {
         // With a realm count of 5, the reader keeps the first five access words and leaves the
         // rest zero, so the expected value differs from the one sent.
         UserInfoReply expected = SampleUser(5);
         for (size_t i = 5; i < expected.accessWords.size(); ++i)
             expected.accessWords[i] = 0;
         Check(BuildUserInfoReply, ReadUserInfoReply, SampleUser(5), {MessageType::UserInfoReply, 112, Channel},
               Receiver::ControlUdp, expected);
     }},
    {"UserInfoReplyRealmCountAboveTwelveClamped",
     [] {
         // A count of 40 is read as 12, and all twelve words are kept.
         Check(BuildUserInfoReply, ReadUserInfoReply, SampleUser(40), {MessageType::UserInfoReply, 112, Channel},
               Receiver::ControlUdp, SampleUser(12));
     }},
    {"UserInfoReplyZeroRealmsIsAnError",
     [] {
         // A zero realm count marks the reply as an error: no access words are read and the last
         // field is true.
         Check(BuildUserInfoReply, ReadUserInfoReply, SampleUser(0), {MessageType::UserInfoReply, 112, Channel},
               Receiver::ControlUdp, UserInfoReply{4, 0, "alice", {}, true});
     }},
    {"UserInfoReplyNegativeRealmsIsAnError",
     [] {
         // A negative count is treated the same way as zero.
         Check(BuildUserInfoReply, ReadUserInfoReply, SampleUser(-3), {MessageType::UserInfoReply, 112, Channel},
               Receiver::ControlTcp, UserInfoReply{4, -3, "alice", {}, true});
     }},
    {"AddUserRequest",
     [] {
         Check(BuildAddUserRequest, ReadAddUserRequest, AddUserRequest{"bob", "0123456789ABCDEF", Words(0)},
               {MessageType::AddUserRequest, 140, Channel}, Receiver::Unit);
     }},
    {"AddUserReply",
     [] {
         Check(BuildAddUserReply, ReadAddUserReply, AddUserReply{3}, {MessageType::AddUserReply, 28, Channel},
               Receiver::ControlUdp);
     }},
    {"DeleteUserRequest",
     [] {
         Check(BuildDeleteUserRequest, ReadDeleteUserRequest, DeleteUserRequest{"bob"},
               {MessageType::DeleteUserRequest, 56, Channel}, Receiver::Unit);
     }},
    {"DeleteUserReply",
     [] {
         Check(BuildDeleteUserReply, ReadDeleteUserReply, DeleteUserReply{0},
               {MessageType::DeleteUserReply, 28, Channel}, Receiver::ControlTcp);
     }},
    {"ChangePasswordRequest",
     [] {
         Check(BuildChangePasswordRequest, ReadChangePasswordRequest, ChangePasswordRequest{"bob", "FEDCBA98", 1},
               {MessageType::ChangePasswordRequest, 96, Channel}, Receiver::Unit);
     }},
    {"ChangePasswordReply",
     [] {
         Check(BuildChangePasswordReply, ReadChangePasswordReply, ChangePasswordReply{1},
               {MessageType::ChangePasswordReply, 28, Channel}, Receiver::ControlUdp);
     }},
    {"UpdateAccessRightsRequest",
     [] {
         Check(BuildUpdateAccessRightsRequest, ReadUpdateAccessRightsRequest,
               UpdateAccessRightsRequest{"carol", Words(9)}, {MessageType::UpdateAccessRightsRequest, 104, Channel},
               Receiver::Unit);
     }},
    {"UpdateAccessRightsReply",
     [] {
         Check(BuildUpdateAccessRightsReply, ReadUpdateAccessRightsReply, UpdateAccessRightsReply{0, "carol"},
               {MessageType::UpdateAccessRightsReply, 60, Channel}, Receiver::ControlTcp);
     }},
    {"ChangeOwnPasswordRequest",
     [] {
         Check(BuildChangeOwnPasswordRequest, ReadChangeOwnPasswordRequest, ChangeOwnPasswordRequest{"00FF00FF"},
               {MessageType::ChangeOwnPasswordRequest, 60, Channel}, Receiver::Unit);
     }},
    {"ChangeOwnPasswordReply",
     [] {
         Check(BuildChangeOwnPasswordReply, ReadChangeOwnPasswordReply, ChangeOwnPasswordReply{0},
               {MessageType::ChangeOwnPasswordReply, 28, Channel}, Receiver::ControlUdp);
     }},
    {"EmailRequest",
     [] {
         Check(BuildEmailRequest, ReadEmailRequest, EmailRequest{}, {MessageType::EmailRequest, 28, Channel},
               Receiver::Unit);
     }},
    {"EmailReplyVersion3",
     [] {
         // Version 3 is carried in the header, and the reply includes the sender address.
         Check(BuildEmailReply, ReadEmailReply, EmailReply{3, 0, SampleSettings()},
               {MessageType::EmailReply, 956, Channel, 3}, Receiver::ControlUdp);
     }},
    {"EmailReplyVersion2IgnoresSender",
     [] {
         // A version 2 reply is read without its sender address, so the expected record has that
         // field cleared.
         EmailReply expected{2, 0, SampleSettings()};
         expected.settings.senderAddress.clear();
         Check(BuildEmailReply, ReadEmailReply, EmailReply{2, 0, SampleSettings()},
               {MessageType::EmailReply, 956, Channel, 2}, Receiver::ControlTcp, expected);
     }},
    {"ChangeEmailRequest",
     [] {
         // The request carries the same record as the reply, with an announced length four bytes
         // shorter.
         Check(BuildChangeEmailRequest, ReadChangeEmailRequest, ChangeEmailRequest{SampleSettings()},
               {MessageType::ChangeEmailRequest, 952, Channel, 3}, Receiver::Unit);
     }},
    {"ChangeEmailReply",
     [] {
         Check(BuildChangeEmailReply, ReadChangeEmailReply, ChangeEmailReply{0},
               {MessageType::ChangeEmailReply, 28, Channel}, Receiver::ControlUdp);
     }},
    {"ChangeSessionRequestOverUdp",
     [] {
         // ChangeSession uses ChangeSessionChannelId in place of the case channel, and it reads
         // the same whether received over control UDP or by the unit.
         Check(BuildChangeSessionRequest, ReadChangeSessionRequest, SampleSession(),
               {MessageType::ChangeSessionRequest, 324, ChangeSessionChannelId}, Receiver::ControlUdp);
     }},
    {"ChangeSessionRequestFromWireView",
     [] {
         Check(BuildChangeSessionRequest, ReadChangeSessionRequest, SampleSession(),
               {MessageType::ChangeSessionRequest, 324, ChangeSessionChannelId}, Receiver::Unit);
     }},
    {"ConfigReject",
     [] {
         Check(BuildConfigReject, ReadConfigReject, ConfigReject{2}, {MessageType::ConfigReject, 28, Channel},
               Receiver::ControlTcp);
     }},
    {"ConfigDataReply",
     [] {
         Check(BuildConfigDataReply, ReadConfigDataReply, ConfigDataReply{{1, 2, 3, 4, 5, 6}},
               {MessageType::ConfigDataReply, 144, Channel}, Receiver::ControlUdp);
     }},
};

} // namespace

class AdminRoundTrip : public ::testing::TestWithParam<RoundTrip::Case>
{};

TEST_P(AdminRoundTrip, BuiltByOneSideReadByTheOther)
{
    GetParam().check();
}

// Each entry of Cases becomes one test instance, named by its first field.
INSTANTIATE_TEST_SUITE_P(Messages, AdminRoundTrip, ::testing::ValuesIn(Cases), RoundTrip::CaseName);

TEST(AdminMessages, ChangeSessionIntegersAreNotSwapped)
{
    // Built before any conversion; the body starts after the 28-byte header.
    QByteArray bytes = BuildChangeSessionRequest(ChangeSessionChannelId, SampleSession());
    const QByteArray body = bytes.mid(28);
    // The first two integers, 3 and the signed -2, are stored in host byte order at offsets 60 and
    // 64.
    EXPECT_EQ(Wire::ReadHost32(bytes, 60), 3u);
    EXPECT_EQ(qint32(Wire::ReadHost32(bytes, 64)), -2);
    // Converting for UDP leaves the body bytes identical, so the session integers are not swapped.
    Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Udp);
    EXPECT_EQ(bytes.mid(28), body);
    // An all-ones channel id reads the same in either byte order.
    EXPECT_EQ(Wire::ReadHeader(bytes, Wire::ByteOrder::Host).channelId, 0xFFFFFFFFu);
}

TEST(AdminMessages, EmailRecordLayoutOnTheWire)
{
    const QByteArray reply = BuildEmailReply(Channel, EmailReply{3, 0, SampleSettings()});
    const QByteArray request = BuildChangeEmailRequest(Channel, ChangeEmailRequest{SampleSettings()});
    // The reply is four bytes longer than the request, and the extra word sits before the record.
    ASSERT_EQ(reply.size(), 960);
    ASSERT_EQ(request.size(), 956);
    // The request's record is the reply's, four bytes earlier.
    EXPECT_EQ(reply.mid(32), request.mid(28));
    // Offsets in the reply: the record starts at 32 with its flags word, the server address is at
    // 36, the polling interval 60 is at 616, the last keyword mask 0x3000 is at 876, and the
    // 80-byte sender text at 880 ends exactly at byte 960.
    EXPECT_EQ(reply.mid(36, 4), QByteArray("\xC0\xA8\x01\x14", 4));
    EXPECT_EQ(Wire::ReadBE32(reply, 616), 60u);
    EXPECT_EQ(Wire::ReadBE32(reply, 876), 0x3000u);
    EXPECT_EQ(Wire::ReadText(reply, 880, 80), QByteArray("unit7@example.org"));
}

TEST(AdminMessages, ChangeEmailRequestAlwaysCarriesTheChangeMarker)
{
    ChangeEmailRequest request{SampleSettings()};
    // The flags are set without the change marker, yet the builder adds it.
    request.settings.flags = EmailEnabled;
    const QByteArray bytes = BuildChangeEmailRequest(Channel, request);
    EXPECT_EQ(Wire::ReadBE32(bytes, 28), EmailEnabled | EmailChangeMarker);
}

TEST(AdminMessages, TruncatedUserInfoReplyReadsNoWordPastItsEnd)
{
    // first(76) keeps the header, the user fields and only two of the twelve access words.
    QByteArray bytes = BuildUserInfoReply(Channel, SampleUser(12)).first(76); // holds two access words
    // Converts the header as the UDP path does, so the message can be read through a host-order
    // view.
    Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Udp);
    const UserInfoReply reply = ReadUserInfoReply(Wire::MessageView(bytes, Wire::ByteOrder::Host));
    EXPECT_EQ(reply.userName, QByteArray("alice"));
    EXPECT_EQ(reply.accessWords[0], 1u);
    EXPECT_EQ(reply.accessWords[1], 2u);
    // The third word lies past the truncated end, so it is left zero rather than read.
    EXPECT_EQ(reply.accessWords[2], 0u);
}
