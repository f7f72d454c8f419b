#pragma once

#include "export/ArchiveFiles.h"
#include "export/ExportPayloadCheck.h"
#include "export/ExportSession.h"
#include "export/TTCPFileClient.h"
#include "export/container/ContainerExport.h"
#include "export/container/ContainerFormat.h"
#include "protocol/SilenceWatchdog.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>

// The figures of a running export for a progress bar.
struct ExportProgress
{
    qint64 bytesWritten = 0; // payload bytes in the archive files
    qint64 packets = 0;
    int files = 0;
    double bytesPerSecond = 0;
    double covered = 0;                // share of the time range received, 0 to 1
    std::optional<qint64> secondsLeft; // once a share is covered
    // Unit-clock seconds of the first and last picture written: the span the export covers.
    std::optional<qint64> firstPicture;
    std::optional<qint64> lastPicture;
};

// What the workflow asks of the program around it: questions, notices, the login dialog. The viewer
// answers with its dialogs, vidora-export on the terminal, tests by script.
class ExportView
{
public:
    enum class Notice
    {
        Information, // the one-line information dialog
        Warning,     // message box, warning icon
        Error,       // message box, error icon
    };
    virtual ~ExportView() = default;
    // "File already exists - Do you want to overwrite?"
    virtual bool askOverwrite(const QString& fileName) = 0;
    virtual void showNotice(Notice kind, const QString& caption, const QString& text) = 0;
    // The login dialog with this title; nothing when cancelled.
    virtual std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString& title) = 0;
    // The file of a copy (event or POS line); empty when cancelled. The folder proposed is lastFolder.
    virtual QString askCopyFileName(const QString& lastFolder) = 0;
    // "Accelerate file export": the picture stream pauses while the export runs.
    virtual void pausePictures() {}
    // A Yes/No question with No as the default.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
};

// The export workflow: one export at a time from the data channel into archive files, with the export
// state, the data channel's handlers, splitting, cancellation, the data watchdog and the progress texts.
// Widget-free, so the viewer and vidora-export run the same rules.
class ExportWorkflow : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void progressTextChanged(const QString& text);
    void progressChanged(const ExportProgress& progress);
    void runningChanged(bool running);
    // How the export ended, once per export; `complete` only when the unit said so, every payload passed
    // the checks and the files are in place under their names. `text` says what happened.
    void ended(bool complete, const QString& text);
    // The unit said at which pace it sends the export: "fast", or why not ("recording pace: ...").
    void paceReported(const QString& pace);

public:
    // How an export ended.
    enum class Ending
    {
        None,           // none has ended yet
        Complete,       // NoData with the complete status, every payload written
        Cancelled,      // by the operator, or NoData with the aborted status
        Failed,         // NoData with a failure status (or one outside the known ones)
        Rejected,       // the data login was refused
        TimedOut,       // the data watchdog
        ConnectionLost, // the channel closed or could not be opened
        WriteFailed,    // a payload or a split file could not be written
        BadData,        // the unit sent a payload that is not a picture asked for
    };

    // The camera mask that stands for every camera the unit has (taken from its connect reply).
    static constexpr quint32 AllUnitCameras = 0;

    // Log texts of the data login state.
    enum DataLoginState : int
    {
        LoggedOut = 0,
        InProgress = 1,
        LoggedIn = 3,
    };

    ExportWorkflow(ExportView& view, ExportSession& session, QObject* parent = nullptr);

    // The single entry of every export: creates the archive file and opens the data channel. Existing
    // files of that name (and its split parts) are replaced only when the export completes.
    bool RetrieveFileExportFromUnit(const ExportLogin& login, quint32 cameraMask, const QString& fileName,
                                    UnitClock::UnitTime end, UnitClock::UnitTime start);
    void CancelFileExport();
    // Ends a running export as failed for a reason found outside the data channel (no login in time):
    // the unit is told to stop, nothing is kept.
    void abandonExport(Ending why, const QString& text);
    void DataConnect();
    void DataDisconnect();
    void EncryptAndSendDataAuthentificationMessage(const QByteArray& userName, const QByteArray& password,
                                                   const QByteArray& challenge, quint32 digestParameter);

    // The event list's Copy (after the unit's EventDataReply) and the POS window's: asks for the file and
    // exports the range, never split.
    void startCopy(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to);
    // The File Export window's OK (and the markers' and "Custom"): the export of ExportStart..ExportEnd.
    void startWindowExport();

    // The five-second tick: data watchdog and clearing the progress text.
    void FiveSecondTimerTimer();
    // The event list's and POS window's Copy while an export runs: asks whether to cancel it (and does on
    // Yes). True when no export runs and the copy may go on.
    bool offerToCancelForCopy();
    // The same with the caption and first line of the window that asks (the POS window's own).
    bool offerToCancelForCopy(const QString& caption, const QString& text);

    // Markers of the File Export menu. Each returns true when both are set (the window is to be shown).
    bool markStart(quint64 pictureTime);
    bool markEnd(quint64 pictureTime);
    void clearMarkers();

    // Export settings of the File Export window; kept for the whole run.
    QString ExportFileName;
    quint64 MaxFileSize = ArchiveFiles::NeverSplitBytes;
    bool AccelerateExport = false;
    // What the export is written as: image archive files, or one container file (one per camera with
    // ExportPerCamera) holding the pictures as they arrive. Containers are not split.
    ContainerFormat ExportFormat = ContainerFormat::Qxi;
    bool ExportPerCamera = false;
    // Asks the unit itself for the fast pace in the DataRequest (for a program that has no pictures of its own
    // to pause); units that do not know the ask pass it over.
    bool AskFastPace = false;
    quint32 ExportCameraMask = 0xFFFF;
    UnitClock::UnitTime ExportStart;
    UnitClock::UnitTime ExportEnd;
    bool StartMarkerSet = false;
    bool EndMarkerSet = false;
    QString lastExportFolder;

    // Once logged in, the clear password has served: every copy the workflow keeps is wiped and emptied.
    void forgetPassword();

    bool ExportInProgress() const { return m_exportInProgress; }
    bool dataConnected() const { return m_dataConnected; }
    int dataLoginState() const { return m_dataLoginState; }
    int dataIdleSeconds() const { return int(m_dataWatchdog.seconds()); }
    quint32 dataMaxMsgTimeout() const { return m_dataMaxMsgTimeout; }
    // While an export runs: has the data channel been silent for longer than the unit allows?
    // Only a logged-in channel can fall silent: before the unit's answer there is no limit to compare with.
    bool dataChannelSilent() const { return m_dataConnected && m_dataWatchdog.seconds() >= m_dataMaxMsgTimeout; }
    QString progressText() const { return m_progressText; }
    ExportProgress progress() const { return m_progress; }
    ArchiveFile& archive() { return m_archive; }
    // The container of the running (or last) container export; null for image archive files.
    ContainerExport* container() { return m_container.get(); }
    // The files the last complete export wrote.
    QStringList writtenFiles() const { return m_writtenFiles; }
    // The error of the output being written (archive or container).
    QString outputError() const;
    TTCPFileClient& client() { return m_client; }
    QTimer& fiveSecondTimer() { return m_fiveSecond; }
    Ending lastEnding() const { return m_lastEnding; }

    static constexpr int TickSeconds = 5;

private:
    void MyTCPFileConnectReplyHandler(const Wire::MessageView& message, bool feature);
    void MyTCPFileConnectRejectHandler(const Wire::MessageView& message);
    void MyTCPFileDataHandler(const Wire::MessageView& message);
    void MyTCPFileNoDataHandler(const Wire::MessageView& message);
    void MyTCPFileDisconnectHandler();
    void MyTCPFileErrorHandler();

    void setProgressText(const QString& text);
    void setInProgress(bool on);
    void setDataLoginState(int state);
    void finish(Ending ending, const QString& text);
    void updateProgress(const Wire::MessageView& message, bool force);
    void writeFailed();
    void endFailed(Ending ending, const QString& text);
    void discardArchive(const char* line);
    void completeArchive();
    bool outputOpen() const;
    bool writeOutput(QByteArrayView payload);
    bool commitOutput();
    void discardOutput();
    bool outputExists(const QString& fileName) const;

    ExportView& m_view;
    ExportSession& m_session;
    ArchiveFile m_archive;
    std::unique_ptr<ContainerExport> m_container; // set while a container export runs
    QStringList m_writtenFiles;
    QString m_pace;
    ExportPayloadCheck m_check;
    bool m_allCameras = false;
    QTimer m_fiveSecond;

    bool m_exportInProgress = false;
    bool m_ended = true;
    Ending m_lastEnding = Ending::None;
    int m_dataLoginState = LoggedOut;
    bool m_dataConnected = false;
    quint32 m_dataChannelId = 0;
    quint32 m_dataMaxMsgTimeout = 0;
    SilenceWatchdog m_dataWatchdog{QStringLiteral("DataMaxMsgTimeout = ")};
    bool m_clearProgress = false;
    int m_splitSequence = 0;
    quint64 m_fileByteCount = 0;
    qint64 m_packetCount = 0;
    QString m_progressText;
    ExportLogin m_login;
    QString m_firstFileName;

    ExportProgress m_progress;
    QElapsedTimer m_started;
    QElapsedTimer m_lastProgress;
    qint64 m_rangeStart = 0; // seconds, for the share covered
    qint64 m_rangeEnd = 0;
    bool m_closingChannel = false;
    quint32 m_loginVersion = 0; // the unit version of the data channel's challenge
    // The data channel, whose handlers call into the workflow: the last member, so it goes first.
    TTCPFileClient m_client;
};
