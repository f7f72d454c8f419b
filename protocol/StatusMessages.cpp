/*
 * Builds and reads the status, image control, telemetry, relay, hello, MCI, service check and
 * failure messages. Most builders start from StandardWriter and put fields at fixed offsets from
 * 28. The single-word messages, the MCI command and MsgFail instead use a MessageWriter with a
 * length fixed here, and each reader takes the same offsets back from a MessageView. The system
 * status reader uses the header version to choose which optional groups to read, and two helpers
 * fill an image control request for live or recorded pictures.
 */
#include "protocol/StatusMessages.h"

#include "protocol/MessageType.h"

namespace Messages {

namespace {

using Wire::MessageView;
using Wire::MessageWriter;

// Lengths the senders fix where the standard table holds only a placeholder.
constexpr quint32 MCICommandLength = 152;
constexpr quint32 MsgFailLength = 28;

// Every single-word message gets the same MinimumLength and one word at 28; the header version
// defaults to 1, and the channel close passes 2.
QByteArray BuildSingleWord(MessageType type, quint32 channelId, quint32 word, quint32 version = 1)
{
    return MessageWriter(TypeNumber(type), MinimumLength, channelId, version).u32(28, word).take();
}

} // namespace

ImageControlRequest LiveImageControl(quint32 cameraMask, quint32 resolution)
{
    // The resolution goes into the field shared with the play mode, the speed is 0 and the times
    // keep their defaults.
    return {LiveImages, cameraMask, resolution, 0, {}, {}};
}

ImageControlRequest RecordedImageControl(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from)
{
    // The end time is UnitClock::OpenEnd, the same end a default PlayRequest carries.
    return {RecordedImages, cameraMask, playMode, speed, from, UnitClock::UnitTime::fromU64(UnitClock::OpenEnd)};
}

QByteArray BuildImageControlRequest(quint32 channelId, const ImageControlRequest& body)
{
    // The mode is at 28, the mask at 32, the resolution or play mode at 36 and the signed speed at
    // 40, followed by the two 64-bit times at 44 and 52.
    return StandardWriter(MessageType::ImageControlRequest, channelId)
        .u32(28, body.mode)
        .u32(32, body.cameraMask)
        .u32(36, body.resolutionOrPlayMode)
        .i32(40, body.speed)
        .u64(44, body.from.toU64())
        .u64(52, body.to.toU64())
        .take();
}

ImageControlRequest ReadImageControlRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.u32(36), view.i32(40), ReadTime(view, 44), ReadTime(view, 52)};
}

QByteArray BuildImageControlReply(quint32 channelId, const ImageControlReply& body)
{
    return BuildSingleWord(MessageType::ImageControlReply, channelId, body.word);
}

ImageControlReply ReadImageControlReply(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildSystemStatusRequest(quint32 channelId, const SystemStatusRequest&)
{
    return StandardWriter(MessageType::SystemStatusRequest, channelId, 4).take();
}

SystemStatusRequest ReadSystemStatusRequest(const MessageView&)
{
    return {};
}

QByteArray BuildSystemStatus(quint32 channelId, const SystemStatus& body)
{
    MessageWriter writer = StandardWriter(MessageType::SystemStatus, channelId, body.version);
    // Bytes 28 to 503 use the same offsets as the connect reply's unit description, with the
    // interval at 44 and titles from 56; the status words start at 504.
    writer.u32(28, body.cameraCount)
        .u32(32, body.viewableMask)
        .u32(36, body.telemetryMask)
        .u32(40, body.failMask)
        .u32(44, body.interval)
        .u64(48, body.unitTime.toU64());
    WriteCameraTitles(writer, 56, body.titles);
    // All optional groups are written whatever the version; only the reader skips them.
    return writer.u32(504, body.alarmMask)
        .u32(508, body.activityMask)
        .u32(512, body.alarmFlags)
        .u32(520, body.relayState)
        .text(524, 32, body.relayCaption)
        .u32(556, body.extensionWord)
        .take();
}

SystemStatus ReadSystemStatus(const MessageView& view)
{
    SystemStatus body;
    // The version comes from the header first, since the optional groups below are chosen after
    // it.
    body.version = view.header().version;
    body.cameraCount = view.u32(28);
    body.viewableMask = view.u32(32);
    body.telemetryMask = view.u32(36);
    body.failMask = view.u32(40);
    body.interval = view.u32(44);
    body.unitTime = ReadTime(view, 48);
    body.titles = ReadCameraTitles(view, 56, body.cameraCount);
    // A group the checks reject keeps the struct's defaults.
    if (body.hasAlarmWords()) {
        body.alarmMask = view.u32(504);
        body.activityMask = view.u32(508);
        body.alarmFlags = view.u32(512);
    }
    if (body.hasRelay()) {
        body.relayState = view.u32(520);
        body.relayCaption = view.text(524, 32);
    }
    if (body.hasExtensionWord())
        body.extensionWord = view.u32(556);
    return body;
}

QByteArray BuildTelemetryCommand(quint32 channelId, const TelemetryCommand& body)
{
    return StandardWriter(MessageType::TelemetryCommand, channelId)
        .u32(28, body.camera)
        .u32(32, body.command)
        .u32(36, body.parameter)
        .u32(40, body.secondParameter)
        .take();
}

TelemetryCommand ReadTelemetryCommand(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.u32(36), view.u32(40)};
}

QByteArray BuildTelemetryStatusRequest(quint32 channelId, const TelemetryStatusRequest&)
{
    return StandardWriter(MessageType::TelemetryStatusRequest, channelId).take();
}

TelemetryStatusRequest ReadTelemetryStatusRequest(const MessageView&)
{
    return {};
}

QByteArray BuildTelemetryStatus(quint32 channelId, const TelemetryStatus& body)
{
    MessageWriter writer = StandardWriter(MessageType::TelemetryStatus, channelId);
    writer.u32(28, body.firstWord);
    // Sixteen camera words follow the first word, from 32 through 95.
    WriteWords(writer, 32, body.cameraStatus);
    return writer.take();
}

TelemetryStatus ReadTelemetryStatus(const MessageView& view)
{
    return {view.u32(28), ReadWords<16>(view, 32)};
}

QByteArray BuildChannelClose(quint32 channelId, const ChannelClose& body)
{
    return BuildSingleWord(MessageType::ChannelClose, channelId, body.reopening, 2);
}

ChannelClose ReadChannelClose(const MessageView& view)
{
    // Only the low 8 bits of the word are kept, so 0x101 reads as 1.
    return {quint8(view.u32(28))};
}

QByteArray BuildHelloRequest(quint32 channelId, const HelloRequest& body)
{
    return BuildSingleWord(MessageType::HelloRequest, channelId, body.broadcastPort);
}

HelloRequest ReadHelloRequest(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildHello(quint32 channelId, const Hello& body)
{
    // The address fills 28 to 51 and the name fills 52 to 83.
    return StandardWriter(MessageType::Hello, channelId).text(28, 24, body.address).text(52, 32, body.name).take();
}

Hello ReadHello(const MessageView& view)
{
    return {view.text(28, 24), view.text(52, 32)};
}

QByteArray BuildMCICommand(quint32 channelId, const MCICommand& body)
{
    // The length comes from MCICommandLength rather than the standard table, and the command line
    // is a 128-byte field.
    return MessageWriter(TypeNumber(MessageType::MCICommand), MCICommandLength, channelId)
        .text(28, 128, body.commandLine)
        .take();
}

MCICommand ReadMCICommand(const MessageView& view)
{
    return {view.text(28, 128)};
}

QByteArray BuildMCIReply(quint32 channelId, const MCIReply& body)
{
    // The line, its NUL and zero padding to a whole word.
    QByteArray text = body.line;
    text.append('\0');
    // The outer modulo keeps an already whole word from gaining four bytes: "abc" plus NUL is 4
    // bytes and gets no padding, while "abcd" plus NUL is 5 and gets 3, making 8.
    text.append(QByteArray((4 - text.size() % 4) % 4, '\0'));
    return BuildWithBody(MessageType::MCIReply, channelId, text);
}

MCIReply ReadMCIReply(const MessageView& view)
{
    const QByteArray body = ReadBody(view);
    // The line ends at the first NUL; a body with no NUL is taken whole, and an empty body gives
    // an empty line.
    const qsizetype nul = body.indexOf('\0');
    return {nul < 0 ? body : body.first(nul)};
}

QByteArray BuildMsgFail(quint32 channelId, const MsgFail& body)
{
    // The length comes from MsgFailLength rather than the standard table.
    return MessageWriter(TypeNumber(MessageType::MsgFail), MsgFailLength, channelId).u32(28, body.reason).take();
}

MsgFail ReadMsgFail(const MessageView& view)
{
    return {view.u32(28)};
}

QString MsgFailLogText(quint32 reason)
{
    static const char* const Reasons[] = {
        "Incorrect Version", "Invalid Type",    "Invalid Check", "Out of Sequence",
        "Invalid Length",    "Invalid Channel", "Unknown",
    };
    // Reasons 0 to 6 index the table, so reason 4 logs "Msg Fail message received : Invalid
    // Length", while 7 and above get the generic text.
    const char* text = reason < std::size(Reasons) ? Reasons[reason] : "Unknown fail status";
    return QStringLiteral("Msg Fail message received : ") + QLatin1String(text);
}

QByteArray BuildServiceCheck(quint32 channelId, const ServiceCheck&)
{
    return StandardWriter(MessageType::ServiceCheck, channelId).take();
}

ServiceCheck ReadServiceCheck(const MessageView&)
{
    return {};
}

QByteArray BuildServiceCheckReply(quint32 channelId, const ServiceCheckReply& body)
{
    return BuildSingleWord(MessageType::ServiceCheckReply, channelId, body.word);
}

ServiceCheckReply ReadServiceCheckReply(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildRelayRequest(quint32 channelId, const RelayRequest& body)
{
    // The relay number is at 28 and the action at 32.
    return StandardWriter(MessageType::RelayRequest, channelId).u32(28, body.relay).u32(32, body.action).take();
}

RelayRequest ReadRelayRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildRelayReply(quint32 channelId, const RelayReply& body)
{
    return BuildSingleWord(MessageType::RelayReply, channelId, body.word);
}

RelayReply ReadRelayReply(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildAbortData(quint32 channelId, const AbortData&)
{
    return StandardWriter(MessageType::AbortData, channelId).take();
}

AbortData ReadAbortData(const MessageView&)
{
    return {};
}

QByteArray BuildIgnoredNotice(quint32 channelId, const IgnoredNotice& body)
{
    return BuildSingleWord(MessageType::IgnoredNotice, channelId, body.word);
}

IgnoredNotice ReadIgnoredNotice(const MessageView& view)
{
    return {view.u32(28)};
}

} // namespace Messages
