/*
 * Drives an in-process unit over its wire protocol as a viewer would. Each Viewer logs in through
 * its UnitTestClient, giving the unit the port of its own UdpTestPeer, then sends control requests
 * over UDP and waits for an answer of a given type. The tests add, inspect, re-password and delete
 * users, show that a user without the rights is refused administration, and round-trip e-mail
 * settings. They also restart units on the same state file to show that users, rights and
 * command-line settings are kept. A Viewer must log in before request, encode or channel is used,
 * because those rely on the stored unit and on that login's key and channel.
 */
#include "protocol/AdminMessages.h"
#include "protocol/LoginDigest.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passed with the last login key to every password encoding in encode.
constexpr quint32 UnitVersion = 0x202002;

// Reads received bytes in wire byte order; every reply in these tests goes through it before its
// type or fields are read.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// The numeric form of a message type, which is what UdpTestPeer::waitFor matches answers on.
quint32 T(MessageType type)
{
    return TypeNumber(type);
}

// A logged-in viewer that sends its control requests by UDP.
struct Viewer
{
    // The connection the login runs over; it also holds the channel id and the last login key that
    // channel and encode use.
    UnitTestClient video;
    // Receives the unit's answers to the UDP requests; its port is handed to the unit at login.
    UdpTestPeer udp;
    // Set by login; request sends to this unit's address and port, so it needs a login first.
    RunningUnit* unit = nullptr;

    std::optional<QByteArray> login(RunningUnit& u, const QByteArray& user, const QByteArray& password)
    {
        unit = &u;
        // A failed connection gives no answer, which loggedIn treats as a failed login.
        if (!video.connectTo(u.address(), u.port()))
            return std::nullopt;
        return video.login(user, password, udp.port());
    }
    bool loggedIn(RunningUnit& u, const QByteArray& user, const QByteArray& password)
    {
        const auto answer = login(u, user, password);
        // Only an answer of type 66 counts as logged in; refused logins in these tests come back
        // as type 2.
        return answer && View(*answer).type() == 66;
    }
    QByteArray encode(const QByteArray& user, const QByteArray& password) const
    {
        // Uses video.lastKey(), so the encoding matches the key from this viewer's latest login.
        return LoginDigest::EncodePassword(user, password, video.lastKey(), UnitVersion);
    }
    // Sends a request and waits for the first answer of the type.
    std::optional<QByteArray> request(const QByteArray& message, MessageType answer)
    {
        udp.send(message, unit->address(), unit->port());
        // Answers of other types are not returned; when no answer comes, the optional is empty.
        return udp.waitFor(T(answer));
    }
    quint32 result(const QByteArray& message, MessageType answer)
    {
        const auto reply = request(message, answer);
        // Every answer is read through the add-user reply's word. 0xFFFF stands for no answer and
        // lies outside the codes 0 to 5 the tests expect.
        return reply ? Messages::ReadAddUserReply(View(*reply)).word : 0xFFFF;
    }
    quint32 channel() const { return video.channelId(); }
};

// The unit's arguments with its state file.
QStringList WithState(std::initializer_list<const char*> arguments, const QString& state)
{
    // Each unit started with this list loads its users and settings from the given state file and
    // saves them there.
    return RunningUnit::ToList(arguments) << QStringLiteral("--state") << state;
}

std::array<quint32, 12> Rights(const char* digits)
{
    std::array<quint32, 12> rights{};
    // Stops at the end of the string or after the twelfth digit, and anything other than '1' gives
    // 0. Example: "110" gives 1, 1 and then ten zeros.
    for (size_t i = 0; i < 12 && digits[i]; ++i)
        rights[i] = digits[i] == '1' ? 1 : 0;
    return rights;
}

Messages::AccessWords Words(const char* digits)
{
    Messages::AccessWords words{};
    const auto rights = Rights(digits);
    // Copies the twelve flags one by one into the message's access words.
    for (size_t i = 0; i < rights.size(); ++i)
        words[i] = rights[i];
    return words;
}

} // namespace

TEST(UnitAdmin, UsersAreAdministeredOverTheWireAndKeptAcrossARestart)
{
    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("unit.state"));
    // Held in an optional so the test can destroy the unit and start a new one on the same state
    // file.
    std::optional<RunningUnit> unit;
    unit.emplace(WithState({"--user", "admin:Adm1n"}, state));
    ASSERT_TRUE(unit->ok());

    Viewer admin;
    ASSERT_TRUE(admin.loggedIn(*unit, "admin", "Adm1n"));
    // An empty admin request; the reply's status says whether the sender may administer.
    const auto granted = admin.request(Messages::BuildAdminRequest(admin.channel(), {}), MessageType::AdminReply);
    ASSERT_TRUE(granted);
    const Messages::AdminReply adminReply = Messages::ReadAdminReply(View(*granted));
    EXPECT_EQ(adminReply.status, Messages::AdminAccessGranted);
    EXPECT_EQ(adminReply.userCount, 1u);
    // One user, the admin from the command line, and twelve realms, one for each digit Words
    // reads.
    EXPECT_EQ(adminReply.realmCount, 12u);

    // Live and Play only.
    Messages::AddUserRequest add{"bob", admin.encode("bob", "b0b-pass"), Words("110000000000")};
    EXPECT_EQ(admin.result(Messages::BuildAddUserRequest(admin.channel(), add), MessageType::AddUserReply), 0u);
    // The same name in another case already exists.
    add.userName = "BOB";
    // The test expects result 3 here, so user names are compared without regard to case.
    EXPECT_EQ(admin.result(Messages::BuildAddUserRequest(admin.channel(), add), MessageType::AddUserReply), 3u);
    // Asks for the user information at 1, which the test expects to be bob.
    const auto info = admin.request(Messages::BuildUserInfoRequest(admin.channel(), {1}), MessageType::UserInfoReply);
    ASSERT_TRUE(info);
    const Messages::UserInfoReply bobInfo = Messages::ReadUserInfoReply(View(*info));
    EXPECT_EQ(bobInfo.userName, QByteArray("bob"));
    EXPECT_EQ(bobInfo.accessWords, Words("110000000000"));

    // Bob may log in, and every administration request of his is refused.
    {
        Viewer bob;
        ASSERT_TRUE(bob.loggedIn(*unit, "bob", "b0b-pass"));
        const auto denied = bob.request(Messages::BuildAdminRequest(bob.channel(), {}), MessageType::AdminReply);
        ASSERT_TRUE(denied);
        EXPECT_EQ(Messages::ReadAdminReply(View(*denied)).status, Messages::AdminAccessDenied);
        // Every refused request from bob gets result 1, whether it adds a user, deletes one or
        // changes a password; the rights update below gets 1 as well.
        EXPECT_EQ(bob.result(Messages::BuildAddUserRequest(bob.channel(), {"eve", bob.encode("eve", "x"), {}}),
                             MessageType::AddUserReply),
                  1u);
        EXPECT_EQ(bob.result(Messages::BuildDeleteUserRequest(bob.channel(), {"admin"}), MessageType::DeleteUserReply),
                  1u);
        EXPECT_EQ(bob.result(Messages::BuildChangePasswordRequest(bob.channel(), {"admin", bob.encode("admin", ""), 0}),
                             MessageType::ChangePasswordReply),
                  1u);
        const auto rights =
            bob.request(Messages::BuildUpdateAccessRightsRequest(bob.channel(), {"bob", Words("111111111111")}),
                        MessageType::UpdateAccessRightsReply);
        ASSERT_TRUE(rights);
        EXPECT_EQ(Messages::ReadUpdateAccessRightsReply(View(*rights)).result, 1u);
        // A user-information request from bob is answered with MsgFail rather than a
        // UserInfoReply.
        const auto noList = bob.request(Messages::BuildUserInfoRequest(bob.channel(), {0}), MessageType::MsgFail);
        ASSERT_TRUE(noList);
    }

    // Remove Password: the empty password lets bob in.
    EXPECT_EQ(admin.result(Messages::BuildChangePasswordRequest(admin.channel(), {"bob", admin.encode("bob", ""), 0}),
                           MessageType::ChangePasswordReply),
              0u);
    {
        // The password was just set from an empty string through encode, so an empty login
        // password now matches.
        Viewer bob;
        EXPECT_TRUE(bob.loggedIn(*unit, "bob", ""));
    }
    // The force-change flag makes the next login ask for a new password.
    EXPECT_EQ(
        admin.result(Messages::BuildChangePasswordRequest(admin.channel(), {"bob", admin.encode("bob", "n3w"), 1}),
                     MessageType::ChangePasswordReply),
        0u);
    {
        Viewer bob;
        const auto answer = bob.login(*unit, "bob", "n3w");
        // The test expects type 2 with reason 6 for the correct password while the force-change
        // flag is set. The flag is cleared right after so bob can log in again after the restart.
        ASSERT_TRUE(answer && View(*answer).type() == 2);
        EXPECT_EQ(Messages::ReadConnectReject(View(*answer)).reason, 6u);
    }
    EXPECT_EQ(
        admin.result(Messages::BuildChangePasswordRequest(admin.channel(), {"bob", admin.encode("bob", "n3w"), 0}),
                     MessageType::ChangePasswordReply),
        0u);
    // Rights change; the built-in users and the sender's own account are never deleted.
    const auto updated =
        admin.request(Messages::BuildUpdateAccessRightsRequest(admin.channel(), {"BOB", Words("110100000000")}),
                      MessageType::UpdateAccessRightsReply);
    ASSERT_TRUE(updated);
    // Rights updated under the name in upper case reach bob, and the reply echoes the name as it
    // was sent.
    EXPECT_EQ(Messages::ReadUpdateAccessRightsReply(View(*updated)), (Messages::UpdateAccessRightsReply{0, "BOB"}));
    // Result 5: the admin account is the sender's own, asked for here in another case.
    EXPECT_EQ(admin.result(Messages::BuildDeleteUserRequest(admin.channel(), {"Admin"}), MessageType::DeleteUserReply),
              5u);
    // Result 2 for a name that does not exist.
    EXPECT_EQ(admin.result(Messages::BuildDeleteUserRequest(admin.channel(), {"nobody"}), MessageType::DeleteUserReply),
              2u);

    // The state file is the owner's only and holds no password in clear.
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No group or other read or write bit may be set on the state file.
    EXPECT_EQ(file.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QByteArray text = file.readAll();
    // Neither bob's current password nor the admin's may appear anywhere in the file's bytes.
    EXPECT_FALSE(text.contains("n3w"));
    EXPECT_FALSE(text.contains("Adm1n"));

    // A restarted unit with the same state file still knows bob, his password and his rights.
    admin.video.close();
    // Destroys the first unit so the second one knows only what the state file holds.
    unit.reset();
    unit.emplace(WithState({"--user", "admin:Adm1n"}, state));
    ASSERT_TRUE(unit->ok());
    Viewer again;
    // Logging in with n3w shows that the password set before the restart was kept.
    ASSERT_TRUE(again.loggedIn(*unit, "bob", "n3w"));
    Viewer admin2;
    ASSERT_TRUE(admin2.loggedIn(*unit, "admin", "Adm1n"));
    const auto after =
        admin2.request(Messages::BuildUserInfoRequest(admin2.channel(), {1}), MessageType::UserInfoReply);
    ASSERT_TRUE(after);
    // The rights from the earlier update, 110100000000, come back after the restart.
    EXPECT_EQ(Messages::ReadUserInfoReply(View(*after)).accessWords, Words("110100000000"));

    // Deleting a user removes the login.
    EXPECT_EQ(admin2.result(Messages::BuildDeleteUserRequest(admin2.channel(), {"bob"}), MessageType::DeleteUserReply),
              0u);
    Viewer gone;
    const auto refused = gone.login(*unit, "bob", "n3w");
    // Once bob is deleted, his login is refused with type 2.
    ASSERT_TRUE(refused && View(*refused).type() == 2);
}

TEST(UnitAdmin, EmailRecordRoundTripsAndDialUpFollowsTheIdentity)
{
    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("unit.state"));
    struct Case
    {
        const char* identity;
        bool dialUp;
    };
    // Identity 8 should report dial-up support and identity 9 should not. Both iterations share
    // one state file, and each unit ends with its own iteration.
    for (const Case c : {Case{"8", true}, Case{"9", false}}) {
        RunningUnit unit(WithState({"--user", "admin:a", "--identity", c.identity}, state));
        ASSERT_TRUE(unit.ok());
        Viewer admin;
        ASSERT_TRUE(admin.loggedIn(unit, "admin", "a"));
        Messages::EmailSettings settings;
        settings.flags = Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailDialUpEnabled;
        settings.serverAddress = {192, 168, 1, 20};
        settings.alarmMasks = {0, 1, 2, 3};
        settings.keywordMasks = {0, 4, 5, 6};
        settings.recipients = "a@x;b@y";
        settings.pollingInterval = 12;
        settings.embargoInterval = 70;
        settings.ispNumber = "0123";
        settings.ispPassword = "isp-secret";
        settings.senderAddress = "unit@x";
        // Result 0 means the unit accepted the settings.
        EXPECT_EQ(
            admin.result(Messages::BuildChangeEmailRequest(admin.channel(), {settings}), MessageType::ChangeEmailReply),
            0u);
        const auto reply = admin.request(Messages::BuildEmailRequest(admin.channel(), {}), MessageType::EmailReply);
        ASSERT_TRUE(reply);
        const Messages::EmailReply read = Messages::ReadEmailReply(View(*reply));
        EXPECT_EQ(read.version, 3u);
        Messages::EmailSettings expected = settings;
        // The settings read back equal those sent, except that the unit adds the dial-up-supported
        // flag only for identity 8.
        expected.flags |= c.dialUp ? Messages::EmailDialUpSupported : 0u;
        EXPECT_EQ(read.settings, expected) << c.identity;
    }
}

// Started as an installer leaves a unit that mails its alarms: the viewer finds e-mail enabled, the
// recipients in order, the unit's own sender and a selection for each of the three periods.
TEST(UnitAdmin, EmailToStartsTheUnitWithAlertsSetUp)
{
    // Two --email-to options set up alerting for a four-camera unit named North Depot.
    RunningUnit unit({"--user", "admin:a", "--name", "North Depot", "--cameras", "4", "--email-to", "ops@example.org",
                      "--email-to", "guard@example.org"});
    ASSERT_TRUE(unit.ok());
    Viewer admin;
    ASSERT_TRUE(admin.loggedIn(unit, "admin", "a"));
    const auto reply = admin.request(Messages::BuildEmailRequest(admin.channel(), {}), MessageType::EmailReply);
    ASSERT_TRUE(reply);
    const Messages::EmailReply read = Messages::ReadEmailReply(View(*reply));
    EXPECT_EQ(read.version, 3u);
    const quint32 flags = read.settings.flags;
    EXPECT_EQ(flags & (Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailWeekendSchedule),
              Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailWeekendSchedule);
    EXPECT_EQ(flags & Messages::EmailServerIsSmtp, 0u);
    // Recipients are joined with ';' in the order they were given.
    EXPECT_EQ(read.settings.recipients, QByteArray("ops@example.org;guard@example.org"));
    // The sender comes from the unit name, North Depot becoming unit@north-depot.
    EXPECT_EQ(read.settings.senderAddress, QByteArray("unit@north-depot"));
    // 0xF covers the four cameras. The first mask stays 0 for alarms, and the first two stay 0 for
    // activity.
    EXPECT_EQ(read.settings.alarmMasks, (Messages::ScheduleMasks{0, 0xF, 0xF, 0xF}));
    EXPECT_EQ(read.settings.activityMasks, (Messages::ScheduleMasks{0, 0, 0xF, 0xF}));

    // Without the option e-mail starts off.
    RunningUnit plain({"--user", "admin:a"});
    ASSERT_TRUE(plain.ok());
    Viewer other;
    ASSERT_TRUE(other.loggedIn(plain, "admin", "a"));
    const auto off = other.request(Messages::BuildEmailRequest(other.channel(), {}), MessageType::EmailReply);
    ASSERT_TRUE(off);
    EXPECT_EQ(Messages::ReadEmailReply(View(*off)).settings.flags & Messages::EmailEnabled, 0u);
    EXPECT_TRUE(Messages::ReadEmailReply(View(*off)).settings.recipients.isEmpty());
}

TEST(UnitAdmin, CommandLineSettingsSurviveARestart)
{
    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("unit.state"));
    {
        // The first unit lives only in this block, so it is gone before the second one starts on
        // the same state file.
        RunningUnit unit(WithState({"--user", "admin:a", "--cameras", "4"}, state));
        ASSERT_TRUE(unit.ok());
        Viewer admin;
        ASSERT_TRUE(admin.loggedIn(unit, "admin", "a"));
        // Commands sent through the MCI request set camera 2's title and the system name.
        for (const QByteArray& line :
             {QByteArray("M\\SET\\CAM_TITLE\\2\\Yard"), QByteArray("M\\SET\\SYSTEM_NAME\\Depot")})
            ASSERT_TRUE(admin.request(Messages::BuildMCICommand(admin.channel(), {line}), MessageType::MCIReply));
    }
    RunningUnit unit(WithState({"--user", "admin:a", "--cameras", "4"}, state));
    ASSERT_TRUE(unit.ok());
    EXPECT_EQ(unit.unit().state().title(2), QByteArray("Yard"));
    // Camera 1 keeps its default title, so only the changed entries are stored.
    EXPECT_EQ(unit.unit().state().title(1), QByteArray("Camera 1"));
    EXPECT_EQ(unit.unit().state().name(), QByteArray("Depot"));
}
