/*
 * Builds and reads the session messages of the video, data and TCP control channels. Each builder
 * starts a MessageWriter from StandardWriter with the type, the channel id and sometimes an
 * explicit header version, writes body fields at fixed byte offsets from 28 and takes the bytes.
 * Each reader pulls the same offsets back from a MessageView. Both connect reply kinds share the
 * unit description and access-rights helpers, and the header version of connect rejects and
 * connect replies decides which optional parts a reader takes.
 */
#include "protocol/SessionMessages.h"

#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"

#include <algorithm>

namespace Messages {

namespace {

using Wire::MessageView;
using Wire::MessageWriter;

// The unit description's interval word, shared by both connect replies.
constexpr qsizetype IntervalOffset = 44;

// Lays out bytes 28 to 563: five words, the 64-bit unit time at 48, camera titles from 56 up to
// 503, three identity words from 504, the 16-byte unit id at 516 and the 32-byte machine name at
// 532. The name ends at 563, where each reply's own fields begin, and every field is written
// whether or not a reader takes it.
void WriteUnitDescription(MessageWriter& writer, const UnitDescription& unit)
{
    writer.u32(28, unit.cameraCount)
        .u32(32, unit.viewableMask)
        .u32(36, unit.telemetryMask)
        .u32(40, unit.failedMask)
        .u32(IntervalOffset, unit.interval)
        .u64(48, unit.unitTime.toU64());
    WriteCameraTitles(writer, 56, unit.titles);
    writer.u32(504, unit.identityCode)
        .u32(508, unit.applicationVersion)
        .u32(512, unit.videoStandard)
        .text(516, 16, unit.unitId)
        .text(532, 32, unit.machineName);
}

// The camera block is always read; identity and names only when the caller says they are valid.
UnitDescription ReadUnitDescription(const MessageView& view, bool withIdentity)
{
    UnitDescription unit;
    unit.cameraCount = view.u32(28);
    unit.viewableMask = view.u32(32);
    unit.telemetryMask = view.u32(36);
    unit.failedMask = view.u32(40);
    unit.interval = view.u32(IntervalOffset);
    unit.unitTime = ReadTime(view, 48);
    unit.titles = ReadCameraTitles(view, 56, unit.cameraCount);
    // Without identity, the identity words and names keep their defaults (0 and empty), as in a
    // freshly built UnitDescription.
    if (withIdentity) {
        unit.identityCode = view.u32(504);
        unit.applicationVersion = view.u32(508);
        unit.videoStandard = view.u32(512);
        unit.unitId = view.text(516, 16);
        unit.machineName = view.text(532, 32);
    }
    return unit;
}

void WriteAccessRights(MessageWriter& writer, qsizetype countOffset, quint32 count, const AccessWords& rights)
{
    // The whole AccessWords array is written after the count, whatever the count is, so the fields
    // behind it keep fixed offsets.
    writer.u32(countOffset, count);
    WriteWords(writer, countOffset + 4, rights);
}

// The count as the unit announced it; only the first twelve words (at most) are read.
quint32 ReadAccessRights(const MessageView& view, qsizetype countOffset, AccessWords& rights)
{
    // For example, an announced 20 reads min(20, MaxAccessRights) words and still returns 20, so
    // keptAccessRightCount() reports how many were kept while the announced count survives a round
    // trip through the builder.
    const quint32 announced = view.u32(countOffset);
    rights = ReadWords<12>(view, countOffset + 4, std::min(announced, Wire::MaxAccessRights));
    return announced;
}

} // namespace

QByteArray BuildConnect(quint32 channelId, const Connect& body)
{
    // Connect always carries header version 3; the user name fills 36 to 65 and the response fills
    // 66 to 103.
    return StandardWriter(MessageType::Connect, channelId, 3)
        .u32(28, body.udpPort)
        .u32(32, body.mode)
        .text(36, 30, body.userName)
        .text(66, 38, body.response)
        .take();
}

Connect ReadConnect(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.text(36, 30), view.text(66, 38)};
}

QByteArray BuildConnectReject(quint32 channelId, const ConnectReject& body)
{
    // The version words at 52 and 56 are written for any version, but a reader takes them only
    // when the low half exceeds 1, so with version 1 they come back as 0.
    return StandardWriter(MessageType::ConnectReject, channelId, body.version)
        .u32(28, body.reason)
        .u32(32, body.digestParameter)
        .text(36, 16, body.challenge)
        .u32(52, body.applicationVersion)
        .u32(56, body.minimumViewerVersion)
        .take();
}

ConnectReject ReadConnectReject(const MessageView& view)
{
    ConnectReject body;
    // The version must come from the header before hasVersionWords() is asked.
    body.version = view.header().version;
    body.reason = view.u32(28);
    body.digestParameter = view.u32(32);
    body.challenge = view.text(36, 16);
    if (body.hasVersionWords()) {
        body.applicationVersion = view.u32(52);
        body.minimumViewerVersion = view.u32(56);
    }
    return body;
}

QByteArray BuildConnectReply(quint32 channelId, const ConnectReply& body)
{
    MessageWriter writer = StandardWriter(MessageType::ConnectReply, channelId, body.version);
    WriteUnitDescription(writer, body.unit);
    // The count sits at 564 and twelve rights words start at 568, so the trailing word sits at 568
    // + 12 × 4 = 616.
    WriteAccessRights(writer, 564, body.accessRightCount, body.accessRights);
    writer.u32(616, body.trailingWord);
    return writer.take();
}

ConnectReply ReadConnectReply(const MessageView& view)
{
    ConnectReply body;
    body.version = view.header().version;
    // One check gates the identity part and everything after it: with version 0x00000001 the high
    // half is 0, so only the camera block is read and the access count, rights and trailing word
    // stay 0.
    body.unit = ReadUnitDescription(view, body.hasIdentity());
    if (body.hasIdentity()) {
        body.accessRightCount = ReadAccessRights(view, 564, body.accessRights);
        body.trailingWord = view.u32(616);
    }
    return body;
}

QByteArray BuildFeatureConnectReply(quint32 channelId, const FeatureConnectReply& body)
{
    // The feature reply has no version switch, and its reader always takes the identity part.
    MessageWriter writer = StandardWriter(MessageType::FeatureConnectReply, channelId);
    WriteUnitDescription(writer, body.unit);
    // After the shared part come single words at 564 and 568, three extra words at 572 to 583, the
    // access count at 584 and the rights from 588.
    writer.u32(564, body.word564).u32(568, body.featureFlags);
    WriteWords(writer, 572, body.extraWords);
    WriteAccessRights(writer, 584, body.accessRightCount, body.accessRights);
    return writer.take();
}

FeatureConnectReply ReadFeatureConnectReply(const MessageView& view)
{
    FeatureConnectReply body;
    body.unit = ReadUnitDescription(view, true);
    body.word564 = view.u32(564);
    body.featureFlags = view.u32(568);
    body.extraWords = ReadWords<3>(view, 572);
    body.accessRightCount = ReadAccessRights(view, 584, body.accessRights);
    return body;
}

QByteArray BuildLiveRequest(quint32 channelId, const LiveRequest& body)
{
    return StandardWriter(MessageType::LiveRequest, channelId).u32(28, body.cameraMask).u32(32, body.resolution).take();
}

LiveRequest ReadLiveRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildPlayRequest(quint32 channelId, const PlayRequest& body)
{
    return StandardWriter(MessageType::PlayRequest, channelId)
        .u32(28, body.cameraMask)
        .u32(32, body.playMode)
        .i32(36, body.speed)
        .u64(40, body.from.toU64())
        .u64(48, body.to.toU64())
        .take();
}

PlayRequest ReadPlayRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.i32(36), ReadTime(view, 40), ReadTime(view, 48)};
}

QByteArray BuildImage(quint32 channelId, const Image& body)
{
    // Image and Data bodies go through BuildWithBody and ReadBody rather than fixed offsets;
    // PayloadAfterHeader reaches the same bytes without a copy.
    return BuildWithBody(MessageType::Image, channelId, body.record);
}

Image ReadImage(const MessageView& view)
{
    return {ReadBody(view)};
}

QByteArray BuildNudge(quint32 channelId, const Nudge& body)
{
    return StandardWriter(MessageType::Nudge, channelId).u32(28, body.cameraMask).u32(32, body.kind).take();
}

Nudge ReadNudge(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildDisconnect(quint32 channelId, const Disconnect&)
{
    return StandardWriter(MessageType::Disconnect, channelId).take();
}

Disconnect ReadDisconnect(const MessageView&)
{
    return {};
}

QByteArray BuildPasswordChange(quint32 channelId, const PasswordChange& body)
{
    return StandardWriter(MessageType::PasswordChange, channelId).text(28, 36, body.encodedPassword).take();
}

PasswordChange ReadPasswordChange(const MessageView& view)
{
    return {view.text(28, 36)};
}

QByteArray BuildDataRequest(quint32 channelId, const DataRequest& body)
{
    return StandardWriter(MessageType::DataRequest, channelId)
        .u64(28, body.start.toU64())
        .u64(36, body.end.toU64())
        .u32(44, body.cameraMask)
        .u32(48, body.options)
        .take();
}

DataRequest ReadDataRequest(const MessageView& view)
{
    return {ReadTime(view, 28), ReadTime(view, 36), view.u32(44), view.u32(48)};
}

QByteArray BuildData(quint32 channelId, const Data& body)
{
    return BuildWithBody(MessageType::Data, channelId, body.payload);
}

Data ReadData(const MessageView& view)
{
    return {ReadBody(view)};
}

QByteArray BuildNoData(quint32 channelId, const NoData& body)
{
    // A negative DataEndStatus such as -108 is carried in this unsigned field as its 32-bit
    // pattern 0xFFFFFF94.
    return StandardWriter(MessageType::NoData, channelId).u32(28, body.endStatus).take();
}

NoData ReadNoData(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildControlConnectRequest(quint32 channelId, const ControlConnectRequest& body)
{
    return StandardWriter(MessageType::ControlConnectRequest, channelId).text(28, 30, body.userName).take();
}

ControlConnectRequest ReadControlConnectRequest(const MessageView& view)
{
    return {view.text(28, 30)};
}

QByteArray BuildControlConnectReject(quint32 channelId, const ControlConnectReject& body)
{
    return StandardWriter(MessageType::ControlConnectReject, channelId).u32(28, body.reason).take();
}

ControlConnectReject ReadControlConnectReject(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildControlConnectReply(quint32 channelId, const ControlConnectReply&)
{
    return StandardWriter(MessageType::ControlConnectReply, channelId).take();
}

ControlConnectReply ReadControlConnectReply(const MessageView&)
{
    return {};
}

quint32 ReadAnnouncedInterval(const MessageView& view)
{
    // Reads offset 44 without looking at the type, which works for both reply kinds because
    // WriteUnitDescription puts the interval there for each.
    return view.u32(IntervalOffset);
}

QByteArrayView PayloadAfterHeader(const MessageView& view)
{
    // Bounding the slice start by the view's size turns a view shorter than a header into an empty
    // result instead of a slice past the end.
    return view.bytes().sliced(std::min<qsizetype>(Wire::HeaderSize, view.size()));
}

} // namespace Messages
