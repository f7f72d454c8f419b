/*
 * Drives AdminSession through its user-administration exchanges with a fake unit. Outgoing
 * commands are caught by RecordingSender. Replies are built as datagrams and pushed into the UDP
 * server, so they take the same receive path as real ones. The fixture sets up a logged-in
 * operator, a reply table and a countdown table that tests advance one second per tick(), so
 * re-sends and timeouts are checked without waiting. Signals from the session are collected as
 * plain strings, so notices and own-rights results can be compared directly. Most tests first load
 * a three-user list and then check saving, refusals, adding, deleting, password changes and
 * timeouts.
 */
#include "admin/AdminSession.h"

#include "protocol/LoginDigest.h"
#include "protocol/MessageType.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/admin/RecordingSender.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>
#include <span>

namespace {

// The fake session, the fake session unit and every fed datagram all use this one address.
constexpr auto Unit = "127.0.0.2";
// Key and Version feed both the session facts and every expected password encoding. An expectation
// built from them therefore matches only when the session encodes with the same inputs.
constexpr auto Key = "0A1B2C3D4E5F";
constexpr quint32 Version = 0x202002;

// Reads a recorded request in the wire byte order, the same order RecordingSender uses to find
// message types.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

class AdminSessionTest : public ::testing::Test
{
protected:
    // A connected, logged-in operator named Boss who is offered every right. The stored encoded
    // password is built from the same name, key and version, which is why isOwnPassword accepts
    // the original password in the add/delete test.
    AdminSessionTest()
    {
        facts.connected = true;
        facts.loginState = SessionState::LoggedIn;
        facts.userName = "Boss";
        facts.keyText = Key;
        facts.unitVersion = Version;
        facts.encodedPassword = LoginDigest::EncodePassword("Boss", "b0ss-secret", Key, Version);
        facts.offeredRights.fill(true);
        session.sender = &sender;
        session.address = QString::fromLatin1(Unit);
        admin = std::make_unique<AdminSession>(session);
        // The owner is the context object, so these lambdas are disconnected when the fixture's
        // owner is destroyed.
        QObject::connect(admin.get(), &AdminSession::info, &owner, [this](const QString& t) { infos << t; });
        // Multi-line notices are joined with '|', so an empty line shows up as '||' in
        // expectations, as in the own-admin test.
        QObject::connect(admin.get(), &AdminSession::longInfo, &owner,
                         [this](const QStringList& t) { infos << t.join(u'|'); });
        // Each call records play and event as one two-character string; false, false becomes "00".
        QObject::connect(admin.get(), &AdminSession::ownRightsApplied, &owner,
                         [this](bool play, bool event) { own << QStringLiteral("%1%2").arg(play).arg(event); });
    }

    // ProcessMessage takes a mutable span, so the datagram is taken by value and its own buffer is
    // handed over as if it had arrived from Unit.
    void receive(QByteArray datagram)
    {
        udp.ProcessMessage(QLatin1String(Unit), std::span<char>(datagram.data(), size_t(datagram.size())));
    }
    // digits needs at least twelve characters, one per access word, where '1' grants the word. For
    // example, "101011000000" sets words 0, 2, 4 and 5 and clears the rest.
    void userInfo(quint32 index, const char* name, const char* digits, qint32 realms = 12)
    {
        Messages::UserInfoReply r;
        r.userIndex = index;
        r.realmCount = realms;
        r.userName = name;
        for (size_t i = 0; i < 12; ++i)
            r.accessWords[i] = digits[i] == '1' ? 1 : 0;
        receive(Messages::BuildUserInfoReply(1, r));
    }
    // Takes the user-info requests sent since the last call and expects exactly one. If none was
    // sent it returns 0xFFFF, which no expected index equals, so the caller's own check fails as
    // well.
    quint32 askedIndex()
    {
        const QList<QByteArray> asked = sender.takeOfType(MessageType::UserInfoRequest);
        EXPECT_EQ(asked.size(), 1);
        return asked.isEmpty() ? 0xFFFF : Messages::ReadUserInfoRequest(View(asked.back())).userIndex;
    }
    // The unit grants access and reports three users, one after another.
    void loadList()
    {
        admin->cmdAdminClick();
        ASSERT_EQ(sender.takeOfType(MessageType::AdminRequest).size(), 1);
        // A first field of 0 grants access, and three users are announced. Each record that
        // arrives must prompt the request for the next index.
        receive(Messages::BuildAdminReply(1, {0, 12, 3}));
        ASSERT_EQ(askedIndex(), 0u);
        userInfo(0, "ADMIN", "111111111111");
        ASSERT_EQ(askedIndex(), 1u);
        userInfo(1, "boss", "101011000000"); // the operator: no Play, no Event
        ASSERT_EQ(askedIndex(), 2u);
        userInfo(2, "bob", "110000000000");
        // After the third record no request is outstanding, so the session is idle again.
        ASSERT_FALSE(admin->busy());
    }

    // Declared first, so it is built before and destroyed after everything that might log.
    LogCapture log;
    QObject owner;
    // Fed replies enter here; the reply table links this server, the TCP client and the fake unit.
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit{QLatin1String(Unit)};
    ReplyTable table{udp, tcp, sessionUnit};
    // Advanced by hand with tick(), one second per call, to drive re-sends and timeouts.
    RequestCountdowns countdowns;
    SessionState facts;
    RecordingSender sender;
    FakeFeatureSession session{facts, table, countdowns};
    QStringList infos;
    QStringList own;
    // Held by pointer so it is built in the constructor body, after the fake session has its
    // sender and address.
    std::unique_ptr<AdminSession> admin;
};

} // namespace

TEST_F(AdminSessionTest, TheListIsFetchedUserByUserAndAppliesTheOwnRights)
{
    loadList();
    ASSERT_EQ(admin->users().size(), 3);
    EXPECT_EQ(admin->users()[2].name, QStringLiteral("bob"));
    // bob's digits "110000000000" set word 1.
    EXPECT_EQ(admin->users()[2].words[1], 1u);
    // The own record is row 1, named "boss", while the login name is "Boss".
    EXPECT_EQ(admin->ownIndex(), 1);
    // Row 1 has words 1 and 3 clear, so the own rights are reported as false, false.
    EXPECT_EQ(own, QStringList{QStringLiteral("00")});
}

TEST_F(AdminSessionTest, ARefusalShowsTheUnitsTextAndAWrongIndexIsIgnoredUntilTheWaitResends)
{
    admin->cmdAdminClick();
    // A non-zero first field refuses access. The notice is shown and no user is asked for.
    receive(Messages::BuildAdminReply(1, {2, 12, 3}));
    EXPECT_EQ(infos, QStringList{QStringLiteral("Access to setup denied")});
    EXPECT_TRUE(sender.takeOfType(MessageType::UserInfoRequest).isEmpty());

    // A later grant for two users starts the fetch at index 0.
    receive(Messages::BuildAdminReply(1, {0, 12, 2}));
    ASSERT_EQ(askedIndex(), 0u);
    // A record for index 1 while index 0 is awaited is dropped and prompts no request.
    userInfo(1, "wrong", "111111111111");
    EXPECT_TRUE(sender.takeOfType(MessageType::UserInfoRequest).isEmpty());
    // One full UserInfoSeconds without the right record re-sends the same index and logs the
    // attempt count.
    for (int i = 0; i < AdminSession::UserInfoSeconds; ++i)
        countdowns.tick();
    EXPECT_EQ(askedIndex(), 0u); // re-sent
    EXPECT_TRUE(log.contains(QStringLiteral("Re-sending (1) UserInfoRequest 0")));
    // Further unanswered waits end the fetch: the session posts a notice and is no longer busy.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < AdminSession::UserInfoSeconds; ++i)
            countdowns.tick();
    }
    EXPECT_TRUE(infos.contains(QStringLiteral("Timed out building user list")));
    EXPECT_FALSE(admin->busy());
}

TEST_F(AdminSessionTest, SavingSendsOnePendingUserAfterAnotherAndAReplyClearsEveryRowOfItsName)
{
    admin->cmdAdminClick();
    ASSERT_EQ(sender.takeOfType(MessageType::AdminRequest).size(), 1);
    receive(Messages::BuildAdminReply(1, {0, 12, 3}));
    askedIndex();
    // All three users hold only word 0; rows 1 and 2 differ only in letter case.
    userInfo(0, "amy", "100000000000");
    askedIndex();
    userInfo(1, "bob", "100000000000");
    askedIndex();
    userInfo(2, "BOB", "100000000000");
    admin->toggle(0, 3); // Event: Play too
    // These two toggles leave rows 1 and 2 pending as well, so three rows await saving.
    admin->toggle(1, 1);
    admin->toggle(2, 2);
    EXPECT_EQ(admin->users()[0].words[1], 1u);
    // Save sends only the first pending row. Each later row is sent when the reply for the current
    // one arrives.
    admin->saveChanges();
    QList<QByteArray> updates = sender.takeOfType(MessageType::UpdateAccessRightsRequest);
    ASSERT_EQ(updates.size(), 1);
    const Messages::UpdateAccessRightsRequest first = Messages::ReadUpdateAccessRightsRequest(View(updates[0]));
    EXPECT_EQ(first.userName, QByteArray("amy"));
    EXPECT_EQ(first.accessWords[3], 1u);
    EXPECT_EQ(first.accessWords[1], 1u);
    // A reply for a user not being updated changes nothing.
    receive(Messages::BuildUpdateAccessRightsReply(1, {0, "bob"}));
    EXPECT_TRUE(sender.takeOfType(MessageType::UpdateAccessRightsRequest).isEmpty());
    // The reply naming amy clears her row and sends the next pending row, bob.
    receive(Messages::BuildUpdateAccessRightsReply(1, {0, "amy"}));
    updates = sender.takeOfType(MessageType::UpdateAccessRightsRequest);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(Messages::ReadUpdateAccessRightsRequest(View(updates[0])).userName, QByteArray("bob"));
    // One reply naming bob clears both bob rows; the list is then reloaded.
    receive(Messages::BuildUpdateAccessRightsReply(1, {0, "bob"}));
    EXPECT_TRUE(sender.takeOfType(MessageType::UpdateAccessRightsRequest).isEmpty());
    EXPECT_FALSE(admin->anyPending());
    EXPECT_EQ(sender.takeOfType(MessageType::AdminRequest).size(), 1);
}

TEST_F(AdminSessionTest, OwnRecordTogglesAreExplainedAndReloaded)
{
    loadList();
    admin->toggle(1, 4); // own Admin cleared
    // The refusal arrives through longInfo, and its empty lines appear as empty fields between the
    // '|' joins.
    EXPECT_EQ(infos.value(0), QStringLiteral("Cannot remove your own admin access rights||Login as a different "
                                             "administrator and remove|"));
    // The refusal is followed by a fresh request for the list.
    EXPECT_EQ(sender.takeOfType(MessageType::AdminRequest).size(), 1);
}

TEST_F(AdminSessionTest, AddDeleteAndPasswordsTravelEncodedAndNeverReachTheLog)
{
    loadList();
    // With the third argument false, the new user gets word 3 set and word 4 clear, as checked
    // below.
    admin->addUser(QStringLiteral("carl"), QStringLiteral("c4rl-pw"), false);
    const QList<QByteArray> adds = sender.takeOfType(MessageType::AddUserRequest);
    ASSERT_EQ(adds.size(), 1);
    const Messages::AddUserRequest add = Messages::ReadAddUserRequest(View(adds[0]));
    EXPECT_EQ(add.userName, QByteArray("carl"));
    // The request carries the login-digest encoding of the new name and password under the
    // session's key and version. The plain password must be absent from the bytes.
    EXPECT_EQ(add.encodedPassword, LoginDigest::EncodePassword("carl", "c4rl-pw", Key, Version));
    EXPECT_FALSE(adds[0].contains("c4rl-pw"));
    EXPECT_EQ(add.accessWords[3], 1u);
    EXPECT_EQ(add.accessWords[4], 0u);
    EXPECT_TRUE(admin->busy());
    // A non-zero result, here 3, reports the failure and ends the wait.
    receive(Messages::BuildAddUserReply(1, {3}));
    EXPECT_EQ(infos.back(), QStringLiteral("Failed to add new user"));
    EXPECT_FALSE(admin->busy());
    // A second reply is nobody's.
    receive(Messages::BuildAddUserReply(1, {0}));
    EXPECT_TRUE(log.contains(QStringLiteral("Received unsolicited / cancelled add user reply msg - ignoring")));

    // Row 0 is refused by its name, row 1 because it is the operator's own, and -1 because nothing
    // is selected. bob at row 2 may be deleted, which shows as an empty list.
    EXPECT_EQ(admin->deleteRefusal(0).value(0), QStringLiteral("User 'ADMIN' cannot be removed"));
    EXPECT_EQ(admin->deleteRefusal(1).value(0), QStringLiteral("Cannot delete yourself"));
    EXPECT_EQ(admin->deleteRefusal(-1).value(0), QStringLiteral("You must select a user"));
    EXPECT_TRUE(admin->deleteRefusal(2).isEmpty());

    // The encoding uses the target row's name, bob, not the operator's; true sets forceChange to
    // 1.
    admin->changePassword(2, QStringLiteral("n3w-pw"), true);
    const QList<QByteArray> changes = sender.takeOfType(MessageType::ChangePasswordRequest);
    ASSERT_EQ(changes.size(), 1);
    const Messages::ChangePasswordRequest change = Messages::ReadChangePasswordRequest(View(changes[0]));
    EXPECT_EQ(change.encodedPassword, LoginDigest::EncodePassword("bob", "n3w-pw", Key, Version));
    EXPECT_EQ(change.forceChange, 1u);
    receive(Messages::BuildChangePasswordReply(1, {0}));
    EXPECT_EQ(infos.back(), QStringLiteral("Password updated"));

    // Compared with the encoding stored at login, so only the exact password matches.
    EXPECT_TRUE(admin->isOwnPassword(QStringLiteral("b0ss-secret")));
    EXPECT_FALSE(admin->isOwnPassword(QStringLiteral("b0ss")));
    // After a reply with result 0, the new password becomes the one isOwnPassword accepts.
    admin->changeOwnPassword(QStringLiteral("n3w-boss"));
    receive(Messages::BuildChangeOwnPasswordReply(1, {0}));
    EXPECT_TRUE(admin->isOwnPassword(QStringLiteral("n3w-boss")));

    // Neither a password nor its encoding for any of the users reaches a log line.
    for (const char* secret : {"c4rl-pw", "n3w-pw", "n3w-boss", "b0ss-secret"}) {
        EXPECT_EQ(log.countContaining(QLatin1String(secret)), 0) << secret;
        // Every name is paired with every secret, including pairs that never belonged together.
        for (const char* user : {"carl", "bob", "Boss"})
            EXPECT_EQ(log.countContaining(QString::fromLatin1(LoginDigest::EncodePassword(user, secret, Key, Version))),
                      0)
                << user << secret;
    }
}

TEST_F(AdminSessionTest, AnUnansweredAddDeleteOrPasswordChangeTimesOutAndStopsWaiting)
{
    // Each case names a request, how to send it, the message type to find, and the log line and
    // notice its timeout must produce.
    struct Case
    {
        const char* name;
        std::function<void(AdminSession&)> send;
        MessageType request;
        const char* logLine;
        const char* notice;
    };
    const Case cases[] = {
        {"add", [](AdminSession& a) { a.addUser(QStringLiteral("carl"), QStringLiteral("c4rl-pw"), false); },
         MessageType::AddUserRequest, "Timed out waiting for add user reply", "Timed out waiting new user to be added"},
        {"delete", [](AdminSession& a) { a.deleteUser(2); }, MessageType::DeleteUserRequest,
         "Timed out waiting for delete user reply", "Timed out waiting for user to be deleted"},
        {"password", [](AdminSession& a) { a.changePassword(2, QStringLiteral("n3w-pw"), false); },
         MessageType::ChangePasswordRequest, "Timed out waiting for password change reply",
         "Timed out waiting for password change"},
        {"own password", [](AdminSession& a) { a.changeOwnPassword(QStringLiteral("n3w-boss")); },
         MessageType::ChangeOwnPasswordRequest, "Timed out waiting for password change reply",
         "Timed out waiting for password change"},
    };
    // One fixture serves every case. Each case reloads the list and clears notices first, and
    // takes a baseline log count because log lines persist across cases and two cases share the
    // same line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadList();
        infos.clear();
        const qsizetype before = log.countContaining(QLatin1String(c.logLine));
        c.send(*admin);
        ASSERT_EQ(sender.takeOfType(c.request).size(), 1);
        // The countdown starts at 21: twenty ticks are still waiting.
        for (int i = 0; i < 20; ++i)
            countdowns.tick();
        EXPECT_TRUE(infos.isEmpty());
        EXPECT_EQ(log.countContaining(QLatin1String(c.logLine)), before);
        // The twenty-first tick fires the timeout exactly once.
        countdowns.tick();
        EXPECT_EQ(log.countContaining(QLatin1String(c.logLine)), before + 1);
        EXPECT_EQ(infos.join(u'|').toStdString(), c.notice);
        // It stops waiting for the reply and fetches the list again, so a late reply finds nobody.
        EXPECT_EQ(sender.takeOfType(MessageType::AdminRequest).size(), 1);
        sender.sent.clear();
        // Disarmed: later seconds say nothing more.
        for (int i = 0; i < 30; ++i)
            countdowns.tick();
        // Only the timeout notice is present; nothing further is added in thirty more seconds.
        EXPECT_EQ(infos.size(), 1);
        // Emptied before the next case, whose loadList expects exactly one admin request.
        sender.sent.clear();
    }
}
