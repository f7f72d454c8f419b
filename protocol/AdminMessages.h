#pragma once

#include "protocol/MessageFields.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <array>

// Users and access rights, the own password, e-mail and dial-up settings, the configuration list and
// the session hand-over request that one viewer sends another.
namespace Messages {

// Administration status of an AdminReply.
inline constexpr quint32 AdminAccessGranted = 0;
inline constexpr quint32 AdminMustChangePassword = 1;
inline constexpr quint32 AdminAccessDenied = 2;
inline constexpr int MaxRealms = 12;
// E-mail flags.
inline constexpr quint32 EmailNightSchedule = 0x01;
inline constexpr quint32 EmailWeekendSchedule = 0x02;
inline constexpr quint32 EmailEnabled = 0x04;
inline constexpr quint32 EmailServerIsSmtp = 0x08;
inline constexpr quint32 EmailChangeMarker = 0x10; // always set in a ChangeEmailRequest
inline constexpr quint32 EmailAttachImages = 0x20;
inline constexpr quint32 EmailDialUpSupported = 0x40;
inline constexpr quint32 EmailDialUpEnabled = 0x80;
// The channel id of a session hand-over.
inline constexpr quint32 ChangeSessionChannelId = 0xFFFFFFFF;

using AdminRequest = EmptyRequest;
using EmailRequest = EmptyRequest;
// Replies that carry a result: 0 done, anything else refused.
using AddUserReply = SingleWordReply;
using DeleteUserReply = SingleWordReply;
using ChangePasswordReply = SingleWordReply;
using ChangeOwnPasswordReply = SingleWordReply;
using ChangeEmailReply = SingleWordReply;
// Only logged; the bodies are not interpreted.
using ConfigReject = SingleWordReply;

// Type 28.
struct AdminReply
{
    quint32 status = AdminAccessGranted;
    quint32 realmCount = 0;
    quint32 userCount = 0;
    friend bool operator==(const AdminReply&, const AdminReply&) = default;
};

// Type 29.
struct UserInfoRequest
{
    quint32 userIndex = 0;
    friend bool operator==(const UserInfoRequest&, const UserInfoRequest&) = default;
};

// Type 30. A realm count of 0 or less is an error: such a record must not be stored. Access words
// beyond the realm count (which is bounded by 12) are not read.
struct UserInfoReply
{
    quint32 userIndex = 0;
    qint32 realmCount = 0;
    QByteArray userName; // 32-byte field
    AccessWords accessWords{};
    bool realmCountError = false;
    friend bool operator==(const UserInfoReply&, const UserInfoReply&) = default;
};

// Type 31.
struct AddUserRequest
{
    QByteArray userName;        // 32-byte field
    QByteArray encodedPassword; // 36-byte field
    AccessWords accessWords{};
    friend bool operator==(const AddUserRequest&, const AddUserRequest&) = default;
};

// Type 33.
struct DeleteUserRequest
{
    QByteArray userName;
    friend bool operator==(const DeleteUserRequest&, const DeleteUserRequest&) = default;
};

// Type 35. Clearing a password sends the encoding of an empty password with flag 0.
struct ChangePasswordRequest
{
    QByteArray userName;
    QByteArray encodedPassword;
    quint32 forceChange = 0;
    friend bool operator==(const ChangePasswordRequest&, const ChangePasswordRequest&) = default;
};

// Type 37.
struct UpdateAccessRightsRequest
{
    QByteArray userName;
    AccessWords accessWords{};
    friend bool operator==(const UpdateAccessRightsRequest&, const UpdateAccessRightsRequest&) = default;
};

// Type 38.
struct UpdateAccessRightsReply
{
    quint32 result = 0;
    QByteArray userName;
    friend bool operator==(const UpdateAccessRightsReply&, const UpdateAccessRightsReply&) = default;
};

// Type 40.
struct ChangeOwnPasswordRequest
{
    QByteArray encodedPassword;
    friend bool operator==(const ChangeOwnPasswordRequest&, const ChangeOwnPasswordRequest&) = default;
};

// The e-mail and dial-up notification settings carried by EmailReply and ChangeEmailRequest.
struct EmailSettings
{
    quint32 flags = 0;
    std::array<quint8, 4> serverAddress{}; // first byte first, as on the wire
    ScheduleMasks alarmMasks{};
    ScheduleMasks activityMasks{};
    ScheduleMasks cameraFailMasks{};
    ScheduleMasks systemEventFlags{};
    QByteArray recipients; // 512-byte field
    quint32 pollingInterval = 0;
    quint32 embargoInterval = 0;
    QByteArray ispNumber;   // 40
    QByteArray localNumber; // 40
    QByteArray ispLogon;    // 80
    QByteArray ispPassword; // 40
    QByteArray modemInit;   // 40
    ScheduleMasks keywordMasks{};
    QByteArray senderAddress; // 80; carried from version 3 on
    friend bool operator==(const EmailSettings&, const EmailSettings&) = default;
};

// Type 43. The sender address is read only from version 3 on.
struct EmailReply
{
    quint32 version = 3;
    quint32 result = 0;
    EmailSettings settings;
    friend bool operator==(const EmailReply&, const EmailReply&) = default;
};

// Type 44, version 3. The builder always sets EmailChangeMarker in the flags.
struct ChangeEmailRequest
{
    EmailSettings settings;
    friend bool operator==(const ChangeEmailRequest&, const ChangeEmailRequest&) = default;
};

// Type 46, sent by one viewer to another on the loopback address with ChangeSessionChannelId. Its
// integers are in the sending host's byte order and are never converted.
namespace ChangeSessionField {
inline constexpr int Address = 28;
inline constexpr int Camera = 60;
inline constexpr int Mode = 64;
inline constexpr int GotoTime = 68;
inline constexpr int GotoDate = 84;
inline constexpr int Reserved = 100;
inline constexpr int UserName = 104;
inline constexpr int Password = 136;
inline constexpr int CustomCaption = 168;
inline constexpr int CustomAction = 200;
inline constexpr int WideText = 32; // address, user name, password, custom caption and action
inline constexpr int GotoText = 16; // go-to time and date
} // namespace ChangeSessionField
struct ChangeSessionRequest
{
    QByteArray unitAddress; // 32
    quint32 camera = 0;
    qint32 mode = 0;     // 0..2 live at that resolution, or ConnectModes::RequestPlay, RequestGoto, RequestAdmin
    QByteArray goToTime; // 16, "hh:mm:ss"
    QByteArray goToDate; // 16, "dd/mm/yy"
    quint32 unusedWord = 0;
    QByteArray userName;      // 32
    QByteArray password;      // 32
    QByteArray customCaption; // 32
    QByteArray customAction;  // 32
    friend bool operator==(const ChangeSessionRequest&, const ChangeSessionRequest&) = default;
};

// Type 75: only logged; the six converted words are kept.
struct ConfigDataReply
{
    std::array<quint32, 6> words{};
    friend bool operator==(const ConfigDataReply&, const ConfigDataReply&) = default;
};

QByteArray BuildAdminRequest(quint32 channelId, const AdminRequest& body);
AdminRequest ReadAdminRequest(const Wire::MessageView& view);
QByteArray BuildAdminReply(quint32 channelId, const AdminReply& body);
AdminReply ReadAdminReply(const Wire::MessageView& view);
QByteArray BuildUserInfoRequest(quint32 channelId, const UserInfoRequest& body);
UserInfoRequest ReadUserInfoRequest(const Wire::MessageView& view);
QByteArray BuildUserInfoReply(quint32 channelId, const UserInfoReply& body);
UserInfoReply ReadUserInfoReply(const Wire::MessageView& view);
QByteArray BuildAddUserRequest(quint32 channelId, const AddUserRequest& body);
AddUserRequest ReadAddUserRequest(const Wire::MessageView& view);
QByteArray BuildAddUserReply(quint32 channelId, const AddUserReply& body);
AddUserReply ReadAddUserReply(const Wire::MessageView& view);
QByteArray BuildDeleteUserRequest(quint32 channelId, const DeleteUserRequest& body);
DeleteUserRequest ReadDeleteUserRequest(const Wire::MessageView& view);
QByteArray BuildDeleteUserReply(quint32 channelId, const DeleteUserReply& body);
DeleteUserReply ReadDeleteUserReply(const Wire::MessageView& view);
QByteArray BuildChangePasswordRequest(quint32 channelId, const ChangePasswordRequest& body);
ChangePasswordRequest ReadChangePasswordRequest(const Wire::MessageView& view);
QByteArray BuildChangePasswordReply(quint32 channelId, const ChangePasswordReply& body);
ChangePasswordReply ReadChangePasswordReply(const Wire::MessageView& view);
QByteArray BuildUpdateAccessRightsRequest(quint32 channelId, const UpdateAccessRightsRequest& body);
UpdateAccessRightsRequest ReadUpdateAccessRightsRequest(const Wire::MessageView& view);
QByteArray BuildUpdateAccessRightsReply(quint32 channelId, const UpdateAccessRightsReply& body);
UpdateAccessRightsReply ReadUpdateAccessRightsReply(const Wire::MessageView& view);
QByteArray BuildChangeOwnPasswordRequest(quint32 channelId, const ChangeOwnPasswordRequest& body);
ChangeOwnPasswordRequest ReadChangeOwnPasswordRequest(const Wire::MessageView& view);
QByteArray BuildChangeOwnPasswordReply(quint32 channelId, const ChangeOwnPasswordReply& body);
ChangeOwnPasswordReply ReadChangeOwnPasswordReply(const Wire::MessageView& view);
QByteArray BuildEmailRequest(quint32 channelId, const EmailRequest& body);
EmailRequest ReadEmailRequest(const Wire::MessageView& view);
QByteArray BuildEmailReply(quint32 channelId, const EmailReply& body);
EmailReply ReadEmailReply(const Wire::MessageView& view);
QByteArray BuildChangeEmailRequest(quint32 channelId, const ChangeEmailRequest& body);
ChangeEmailRequest ReadChangeEmailRequest(const Wire::MessageView& view);
QByteArray BuildChangeEmailReply(quint32 channelId, const ChangeEmailReply& body);
ChangeEmailReply ReadChangeEmailReply(const Wire::MessageView& view);
QByteArray BuildChangeSessionRequest(quint32 channelId, const ChangeSessionRequest& body);
ChangeSessionRequest ReadChangeSessionRequest(const Wire::MessageView& view);
QByteArray BuildConfigReject(quint32 channelId, const ConfigReject& body);
ConfigReject ReadConfigReject(const Wire::MessageView& view);
QByteArray BuildConfigDataReply(quint32 channelId, const ConfigDataReply& body);
ConfigDataReply ReadConfigDataReply(const Wire::MessageView& view);

} // namespace Messages
