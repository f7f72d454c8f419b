/*
 * Packs and unpacks the administration messages. Each Build function starts a StandardWriter for
 * its message type and channel, writes the body at fixed byte offsets from 28 on, and returns the
 * bytes. Each Read function takes the same offsets back from a MessageView. The e-mail settings
 * record is shared by EmailReply and ChangeEmailRequest through one writer and one reader pair at
 * different base offsets. The header version decides whether the sender address is read. The
 * session hand-over alone keeps its integers in host order.
 */
#include "protocol/AdminMessages.h"

#include "protocol/MessageType.h"

#include <algorithm>

namespace Messages {

namespace {

using Wire::MessageView;
using Wire::MessageWriter;

// Where the settings record starts in a reply (behind the result word) and in a change request.
constexpr qsizetype ReplyRecord = 32;
// A change request has no result word, so its record starts at 28, where a reply's starts at 32
// (28 plus the 4-byte result). The sender address, for example, lies at 32 + 848 = 880 in a reply
// and at 28 + 848 = 876 in a request.
constexpr qsizetype RequestRecord = 28;
// Messages whose header version is below this carry no sender address. BuildChangeEmailRequest
// always sends this version.
constexpr quint32 SenderAddressVersion = 3;

// The body is one 32-bit word at 28. It serves the result replies and ConfigReject.
QByteArray BuildSingleWord(MessageType type, quint32 channelId, quint32 word)
{
    return StandardWriter(type, channelId).u32(28, word).take();
}

// extraFlags is ORed into the flags, so a change request can add its marker without altering the
// caller's settings. The four mask groups are 16 bytes apart (4 words each), at 8, 24, 40 and 56.
void WriteEmailSettings(MessageWriter& writer, qsizetype base, const EmailSettings& settings, quint32 extraFlags)
{
    writer.u32(base, settings.flags | extraFlags);
    // The server address goes out byte by byte, so the wire order is the array order whatever the
    // word byte order.
    for (size_t i = 0; i < settings.serverAddress.size(); ++i)
        writer.u8(base + 4 + qsizetype(i), settings.serverAddress[i]);
    WriteWords(writer, base + 8, settings.alarmMasks);
    WriteWords(writer, base + 24, settings.activityMasks);
    WriteWords(writer, base + 40, settings.cameraFailMasks);
    WriteWords(writer, base + 56, settings.systemEventFlags);
    // Each text has a fixed width. The recipients take 72..583, so the two intervals follow at 584
    // and 588, and the dial-up texts end at 831, just before the keyword masks.
    writer.text(base + 72, 512, settings.recipients)
        .u32(base + 584, settings.pollingInterval)
        .u32(base + 588, settings.embargoInterval)
        .text(base + 592, 40, settings.ispNumber)
        .text(base + 632, 40, settings.localNumber)
        .text(base + 672, 80, settings.ispLogon)
        .text(base + 752, 40, settings.ispPassword)
        .text(base + 792, 40, settings.modemInit);
    WriteWords(writer, base + 832, settings.keywordMasks);
    // The sender address is always written, even when the header version is below 3. A reader of
    // such a version then ignores it.
    writer.text(base + 848, 80, settings.senderAddress);
}

// Reads the record written by WriteEmailSettings from the same base. Flags come back as sent,
// marker bit included.
EmailSettings ReadEmailSettings(const MessageView& view, qsizetype base)
{
    EmailSettings settings;
    settings.flags = view.u32(base);
    for (size_t i = 0; i < settings.serverAddress.size(); ++i)
        settings.serverAddress[i] = view.u8(base + 4 + qsizetype(i));
    settings.alarmMasks = ReadWords<4>(view, base + 8);
    settings.activityMasks = ReadWords<4>(view, base + 24);
    settings.cameraFailMasks = ReadWords<4>(view, base + 40);
    settings.systemEventFlags = ReadWords<4>(view, base + 56);
    settings.recipients = view.text(base + 72, 512);
    settings.pollingInterval = view.u32(base + 584);
    settings.embargoInterval = view.u32(base + 588);
    settings.ispNumber = view.text(base + 592, 40);
    settings.localNumber = view.text(base + 632, 40);
    settings.ispLogon = view.text(base + 672, 80);
    settings.ispPassword = view.text(base + 752, 40);
    settings.modemInit = view.text(base + 792, 40);
    settings.keywordMasks = ReadWords<4>(view, base + 832);
    // In an older version the record ends before base + 848, so the sender address stays empty
    // rather than being read from bytes that belong to nothing.
    if (view.header().version >= SenderAddressVersion)
        settings.senderAddress = view.text(base + 848, 80);
    return settings;
}

} // namespace

// The request is the header alone, and the reader returns an empty body.
QByteArray BuildAdminRequest(quint32 channelId, const AdminRequest&)
{
    return StandardWriter(MessageType::AdminRequest, channelId).take();
}

AdminRequest ReadAdminRequest(const MessageView&)
{
    return {};
}

QByteArray BuildAdminReply(quint32 channelId, const AdminReply& body)
{
    return StandardWriter(MessageType::AdminReply, channelId)
        .u32(28, body.status)
        .u32(32, body.realmCount)
        .u32(36, body.userCount)
        .take();
}

// The three words follow AdminReply's member order: status, realm count, user count.
AdminReply ReadAdminReply(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.u32(36)};
}

QByteArray BuildUserInfoRequest(quint32 channelId, const UserInfoRequest& body)
{
    return BuildSingleWord(MessageType::UserInfoRequest, channelId, body.userIndex);
}

UserInfoRequest ReadUserInfoRequest(const MessageView& view)
{
    return {view.u32(28)};
}

// Layout: user index at 28, signed realm count at 32, 32-byte name at 36..67, access words from
// 68. Every access word is written, whatever the realm count.
QByteArray BuildUserInfoReply(quint32 channelId, const UserInfoReply& body)
{
    MessageWriter writer = StandardWriter(MessageType::UserInfoReply, channelId);
    writer.u32(28, body.userIndex).i32(32, body.realmCount).text(36, 32, body.userName);
    WriteWords(writer, 68, body.accessWords);
    return writer.take();
}

UserInfoReply ReadUserInfoReply(const MessageView& view)
{
    UserInfoReply body;
    body.userIndex = view.u32(28);
    body.realmCount = view.i32(32);
    body.userName = view.text(36, 32);
    // A count of 0 or less returns early with realmCountError set. The access words keep their
    // defaults, and the record must not be stored.
    if (body.realmCount <= 0) {
        body.realmCountError = true;
        return body;
    }
    // The count is bounded by MaxRealms before reading. With 20, only 12 words are read and
    // realmCount becomes 12. With 3, only the first 3 words are read and the rest stay zero.
    body.realmCount = std::min(body.realmCount, MaxRealms);
    body.accessWords = ReadWords<12>(view, 68, quint64(body.realmCount));
    return body;
}

// The user name takes 28..59 and the encoded password 60..95. The access words follow from 96.
QByteArray BuildAddUserRequest(quint32 channelId, const AddUserRequest& body)
{
    MessageWriter writer = StandardWriter(MessageType::AddUserRequest, channelId);
    writer.text(28, 32, body.userName).text(60, 36, body.encodedPassword).u32(92, 0);
    WriteWords(writer, 96, body.accessWords);
    return writer.take();
}

AddUserRequest ReadAddUserRequest(const MessageView& view)
{
    return {view.text(28, 32), view.text(60, 36), ReadWords<12>(view, 96)};
}

QByteArray BuildAddUserReply(quint32 channelId, const AddUserReply& body)
{
    return BuildSingleWord(MessageType::AddUserReply, channelId, body.word);
}

AddUserReply ReadAddUserReply(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildDeleteUserRequest(quint32 channelId, const DeleteUserRequest& body)
{
    return StandardWriter(MessageType::DeleteUserRequest, channelId).text(28, 32, body.userName).take();
}

DeleteUserRequest ReadDeleteUserRequest(const MessageView& view)
{
    return {view.text(28, 32)};
}

QByteArray BuildDeleteUserReply(quint32 channelId, const DeleteUserReply& body)
{
    return BuildSingleWord(MessageType::DeleteUserReply, channelId, body.word);
}

DeleteUserReply ReadDeleteUserReply(const MessageView& view)
{
    return {view.u32(28)};
}

// The force flag sits at 96, directly behind the 36-byte encoded password that starts at 60.
QByteArray BuildChangePasswordRequest(quint32 channelId, const ChangePasswordRequest& body)
{
    return StandardWriter(MessageType::ChangePasswordRequest, channelId)
        .text(28, 32, body.userName)
        .text(60, 36, body.encodedPassword)
        .u32(96, body.forceChange)
        .take();
}

ChangePasswordRequest ReadChangePasswordRequest(const MessageView& view)
{
    return {view.text(28, 32), view.text(60, 36), view.u32(96)};
}

QByteArray BuildChangePasswordReply(quint32 channelId, const ChangePasswordReply& body)
{
    return BuildSingleWord(MessageType::ChangePasswordReply, channelId, body.word);
}

ChangePasswordReply ReadChangePasswordReply(const MessageView& view)
{
    return {view.u32(28)};
}

// The access words start at 60, right after the 32-byte user name at 28.
QByteArray BuildUpdateAccessRightsRequest(quint32 channelId, const UpdateAccessRightsRequest& body)
{
    MessageWriter writer = StandardWriter(MessageType::UpdateAccessRightsRequest, channelId);
    writer.text(28, 32, body.userName);
    WriteWords(writer, 60, body.accessWords);
    return writer.take();
}

UpdateAccessRightsRequest ReadUpdateAccessRightsRequest(const MessageView& view)
{
    return {view.text(28, 32), ReadWords<12>(view, 60)};
}

// The result word comes first at 28, then the 32-byte user name from 32.
QByteArray BuildUpdateAccessRightsReply(quint32 channelId, const UpdateAccessRightsReply& body)
{
    return StandardWriter(MessageType::UpdateAccessRightsReply, channelId)
        .u32(28, body.result)
        .text(32, 32, body.userName)
        .take();
}

UpdateAccessRightsReply ReadUpdateAccessRightsReply(const MessageView& view)
{
    return {view.u32(28), view.text(32, 32)};
}

// The body is only the 36-byte encoded password at 28.
QByteArray BuildChangeOwnPasswordRequest(quint32 channelId, const ChangeOwnPasswordRequest& body)
{
    return StandardWriter(MessageType::ChangeOwnPasswordRequest, channelId).text(28, 36, body.encodedPassword).take();
}

ChangeOwnPasswordRequest ReadChangeOwnPasswordRequest(const MessageView& view)
{
    return {view.text(28, 36)};
}

QByteArray BuildChangeOwnPasswordReply(quint32 channelId, const ChangeOwnPasswordReply& body)
{
    return BuildSingleWord(MessageType::ChangeOwnPasswordReply, channelId, body.word);
}

ChangeOwnPasswordReply ReadChangeOwnPasswordReply(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildEmailRequest(quint32 channelId, const EmailRequest&)
{
    return StandardWriter(MessageType::EmailRequest, channelId).take();
}

EmailRequest ReadEmailRequest(const MessageView&)
{
    return {};
}

// The header carries body.version, so a reply can be built in an older version. The result word is
// at 28, and the settings record starts at 32.
QByteArray BuildEmailReply(quint32 channelId, const EmailReply& body)
{
    MessageWriter writer = StandardWriter(MessageType::EmailReply, channelId, body.version);
    writer.u32(28, body.result);
    WriteEmailSettings(writer, ReplyRecord, body.settings, 0);
    return writer.take();
}

// The version comes from the header and is returned, so a rebuilt reply keeps it. The same header
// version is what ReadEmailSettings checks.
EmailReply ReadEmailReply(const MessageView& view)
{
    return {view.header().version, view.u32(28), ReadEmailSettings(view, ReplyRecord)};
}

// Always sent as version 3, with EmailChangeMarker added to whatever flags the caller set. The
// record starts at 28, since there is no result word.
QByteArray BuildChangeEmailRequest(quint32 channelId, const ChangeEmailRequest& body)
{
    MessageWriter writer = StandardWriter(MessageType::ChangeEmailRequest, channelId, SenderAddressVersion);
    WriteEmailSettings(writer, RequestRecord, body.settings, EmailChangeMarker);
    return writer.take();
}

ChangeEmailRequest ReadChangeEmailRequest(const MessageView& view)
{
    return {ReadEmailSettings(view, RequestRecord)};
}

QByteArray BuildChangeEmailReply(quint32 channelId, const ChangeEmailReply& body)
{
    return BuildSingleWord(MessageType::ChangeEmailReply, channelId, body.word);
}

ChangeEmailReply ReadChangeEmailReply(const MessageView& view)
{
    return {view.u32(28)};
}

// host32 writes in the host's byte order, matching what ReadChangeSessionRequest expects. Camera
// at 60 follows the 32-byte address at 28, and the reserved word at 100 follows the 16-byte date
// at 84.
QByteArray BuildChangeSessionRequest(quint32 channelId, const ChangeSessionRequest& body)
{
    using namespace ChangeSessionField;
    return StandardWriter(MessageType::ChangeSessionRequest, channelId)
        .text(Address, WideText, body.unitAddress)
        .host32(Camera, body.camera)
        .host32(Mode, quint32(body.mode))
        .text(GotoTime, GotoText, body.goToTime)
        .text(GotoDate, GotoText, body.goToDate)
        .host32(Reserved, body.unusedWord)
        .text(UserName, WideText, body.userName)
        .text(Password, WideText, body.password)
        .text(CustomCaption, WideText, body.customCaption)
        .text(CustomAction, WideText, body.customAction)
        .take();
}

// The integers are in the sender's host order whatever the view's order: the conversion never
// touches this body.
ChangeSessionRequest ReadChangeSessionRequest(const MessageView& view)
{
    using namespace ChangeSessionField;
    // The integers are taken from the raw bytes with ReadHost32, mirroring host32 in the builder,
    // rather than through the view's converting u32.
    const QByteArrayView bytes = view.bytes();
    // The mode is stored as a signed value because its field is qint32. The member order here must
    // match the order of the ChangeSessionRequest members.
    return {view.text(Address, WideText),     Wire::ReadHost32(bytes, Camera), qint32(Wire::ReadHost32(bytes, Mode)),
            view.text(GotoTime, GotoText),    view.text(GotoDate, GotoText),   Wire::ReadHost32(bytes, Reserved),
            view.text(UserName, WideText),    view.text(Password, WideText),   view.text(CustomCaption, WideText),
            view.text(CustomAction, WideText)};
}

QByteArray BuildConfigReject(quint32 channelId, const ConfigReject& body)
{
    return BuildSingleWord(MessageType::ConfigReject, channelId, body.word);
}

ConfigReject ReadConfigReject(const MessageView& view)
{
    return {view.u32(28)};
}

// The six words run from 28 to 51. No field inside them is named.
QByteArray BuildConfigDataReply(quint32 channelId, const ConfigDataReply& body)
{
    MessageWriter writer = StandardWriter(MessageType::ConfigDataReply, channelId);
    WriteWords(writer, 28, body.words);
    return writer.take();
}

// ReadWords<6> reads exactly six converted words from 28.
ConfigDataReply ReadConfigDataReply(const MessageView& view)
{
    return {ReadWords<6>(view, 28)};
}

} // namespace Messages
