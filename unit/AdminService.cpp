/*
 * Answers a unit's administration requests: user accounts, access rights, passwords and alarm
 * e-mail settings, each arriving as a ControlRequest and answered through ControlService with a
 * result code. The constructor builds default e-mail settings, possibly an installer's record when
 * recipients are given, then load() overrides users, e-mail and unit naming from the admin section
 * of the state file before the handlers are registered. Afterwards every change signalled by the
 * user store or the unit state, and every accepted e-mail change, rewrites the whole section
 * through save(); m_loading stops a save from writing a half-loaded section.
 */
#include "unit/AdminService.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageType.h"
#include "unit/ControlRequest.h"
#include "unit/ControlService.h"
#include "unit/StateFile.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/UserStore.h"
#include "unit/VideoSession.h"

#include <QJsonArray>

namespace {

const QString Section = QStringLiteral("admin");
constexpr int PwdRight = 5;
constexpr quint32 Refused = quint32(UserStore::Result::Refused);

// Twelve rights as a string of '1' and '0'; any value other than 1 becomes '0', so {1, 0, 2, ...}
// gives "100...", and such values do not survive a save and load.
QString RightsText(const std::array<quint32, 12>& rights)
{
    QString text;
    for (quint32 r : rights)
        text += r == 1 ? u'1' : u'0';
    return text;
}

// The reverse of RightsText: characters past 12 are ignored, missing ones leave the right 0, and
// anything but '1' reads as 0.
std::array<quint32, 12> RightsFrom(const QString& text)
{
    std::array<quint32, 12> rights{};
    for (qsizetype i = 0; i < qMin<qsizetype>(text.size(), 12); ++i)
        rights[size_t(i)] = text[i] == u'1' ? 1 : 0;
    return rights;
}

// The record an installer leaves on a unit that mails its alarms: the mail server found through DNS (the
// machine's own resolver), pictures attached, and a selection for each of the day, the night and the
// weekend, so that every page of the viewer's e-mail settings has something to show.
Messages::EmailSettings InstalledEmail(const QStringList& recipients, const QByteArray& unitName, quint32 cameraMask)
{
    Messages::EmailSettings email;
    email.flags = Messages::EmailEnabled | Messages::EmailNightSchedule | Messages::EmailWeekendSchedule |
                  Messages::EmailAttachImages;
    email.serverAddress = {127, 0, 0, 53};
    constexpr quint32 PowerUp = 0x1, GlobalAlarm = 0x2, PanicAlarm = 0x4;
    for (size_t period = 1; period <= 3; ++period) {
        email.alarmMasks[period] = cameraMask;
        email.cameraFailMasks[period] = cameraMask;
        email.systemEventFlags[period] = PowerUp | GlobalAlarm | PanicAlarm;
    }
    // Movement by day is the business of the day; out of hours it is worth a mail.
    email.activityMasks[2] = cameraMask;
    email.activityMasks[3] = cameraMask;
    email.recipients = recipients.join(u';').toLatin1();
    email.pollingInterval = 10;
    email.embargoInterval = 60;
    // The unit's name as a mail domain: letters, digits, dots and hyphens only.
    QByteArray domain = unitName.toLower().left(70);
    for (char& c : domain)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            c = '-';
    email.senderAddress = "unit@" + (domain.isEmpty() ? QByteArray("unit") : domain);
    return email;
}

} // namespace

// Defaults first, then the installer's record when recipients are configured, then load(), so a
// saved section wins over both.
AdminService::AdminService(UnitContext& unit, ControlService& control, QObject* parent)
    : QObject(parent), m_unit(unit), m_control(control)
{
    m_email.pollingInterval = 10;
    m_email.embargoInterval = 60;
    if (!m_unit.options->emailRecipients.isEmpty())
        m_email = InstalledEmail(m_unit.options->emailRecipients, m_unit.state->name(), m_unit.state->cameraMask());
    load();

    using T = MessageType;
    // UserInfo and Email pass AdminRight here and their handlers check nothing more; the rest pass
    // -1 and each handler decides from isAdmin, or the PWD right for own passwords.
    const auto on = [this](T type, quint32 maximumVersion, int right,
                           void (AdminService::*handler)(const ControlRequest&)) {
        m_requests.add(TypeNumber(type), {maximumVersion, true, false, right}, handler);
    };
    on(T::AdminRequest, 1, -1, &AdminService::handleAdmin);
    on(T::UserInfoRequest, 1, AdminRight, &AdminService::handleUserInfo);
    on(T::AddUserRequest, 1, -1, &AdminService::handleAddUser);
    on(T::DeleteUserRequest, 1, -1, &AdminService::handleDeleteUser);
    on(T::ChangePasswordRequest, 1, -1, &AdminService::handleChangePassword);
    on(T::UpdateAccessRightsRequest, 1, -1, &AdminService::handleUpdateRights);
    on(T::ChangeOwnPasswordRequest, 1, -1, &AdminService::handleChangeOwnPassword);
    on(T::EmailRequest, 1, AdminRight, &AdminService::handleEmail);
    // Only the e-mail change accepts message version up to 3; every other request is registered
    // for version 1.
    on(T::ChangeEmailRequest, 3, -1, &AdminService::handleChangeEmail);

    // Connected after load(), so applying the loaded section does not trigger saves; every later
    // change rewrites the whole section.
    connect(m_unit.users, &UserStore::changed, this, &AdminService::save);
    connect(m_unit.state, &UnitState::changed, this, &AdminService::save);
}

// False when the request has no session, so requests without a login are refused by every handler
// that relies on it.
bool AdminService::isAdmin(const ControlRequest& request) const
{
    return request.session && request.session->hasRight(AdminRight);
}

void AdminService::log(const ControlRequest& request, const QString& what) const
{
    // Names only: passwords, encoded or not, never reach a log line.
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: admin: user \"%2\": %3")
                       .arg(m_unit.addressText,
                            Diagnostics::Printable(request.session ? request.session->userName() : QByteArray()),
                            what));
}

// Status follows the caller: an administrator still flagged to change the password gets
// MustChangePassword, others with Admin get AccessGranted; PWD alone gets MustChangePassword,
// anyone else AccessDenied.
void AdminService::handleAdmin(const ControlRequest& request)
{
    Messages::AdminReply reply;
    reply.realmCount = Messages::MaxRealms;
    reply.userCount = quint32(m_unit.users->size());
    const UserStore::User* user = request.session ? m_unit.users->find(request.session->userName()) : nullptr;
    // A user who may only keep a password (PWD without Admin) is offered the own password change.
    if (isAdmin(request))
        reply.status =
            user && user->mustChangePassword ? Messages::AdminMustChangePassword : Messages::AdminAccessGranted;
    else if (request.session && request.session->hasRight(PwdRight))
        reply.status = Messages::AdminMustChangePassword;
    else
        reply.status = Messages::AdminAccessDenied;
    log(request, QStringLiteral("administration status %1").arg(reply.status));
    m_control.reply(request, Messages::BuildAdminReply(request.message.header().channelId, reply));
}

void AdminService::handleUserInfo(const ControlRequest& request)
{
    // The index is unsigned, so any value from the user count upward, however large, fails as
    // Unknown instead of reading past the list.
    const quint32 index = Messages::ReadUserInfoRequest(request.message).userIndex;
    const auto& users = m_unit.users->users();
    if (index >= quint32(users.size())) {
        log(request, QStringLiteral("no user %1").arg(index));
        m_control.fail(request, ControlService::Unknown);
        return;
    }
    const UserStore::User& user = users[qsizetype(index)];
    Messages::UserInfoReply reply;
    reply.userIndex = index;
    reply.realmCount = Messages::MaxRealms;
    reply.userName = user.name;
    for (size_t i = 0; i < user.rights.size(); ++i)
        reply.accessWords[i] = user.rights[i];
    m_control.reply(request, Messages::BuildUserInfoReply(request.message.header().channelId, reply));
}

void AdminService::handleAddUser(const ControlRequest& request)
{
    const Messages::AddUserRequest add = Messages::ReadAddUserRequest(request.message);
    // The rights are copied before the admin check so a refused request is still logged with what
    // was asked.
    std::array<quint32, 12> rights{};
    for (size_t i = 0; i < rights.size(); ++i)
        rights[i] = add.accessWords[i];
    const quint32 result =
        isAdmin(request) ? quint32(m_unit.users->addEncoded(add.userName, add.encodedPassword, rights)) : Refused;
    log(request, QStringLiteral("add user \"%1\" rights %2: result %3")
                     .arg(Diagnostics::Printable(add.userName), RightsText(rights))
                     .arg(result));
    m_control.reply(request, Messages::BuildAddUserReply(request.message.header().channelId, {result}));
}

void AdminService::handleDeleteUser(const ControlRequest& request)
{
    const QByteArray name = Messages::ReadDeleteUserRequest(request.message).userName;
    quint32 result = Refused;
    if (isAdmin(request)) {
        // Nobody deletes the account they are logged in with.
        const bool self = name.compare(request.session->userName(), Qt::CaseInsensitive) == 0;
        result = self && !UserStore::IsBuiltIn(name) ? Refused : quint32(m_unit.users->remove(name));
    }
    log(request, QStringLiteral("delete user \"%1\": result %2").arg(Diagnostics::Printable(name)).arg(result));
    m_control.reply(request, Messages::BuildDeleteUserReply(request.message.header().channelId, {result}));
}

void AdminService::handleChangePassword(const ControlRequest& request)
{
    const Messages::ChangePasswordRequest change = Messages::ReadChangePasswordRequest(request.message);
    const quint32 result =
        isAdmin(request)
            ? quint32(m_unit.users->setPassword(change.userName, change.encodedPassword, change.forceChange == 1))
            : Refused;
    log(request, QStringLiteral("password of \"%1\" changed (force change %2): result %3")
                     .arg(Diagnostics::Printable(change.userName))
                     .arg(change.forceChange)
                     .arg(result));
    m_control.reply(request, Messages::BuildChangePasswordReply(request.message.header().channelId, {result}));
}

void AdminService::handleUpdateRights(const ControlRequest& request)
{
    const Messages::UpdateAccessRightsRequest update = Messages::ReadUpdateAccessRightsRequest(request.message);
    std::array<quint32, 12> rights{};
    for (size_t i = 0; i < rights.size(); ++i)
        rights[i] = update.accessWords[i];
    const quint32 result = isAdmin(request) ? quint32(m_unit.users->setRights(update.userName, rights)) : Refused;
    log(request, QStringLiteral("rights of \"%1\" set to %2: result %3")
                     .arg(Diagnostics::Printable(update.userName), RightsText(rights))
                     .arg(result));
    m_control.reply(
        request, Messages::BuildUpdateAccessRightsReply(request.message.header().channelId, {result, update.userName}));
}

void AdminService::handleChangeOwnPassword(const ControlRequest& request)
{
    const QByteArray encoded = Messages::ReadChangeOwnPasswordRequest(request.message).encodedPassword;
    const QByteArray name = request.session->userName();
    // Stays NoSuchUser when the session has no user name; a store that rejects the encoded
    // password gives BadInput, success gives 0.
    quint32 result = quint32(UserStore::Result::NoSuchUser);
    if (!isAdmin(request) && !request.session->hasRight(PwdRight))
        result = Refused;
    else if (!name.isEmpty())
        result = m_unit.users->setEncodedPassword(name, encoded) ? 0u : quint32(UserStore::Result::BadInput);
    log(request, QStringLiteral("own password changed: result %1").arg(result));
    m_control.reply(request, Messages::BuildChangeOwnPasswordReply(request.message.header().channelId, {result}));
}

void AdminService::handleEmail(const ControlRequest& request)
{
    Messages::EmailReply reply;
    reply.version = 3;
    reply.settings = m_email;
    // The stored marker and dial-up bits are cleared and the dial-up bit is set again from the
    // unit's identity, so the reply reflects the unit and not what a viewer last wrote.
    reply.settings.flags &= ~(Messages::EmailChangeMarker | Messages::EmailDialUpSupported);
    if (DialUpSupported(m_unit.state->identity()))
        reply.settings.flags |= Messages::EmailDialUpSupported;
    m_control.reply(request, Messages::BuildEmailReply(request.message.header().channelId, reply));
}

void AdminService::handleChangeEmail(const ControlRequest& request)
{
    quint32 result = Refused;
    if (isAdmin(request)) {
        m_email = Messages::ReadChangeEmailRequest(request.message).settings;
        result = 0;
        // Called directly because an e-mail change emits none of the signals save() is connected
        // to.
        save();
    }
    log(request, QStringLiteral("e-mail settings changed: result %1").arg(result));
    m_control.reply(request, Messages::BuildChangeEmailReply(request.message.header().channelId, {result}));
}

void AdminService::load()
{
    const QString path = m_unit.options->statePath;
    // A missing or empty section leaves users, e-mail and naming as the constructor set them.
    const QJsonObject section = StateFile::ReadSection(path, m_unit.state->index(), Section);
    if (section.isEmpty())
        return;
    m_loading = true;
    const QJsonArray users = section.value(QStringLiteral("users")).toArray();
    // An empty users array keeps the current store instead of replacing it with nobody.
    if (!users.isEmpty()) {
        QList<UserStore::User> list;
        for (const QJsonValue& v : users) {
            const QJsonObject o = v.toObject();
            UserStore::User u;
            u.name = o.value(QStringLiteral("name")).toString().toLatin1().left(31);
            u.encodedPassword = o.value(QStringLiteral("password")).toString().toLatin1();
            u.rights = RightsFrom(o.value(QStringLiteral("rights")).toString());
            u.mustChangePassword = o.value(QStringLiteral("mustChange")).toBool();
            // Entries without a name or with a password that is not digest text are dropped, as is
            // anything beyond 1000 users; names are cut to 31 bytes.
            if (!u.name.isEmpty() && UserStore::IsDigestText(u.encodedPassword) && list.size() < 1000)
                list << u;
        }
        m_unit.users->replaceAll(list);
    }
    const QByteArray email = QByteArray::fromBase64(section.value(QStringLiteral("email")).toString().toLatin1());
    // The e-mail blob is the base64 of a change-email message written by save(); only a blob of
    // exactly this length is parsed, anything else keeps the current settings.
    if (email.size() == 956) {
        const Wire::MessageView view(email, Wire::ByteOrder::Wire);
        m_email = Messages::ReadChangeEmailRequest(view).settings;
    }
    UnitState& state = *m_unit.state;
    const QJsonObject unit = section.value(QStringLiteral("unit")).toObject();
    if (unit.contains(QStringLiteral("name")))
        state.setName(unit.value(QStringLiteral("name")).toString().toLatin1());
    if (unit.contains(QStringLiteral("relayCaption")))
        state.setRelayCaption(unit.value(QStringLiteral("relayCaption")).toString().toLatin1());
    const QJsonArray titles = unit.value(QStringLiteral("titles")).toArray();
    // Titles are applied to cameras 1 onward, at most MaxCameras of them; extra entries are
    // ignored and missing ones leave titles as they are.
    for (int i = 0; i < qMin(int(titles.size()), UnitState::MaxCameras); ++i)
        state.setTitle(i + 1, titles[i].toString().toLatin1());
    m_loading = false;
}

void AdminService::save()
{
    const QString path = m_unit.options->statePath;
    // Nothing is written without a state path, or while load() is applying the section.
    if (path.isEmpty() || m_loading)
        return;
    QJsonObject section;
    QJsonArray users;
    for (const UserStore::User& u : m_unit.users->users()) {
        users.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(u.name)},
                                 {QStringLiteral("password"), QString::fromLatin1(u.encodedPassword)},
                                 {QStringLiteral("rights"), RightsText(u.rights)},
                                 {QStringLiteral("mustChange"), u.mustChangePassword}});
    }
    section.insert(QStringLiteral("users"), users);
    // The settings are stored as a whole change-email message on channel 0, so load() can read
    // them back with the same parser a viewer's request uses.
    section.insert(QStringLiteral("email"),
                   QString::fromLatin1(Messages::BuildChangeEmailRequest(0, {m_email}).toBase64()));
    const UnitState& state = *m_unit.state;
    QJsonArray titles;
    for (int camera = 1; camera <= state.cameraCount(); ++camera)
        titles.append(QString::fromLatin1(state.title(camera)));
    section.insert(QStringLiteral("unit"),
                   QJsonObject{{QStringLiteral("name"), QString::fromLatin1(state.name())},
                               {QStringLiteral("relayCaption"), QString::fromLatin1(state.relayCaption())},
                               {QStringLiteral("titles"), titles}});
    QString error;
    // A failed write is only logged; the unit carries on with its settings in memory.
    if (!StateFile::WriteSection(path, state.index(), Section, section, &error))
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("vidora-unit %1: state file %2 not written: %3").arg(m_unit.addressText, path, error));
}
