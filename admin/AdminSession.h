#pragma once

#include "admin/AdminRules.h"
#include "protocol/AdminMessages.h"
#include "session/RequestCountdowns.h"
#include "session/SessionFeature.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ControlRequestSender;
class Session;
struct SessionState;

namespace Wire {
class MessageView;
}

// The Setup window's work without its widgets: the administration request, the user list fetched one user
// at a time, the rights toggled by the realm rules and saved one user after another, adding and deleting
// users, a user's and the operator's own password change, and the e-mail record's requests. Requests go
// through the session's current control transport, replies come through the session's reply table and every
// wait is a countdown of the session's. Passwords arrive in clear from the dialogs and leave only encoded;
// none is logged.
class AdminSession : public SessionFeature
{
    Q_OBJECT

Q_SIGNALS:
    // The information dialog (one line) and the four-line one.
    void info(const QString& text);
    void longInfo(const QStringList& lines);
    // AdminReply status 0 (and any other than 1 and 2): show the Setup window.
    void showWindow();
    // AdminReply status 1: ask "Change your Password?" and then the own password dialog.
    void ownPasswordOffered();
    // The Password page's buttons: busy disables them; waitText is what the page shows meanwhile ("" none).
    void busyChanged(bool busy, const QString& waitText);
    // The user list changed (rebuilt, toggled or saved).
    void usersChanged();
    // After every complete user list: the operator's own Play and Event rights.
    void ownRightsApplied(bool play, bool event);
    // The own Export word changed with a toggle of the operator's own record.
    void ownExportChanged(bool granted);
    void emailReceived(int transport, const Messages::EmailReply& reply);
    void emailChangeReplied(int transport, quint32 result);

public:
    static constexpr int UserInfoSeconds = 11;
    static constexpr int RightsSeconds = 11;
    static constexpr int ChangeSeconds = 21;

    struct User
    {
        bool pending = false;
        QString name;
        QByteArray password; // encoded, the last one set from this window
        AdminRules::Words words{};
    };

    // Registers its replies in the session's table and its waits with its countdowns.
    explicit AdminSession(FeatureSession& session, QObject* parent = nullptr);
    explicit AdminSession(Session& session, QObject* parent = nullptr);

    using SessionFeature::facts;
    const QList<User>& users() const { return m_users; }
    int realmCount() const { return m_realmCount; }
    bool busy() const { return m_busy; }
    bool anyPending() const;
    // Whether the unit has realm r (from the connect reply's access entries).
    std::array<bool, 12> availableRealms() const;
    int ownIndex() const;

    // The Setup button.
    void cmdAdminClick();
    // Reload the user list from the unit (Abandon, Refresh List).
    void refresh();
    // A click on realm `realm` of user `row`.
    void toggle(int row, int realm);
    void saveChanges();
    // TfrmNewUser accepted.
    void addUser(const QString& name, const QString& password, bool administrator);
    // The checks before the delete confirmation: the refusal lines, empty when the user may be deleted.
    QStringList deleteRefusal(int row) const;
    void deleteUser(int row);
    // TfrmAddPassword accepted (forceChange: "Change At Next Login"); Remove Password is an empty password and no
    // force change.
    void changePassword(int row, const QString& password, bool forceChange);
    // TfrmChangePassword: whether the old password is the session's.
    bool isOwnPassword(const QString& password) const;
    void changeOwnPassword(const QString& newPassword);
    // Closing the window: every wait ends.
    void cancelWaits();

    void sendEmailRequest();
    void sendChangeEmail(const Messages::EmailSettings& settings);
    void sendMci(const QString& line);

    QByteArray encode(const QString& user, const QString& password) const;

private:
    void MyAdminReplyHandler(int transport, const Wire::MessageView& message);
    void MyUserInfoReplyHandler(int transport, const Wire::MessageView& message);
    void MyAddUserReplyHandler(const Wire::MessageView& message);
    void MyDeleteUserReplyHandler(const Wire::MessageView& message);
    void MyChangePasswordReplyHandler(const Wire::MessageView& message);
    void MyUpdateAccessRightsReplyHandler(int transport, const Wire::MessageView& message);
    void MyChangeOwnPasswordReplyHandler(int transport, const Wire::MessageView& message);
    void registerWaits();
    void setBusy(bool busy, const QString& waitText = {});
    void askUser(int index);
    void sendRights(int index);
    int nextPending(int from) const;
    void applyOwnRights();
    ControlRequestSender* sender(const char* name) const;
    quint32 channelId() const;

    QList<User> m_users;
    int m_userCount = 0;
    int m_realmCount = 0;
    int m_nextUser = 0;
    int m_updating = -1;
    bool m_busy = false;
    bool m_addPending = false;
    bool m_deletePending = false;
    bool m_passwordPending = false;
    bool m_ownPasswordPending = false;
    int m_passwordRow = -1;
    QByteArray m_pendingPassword;
    QByteArray m_pendingOwnPassword;
    QByteArray m_ownPassword; // the session's stored encoded password after an own change
    bool m_ownPasswordChanged = false;
    RequestCountdowns::KindId m_userInfoWait = -1;
    RequestCountdowns::KindId m_rightsWait = -1;
    RequestCountdowns::KindId m_addWait = -1;
    RequestCountdowns::KindId m_deleteWait = -1;
    RequestCountdowns::KindId m_passwordWait = -1;
};
