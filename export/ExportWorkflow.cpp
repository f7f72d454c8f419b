/*
 * Runs an export of a unit's recorded pictures into files over the client's data channel.
 * RetrieveFileExportFromUnit creates the output (an image archive, or a ContainerExport for other
 * formats), fills the client's control block and opens the channel. The client's events, wired in
 * the constructor, then drive the login, the data, the end of data and the loss of the channel.
 * Payloads are checked, written and counted for progress, and archives split into parts by size.
 * Each outcome goes through finish, which m_ended limits to one report per export; only a complete
 * end status commits the output.
 */
#include "export/ExportWorkflow.h"

#include "diagnostics/DebugLog.h"
#include "export/TTCPFileClient.h"
#include "export/container/ContainerMetadata.h"
#include "platform/SafeFile.h"
#include "platform/SecretMemory.h"
#include "protocol/ConnectModes.h"
#include "protocol/DataChannelPace.h"
#include "protocol/ImageRecord.h"
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "protocol/SilenceLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {

// The progress figures are sent on at most this often while data flows.
constexpr qint64 ProgressPeriodMs = 200;
// The count line is logged right after the 501st, 1001st and later payloads are written, when
// m_packetCount, not yet incremented, is a nonzero multiple of this.
constexpr qint64 PacketsPerLogLine = 500;

void Log(int level, const QString& text)
{
    WriteDebugLine(level, text);
}

void Log(int level, const char* text)
{
    WriteDebugLine(level, QString::fromUtf8(text));
}

} // namespace

// Each client event is forwarded to a handler through a lambda that captures this. The timer
// starts here and keeps running whether or not an export is in progress; its handler returns early
// when there is no data connection. The copy folder starts at the home folder.
ExportWorkflow::ExportWorkflow(ExportView& view, ExportSession& session, QObject* parent)
    : QObject(parent), lastExportFolder(QDir::homePath()), m_view(view), m_session(session)
{
    // Both kinds of connect reply share one handler, and the flag tells it which reply layout to
    // read.
    m_client.OnTCPFileConnectReply = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        MyTCPFileConnectReplyHandler(m, false);
    };
    m_client.OnTCPFileFeatureConnectReply = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        MyTCPFileConnectReplyHandler(m, true);
    };
    m_client.OnTCPFileConnectReject = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        MyTCPFileConnectRejectHandler(m);
    };
    m_client.OnTCPFileDisconnect = [this](TTCPFileClient&, const QString&, const Wire::MessageView&) {
        MyTCPFileDisconnectHandler();
    };
    m_client.OnTCPFileDisconnecting = [this](TTCPFileClient&, const QString&) {
        Log(Diagnostics::FunctionTrace, "MyTCPFileDisconnectingHandler()");
        // The unit went away with the export unfinished: it can only have failed.
        if (!m_closingChannel && m_exportInProgress && !m_ended && m_dataLoginState != InProgress) {
            Log(Diagnostics::General, "MyTCPFileDisconnectingHandler : data channel closed before the end of data");
            DataDisconnect();
            endFailed(Ending::ConnectionLost,
                      tr("The unit closed the data channel after %1 pictures, before the end of the export")
                          .arg(m_packetCount));
        }
    };
    m_client.OnTCPFileNudge = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        // Any nudge counts as activity for the watchdog, so a unit that only nudges is not timed
        // out. The pace is announced only when its text is non-empty and differs from the last
        // one; RetrieveFileExportFromUnit clears that text for each export.
        m_dataWatchdog.reset();
        const QString pace = DataChannelPace::Text(Messages::ReadNudge(m).kind);
        if (!pace.isEmpty() && pace != m_pace) {
            m_pace = pace;
            Log(Diagnostics::General, QStringLiteral("The unit sends the export at ") + pace);
            Q_EMIT paceReported(pace);
        }
    };
    m_client.OnTCPFileData = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        MyTCPFileDataHandler(m);
    };
    m_client.OnTCPFileNoData = [this](TTCPFileClient&, const QString&, const Wire::MessageView& m) {
        MyTCPFileNoDataHandler(m);
    };
    // Socket errors of any kind go to one handler, which decides only from the workflow's own
    // state.
    m_client.OnTCPFileError = [this](TTCPFileClient&, const QString&, int, SocketErrorKind) {
        MyTCPFileErrorHandler();
    };

    // QTimer takes milliseconds, so TickSeconds is scaled by 1000.
    m_fiveSecond.setInterval(TickSeconds * 1000);
    connect(&m_fiveSecond, &QTimer::timeout, this, &ExportWorkflow::FiveSecondTimerTimer);
    m_fiveSecond.start();
}

void ExportWorkflow::setProgressText(const QString& text)
{
    // Keeps the text and passes it to the view; an empty text blanks it.
    m_progressText = text;
    Q_EMIT progressTextChanged(text);
}

void ExportWorkflow::setInProgress(bool on)
{
    // runningChanged is emitted only on a real change, so the repeated calls from CancelFileExport
    // and DataDisconnect signal once.
    if (m_exportInProgress == on)
        return;
    m_exportInProgress = on;
    Q_EMIT runningChanged(on);
}

void ExportWorkflow::setDataLoginState(int state)
{
    m_dataLoginState = state;
    // Any state other than InProgress or LoggedIn is logged as LOGGED OUT.
    const char* name = state == InProgress ? "IN PROGRESS" : (state == LoggedIn ? "LOGGED IN" : "LOGGED OUT");
    Log(Diagnostics::General, QStringLiteral("Data Login State set : ") + QLatin1String(name));
}

void ExportWorkflow::discardArchive(const char* line)
{
    // With no output open this only returns, without logging.
    if (!outputOpen())
        return;
    Log(Diagnostics::General, line);
    // What an unfinished export wrote goes with it: files of the same names stay as they were.
    discardOutput();
}

bool ExportWorkflow::outputOpen() const
{
    // Each output call goes to the container when one was made for this export and to the image
    // archive otherwise; because RetrieveFileExportFromUnit resets m_container, the choice follows
    // the current export's format.
    return m_container ? m_container->isOpen() : m_archive.isOpen();
}

bool ExportWorkflow::writeOutput(QByteArrayView payload)
{
    return m_container ? m_container->write(payload) : m_archive.write(payload);
}

bool ExportWorkflow::commitOutput()
{
    if (!m_container) {
        // The part count and first name are read before the commit, and the list of written files
        // is rebuilt from them: three parts give the first name, then SplitName(first, 1) and
        // SplitName(first, 2).
        const int parts = m_archive.parts();
        const QString first = m_archive.firstName();
        if (!m_archive.commit())
            return false;
        m_writtenFiles.clear();
        for (int part = 0; part < parts; ++part)
            m_writtenFiles << (part == 0 ? first : ArchiveFiles::SplitName(first, part));
        return true;
    }
    if (!m_container->commit())
        return false;
    // A container names its own files, so their count replaces the files figure kept during the
    // export.
    m_writtenFiles = m_container->fileNames();
    m_progress.files = int(m_writtenFiles.size());
    return true;
}

void ExportWorkflow::discardOutput()
{
    if (m_container)
        m_container->discard();
    else
        m_archive.discard();
}

QString ExportWorkflow::outputError() const
{
    return m_container ? m_container->errorString() : m_archive.errorString();
}

bool ExportWorkflow::outputExists(const QString& fileName) const
{
    // An earlier image archive is found by its name or its first split part, a per-camera
    // container by any camera's file from 1 to HighestCamera, and any other container by the name
    // alone.
    if (ExportFormat == ContainerFormat::Qxi)
        return QFileInfo::exists(fileName) || QFileInfo::exists(ArchiveFiles::SplitName(fileName, 1));
    if (!ExportPerCamera)
        return QFileInfo::exists(fileName);
    for (int camera = 1; camera <= int(ExportPayloadCheck::HighestCamera); ++camera)
        if (QFileInfo::exists(ContainerFormats::PerCameraName(fileName, camera)))
            return true;
    return false;
}

void ExportWorkflow::endFailed(Ending ending, const QString& text)
{
    // The output is dropped before the ending is reported, and m_clearProgress lets the timer
    // blank the failure text at its next tick.
    discardArchive("Data file is open - closing...");
    m_clearProgress = true;
    setProgressText(tr("File export failed"));
    finish(ending, text);
}

void ExportWorkflow::abandonExport(Ending why, const QString& text)
{
    // Only a running export that has not ended is abandoned. AbortData goes to the unit only after
    // the data channel has logged in, because m_dataConnected is set only by the connect reply.
    if (!m_exportInProgress || m_ended)
        return;
    Log(Diagnostics::General, QStringLiteral("Export abandoned : ") + text);
    if (m_dataConnected) {
        Log(Diagnostics::Messages, "Sending Abort Data message");
        m_session.sendAbortData(m_dataChannelId);
    }
    DataDisconnect();
    endFailed(why, text);
}

void ExportWorkflow::finish(Ending ending, const QString& text)
{
    // m_ended makes ended fire once per export, however many paths reach this point. The forced
    // update sends the final figures past the ProgressPeriodMs throttle, with an empty message so
    // that no picture time is read.
    if (m_ended)
        return;
    m_ended = true;
    m_lastEnding = ending;
    updateProgress({}, true);
    Q_EMIT ended(ending == Ending::Complete, text);
}

// ---- Starting -------------------------------------------------------------------------------------

bool ExportWorkflow::RetrieveFileExportFromUnit(const ExportLogin& login, quint32 cameraMask, const QString& fileName,
                                                UnitClock::UnitTime end, UnitClock::UnitTime start)
{
    // Returns false without connecting when the operator declines to overwrite or the output
    // cannot be created; otherwise the export is running when this returns and later ends through
    // finish.
    Log(Diagnostics::FunctionTrace, "RetrieveFileExportFromUnit()");
    // Temporaries of an export whose program was killed are of no use to anyone.
    if (const int removed = SafeFile::RemoveStaleTemporaries(QFileInfo(fileName).absolutePath()); removed > 0)
        Log(Diagnostics::General,
            QStringLiteral("Removed %1 temporary file(s) of exports that did not finish").arg(removed));
    // The question covers the split parts of an earlier export of that name too: a complete export
    // replaces them (and removes those it does not reach). Nothing is replaced before it completes.
    if (outputExists(fileName)) {
        // A declined overwrite returns before any of the previous export's state is touched.
        if (!m_view.askOverwrite(fileName))
            return false;
    }
    m_writtenFiles.clear();
    m_pace.clear();
    // This is cleared for every export, so a container left from an earlier export never receives
    // this export's writes.
    m_container.reset();
    bool created = false;
    if (ExportFormat == ContainerFormat::Qxi) {
        created = m_archive.create(fileName);
    } else {
        // The container's files are started by its first pictures; what is known now goes in as metadata.
        ContainerWriter::Options options;
        options.format = ExportFormat;
        options.perCamera = ExportPerCamera;
        // The unit's machine name is not known yet; the connect reply fills it in.
        options.metadata = ContainerMetadata::Of({}, start.seconds, end.seconds);
        m_container = std::make_unique<ContainerExport>(options);
        m_container->failAfterBytes = m_archive.failAfterBytes;
        created = m_container->create(fileName, cameraMask);
    }
    if (!created) {
        Log(Diagnostics::General, "File creation failed");
        Log(Diagnostics::General, fileName + QStringLiteral(" : ") + outputError());
        m_view.showNotice(ExportView::Notice::Error, tr("File Error"), tr("Failed to create file!"));
        return false;
    }
    Log(Diagnostics::General, "File created");
    m_firstFileName = fileName;
    m_login = login;
    TCPFILE_CONTROL& control = m_client.control();
    control.address = login.address;
    control.requestStart = start;
    control.requestEnd = end;
    control.cameraMask = cameraMask;
    control.requestOptions = AskFastPace ? DataChannelPace::FastPaceWanted : 0;
    // Asking for every camera leaves the real mask to the connect reply, which builds it from the
    // camera count the unit reports.
    m_allCameras = cameraMask == AllUnitCameras;
    // The check is started with the requested cameras and range, and it judges each payload before
    // it is written.
    m_check.start(cameraMask, start.seconds, end.seconds);
    control.userName = login.userName;
    // The typed password goes into the control block, while the encoded one stays in m_login for
    // answering a challenge.
    control.password = login.password;

    // The range in seconds is kept for the coverage figure and the container metadata.
    m_rangeStart = start.seconds;
    m_rangeEnd = end.seconds;
    m_progress = ExportProgress{};
    // The output starts as one file; archive splits and the container's commit change this count.
    m_progress.files = 1;
    m_started.start();
    m_lastProgress.start();
    // Cleared so that finish reports this export.
    m_ended = false;
    m_clearProgress = false;
    setProgressText(tr("File export in progress"));
    setInProgress(true);
    // DataConnect reads the ports from m_login, so m_login must be set before this call.
    DataConnect();

    if (AccelerateExport) {
        Log(Diagnostics::General, "Accelerated download selected - setting pause mode");
        m_view.pausePictures();
    }
    return true;
}

void ExportWorkflow::DataConnect()
{
    Log(Diagnostics::FunctionTrace, "DataConnect()");
    TCPFILE_CONTROL& control = m_client.control();
    control.port = m_login.port;
    control.udpPort = m_login.udpPort;
    control.mode = ConnectModes::Data;
    m_client.FreshConnection = 0;
    // The login state becomes InProgress before the socket opens: an error in this state fails the
    // export as unreachable, and a disconnect in it is left to the login.
    setDataLoginState(InProgress);
    Log(Diagnostics::General, "DataConnect : Opening Socket");
    m_client.OpenConnection();
}

void ExportWorkflow::startWindowExport()
{
    // The window's markers and fields supply the request; RetrieveFileExportFromUnit takes the end
    // time before the start.
    RetrieveFileExportFromUnit(m_session.currentLogin(), ExportCameraMask, ExportFileName, ExportEnd, ExportStart);
}

void ExportWorkflow::startCopy(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to)
{
    // A copy never splits its archive, and MaxFileSize keeps this value after the copy.
    MaxFileSize = ArchiveFiles::NeverSplitBytes;
    const QString fileName = m_view.askCopyFileName(lastExportFolder);
    // An empty name returns with nothing started.
    if (fileName.isEmpty())
        return;
    lastExportFolder = QFileInfo(fileName).absolutePath();
    Log(Diagnostics::General, QStringLiteral("Archiving between %1 and %2").arg(from.toU64()).arg(to.toU64()));
    // A copy is always an image archive, whatever the File Export window last wrote.
    const ContainerFormat windowFormat = std::exchange(ExportFormat, ContainerFormat::Qxi);
    // to is the end and from is the start, which matches the parameter order.
    RetrieveFileExportFromUnit(m_session.currentLogin(), cameraMask, fileName, to, from);
    ExportFormat = windowFormat;
}

bool ExportWorkflow::offerToCancelForCopy()
{
    return offerToCancelForCopy(tr("File Export"), tr("File export in progress"));
}

bool ExportWorkflow::offerToCancelForCopy(const QString& caption, const QString& text)
{
    // Returns true only when no export is running. When one runs, the operator may cancel it, but
    // false is returned either way, so the caller does not start the copy now.
    if (!m_exportInProgress)
        return true;
    if (m_view.askYesNo(caption, text + QStringLiteral("\n\n") + tr("Do you want to cancel it?")))
        CancelFileExport();
    return false;
}

// ---- Markers --------------------------------------------------------------------------------------

bool ExportWorkflow::markStart(quint64 pictureTime)
{
    // Returns true once both markers are set, after a swap that keeps the start no later than the
    // end: an end at 100 followed by a start at 200 leaves start 100 and end 200. DataDisconnect
    // and CancelFileExport clear both flags.
    ExportStart = UnitClock::UnitTime::fromU64(pictureTime);
    StartMarkerSet = true;
    if (!EndMarkerSet)
        return false;
    if (ExportEnd.toU64() < ExportStart.toU64())
        std::swap(ExportStart, ExportEnd);
    return true;
}

bool ExportWorkflow::markEnd(quint64 pictureTime)
{
    // Works like markStart, for the end marker.
    ExportEnd = UnitClock::UnitTime::fromU64(pictureTime);
    EndMarkerSet = true;
    if (!StartMarkerSet)
        return false;
    if (ExportEnd.toU64() < ExportStart.toU64())
        std::swap(ExportStart, ExportEnd);
    return true;
}

void ExportWorkflow::clearMarkers()
{
    StartMarkerSet = false;
    EndMarkerSet = false;
}

// ---- Login ----------------------------------------------------------------------------------------

void ExportWorkflow::MyTCPFileConnectReplyHandler(const Wire::MessageView& message, bool feature)
{
    const QString name = feature ? QStringLiteral("MyTCPFileFeatureConnectReplyHandler")
                                 : QStringLiteral("MyTCPFileConnectReplyHandler");
    Log(Diagnostics::FunctionTrace, name + QStringLiteral("()"));
    // The channel id is kept for every later AbortData.
    m_dataChannelId = message.header().channelId;
    const quint32 announced = Messages::ReadAnnouncedInterval(message);
    // The announced interval, bounded by SilenceLimit, becomes the watchdog's limit; a bounded
    // value that differs from the announced one is logged.
    m_dataMaxMsgTimeout = SilenceLimit::Bounded(announced);
    if (m_dataMaxMsgTimeout != announced)
        Log(Diagnostics::General, QStringLiteral("%1 : DataMaxMsgTimeout of %2 s is out of range - using %3 s")
                                      .arg(name)
                                      .arg(announced)
                                      .arg(m_dataMaxMsgTimeout));
    Messages::UnitDescription unit;
    bool identified = true;
    // A feature reply always counts as identified. A plain reply may lack an identity, and the log
    // then names the generic model instead.
    if (feature) {
        unit = Messages::ReadFeatureConnectReply(message).unit;
    } else {
        const Messages::ConnectReply reply = Messages::ReadConnectReply(message);
        unit = reply.unit;
        identified = reply.hasIdentity();
    }
    const auto model = [this](quint32 code) {
        return m_session.modelName(code);
    };
    // Used only to name a model in the log when the reply carries no identity.
    constexpr quint32 GenericIdentity = 2; // what a reply without identity stands for
    if (identified)
        Log(Diagnostics::General, name + QStringLiteral(" : Unit identified as ") + model(unit.identityCode));
    else
        Log(Diagnostics::General, QStringLiteral("MyTCPFileConnectReplyHandler : Unit identity not known - assume ") +
                                      model(GenericIdentity));
    Log(Diagnostics::General, QStringLiteral("Machine name is ") + QString::fromLatin1(unit.machineName));
    // The container's metadata is made again, now with the unit's machine name.
    if (m_container)
        m_container->setMetadata(
            ContainerMetadata::Of(QString::fromLatin1(unit.machineName).trimmed(), m_rangeStart, m_rangeEnd));
    if (m_allCameras) {
        // The count is capped at HighestCamera. Four cameras give (1 << 4) - 1 = 0xF, and 32 or
        // more give all bits, because shifting a 32-bit 1 by 32 is undefined; a count of 0 gives
        // an empty mask.
        const quint32 count = qMin<quint32>(unit.cameraCount, ExportPayloadCheck::HighestCamera);
        const quint32 mask = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
        // The same mask goes to the client's request, the payload check and the container, so all
        // three agree on the cameras.
        m_client.control().cameraMask = mask;
        m_check.setCameraMask(mask);
        if (m_container)
            m_container->setCameraMask(mask);
        Log(Diagnostics::General, QStringLiteral("Exporting all %1 cameras of the unit").arg(count));
    }

    Log(Diagnostics::General, "Connecting in DATA mode");
    m_client.RequestData();
    setDataLoginState(LoggedIn);
    m_dataConnected = true;
    Log(Diagnostics::General, "Data connected = TRUE");
    m_dataWatchdog.reset();
    Log(Diagnostics::General, "Ready for data");
    // The counters restart for this channel, so the log, the splits and the end-of-export count
    // cover only its data.
    m_packetCount = 0;
    m_fileByteCount = 0;
    m_splitSequence = 0;
}

void ExportWorkflow::MyTCPFileConnectRejectHandler(const Wire::MessageView& message)
{
    Log(Diagnostics::FunctionTrace, "MyTCPFileConnectRejectHandler()");
    const Messages::ConnectReject reject = Messages::ReadConnectReject(message);
    // Without the version words the login version is 0.
    const quint32 unitVersion = reject.hasVersionWords() ? reject.applicationVersion : 0;
    // endedWith stays empty only when an authentication answer is sent; any text ends the export
    // below as rejected.
    QString endedWith;
    switch (reject.reason) {
    case RejectReasons::ServerBusy:
        Log(Diagnostics::Messages, "Data Connection Rejected : Server Busy");
        m_view.showNotice(ExportView::Notice::Information, {}, tr("Data Connection rejected : Server Busy"));
        endedWith = tr("Data Connection rejected : Server Busy");
        DataDisconnect();
        break;
    case RejectReasons::LoginAttemptsExceeded:
        Log(Diagnostics::Messages, "Data Connection Rejected : Login attempts exceeded");
        m_view.showNotice(ExportView::Notice::Information, {}, tr("Maximum login attempts exceeded"));
        endedWith = tr("Maximum login attempts exceeded");
        DataDisconnect();
        break;
    case RejectReasons::AuthenticationRequired: {
        Log(Diagnostics::Messages, "Data Connection Rejected : Authentification required");
        // The password itself is never written to the log.
        Log(Diagnostics::BoundsCheck, QStringLiteral("Data Connection Rejected : Logging on as ") +
                                          QString::fromLatin1(m_client.control().userName));
        // The unit's version is kept and passed to AnswerChallenge along with the challenge.
        m_loginVersion = unitVersion;
        EncryptAndSendDataAuthentificationMessage(m_client.control().userName, m_client.control().password,
                                                  reject.challenge, reject.digestParameter);
        break;
    }
    case RejectReasons::AuthenticationInvalid: {
        Log(Diagnostics::Messages, "Data Connection Rejected : Authentification invalid");
        m_loginVersion = unitVersion;
        // The operator's new credentials replace those in the control block, so a further refusal
        // is answered with them.
        const auto answer = m_view.askLogin(tr("Incorrect - Please login..."));
        if (answer) {
            m_client.control().userName = answer->first;
            m_client.control().password = answer->second;
            m_login.encodedPassword.clear(); // what the operator typed now is the password
            EncryptAndSendDataAuthentificationMessage(answer->first, answer->second, reject.challenge,
                                                      reject.digestParameter);
        } else {
            Log(Diagnostics::General, "Data Connection terminated by user");
            // What happened is the refusal; nobody cancelled a running export.
            endedWith = tr("The unit refused the login");
            DataDisconnect();
        }
        break;
    }
    case RejectReasons::RealmNotFound:
        Log(Diagnostics::Messages, "Data Connection Rejected : Realm not found");
        m_view.showNotice(ExportView::Notice::Warning, tr("Access Denied"),
                          tr("Current user not in file export realm"));
        endedWith = tr("Current user not in file export realm");
        DataDisconnect();
        break;
    case RejectReasons::ReasonUnknown:
        Log(Diagnostics::Messages, "Data Connection Rejected : Reason Unknown");
        endedWith = tr("Data Connection Rejected : Reason Unknown");
        DataDisconnect();
        break;
    case RejectReasons::PasswordChangeRequired:
        Log(Diagnostics::Messages, "Data Connection Rejected : Reason Password change required");
        m_view.showNotice(ExportView::Notice::Error, tr("Fatal Error"), tr("Cannot change password via data channel"));
        endedWith = tr("Cannot change password via data channel");
        DataDisconnect();
        break;
    case 7:
        Log(Diagnostics::Messages, "Data Connection Rejected : Unit out of memory error");
        endedWith = tr("Data Connection Rejected : Unit out of memory error");
        DataDisconnect();
        break;
    case 8:
        Log(Diagnostics::Messages, "Data Connection Rejected : Corrupt users file");
        endedWith = tr("Data Connection Rejected : Corrupt users file");
        DataDisconnect();
        break;
    default:
        Log(Diagnostics::Messages, "Data Connection Rejected : Unrecognized case");
        endedWith = tr("Data Connection Rejected : Unrecognized case");
        DataDisconnect();
        break;
    }
    // Every reject leaves the channel not connected, including those answered with a login; a
    // later connect reply sets it again.
    m_dataConnected = false;
    Log(Diagnostics::General, "MyTCPFileConnectRejectHandler : Data connected = FALSE");
    if (!endedWith.isEmpty()) {
        // A refused export has no data at all: the empty file is closed at once and the export counts as failed.
        endFailed(Ending::Rejected, endedWith);
    }
}

void ExportWorkflow::EncryptAndSendDataAuthentificationMessage(const QByteArray& userName, const QByteArray& password,
                                                               const QByteArray& challenge, quint32 digestParameter)
{
    Log(Diagnostics::FunctionTrace, "EncryptAndSendDataAuthentificationMessage()");
    // Both forms of the password go to AnswerChallenge; the encoded one is empty after a fresh
    // login prompt.
    m_client.AnswerChallenge(userName, password, m_login.encodedPassword, digestParameter, challenge, m_loginVersion);
}

// ---- Data -----------------------------------------------------------------------------------------

void ExportWorkflow::MyTCPFileDataHandler(const Wire::MessageView& message)
{
    Log(Diagnostics::FunctionTrace, "MyTCPFileDataHandler()");
    // Any data message counts as activity, even one that arrives after the output has closed; such
    // a message is then dropped.
    m_dataWatchdog.reset();
    if (!outputOpen())
        return;
    const QByteArrayView payload = Messages::PayloadAfterHeader(message);
    // The check runs before the write, so a refused payload never reaches the file; abandonExport
    // then sends AbortData, closes the channel and discards the output.
    const ExportPayloadCheck::Verdict verdict = m_check.check(payload);
    if (verdict != ExportPayloadCheck::Verdict::Accepted) {
        Log(Diagnostics::General, QStringLiteral("MyTCPFileDataHandler : payload %1 refused : %2")
                                      .arg(m_packetCount + 1)
                                      .arg(m_check.lastRefusal()));
        const QString text =
            tr("%1 after %2 pictures").arg(ExportPayloadCheck::FailureText(verdict)).arg(m_packetCount);
        m_view.showNotice(ExportView::Notice::Error, tr("File export failure"), text);
        abandonExport(Ending::BadData, text);
        return;
    }
    if (!writeOutput(payload)) {
        writeFailed();
        return;
    }
    if (m_packetCount > 0 && m_packetCount % PacketsPerLogLine == 0)
        Log(Diagnostics::General, QStringLiteral("%1 packets received").arg(m_packetCount));
    ++m_packetCount;
    // m_fileByteCount counts whole messages, header included, and drives the splitting;
    // bytesWritten counts only payload bytes and feeds the rate.
    m_fileByteCount += quint64(message.header().totalSize());
    m_progress.bytesWritten += payload.size();
    m_progress.packets = m_packetCount;
    m_progress.firstPicture = m_check.firstSeconds();
    m_progress.lastPicture = m_check.lastSeconds();
    updateProgress(message, false);

    // Only image archives split, since containers manage their own files. Example: with
    // MaxFileSize 1000 and 300-byte messages, the fourth message brings the count to 1200, so a
    // part SplitName(first, 1) is started and the count restarts at 0. A part can therefore exceed
    // MaxFileSize by up to one message.
    if (m_fileByteCount > MaxFileSize && !m_container) {
        Log(Diagnostics::General,
            "MyTCPFileNoDataHandler : Max file size reached - closing file and starting a new one");
        ++m_splitSequence;
        const QString name = ArchiveFiles::SplitName(m_firstFileName, m_splitSequence);
        // An existing file of that name is replaced when the export completes, not now.
        if (m_archive.startPart(name)) {
            Log(Diagnostics::General, QStringLiteral("New data file created : ") + name);
            m_progress.files = m_splitSequence + 1;
        } else {
            Log(Diagnostics::General, "Failed to create new file");
            m_view.showNotice(ExportView::Notice::Error, tr("File export failure"),
                              tr("Unable to open file for writing") + QStringLiteral("\n\n") + tr("Export Cancelled"));
            const QString error = m_archive.errorString();
            DataDisconnect();
            endFailed(Ending::WriteFailed, tr("Unable to open file for writing: %1").arg(error));
        }
        // The count also restarts after a failed split, but by then endFailed has ended the export
        // and discarded its output.
        m_fileByteCount = 0;
    }
}

void ExportWorkflow::writeFailed()
{
    // A payload that did not reach the file makes the archive incomplete: the export stops here and is
    // reported failed; nothing of it is kept (no torn picture), an earlier file of the name stays.
    Log(Diagnostics::General, "Write to file failed");
    // The error text is taken before endFailed discards the output, and AbortData is sent before
    // the channel is closed.
    const QString error = outputError();
    Log(Diagnostics::General, QStringLiteral("Sending Abort Data message"));
    m_session.sendAbortData(m_dataChannelId);
    DataDisconnect();
    m_view.showNotice(ExportView::Notice::Error, tr("File export failure"),
                      tr("Write to file failed") + QStringLiteral("\n\n") + error);
    endFailed(Ending::WriteFailed, tr("Write to file failed: %1").arg(error));
}

void ExportWorkflow::MyTCPFileNoDataHandler(const Wire::MessageView& message)
{
    Log(Diagnostics::FunctionTrace, "MyTCPFileNoDataHandler()");
    const qint32 status = qint32(Messages::ReadNoData(message).endStatus);
    // A status outside complete, aborted and the failure range leaves the progress text as it is,
    // but still ends the export as failed below.
    QString text;
    if (status == Messages::DataEndStatus::Complete) {
        Log(Diagnostics::General, "End of data packet received - status OK");
        Log(Diagnostics::General, QStringLiteral("%1 packets received").arg(m_packetCount));
        text = tr("File export complete");
    } else if (status == Messages::DataEndStatus::Aborted) {
        Log(Diagnostics::General, "End of data packet received - status ABORTED");
        text = tr("File export cancelled");
    } else if (status >= Messages::DataEndStatus::FirstFailure && status <= Messages::DataEndStatus::LastFailure) {
        Log(Diagnostics::General, QStringLiteral("End of data packet received - error status = %1").arg(status));
        text = tr("File export failed");
    }
    if (!text.isEmpty())
        setProgressText(text);
    m_clearProgress = true;
    // Whether the output was open is read before the channel closes; a complete status with
    // nothing open ends as a failure.
    const bool wasOpen = outputOpen();
    DataDisconnect();
    m_dataWatchdog.reset();
    // Any status other than complete discards the output. The aborted status counts as a cancel,
    // and every other status counts as a failure that names the status.
    if (status != Messages::DataEndStatus::Complete || !wasOpen) {
        discardArchive("MyTCPFileNoDataHandler : Data File open - closing...");
        if (status == Messages::DataEndStatus::Aborted)
            finish(Ending::Cancelled, tr("File export cancelled by the unit"));
        else
            finish(Ending::Failed, tr("File export failed: the unit ended the export with status %1").arg(status));
        return;
    }
    Log(Diagnostics::General, "MyTCPFileNoDataHandler : Data File open - closing...");
    // Only a successful commit counts as complete; if it fails, the operator is shown the error
    // and the export ends as WriteFailed.
    if (!commitOutput()) {
        const QString error = outputError();
        Log(Diagnostics::General, QStringLiteral("Archive files could not be put in place : ") + error);
        setProgressText(tr("File export failed"));
        m_view.showNotice(ExportView::Notice::Error, tr("File export failure"),
                          tr("Write to file failed") + QStringLiteral("\n\n") + error);
        finish(Ending::WriteFailed, tr("Write to file failed: %1").arg(error));
        return;
    }
    // An export with no pictures still completes, with a warning shown in place of the covered
    // range.
    if (m_packetCount == 0)
        m_view.showNotice(ExportView::Notice::Warning, tr("Warning"), tr("No images were found"));
    else
        Log(Diagnostics::General, QStringLiteral("Export covers %1 to %2 : %3 pictures")
                                      .arg(*m_check.firstSeconds())
                                      .arg(*m_check.lastSeconds())
                                      .arg(m_packetCount));
    // These are set before finish so that its forced update shows the whole range as done.
    m_progress.covered = 1.0;
    m_progress.secondsLeft = 0;
    finish(Ending::Complete, text);
}

void ExportWorkflow::MyTCPFileDisconnectHandler()
{
    Log(Diagnostics::FunctionTrace, "MyTCPFileDisconnectHandler()");
    Log(Diagnostics::Messages, "MyTCPFileDisconnectHandler : Connection Closed by Host");
    // A close during login is left to the login, and the export is not ended here.
    if (m_dataLoginState == InProgress) {
        Log(Diagnostics::General, "MyTCPFileDisconnectHandler : login IN_PROGRESS - cancelling login screen");
        return;
    }
    // Once the channel has closed, an export that is still running fails as ConnectionLost; one
    // that has already ended only has its leftover output discarded.
    DataDisconnect();
    if (!m_ended)
        endFailed(
            Ending::ConnectionLost,
            tr("The unit ended the data channel after %1 pictures, before the end of the export").arg(m_packetCount));
    else
        discardArchive("MyTCPFileDisconnectHandler : Data File open - closing...");
}

void ExportWorkflow::MyTCPFileErrorHandler()
{
    Log(Diagnostics::FunctionTrace, "MyTCPFileErrorHandler()");
    Log(Diagnostics::Messages, "MyTCPFileErrorHandler : Connection Closed by Host");
    // A data channel that never came up (refused, unreachable) cannot deliver anything: the export fails
    // now instead of waiting to be cancelled.
    if (!m_closingChannel && m_exportInProgress && !m_ended && m_dataLoginState == InProgress &&
        m_client.control().socketState != TCPFILE_CONTROL::Connected) {
        DataDisconnect();
        endFailed(Ending::ConnectionLost, tr("Unit unreachable: could not open the data channel"));
    }
}

// ---- Ending ---------------------------------------------------------------------------------------

void ExportWorkflow::DataDisconnect()
{
    Log(Diagnostics::General, "DataDisconnect : Data connected = FALSE");
    Log(Diagnostics::General, "DataDisconnect : Closing Socket");
    // Closing raises the client's disconnecting event; that is this close, not the unit going away.
    m_closingChannel = true;
    m_client.CloseSocket();
    m_closingChannel = false;
    // The output is not touched here, since callers discard or commit it. The markers are cleared,
    // so a new range must be marked for the next window export.
    setDataLoginState(LoggedOut);
    setInProgress(false);
    StartMarkerSet = false;
    EndMarkerSet = false;
    m_dataConnected = false;
}

void ExportWorkflow::CancelFileExport()
{
    // Read before setInProgress(false) changes it; only cancelling a running export reports an
    // ending.
    const bool running = m_exportInProgress;
    setInProgress(false);
    setProgressText(tr("File export cancelled"));
    StartMarkerSet = false;
    EndMarkerSet = false;
    m_clearProgress = true;
    // AbortData goes out whether or not a channel is up, with the last channel id received.
    Log(Diagnostics::Messages, "Sending Abort Data message");
    m_session.sendAbortData(m_dataChannelId);
    Log(Diagnostics::General, "Closing data channel");
    DataDisconnect();
    discardArchive("Data file is open - closing...");
    if (running)
        finish(Ending::Cancelled, tr("File export cancelled"));
}

void ExportWorkflow::FiveSecondTimerTimer()
{
    // A text set together with m_clearProgress stays on screen until the next tick, then is
    // blanked.
    if (m_clearProgress) {
        m_clearProgress = false;
        setProgressText({});
    }
    if (!m_dataConnected)
        return;
    // The tick is checked against the limit taken from the connect reply; data, nudges, the
    // connect reply and the end of data all reset the watchdog.
    if (m_dataWatchdog.tick(m_dataMaxMsgTimeout)) {
        Log(Diagnostics::Messages,
            QStringLiteral("Data connection timed out : %1 packets written to file").arg(m_packetCount));
        DataDisconnect();
        // A silent unit never said the export was complete.
        endFailed(Ending::TimedOut,
                  tr("Timed out: the unit sent nothing for %1 s after %2 pictures, before the end of the export")
                      .arg(m_dataWatchdog.seconds())
                      .arg(m_packetCount));
    }
}

// ---- Progress -------------------------------------------------------------------------------------

void ExportWorkflow::updateProgress(const Wire::MessageView& message, bool force)
{
    // Updates are sent at most once per ProgressPeriodMs unless forced.
    if (!force && m_lastProgress.isValid() && m_lastProgress.elapsed() < ProgressPeriodMs)
        return;
    m_lastProgress.start();
    // A message no longer than a header, such as the empty one from finish, carries no picture
    // time.
    if (message.size() > Wire::HeaderSize) {
        // The payload is the unit's; a picture's time in it, when there is one, tells how far the range is.
        const auto info = ImageRecord::ReadInfoBlock(Messages::PayloadAfterHeader(message));
        // Example: the range 1000 to 1999 spans 1000 s, and a picture at 1499 gives (1499 - 1000 +
        // 1) / 1000 = 0.5 covered, bounded to the range 0 to 1.
        if (info && m_rangeEnd >= m_rangeStart) {
            const double span = double(m_rangeEnd - m_rangeStart + 1);
            m_progress.covered = qBound(0.0, double(info->time.seconds - m_rangeStart + 1) / span, 1.0);
        }
    }
    // At least 1 ms of elapsed time prevents a division by zero; when the clock was never started,
    // the rate divides by one second.
    const double seconds = m_started.isValid() ? double(qMax<qint64>(1, m_started.elapsed())) / 1000.0 : 1.0;
    m_progress.bytesPerSecond = double(m_progress.bytesWritten) / seconds;
    // The remaining time scales the elapsed time by the uncovered share: 30 s elapsed at 0.5
    // covered gives 30 × 0.5 / 0.5 = 30 s, rounded by the added 0.5. With nothing covered, the
    // previous estimate stays.
    if (m_progress.covered > 0.0)
        m_progress.secondsLeft = qint64(seconds * (1.0 - m_progress.covered) / m_progress.covered + 0.5);
    Q_EMIT progressChanged(m_progress);
}

void ExportWorkflow::forgetPassword()
{
    // The copies share one buffer: wiped (and emptied) through one, the other let go.
    SecretMemory::Wipe(m_login.password);
    m_client.control().password.clear();
}
