#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/MessageFields.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <algorithm>

// Messages that open, feed and close the video and data channels, the TCP control channel's handshake
// and the data channel's export request. Each message has a body struct, one builder that writes the
// whole message in wire order and one reader that takes it from a view in either byte order.
namespace Messages {

// The channel id of a fresh connect, the first connect of a new session.
inline constexpr quint32 FreshConnectChannelId = 0xFFFFFFFE;
// Connect mode of the data channel.
inline constexpr quint32 DataConnectMode = ConnectModes::Data;
// Feature flags of a feature connect reply.
inline constexpr quint32 RelayFeatureFlag = 0x200;
inline constexpr quint32 PosTextFeatureFlag = 0x800;
// Nudge kind that reports failed cameras; any other kind is a keep-alive.
inline constexpr quint32 CameraFailureNudge = 1;

// Type 1, video and data channels; channel id 0 (connect, access) or FreshConnectChannelId.
struct Connect
{
    quint32 udpPort = 0;
    quint32 mode = 0;
    QByteArray userName; // 30-byte field
    QByteArray response; // 38-byte field, the digest response of an access
    friend bool operator==(const Connect&, const Connect&) = default;
};

// Type 2.
struct ConnectReject
{
    quint32 version = 2; // low half above 1: the two version words are present
    quint32 reason = 0;
    quint32 digestParameter = 0;
    QByteArray challenge; // 16-byte field
    quint32 applicationVersion = 0;
    quint32 minimumViewerVersion = 0;
    bool hasVersionWords() const { return (version & 0xFFFFu) > 1; }
    friend bool operator==(const ConnectReject&, const ConnectReject&) = default;
};

// The part that connect replies and feature connect replies share (offsets 28 to 563).
struct UnitDescription
{
    quint32 cameraCount = 0; // read titles are bounded by 16
    quint32 viewableMask = 0;
    quint32 telemetryMask = 0;
    quint32 failedMask = 0;
    quint32 interval = 0;
    UnitClock::UnitTime unitTime;
    CameraTitles titles;
    quint32 identityCode = 0;
    quint32 applicationVersion = 0;
    quint32 videoStandard = 0;
    QByteArray unitId;      // 16-byte field
    QByteArray machineName; // 32-byte field
    friend bool operator==(const UnitDescription&, const UnitDescription&) = default;
};

// Type 3. The unit description from identityCode on and the access rights are present only when the
// high half of the version is at least 1.
struct ConnectReply
{
    quint32 version = 0x00010001;
    UnitDescription unit;
    quint32 accessRightCount = 0; // as announced: may exceed the twelve words kept
    AccessWords accessRights{};
    quint32 trailingWord = 0;
    quint32 keptAccessRightCount() const { return std::min(accessRightCount, Wire::MaxAccessRights); }
    bool hasIdentity() const { return (version >> 16) >= 1; }
    friend bool operator==(const ConnectReply&, const ConnectReply&) = default;
};

// Type 66.
struct FeatureConnectReply
{
    UnitDescription unit;
    quint32 word564 = 0;
    quint32 featureFlags = 0;
    std::array<quint32, 3> extraWords{};
    quint32 accessRightCount = 0; // as announced: may exceed the twelve words kept
    AccessWords accessRights{};
    quint32 keptAccessRightCount() const { return std::min(accessRightCount, Wire::MaxAccessRights); }
    friend bool operator==(const FeatureConnectReply&, const FeatureConnectReply&) = default;
};

// Type 4.
struct LiveRequest
{
    quint32 cameraMask = 0;
    quint32 resolution = 0;
    friend bool operator==(const LiveRequest&, const LiveRequest&) = default;
};

// Type 5.
struct PlayRequest
{
    quint32 cameraMask = 0;
    quint32 playMode = 0;
    qint32 speed = 0;
    UnitClock::UnitTime from;
    UnitClock::UnitTime to = UnitClock::UnitTime::fromU64(UnitClock::OpenEnd);
    friend bool operator==(const PlayRequest&, const PlayRequest&) = default;
};

// Type 6: the body is one image record.
struct Image
{
    QByteArray record;
    friend bool operator==(const Image&, const Image&) = default;
};

// Type 7.
struct Nudge
{
    quint32 cameraMask = 0;
    quint32 kind = 0;
    friend bool operator==(const Nudge&, const Nudge&) = default;
};

// Type 8: the body word is not read.
struct Disconnect
{
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
};

// Type 39, on the video channel with channel id 0.
struct PasswordChange
{
    QByteArray encodedPassword; // 36-byte field
    friend bool operator==(const PasswordChange&, const PasswordChange&) = default;
};

// Type 47, data channel.
struct DataRequest
{
    UnitClock::UnitTime start;
    UnitClock::UnitTime end;
    quint32 cameraMask = 0;
    quint32 options = 0; // offset 48, reserved (0) but for the pace ask (DataChannelPace)
    friend bool operator==(const DataRequest&, const DataRequest&) = default;
};

// Type 48: opaque export data.
struct Data
{
    QByteArray payload;
    friend bool operator==(const Data&, const Data&) = default;
};

// End statuses of NoData: 0 complete, -108 aborted, -100 to -107 failed (the unit names why).
namespace DataEndStatus {
inline constexpr qint32 Complete = 0;
inline constexpr qint32 FirstFailure = -107;
inline constexpr qint32 BadRequest = -100;    // the request could not be read
inline constexpr qint32 NoExportRight = -101; // the user lacks the Export right
inline constexpr qint32 UnknownCamera = -102; // the mask names no camera, or one the unit does not have
inline constexpr qint32 Busy = -103;          // an export runs on this channel already
inline constexpr qint32 LastFailure = -100;
inline constexpr qint32 Aborted = -108;
} // namespace DataEndStatus

// Type 49.
struct NoData
{
    quint32 endStatus = 0;
    friend bool operator==(const NoData&, const NoData&) = default;
};

// Type 53, TCP control channel with channel id 0.
struct ControlConnectRequest
{
    QByteArray userName; // 30-byte field: cut to 29 characters
    friend bool operator==(const ControlConnectRequest&, const ControlConnectRequest&) = default;
};

// Type 54.
struct ControlConnectReject
{
    quint32 reason = 0;
    friend bool operator==(const ControlConnectReject&, const ControlConnectReject&) = default;
};

// Type 55: the body is not interpreted.
struct ControlConnectReply
{
    friend bool operator==(const ControlConnectReply&, const ControlConnectReply&) = default;
};

QByteArray BuildConnect(quint32 channelId, const Connect& body);
Connect ReadConnect(const Wire::MessageView& view);
QByteArray BuildConnectReject(quint32 channelId, const ConnectReject& body);
ConnectReject ReadConnectReject(const Wire::MessageView& view);
QByteArray BuildConnectReply(quint32 channelId, const ConnectReply& body);
ConnectReply ReadConnectReply(const Wire::MessageView& view);
QByteArray BuildFeatureConnectReply(quint32 channelId, const FeatureConnectReply& body);
FeatureConnectReply ReadFeatureConnectReply(const Wire::MessageView& view);
QByteArray BuildLiveRequest(quint32 channelId, const LiveRequest& body);
LiveRequest ReadLiveRequest(const Wire::MessageView& view);
QByteArray BuildPlayRequest(quint32 channelId, const PlayRequest& body);
PlayRequest ReadPlayRequest(const Wire::MessageView& view);
QByteArray BuildImage(quint32 channelId, const Image& body);
Image ReadImage(const Wire::MessageView& view);
QByteArray BuildNudge(quint32 channelId, const Nudge& body);
Nudge ReadNudge(const Wire::MessageView& view);
QByteArray BuildDisconnect(quint32 channelId, const Disconnect& body);
Disconnect ReadDisconnect(const Wire::MessageView& view);
QByteArray BuildPasswordChange(quint32 channelId, const PasswordChange& body);
PasswordChange ReadPasswordChange(const Wire::MessageView& view);
QByteArray BuildDataRequest(quint32 channelId, const DataRequest& body);
DataRequest ReadDataRequest(const Wire::MessageView& view);
QByteArray BuildData(quint32 channelId, const Data& body);
Data ReadData(const Wire::MessageView& view);
QByteArray BuildNoData(quint32 channelId, const NoData& body);
NoData ReadNoData(const Wire::MessageView& view);
QByteArray BuildControlConnectRequest(quint32 channelId, const ControlConnectRequest& body);
ControlConnectRequest ReadControlConnectRequest(const Wire::MessageView& view);
QByteArray BuildControlConnectReject(quint32 channelId, const ControlConnectReject& body);
ControlConnectReject ReadControlConnectReject(const Wire::MessageView& view);
QByteArray BuildControlConnectReply(quint32 channelId, const ControlConnectReply& body);
ControlConnectReply ReadControlConnectReply(const Wire::MessageView& view);

// The interval word of a ConnectReply or FeatureConnectReply (the longest the unit stays silent), which
// both keep at the same place, so that it can be read before the reply's type is told apart.
quint32 ReadAnnouncedInterval(const Wire::MessageView& view);
// The payload of an Image or Data message without a copy: every byte the view holds after the header.
QByteArrayView PayloadAfterHeader(const Wire::MessageView& view);

} // namespace Messages
