/*
 * Runs the message readers, the image-record searcher and the stream reassembler over arbitrary
 * bytes for the fuzz targets, passing every result to Keep so the reads are not dropped.
 * ReadAsEveryReply and ReadAsEveryRequest apply a whole family of readers to one view regardless
 * of its type, while ReadAsItsType applies only the reader matching the view's type. FeedInPieces
 * cuts a stream into the chunk sizes its first byte selects and pushes them into a reassembler,
 * either by feed or through writeSpace and commit. StreamTarget owns such a reassembler and
 * receives its completed messages back as the StreamReceiver, converting them with an optional
 * function before calling a handler. WriteScratchFile gives file-reading parsers a path inside one
 * folder per process.
 */
#include "fuzz/FuzzSupport.h"

#include "protocol/AdminMessages.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <unistd.h>

namespace Fuzz {

// Calls each reply reader in turn on the same view, so bytes of one type are also read as every
// other type; results are only passed to Keep, so it is the reading itself that counts, not what
// is returned.
void ReadAsEveryReply(const Wire::MessageView& v)
{
    using namespace Messages;
    Keep(ReadConnectReject(v));
    Keep(ReadConnectReply(v));
    Keep(ReadFeatureConnectReply(v));
    Keep(ReadImage(v));
    Keep(ReadNudge(v));
    Keep(ReadDisconnect(v));
    Keep(ReadData(v));
    Keep(ReadNoData(v));
    Keep(ReadControlConnectReject(v));
    Keep(ReadControlConnectReply(v));
    Keep(ReadImageControlReply(v));
    Keep(ReadSystemStatus(v));
    Keep(ReadTelemetryStatus(v));
    Keep(ReadHello(v));
    Keep(ReadMCIReply(v));
    Keep(ReadMsgFail(v));
    Keep(ReadServiceCheckReply(v));
    Keep(ReadRelayReply(v));
    Keep(ReadAbortData(v));
    Keep(ReadIgnoredNotice(v));
    Keep(ReadEventFilterReply(v));
    Keep(ReadEventReply(v));
    Keep(ReadEventDataReply(v));
    Keep(ReadPosTick(v));
    Keep(ReadPosFilterReply(v));
    Keep(ReadPosLinesReply(v));
    Keep(ReadPosDataReply(v));
    Keep(ReadAdminReply(v));
    Keep(ReadUserInfoReply(v));
    Keep(ReadAddUserReply(v));
    Keep(ReadDeleteUserReply(v));
    Keep(ReadChangePasswordReply(v));
    Keep(ReadUpdateAccessRightsReply(v));
    Keep(ReadChangeOwnPasswordReply(v));
    Keep(ReadEmailReply(v));
    Keep(ReadChangeEmailReply(v));
    Keep(ReadChangeSessionRequest(v));
    Keep(ReadConfigReject(v));
    Keep(ReadConfigDataReply(v));
}

// Same pattern as the replies, for the readers of requests; a reader added to the protocol is
// exercised here only once it is listed.
void ReadAsEveryRequest(const Wire::MessageView& v)
{
    using namespace Messages;
    Keep(ReadConnect(v));
    Keep(ReadLiveRequest(v));
    Keep(ReadPlayRequest(v));
    Keep(ReadPasswordChange(v));
    Keep(ReadDataRequest(v));
    Keep(ReadControlConnectRequest(v));
    Keep(ReadImageControlRequest(v));
    Keep(ReadSystemStatusRequest(v));
    Keep(ReadTelemetryCommand(v));
    Keep(ReadTelemetryStatusRequest(v));
    Keep(ReadChannelClose(v));
    Keep(ReadHelloRequest(v));
    Keep(ReadMCICommand(v));
    Keep(ReadServiceCheck(v));
    Keep(ReadRelayRequest(v));
    Keep(ReadEventFilterRequest(v));
    Keep(ReadEventsRequest(v));
    Keep(ReadEventDataRequest(v));
    Keep(ReadPosFilterRequest(v));
    Keep(ReadPosLinesRequest(v));
    Keep(ReadPosDataRequest(v));
    Keep(ReadAdminRequest(v));
    Keep(ReadUserInfoRequest(v));
    Keep(ReadAddUserRequest(v));
    Keep(ReadDeleteUserRequest(v));
    Keep(ReadChangePasswordRequest(v));
    Keep(ReadUpdateAccessRightsRequest(v));
    Keep(ReadChangeOwnPasswordRequest(v));
    Keep(ReadEmailRequest(v));
    Keep(ReadChangeEmailRequest(v));
}

void ReadAsItsType(const Wire::MessageView& v)
{
    using namespace Messages;
    // The raw type number is cast to MessageType without checking, so any number can reach the
    // switch; only the listed types are read.
    switch (MessageType(v.type())) {
    case MessageType::AdminRequest:
        Keep(ReadAdminRequest(v));
        break;
    case MessageType::AdminReply:
        Keep(ReadAdminReply(v));
        break;
    case MessageType::UserInfoRequest:
        Keep(ReadUserInfoRequest(v));
        break;
    case MessageType::UserInfoReply:
        Keep(ReadUserInfoReply(v));
        break;
    case MessageType::AddUserRequest:
        Keep(ReadAddUserRequest(v));
        break;
    case MessageType::AddUserReply:
        Keep(ReadAddUserReply(v));
        break;
    case MessageType::DeleteUserRequest:
        Keep(ReadDeleteUserRequest(v));
        break;
    case MessageType::DeleteUserReply:
        Keep(ReadDeleteUserReply(v));
        break;
    case MessageType::ChangePasswordRequest:
        Keep(ReadChangePasswordRequest(v));
        break;
    case MessageType::ChangePasswordReply:
        Keep(ReadChangePasswordReply(v));
        break;
    case MessageType::UpdateAccessRightsRequest:
        Keep(ReadUpdateAccessRightsRequest(v));
        break;
    case MessageType::UpdateAccessRightsReply:
        Keep(ReadUpdateAccessRightsReply(v));
        break;
    case MessageType::ChangeOwnPasswordRequest:
        Keep(ReadChangeOwnPasswordRequest(v));
        break;
    case MessageType::ChangeOwnPasswordReply:
        Keep(ReadChangeOwnPasswordReply(v));
        break;
    case MessageType::EmailRequest:
        Keep(ReadEmailRequest(v));
        break;
    case MessageType::EmailReply:
        Keep(ReadEmailReply(v));
        break;
    case MessageType::ChangeEmailRequest:
        Keep(ReadChangeEmailRequest(v));
        break;
    case MessageType::ChangeEmailReply:
        Keep(ReadChangeEmailReply(v));
        break;
    case MessageType::ChangeSessionRequest:
        Keep(ReadChangeSessionRequest(v));
        break;
    case MessageType::ConfigReject:
        Keep(ReadConfigReject(v));
        break;
    case MessageType::ConfigDataReply:
        Keep(ReadConfigDataReply(v));
        break;
    case MessageType::EventFilterRequest:
        Keep(ReadEventFilterRequest(v));
        break;
    case MessageType::EventFilterReply:
        Keep(ReadEventFilterReply(v));
        break;
    case MessageType::EventsRequest:
        Keep(ReadEventsRequest(v));
        break;
    case MessageType::EventReply:
        Keep(ReadEventReply(v));
        break;
    case MessageType::EventDataRequest:
        Keep(ReadEventDataRequest(v));
        break;
    case MessageType::EventDataReply:
        Keep(ReadEventDataReply(v));
        break;
    case MessageType::PosFilterRequest:
        Keep(ReadPosFilterRequest(v));
        break;
    case MessageType::PosTick:
        Keep(ReadPosTick(v));
        break;
    case MessageType::PosFilterReply:
        Keep(ReadPosFilterReply(v));
        break;
    case MessageType::PosLinesRequest:
        Keep(ReadPosLinesRequest(v));
        break;
    case MessageType::PosLinesReply:
        Keep(ReadPosLinesReply(v));
        break;
    case MessageType::PosDataRequest:
        Keep(ReadPosDataRequest(v));
        break;
    case MessageType::PosDataReply:
        Keep(ReadPosDataReply(v));
        break;
    case MessageType::Connect:
        Keep(ReadConnect(v));
        break;
    case MessageType::ConnectReject:
        Keep(ReadConnectReject(v));
        break;
    case MessageType::ConnectReply:
        Keep(ReadConnectReply(v));
        break;
    case MessageType::FeatureConnectReply:
        Keep(ReadFeatureConnectReply(v));
        break;
    case MessageType::LiveRequest:
        Keep(ReadLiveRequest(v));
        break;
    case MessageType::PlayRequest:
        Keep(ReadPlayRequest(v));
        break;
    case MessageType::Image:
        Keep(ReadImage(v));
        break;
    case MessageType::Nudge:
        Keep(ReadNudge(v));
        break;
    case MessageType::Disconnect:
        Keep(ReadDisconnect(v));
        break;
    case MessageType::PasswordChange:
        Keep(ReadPasswordChange(v));
        break;
    case MessageType::DataRequest:
        Keep(ReadDataRequest(v));
        break;
    case MessageType::Data:
        Keep(ReadData(v));
        break;
    case MessageType::NoData:
        Keep(ReadNoData(v));
        break;
    case MessageType::ControlConnectRequest:
        Keep(ReadControlConnectRequest(v));
        break;
    case MessageType::ControlConnectReject:
        Keep(ReadControlConnectReject(v));
        break;
    case MessageType::ControlConnectReply:
        Keep(ReadControlConnectReply(v));
        break;
    case MessageType::ImageControlRequest:
        Keep(ReadImageControlRequest(v));
        break;
    case MessageType::ImageControlReply:
        Keep(ReadImageControlReply(v));
        break;
    case MessageType::SystemStatusRequest:
        Keep(ReadSystemStatusRequest(v));
        break;
    case MessageType::SystemStatus:
        Keep(ReadSystemStatus(v));
        break;
    case MessageType::TelemetryCommand:
        Keep(ReadTelemetryCommand(v));
        break;
    case MessageType::TelemetryStatusRequest:
        Keep(ReadTelemetryStatusRequest(v));
        break;
    case MessageType::TelemetryStatus:
        Keep(ReadTelemetryStatus(v));
        break;
    case MessageType::ChannelClose:
        Keep(ReadChannelClose(v));
        break;
    case MessageType::HelloRequest:
        Keep(ReadHelloRequest(v));
        break;
    case MessageType::Hello:
        Keep(ReadHello(v));
        break;
    case MessageType::MCICommand:
        Keep(ReadMCICommand(v));
        break;
    case MessageType::MCIReply:
        Keep(ReadMCIReply(v));
        break;
    case MessageType::MsgFail:
        Keep(ReadMsgFail(v));
        break;
    case MessageType::ServiceCheck:
        Keep(ReadServiceCheck(v));
        break;
    case MessageType::ServiceCheckReply:
        Keep(ReadServiceCheckReply(v));
        break;
    case MessageType::RelayRequest:
        Keep(ReadRelayRequest(v));
        break;
    case MessageType::RelayReply:
        Keep(ReadRelayReply(v));
        break;
    case MessageType::AbortData:
        Keep(ReadAbortData(v));
        break;
    case MessageType::IgnoredNotice:
        Keep(ReadIgnoredNotice(v));
        break;
    // Numbers matching no case, including values outside MessageType, read nothing and return.
    default:
        break;
    }
}

// Searches in a fixed order: the fixed fields, then every information block through the callback,
// then the first information, audio and POS text blocks found by their own lookups.
void SearchImageRecord(QByteArrayView record)
{
    Keep(ImageRecordReader::ReadFixedFields(record));
    ImageRecordReader::ForEachInfoBlock(record, [](const ImageRecordReader::InfoBlock& block) { Keep(block); });
    if (const auto info = ImageRecordReader::FindInfoBlock(record)) {
        // The block's unit time is converted to calendar fields and then formatted, so both the
        // conversion and the formatter see whatever time value the record holds.
        const UnitClock::Tm cal = UnitClock::UnitTimeToTm(info->time);
        Keep(ImageRecordReader::FormatTm(cal, QByteArrayLiteral("%d/%m/%Y %H:%M:%S")));
    }
    if (const auto audio = ImageRecordReader::FindAudioBlock(record)) {
        // The samples are a view into the record: touching each one proves it lies inside.
        int sum = 0;
        for (const char c : audio->samples)
            sum += c;
        // Keeping the sum keeps the loop over the samples, and with it every access into the
        // record.
        Keep(sum);
    }
    // The POS text lookup is kept whether or not a block was found.
    Keep(ImageRecordReader::FindPosTextBlock(record));
}

// Input with no bytes, or with only the control byte, feeds nothing and leaves the reassembler as
// it was.
void FeedInPieces(StreamReassembler& reassembler, QByteArrayView input)
{
    if (input.isEmpty())
        return;
    // Worked example: control 0x45 has bit 6 set and low bits 5, so a 12-byte stream goes in as
    // pieces of 5, 5 and 2 through writeSpace and commit; control 0x00 sends the whole stream in
    // one feed call.
    const quint8 control = quint8(input[0]);
    const QByteArrayView stream = input.sliced(1);
    if (stream.isEmpty())
        return;
    // Piece sizes 1 to 63, or the whole stream at once for 0; bit 6 takes the zero-copy path the sockets use.
    const qsizetype piece = (control & 0x3F) == 0 ? stream.size() : qsizetype(control & 0x3F);
    for (qsizetype at = 0; at < stream.size();) {
        // The last piece is cut to what remains of the stream, which is why the final piece in the
        // example is 2.
        const qsizetype n = std::min(piece, stream.size() - at);
        if ((control & 0x40) != 0) {
            // Copies the smaller of the piece and the space the reassembler offers, commits
            // exactly that many bytes and advances by them, so any rest of the piece goes in on
            // the next pass.
            const std::span<char> space = reassembler.writeSpace();
            const qsizetype take = std::min(n, qsizetype(space.size()));
            std::copy_n(stream.data() + at, take, space.data());
            reassembler.commit(take);
            at += take;
        } else {
            // Advances by the larger of feed's return and the piece size, so each pass moves on by
            // at least the whole piece it offered.
            at += std::max<qsizetype>(reassembler.feed(stream.sliced(at, n)), n);
        }
    }
}

// The reassembler is given this object as its receiver, so messages it completes come back through
// convertMessage and handleMessage; m_reassembler is declared after the two function pointers, so
// they are set before it is built.
StreamTarget::StreamTarget(StreamReassembler::Config config, Conversion toHost, Handling handle)
    : m_toHost(toHost), m_handle(handle), m_reassembler(std::move(config), *this)
{}

void StreamTarget::run(QByteArrayView input)
{
    // Clearing first makes each input a fresh connection's stream, with no partial message left
    // over from the previous input.
    m_reassembler.clear();
    FeedInPieces(m_reassembler, input);
}

Wire::ByteOrder StreamTarget::convertMessage(std::span<char> message)
{
    // With no conversion function, the message bytes are left untouched and reported in wire
    // order; otherwise they are converted in place and reported as host order.
    if (!m_toHost)
        return Wire::ByteOrder::Wire;
    m_toHost(message);
    return Wire::ByteOrder::Host;
}

// Passes the type and view straight to the target's handler, which decides which readers run on
// them.
void StreamTarget::handleMessage(quint32 type, const Wire::MessageView& message)
{
    m_handle(type, message);
}

QString WriteScratchFile(const char* name, QByteArrayView contents)
{
    // The static lambda runs once per process, so the folder is created only on the first call;
    // the process id in its name keeps parallel fuzzing processes from writing to each other's
    // files.
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/vidora-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    // The name is joined to the folder as given, so calls with the same name reuse and overwrite
    // one file.
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    // Truncate keeps a shorter input from leaving the tail of an earlier, longer one; if opening
    // fails nothing is written, but the path is returned anyway.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents.data(), contents.size());
    return path;
}

} // namespace Fuzz
