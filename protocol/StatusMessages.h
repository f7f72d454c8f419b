#pragma once

#include "protocol/MessageFields.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <QString>
#include <array>

// Control messages for pictures, unit status, telemetry, discovery, unit commands, failures, the
// service check, the relay and export aborts. One builder per message serves both control transports.
namespace Messages {

// Image control modes and play modes.
inline constexpr quint32 LiveImages = 0;
inline constexpr quint32 RecordedImages = 1;
inline constexpr quint32 PlayForward = 0;
inline constexpr quint32 PlayRewind = 1;
inline constexpr quint32 PlayFastForward = 2;
inline constexpr quint32 PlayPauseOrStep = 3;

// Type 9. Speed, from and to are used by recorded pictures only.
struct ImageControlRequest
{
    quint32 mode = LiveImages;
    quint32 cameraMask = 0;
    quint32 resolutionOrPlayMode = 0; // live: resolution; recorded: play mode
    qint32 speed = 0;
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;
    friend bool operator==(const ImageControlRequest&, const ImageControlRequest&) = default;
};

ImageControlRequest LiveImageControl(quint32 cameraMask, quint32 resolution);
// Recorded pictures from `from` (0 for a plain change of play mode) with an open end.
ImageControlRequest RecordedImageControl(quint32 cameraMask, quint32 playMode, qint32 speed,
                                         UnitClock::UnitTime from = {});

// Replies whose one word is only logged or not interpreted at all.
using ImageControlReply = SingleWordReply;
using ServiceCheckReply = SingleWordReply;
using RelayReply = SingleWordReply;
using IgnoredNotice = SingleWordReply;

// Requests without parameters (AbortData goes out on the data channel's id).
using SystemStatusRequest = EmptyRequest;
using TelemetryStatusRequest = EmptyRequest;
using ServiceCheck = EmptyRequest;
using AbortData = EmptyRequest;

// Type 12. Groups behind the camera titles are present according to the version.
struct SystemStatus
{
    quint32 version = 4;
    quint32 cameraCount = 0; // titles read are bounded by 16
    quint32 viewableMask = 0;
    quint32 telemetryMask = 0;
    quint32 failMask = 0;
    quint32 interval = 0;
    UnitClock::UnitTime unitTime;
    CameraTitles titles;
    // version 2 and later
    quint32 alarmMask = 0;
    quint32 activityMask = 0;
    quint32 alarmFlags = 0;
    // version 3 and later
    quint32 relayState = 0;
    QByteArray relayCaption; // 32-byte field; "#" in front hides the relay button
    // version 4 and later
    quint32 extensionWord = 0;

    bool relayOn() const { return (relayState & 0x1u) != 0; }
    bool hasAlarmWords() const { return version >= 2; }
    bool hasRelay() const { return version >= 3; }
    bool hasExtensionWord() const { return version >= 4; }
    friend bool operator==(const SystemStatus&, const SystemStatus&) = default;
};

// Type 14.
struct TelemetryCommand
{
    quint32 camera = 0;
    quint32 command = 0;
    quint32 parameter = 0;
    quint32 secondParameter = 0xFFFFFFFF;
    friend bool operator==(const TelemetryCommand&, const TelemetryCommand&) = default;
};

// Type 16: one status word per camera, camera n at index n - 1. A whole TelemetryStatus is
// TelemetryStatusSize bytes: its fields end with camera 16's word.
inline constexpr qsizetype TelemetryStatusSize = 96;
struct TelemetryStatus
{
    quint32 firstWord = 0; // not interpreted
    std::array<quint32, 16> cameraStatus{};
    friend bool operator==(const TelemetryStatus&, const TelemetryStatus&) = default;
};

// Type 17. Sent only while the session has a channel id.
struct ChannelClose
{
    quint8 reopening = 0; // 1: the video channel is reopened at once in the other mode
    friend bool operator==(const ChannelClose&, const ChannelClose&) = default;
};

// Type 18, UDP broadcast with channel id 0.
struct HelloRequest
{
    quint32 broadcastPort = 0;
    friend bool operator==(const HelloRequest&, const HelloRequest&) = default;
};

// Type 19. A whole Hello is HelloSize bytes: its fields end with the name.
inline constexpr qsizetype HelloSize = 84;
struct Hello
{
    QByteArray address; // 24-byte field: dotted address, possibly ":port"
    QByteArray name;    // 32-byte field
    friend bool operator==(const Hello&, const Hello&) = default;
};

// Type 20.
struct MCICommand
{
    QByteArray commandLine; // 128-byte field
    friend bool operator==(const MCICommand&, const MCICommand&) = default;
};

// Type 21: one text line filling the body.
struct MCIReply
{
    QByteArray line;
    friend bool operator==(const MCIReply&, const MCIReply&) = default;
};

// Type 22.
struct MsgFail
{
    quint32 reason = 0;
    friend bool operator==(const MsgFail&, const MsgFail&) = default;
};

// The log text for a Msg Fail reason, without the transport prefix.
QString MsgFailLogText(quint32 reason);

// Type 76: the relay button sends 0 and 2.
struct RelayRequest
{
    quint32 relay = 0;
    quint32 action = 2;
    friend bool operator==(const RelayRequest&, const RelayRequest&) = default;
};

QByteArray BuildImageControlRequest(quint32 channelId, const ImageControlRequest& body);
ImageControlRequest ReadImageControlRequest(const Wire::MessageView& view);
QByteArray BuildImageControlReply(quint32 channelId, const ImageControlReply& body);
ImageControlReply ReadImageControlReply(const Wire::MessageView& view);
QByteArray BuildSystemStatusRequest(quint32 channelId, const SystemStatusRequest& body);
SystemStatusRequest ReadSystemStatusRequest(const Wire::MessageView& view);
QByteArray BuildSystemStatus(quint32 channelId, const SystemStatus& body);
SystemStatus ReadSystemStatus(const Wire::MessageView& view);
QByteArray BuildTelemetryCommand(quint32 channelId, const TelemetryCommand& body);
TelemetryCommand ReadTelemetryCommand(const Wire::MessageView& view);
QByteArray BuildTelemetryStatusRequest(quint32 channelId, const TelemetryStatusRequest& body);
TelemetryStatusRequest ReadTelemetryStatusRequest(const Wire::MessageView& view);
QByteArray BuildTelemetryStatus(quint32 channelId, const TelemetryStatus& body);
TelemetryStatus ReadTelemetryStatus(const Wire::MessageView& view);
QByteArray BuildChannelClose(quint32 channelId, const ChannelClose& body);
ChannelClose ReadChannelClose(const Wire::MessageView& view);
QByteArray BuildHelloRequest(quint32 channelId, const HelloRequest& body);
HelloRequest ReadHelloRequest(const Wire::MessageView& view);
QByteArray BuildHello(quint32 channelId, const Hello& body);
Hello ReadHello(const Wire::MessageView& view);
QByteArray BuildMCICommand(quint32 channelId, const MCICommand& body);
MCICommand ReadMCICommand(const Wire::MessageView& view);
QByteArray BuildMCIReply(quint32 channelId, const MCIReply& body);
MCIReply ReadMCIReply(const Wire::MessageView& view);
QByteArray BuildMsgFail(quint32 channelId, const MsgFail& body);
MsgFail ReadMsgFail(const Wire::MessageView& view);
QByteArray BuildServiceCheck(quint32 channelId, const ServiceCheck& body);
ServiceCheck ReadServiceCheck(const Wire::MessageView& view);
QByteArray BuildServiceCheckReply(quint32 channelId, const ServiceCheckReply& body);
ServiceCheckReply ReadServiceCheckReply(const Wire::MessageView& view);
QByteArray BuildRelayRequest(quint32 channelId, const RelayRequest& body);
RelayRequest ReadRelayRequest(const Wire::MessageView& view);
QByteArray BuildRelayReply(quint32 channelId, const RelayReply& body);
RelayReply ReadRelayReply(const Wire::MessageView& view);
// `channelId` is the data channel's, not the session's.
QByteArray BuildAbortData(quint32 channelId, const AbortData& body);
AbortData ReadAbortData(const Wire::MessageView& view);
QByteArray BuildIgnoredNotice(quint32 channelId, const IgnoredNotice& body);
IgnoredNotice ReadIgnoredNotice(const Wire::MessageView& view);

} // namespace Messages
