#pragma once

#include "export/ExportWorkflow.h"
#include "export/TTCPFileClient.h"
#include "tests/support/FakeExportSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/resource.h>

class RunningUnit;

// Answers the workflow's questions from a script and records what it was shown.
class ScriptedView : public ExportView
{
public:
    bool overwrite = true;
    std::optional<std::pair<QByteArray, QByteArray>> loginAnswer;
    QString copyFileName;
    QStringList loginTitles;
    QStringList notices; // "caption|text"
    int pauses = 0;

    bool askOverwrite(const QString&) override { return overwrite; }
    void showNotice(Notice, const QString& caption, const QString& text) override
    {
        notices << caption + QLatin1Char('|') + text;
    }
    std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString& title) override
    {
        loginTitles << title;
        return loginAnswer;
    }
    QString askCopyFileName(const QString&) override { return copyFileName; }
    void pausePictures() override { ++pauses; }
    bool askYesNo(const QString&, const QString&) override { return true; }
};

// A workflow on its own data channel client, with what it reported.
struct WorkflowUnderTest
{
    WorkflowUnderTest();
    ScriptedView view;
    FakeExportSession session; // abortsSent: data channel ids of the AbortData the workflow sent
    std::unique_ptr<ExportWorkflow> workflow;
    bool endedSignal = false;
    bool endedComplete = false;
    QString endedText;
    QStringList progressTexts;

    // Waits for the export to end.
    bool waitEnded(int timeoutMs = 15000);
};

// The unit's own account of the exports it sent (--trace): the digest of the payloads of the last one
// that ended, and its status; empty when none ended yet.
struct TracedExport
{
    QByteArray sha256Hex;
    qint64 messages = -1;
    qint64 status = 1;
};
TracedExport LastTracedExport(const QString& tracePath);
// Waits until the trace shows an export that ended with this status.
bool WaitForTracedStatus(const QString& tracePath, qint64 status, int timeoutMs = 10000);
bool TraceReceived(const QString& tracePath, const char* messageName);

// SHA-256 (hex) of the files' bytes, one after the other.
QByteArray DigestOfFiles(const QStringList& paths);
QByteArray FileBytes(const QString& path);

// The payloads of an export of that range as a protocol-level data channel receives them (the recording is
// fixed, so every export of the range gives these).
QList<QByteArray> PayloadsOf(RunningUnit& unit, quint32 cameras, qint32 from, qint32 to);
qint32 UnitNowSeconds(RunningUnit& unit);
ExportLogin LoginTo(RunningUnit& unit, const QByteArray& user = "u", const QByteArray& password = "p");

// "YYYY-MM-DD HH:MM:SS" as vidora-export's --from and --to take it.
QString TimeText(qint32 seconds);

struct ExportRun
{
    int exitCode = -1;
    QString errors;
    qint64 elapsedMs = -1;
};

// Runs vidora-export to its end while this process keeps serving its unit; `typed` is its standard input
// (where a password is read when none is given otherwise); with fileSizeLimit the program runs under that
// file-size limit (ulimit -f).
ExportRun RunExport(const QStringList& arguments, const QString& password = QStringLiteral("p"),
                    const QByteArray& typed = {}, rlim_t fileSizeLimit = RLIM_INFINITY);
