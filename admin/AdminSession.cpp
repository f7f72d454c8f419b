/*
 * Runs the administration dialogue with the unit. An admin request opens it, and the grant reply
 * sizes the user list; users are then fetched one index at a time, each UserInfo reply asking for
 * the next. Rights edits made through toggle only mark rows pending, and saveChanges sends them
 * one user at a time, each reply sending the next and the last one reloading the list. Add, delete
 * and password changes each keep one outstanding request, guarded by a pending flag and a
 * countdown registered in registerWaits whose expiry retries or gives up. A busy flag, set during
 * list builds, saves and changes, blocks toggles, and cancelWaits clears every wait and flag.
 */
#include "admin/AdminSession.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/ControlRequestSender.h"
#include "protocol/LoginDigest.h"
#include "protocol/MessageType.h"
#include "protocol/StatusMessages.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/ReplyTable.h"
#include "session/Session.h"
#include "session/SessionState.h"

using Diagnostics::BoundsCheck;
using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

// The user table is allocated for the unit's user count; a count beyond this is not believed.
constexpr quint32 MaxUsers = 1000;

} // namespace

AdminSession::AdminSession(FeatureSession& session, QObject* parent) : SessionFeature(session, parent)
{
    registerWaits();
    onReply(MessageType::AdminReply, &AdminSession::MyAdminReplyHandler);
    onReply(MessageType::UserInfoReply, &AdminSession::MyUserInfoReplyHandler);
    onReply(MessageType::UpdateAccessRightsReply, &AdminSession::MyUpdateAccessRightsReplyHandler);
    onReply(MessageType::ChangeOwnPasswordReply, &AdminSession::MyChangeOwnPasswordReplyHandler);
    // These handlers take only the message, so the lambda discards the transport number.
    onReply(MessageType::AddUserReply, [this](int, const Wire::MessageView& m) { MyAddUserReplyHandler(m); });
    onReply(MessageType::DeleteUserReply, [this](int, const Wire::MessageView& m) { MyDeleteUserReplyHandler(m); });
    onReply(MessageType::ChangePasswordReply,
            [this](int, const Wire::MessageView& m) { MyChangePasswordReplyHandler(m); });
    // E-mail replies keep no state here: they are decoded and handed to the window through
    // signals.
    onReply(MessageType::EmailReply, [this](int transport, const Wire::MessageView& m) {
        Trace("MyEmailReplyHandler");
        WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral(" Received EmailReply"));
        Q_EMIT emailReceived(transport, Messages::ReadEmailReply(m));
    });
    onReply(MessageType::ChangeEmailReply, [this](int transport, const Wire::MessageView& m) {
        Trace("MyChangeEmailReplyHandler");
        WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Received ChangeEmailReply"));
        Q_EMIT emailChangeReplied(transport, Messages::ReadChangeEmailReply(m).word);
    });
    // Config replies are only logged.
    onReply(MessageType::ConfigReject, [](int transport, const Wire::MessageView&) {
        Trace("MyConfigRejectHandler");
        WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Received Config Reject"));
    });
    onReply(MessageType::ConfigDataReply, [](int transport, const Wire::MessageView&) {
        Trace("MyConfigDataReplyHandler");
        WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Received Config Data"));
    });
}

// This overload also ties cancelWaits to the end of the session, so no countdown fires or retries
// a request after the session has ended.
AdminSession::AdminSession(Session& session, QObject* parent)
    : AdminSession(static_cast<FeatureSession&>(session), parent)
{
    connect(&session.lifecycle(), &ConnectionLifecycle::sessionEnded, this, &AdminSession::cancelWaits);
}

void AdminSession::registerWaits()
{
    RequestCountdowns& c = countdowns();
    // On a user-info timeout, while retries remain, the request for the same index m_nextUser is
    // sent again. Once retries run out the build stops, leaving the rows already filled and the
    // rest default, and the failure is reported.
    m_userInfoWait = c.add(
        {UserInfoSeconds, QStringLiteral("User Info reply Timeout = "), QString(), [this] {
             WriteDebugLine(BoundsCheck, QStringLiteral("Timed out waiting for User Info Reply %1").arg(m_nextUser));
             if (countdowns().mayRetry(m_userInfoWait)) {
                 countdowns().addRetry(m_userInfoWait);
                 WriteDebugLine(General, QStringLiteral("Re-sending (%1) UserInfoRequest %2")
                                             .arg(countdowns().retryCount(m_userInfoWait))
                                             .arg(m_nextUser));
                 askUser(m_nextUser);
                 return;
             }
             countdowns().disarm(m_userInfoWait);
             countdowns().resetRetries(m_userInfoWait);
             setBusy(false);
             Q_EMIT info(tr("Timed out building user list"));
         }});
    // A timed-out rights update is resent only while an update is in flight (m_updating >= 0).
    // Giving up abandons the save and leaves the remaining rows marked pending.
    m_rightsWait = c.add({RightsSeconds, QStringLiteral("Update access rights reply Timeout = "),
                          QStringLiteral("Timed out waiting for Access Rights Reply"), [this] {
                              if (countdowns().mayRetry(m_rightsWait) && m_updating >= 0) {
                                  countdowns().addRetry(m_rightsWait);
                                  WriteDebugLine(General, QStringLiteral("Re-sending (%1) AccessRightsUpdate %2")
                                                              .arg(countdowns().retryCount(m_rightsWait))
                                                              .arg(m_updating));
                                  sendRights(m_updating);
                                  return;
                              }
                              countdowns().disarm(m_rightsWait);
                              countdowns().resetRetries(m_rightsWait);
                              m_updating = -1;
                              setBusy(false);
                              Q_EMIT info(tr("Timed out updating access rights"));
                          }});
    // Builds one timeout handler for add, delete and password from pointers to the wait id and
    // pending flag. It does not retry: it clears the flag and busy, reports, and reloads the list
    // so the window shows what the unit holds.
    const auto change = [this](RequestCountdowns::KindId AdminSession::*wait, bool AdminSession::*pending,
                               const QString& text) {
        return [this, wait, pending, text] {
            countdowns().disarm(this->*wait);
            this->*pending = false;
            // The password wait is also armed by changeOwnPassword, so its expiry clears the
            // own-password flag too; otherwise a late own-password reply would still be accepted.
            if (pending == &AdminSession::m_passwordPending)
                m_ownPasswordPending = false;
            setBusy(false);
            Q_EMIT info(text);
            refresh();
        };
    };
    m_addWait = c.add(
        {ChangeSeconds, QStringLiteral("Add New User Timeout = "),
         QStringLiteral("Timed out waiting for add user reply"),
         change(&AdminSession::m_addWait, &AdminSession::m_addPending, tr("Timed out waiting new user to be added"))});
    m_deleteWait = c.add({ChangeSeconds, QStringLiteral("Delete User Timeout = "),
                          QStringLiteral("Timed out waiting for delete user reply"),
                          change(&AdminSession::m_deleteWait, &AdminSession::m_deletePending,
                                 tr("Timed out waiting for user to be deleted"))});
    m_passwordWait = c.add({ChangeSeconds, QStringLiteral("Password change Timeout = "),
                            QStringLiteral("Timed out waiting for password change reply"),
                            change(&AdminSession::m_passwordWait, &AdminSession::m_passwordPending,
                                   tr("Timed out waiting for password change"))});
}

// The sender may be null, and every caller in this file checks for that before sending.
ControlRequestSender* AdminSession::sender(const char* name) const
{
    return session().requestSender(name);
}

quint32 AdminSession::channelId() const
{
    return facts().channelId;
}

// Passwords are sent only in this encoded form, made from the Latin-1 name and password with the
// session's key text and unit version; isOwnPassword compares with the same encoding.
QByteArray AdminSession::encode(const QString& user, const QString& password) const
{
    const SessionState& facts = SessionFeature::facts();
    return LoginDigest::EncodePassword(user.toLatin1(), password.toLatin1(), facts.keyText, facts.unitVersion);
}

bool AdminSession::anyPending() const
{
    return std::any_of(m_users.cbegin(), m_users.cend(), [](const User& u) { return u.pending; });
}

// A realm can be toggled only when the session offers it and the unit's realm count covers it.
// That count, m_realmCount, comes from the last accepted user-info reply.
std::array<bool, 12> AdminSession::availableRealms() const
{
    const SessionState& facts = SessionFeature::facts();
    std::array<bool, 12> available{};
    for (int r = 0; r < AdminRules::RealmCount; ++r)
        available[size_t(r)] = facts.offeredRights[size_t(r)] && r < m_realmCount;
    return available;
}

// Matches the logged-in name ignoring case. Returns -1 when that user is not in the list, for
// example while the list is still empty.
int AdminSession::ownIndex() const
{
    const QString own = QString::fromLatin1(facts().userName);
    for (int i = 0; i < m_users.size(); ++i) {
        if (m_users[i].name.compare(own, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Emits on every call, even when the value is unchanged, with the text the window shows while
// busy.
void AdminSession::setBusy(bool busy, const QString& waitText)
{
    m_busy = busy;
    Q_EMIT busyChanged(busy, waitText);
}

// ---- Opening and the user list ---------------------------------------------------------------------

void AdminSession::cmdAdminClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdAdminClick()"));
    // Without a connection nothing is sent, so no reply comes and no window opens.
    if (!facts().connected) {
        WriteDebugLine(General, QStringLiteral("AdminClick: Not connected - returning"));
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending admin request"));
    if (ControlRequestSender* s = sender("AdminRequest"))
        s->SendAdminRequest(session().unitAddress(), channelId());
}

// Reloading reuses the admin request. Its grant reply replaces the whole user list, which also
// drops any edits still marked pending.
void AdminSession::refresh()
{
    WriteDebugLine(General, QStringLiteral("Refreshing user list"));
    cmdAdminClick();
}

void AdminSession::MyAdminReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyAdminReplyHandler");
    const Messages::AdminReply reply = Messages::ReadAdminReply(message);
    // Denied and must-change-password replies return before showWindow, so the Setup window is not
    // opened. A status that is none of the three handled here still opens it without touching the
    // list.
    if (reply.status == Messages::AdminAccessDenied) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) + QStringLiteral("Admin Reply message received : Access Denied"));
        Q_EMIT info(tr("Access to setup denied"));
        return;
    }
    if (reply.status == Messages::AdminMustChangePassword) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) + QStringLiteral("Admin Reply message received : Change own password"));
        Q_EMIT ownPasswordOffered();
        return;
    }
    if (reply.status == Messages::AdminAccessGranted) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) +
                           QStringLiteral("Admin Reply message received : Full Access granted, Realms = %1, Users = %2")
                               .arg(reply.realmCount)
                               .arg(reply.userCount));
        // A count over MaxUsers is rejected before the list is touched, and the window is not
        // shown.
        if (reply.userCount > MaxUsers) {
            WriteDebugLine(BoundsCheck,
                           QStringLiteral("MyAdminReplyHandler : Failed to allocate space for AdminUserData"));
            return;
        }
        // The old list is replaced by userCount default rows; usersChanged lets the view show
        // these empty rows before any name arrives.
        m_users = QList<User>(qsizetype(reply.userCount));
        m_userCount = int(reply.userCount);
        m_nextUser = 0;
        setBusy(true, tr("Building user list ... Please Wait..."));
        Q_EMIT usersChanged();
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending UserInfoRequest x%1").arg(reply.userCount));
        // Each list build starts with a full allowance of retries.
        countdowns().resetRetries(m_userInfoWait);
        // With no users there is nothing to fetch, so busy is cleared at once.
        if (m_userCount == 0) {
            setBusy(false);
        } else {
            WriteDebugLine(General, QStringLiteral("Sending UserInfoRequest 0"));
            askUser(0);
        }
    }
    Q_EMIT showWindow();
}

void AdminSession::askUser(int index)
{
    // The index is stored before arming, so both the timeout retry and the reply check use it.
    m_nextUser = index;
    countdowns().arm(m_userInfoWait);
    if (ControlRequestSender* s = sender("UserInfoRequest"))
        s->SendUserInfoRequest(session().unitAddress(), channelId(), {quint32(index)});
}

void AdminSession::MyUserInfoReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyUserInfoReplyHandler");
    const Messages::UserInfoReply reply = Messages::ReadUserInfoReply(message);
    // Only the reply for the index last asked, while its countdown runs, is accepted. Stale or
    // repeated replies, such as a late answer to a retried request, are dropped.
    if (!countdowns().isArmed(m_userInfoWait) || reply.userIndex != quint32(m_nextUser) ||
        m_nextUser >= m_users.size()) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) +
                           QStringLiteral("MyUserInfoReplyHandler : Ignoring unexpected user info for user %1")
                               .arg(reply.userIndex));
        return;
    }
    const QString name = QString::fromLatin1(reply.userName);
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("MyUserInfoReplyHandler : Received user info for User(%1) : %2")
                       .arg(reply.userIndex)
                       .arg(Diagnostics::Printable(name)));
    // An error reply is dropped without disarming, so the countdown expires and the same index is
    // asked again while retries remain.
    if (reply.realmCount <= 0 || reply.realmCountError) {
        WriteDebugLine(BoundsCheck,
                       QStringLiteral("####################  User Info Error Condition ###################"));
        return;
    }
    // The realm count is capped at 12: a unit reporting 14 gives 12, and one reporting 8 leaves
    // realms 8 to 11 zero and unavailable.
    m_realmCount = qMin(reply.realmCount, qint32(AdminRules::RealmCount));
    countdowns().arm(m_userInfoWait);
    User& user = m_users[m_nextUser];
    user.name = name;
    // Words are cleared first, so realms beyond the count stay 0. Only bit 0 of each access word
    // is kept, making every word 0 or 1 as ToggleRealm expects.
    user.words = {};
    QString realms = QStringLiteral("Realm Data : ");
    for (int r = 0; r < m_realmCount; ++r) {
        user.words[size_t(r)] = reply.accessWords[size_t(r)] & 1u;
        realms += QStringLiteral("[R%1 = %2]").arg(r).arg(reply.accessWords[size_t(r)] & 1u);
    }
    WriteDebugLine(General, realms);
    // Requests are chained, with each accepted reply asking for the next index, so only one
    // user-info request is outstanding at a time.
    if (m_nextUser + 1 < m_userCount) {
        WriteDebugLine(General, QStringLiteral("Sending UserInfoRequest %1").arg(m_nextUser + 1));
        askUser(m_nextUser + 1);
        return;
    }
    // After the last user the wait is stopped and its retries reset; the window then repaints and
    // learns the operator's own Play and Event rights.
    countdowns().disarm(m_userInfoWait);
    countdowns().resetRetries(m_userInfoWait);
    setBusy(false);
    Q_EMIT usersChanged();
    applyOwnRights();
    WriteDebugLine(General, QStringLiteral("Got all UserInfo requests"));
}

// Reports false for a realm when the operator is not in the list or the realm lies beyond the
// unit's count.
void AdminSession::applyOwnRights()
{
    const int own = ownIndex();
    const auto granted = [&](int realm) {
        return own >= 0 && realm < m_realmCount && m_users[own].words[size_t(realm)] == 1;
    };
    Q_EMIT ownRightsApplied(granted(AdminRules::Play), granted(AdminRules::Event));
}

// ---- Rights ----------------------------------------------------------------------------------------

void AdminSession::toggle(int row, int realm)
{
    // Ignored while busy, so a click cannot change rows that a list build, save or change is
    // working on.
    if (row < 0 || row >= m_users.size() || m_busy)
        return;
    User& user = m_users[row];
    const bool own = row == ownIndex();
    // ToggleRealm works on a copy; the row is written back only when the realm was available.
    AdminRules::Words words = user.words;
    const AdminRules::Toggle t = AdminRules::ToggleRealm(words, realm, own, availableRealms());
    if (!t.applied)
        return;
    user.words = words;
    // Pending marks the row for saveChanges; nothing is sent to the unit yet.
    user.pending = true;
    if (t.ownExportChanged)
        Q_EMIT ownExportChanged(words[AdminRules::Export] == 1);
    Q_EMIT usersChanged();
    // Both notices reload the list, which discards this toggle and every other pending edit,
    // restoring the unit's words.
    if (t.notice == AdminRules::Notice::OwnAdminRemoved) {
        Q_EMIT longInfo({tr("Cannot remove your own admin access rights"), QString(),
                         tr("Login as a different administrator and remove"), QString()});
        refresh();
    } else if (t.notice == AdminRules::Notice::OwnWebSet) {
        Q_EMIT longInfo({tr("Web access disables admin rights"), tr("Cannot remove your own admin access rights"),
                         tr("Login as a different administrator"), tr("to enable web access for this user")});
        refresh();
    }
}

int AdminSession::nextPending(int from) const
{
    for (int i = from; i < m_users.size(); ++i) {
        if (m_users[i].pending)
            return i;
    }
    return -1;
}

void AdminSession::saveChanges()
{
    // With nothing pending, nothing is sent and busy is not touched.
    const int first = nextPending(0);
    if (first < 0)
        return;
    setBusy(true, tr("Saving ... Please Wait"));
    const auto count = std::count_if(m_users.cbegin(), m_users.cend(), [](const User& u) { return u.pending; });
    WriteDebugLine(General, QStringLiteral("No of expected Access Rights updates = %1").arg(count));
    WriteDebugLine(General,
                   QStringLiteral("Updating access rights for user: ") + Diagnostics::Printable(m_users[first].name));
    // Only the first pending row is sent here; the reply handler sends each following one.
    countdowns().resetRetries(m_rightsWait);
    sendRights(first);
}

void AdminSession::sendRights(int index)
{
    m_updating = index;
    countdowns().arm(m_rightsWait);
    Messages::UpdateAccessRightsRequest request;
    request.userName = m_users[index].name.toLatin1();
    // All of the row's words are copied into the request, not only the realm that changed.
    for (size_t i = 0; i < request.accessWords.size(); ++i)
        request.accessWords[i] = m_users[index].words[i];
    if (ControlRequestSender* s = sender("UpdateAccessRightsRequest"))
        s->SendUpdateAccessRightsRequest(session().unitAddress(), channelId(), request);
}

void AdminSession::MyUpdateAccessRightsReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyUpdateAccessRightsReplyHandler");
    const Messages::UpdateAccessRightsReply reply = Messages::ReadUpdateAccessRightsReply(message);
    const QString name = QString::fromLatin1(reply.userName);
    int index = -1;
    // The reply carries a user name rather than an index, so the row is found by name, ignoring
    // case.
    for (int i = 0; i < m_users.size() && index < 0; ++i) {
        if (m_users[i].name.compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // Only the reply for the user being updated, while the rights countdown runs, is accepted. Any
    // other reply is logged with the row found, or -1.
    if (m_updating < 0 || !countdowns().isArmed(m_rightsWait) || index < 0 ||
        m_users[m_updating].name.compare(name, Qt::CaseInsensitive) != 0) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) +
                           QStringLiteral("UpdateAccessRightsReplyHandler : Ignoring unexpected user info for line %1")
                               .arg(index));
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Received update access rights reply msg for user : ") +
                                              Diagnostics::Printable(name));
    // Every row with that name, ignoring case, is cleared, so one reply settles all of them.
    for (User& u : m_users) {
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            u.pending = false;
    }
    // Searching from row 0 finds whichever pending rows remain. When none are left, the save ends
    // with a reload so the list shows the words the unit stored.
    const int next = nextPending(0);
    if (next < 0) {
        countdowns().disarm(m_rightsWait);
        m_updating = -1;
        WriteDebugLine(General, QStringLiteral("Got all AccessRights updates"));
        setBusy(false);
        refresh();
        return;
    }
    // Each user gets its own full retry allowance.
    countdowns().resetRetries(m_rightsWait);
    WriteDebugLine(General, QStringLiteral("Sending UpdateAccessRightsRequest %1").arg(next));
    sendRights(next);
}

// ---- Add, delete, passwords ------------------------------------------------------------------------

void AdminSession::addUser(const QString& name, const QString& password, bool administrator)
{
    Messages::AddUserRequest request;
    request.userName = name.toLatin1();
    request.encodedPassword = encode(name, password);
    // A new user gets fixed words from NewUserWords, chosen only by the administrator flag.
    const AdminRules::Words words = AdminRules::NewUserWords(administrator);
    for (size_t i = 0; i < words.size(); ++i)
        request.accessWords[i] = words[i];
    setBusy(true, tr("Please Wait"));
    // The flag lets the reply handler tell an expected reply from one arriving after a timeout or
    // cancelWaits.
    m_addPending = true;
    countdowns().arm(m_addWait);
    if (ControlRequestSender* s = sender("AddUserRequest"))
        s->SendAddUserRequest(session().unitAddress(), channelId(), request);
}

void AdminSession::MyAddUserReplyHandler(const Wire::MessageView& message)
{
    Trace("MyAddUserReplyHandler");
    const quint32 result = Messages::ReadAddUserReply(message).word;
    if (!m_addPending) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("Received unsolicited / cancelled add user reply msg - ignoring"));
        return;
    }
    m_addPending = false;
    countdowns().disarm(m_addWait);
    // Any nonzero word is a refusal, and its code is only logged.
    if (result != 0) {
        WriteDebugLine(General, QStringLiteral("Add user reply received : NAK : error code = %1").arg(result));
        Q_EMIT info(tr("Failed to add new user"));
        setBusy(false);
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Received add user reply msg"));
    Q_EMIT info(tr("User added"));
    // The reload sends an admin request. Busy is cleared now and set again when the grant reply
    // starts rebuilding the list.
    refresh();
    setBusy(false);
}

QStringList AdminSession::deleteRefusal(int row) const
{
    // Returns the lines of a message explaining why the row cannot be deleted, or an empty list
    // when deletion is allowed. No row, the built-in USER and ADMIN, and the operator's own row
    // are refused.
    if (row < 0 || row >= m_users.size())
        return {tr("You must select a user")};
    const QString name = m_users[row].name;
    if (AdminRules::IsBuiltInUser(name))
        return {tr("User '%1' cannot be removed").arg(name), QString(),
                tr("To disable this user remove all access rights"), QString()};
    if (row == ownIndex())
        return {tr("Cannot delete yourself"), QString(), tr("Login as a different administrator"), QString()};
    return {};
}

void AdminSession::deleteUser(int row)
{
    // Only the row range is checked here; the refusals of deleteRefusal are not applied by this
    // method.
    if (row < 0 || row >= m_users.size())
        return;
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending delete user message"));
    setBusy(true, tr("Please Wait"));
    m_deletePending = true;
    countdowns().arm(m_deleteWait);
    if (ControlRequestSender* s = sender("DeleteUserRequest"))
        s->SendDeleteUserRequest(session().unitAddress(), channelId(), {m_users[row].name.toLatin1()});
}

void AdminSession::MyDeleteUserReplyHandler(const Wire::MessageView& message)
{
    Trace("MyDeleteUserReplyHandler");
    const quint32 result = Messages::ReadDeleteUserReply(message).word;
    if (!m_deletePending) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("Received unsolicited / delete user reply msg - ignoring"));
        return;
    }
    m_deletePending = false;
    countdowns().disarm(m_deleteWait);
    if (result != 0) {
        WriteDebugLine(General, QStringLiteral("Delete user reply received : NAK : error code = %1").arg(result));
        Q_EMIT info(tr("Failed to delete user"));
        setBusy(false);
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Received delete user reply msg"));
    Q_EMIT info(tr("User deleted"));
    refresh();
    setBusy(false);
}

void AdminSession::changePassword(int row, const QString& password, bool forceChange)
{
    if (row < 0 || row >= m_users.size())
        return;
    User& user = m_users[row];
    Messages::ChangePasswordRequest request;
    request.userName = user.name.toLatin1();
    request.encodedPassword = encode(user.name, password);
    // forceChange sets both PWD and PW Once in the row, otherwise only PW Once is cleared; the
    // flag sent is the resulting PW Once word. These word edits do not mark the row pending.
    if (forceChange) {
        user.words[AdminRules::Pwd] = 1;
        user.words[AdminRules::PwOnce] = 1;
    } else {
        user.words[AdminRules::PwOnce] = 0;
    }
    request.forceChange = user.words[AdminRules::PwOnce];
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending password change request"));
    // The row and encoded password are kept until the reply, which stores the password in the row
    // only on success.
    m_passwordRow = row;
    m_pendingPassword = request.encodedPassword;
    setBusy(true, tr("Please Wait"));
    m_passwordPending = true;
    countdowns().arm(m_passwordWait);
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("Sending change password request, user = ") + Diagnostics::Printable(user.name));
    if (ControlRequestSender* s = sender("ChangePasswordRequest"))
        s->SendChangePasswordRequest(session().unitAddress(), channelId(), request);
}

void AdminSession::MyChangePasswordReplyHandler(const Wire::MessageView& message)
{
    Trace("MyChangePasswordReplyHandler");
    const quint32 result = Messages::ReadChangePasswordReply(message).word;
    if (!m_passwordPending) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("Received unsolicited / cancelled password change / remove msg - ignoring"));
        return;
    }
    m_passwordPending = false;
    countdowns().disarm(m_passwordWait);
    if (result != 0) {
        WriteDebugLine(General,
                       QStringLiteral("Change / Remove password reply received : NAK : error code = %1").arg(result));
        Q_EMIT info(tr("Password update failed"));
        setBusy(false);
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Received password change / remove msg"));
    // The row is checked again because a reload may have replaced the list while the request was
    // outstanding.
    if (m_passwordRow >= 0 && m_passwordRow < m_users.size())
        m_users[m_passwordRow].password = m_pendingPassword;
    Q_EMIT info(tr("Password updated"));
    refresh();
    setBusy(false);
}

bool AdminSession::isOwnPassword(const QString& password) const
{
    const SessionState& facts = SessionFeature::facts();
    // After a successful own change the new encoded password is compared; before that, the one the
    // session holds. The encoded texts are compared ignoring case.
    const QByteArray stored = m_ownPasswordChanged ? m_ownPassword : facts.encodedPassword;
    return encode(QString::fromLatin1(facts.userName), password).compare(stored, Qt::CaseInsensitive) == 0;
}

void AdminSession::changeOwnPassword(const QString& newPassword)
{
    const SessionState& facts = SessionFeature::facts();
    // This shares m_passwordWait with changePassword but never sets busy, which is why a refused
    // own-password reply does not clear it.
    m_pendingOwnPassword = encode(QString::fromLatin1(facts.userName), newPassword);
    m_ownPasswordPending = true;
    countdowns().arm(m_passwordWait);
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("Sending change password request, user = ") + Diagnostics::Printable(facts.userName));
    if (ControlRequestSender* s = sender("ChangeOwnPasswordRequest"))
        s->SendChangeOwnPasswordRequest(session().unitAddress(), channelId(), {m_pendingOwnPassword});
}

void AdminSession::MyChangeOwnPasswordReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyChangeOwnPasswordReplyHandler");
    const quint32 result = Messages::ReadChangeOwnPasswordReply(message).word;
    // A reply arriving after the shared password timeout finds the flag cleared and is ignored.
    if (!m_ownPasswordPending) {
        WriteDebugLine(
            Diagnostics::Messages,
            Prefix(transport) +
                QStringLiteral("Received unsolicited / cancelled own password change / remove msg - ignoring"));
        return;
    }
    m_ownPasswordPending = false;
    countdowns().disarm(m_passwordWait);
    if (result != 0) {
        WriteDebugLine(BoundsCheck,
                       QStringLiteral("Change own password reply received : NAK : error code = %1").arg(result));
        Q_EMIT info(tr("Password update failed"));
        return;
    }
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Received password change / remove msg"));
    // Kept for isOwnPassword; the session's stored encoded password is not changed here.
    m_ownPassword = m_pendingOwnPassword;
    m_ownPasswordChanged = true;
    Q_EMIT info(tr("Password updated"));
}

void AdminSession::cancelWaits()
{
    // Stops every countdown and forgets every outstanding request, so late replies are ignored.
    // Busy is cleared only when set, avoiding a redundant busyChanged.
    for (RequestCountdowns::KindId id : {m_userInfoWait, m_rightsWait, m_addWait, m_deleteWait, m_passwordWait}) {
        countdowns().disarm(id);
        countdowns().resetRetries(id);
    }
    m_addPending = m_deletePending = m_passwordPending = m_ownPasswordPending = false;
    m_updating = -1;
    if (m_busy)
        setBusy(false);
}

// ---- E-mail and command lines ----------------------------------------------------------------------

void AdminSession::sendEmailRequest()
{
    // The answer comes back through the EmailReply handler as emailReceived.
    if (ControlRequestSender* s = sender("EmailRequest"))
        s->SendEmailRequest(session().unitAddress(), channelId());
}

void AdminSession::sendChangeEmail(const Messages::EmailSettings& settings)
{
    // The outcome comes back as emailChangeReplied, carrying the unit's result word.
    if (ControlRequestSender* s = sender("ChangeEmailRequest"))
        s->SendChangeEmailRequest(session().unitAddress(), channelId(), {settings});
}

void AdminSession::sendMci(const QString& line)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("SendMCICommand()"));
    // The line is sent as Latin-1 bytes.
    if (ControlRequestSender* s = sender("MCICommand"))
        s->SendMCICommand(session().unitAddress(), channelId(), Messages::MCICommand{line.toLatin1()});
}
