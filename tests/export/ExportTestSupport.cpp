/*
 * Supplies the helpers the export tests share: a workflow wired to a scripted view and a fake
 * session, with its ended and progress signals captured into fields; readers of the unit's
 * JSON-lines trace; file digests; a protocol-level client that fetches reference payloads straight
 * from a running unit; and a launcher for the export program as a child process. A test usually
 * starts a unit, fetches reference payloads with PayloadsOf, drives WorkflowUnderTest or
 * RunExport, then compares DigestOfFiles of the output with the digest LastTracedExport reads from
 * the trace. The trace readers reread the whole file on each call, so they can be polled inside
 * WaitFor while the unit keeps appending.
 */
#include "tests/export/ExportTestSupport.h"

#include "protocol/ConnectModes.h"
#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestApplication.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

WorkflowUnderTest::WorkflowUnderTest()
{
    // EnsureApplication runs before the workflow is built, so the workflow and its connections are
    // made with an application object already in place.
    EnsureApplication();
    workflow = std::make_unique<ExportWorkflow>(view, session);
    // Using the workflow as the context object ties both connections to its lifetime.
    QObject::connect(workflow.get(), &ExportWorkflow::ended, workflow.get(),
                     [this](bool complete, const QString& text) {
                         // Nothing here clears this flag, so a test that runs a second export on
                         // the same object must reset it itself, or waitEnded returns at once.
                         endedSignal = true;
                         endedComplete = complete;
                         endedText = text;
                     });
    QObject::connect(workflow.get(), &ExportWorkflow::progressTextChanged, workflow.get(),
                     [this](const QString& text) { progressTexts << text; });
}

bool WorkflowUnderTest::waitEnded(int timeoutMs)
{
    return WaitFor([this] { return endedSignal; }, timeoutMs);
}

namespace {

// A missing or unreadable trace gives an empty list, and any line that does not parse as a JSON
// object (such as a half-written last line) is skipped rather than failing the read.
QList<QJsonObject> TraceLines(const QString& path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readLine());
        if (doc.isObject())
            lines << doc.object();
    }
    return lines;
}

} // namespace

// Every DataEnded record overwrites the previous one, so the result describes the last export that
// ended; with none, the defaults remain (empty digest, messages -1, status 1).
TracedExport LastTracedExport(const QString& tracePath)
{
    TracedExport found;
    for (const QJsonObject& line : TraceLines(tracePath)) {
        if (line.value(QStringLiteral("name")).toString() != QStringLiteral("DataEnded"))
            continue;
        const QJsonObject fields = line.value(QStringLiteral("fields")).toObject();
        // Latin-1 bytes so the hex text compares directly with DigestOfFiles' result.
        found.sha256Hex = fields.value(QStringLiteral("payload_sha256")).toString().toLatin1();
        // toInteger gives 0 when the field is absent.
        found.messages = fields.value(QStringLiteral("messages")).toInteger();
        found.status = fields.value(QStringLiteral("status")).toInteger();
    }
    return found;
}

bool WaitForTracedStatus(const QString& tracePath, qint64 status, int timeoutMs)
{
    // The trace is reread on every poll, so a status the unit appends after the call starts is
    // still seen.
    return WaitFor([&] { return LastTracedExport(tracePath).status == status; }, timeoutMs);
}

// Only records marked as received by the unit ("in") count, so a message the unit itself sent
// under the same name does not make this true.
bool TraceReceived(const QString& tracePath, const char* messageName)
{
    for (const QJsonObject& line : TraceLines(tracePath)) {
        if (line.value(QStringLiteral("dir")).toString() == QStringLiteral("in") &&
            line.value(QStringLiteral("name")).toString() == QLatin1String(messageName))
            return true;
    }
    return false;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A missing file yields no bytes, which DigestOfFiles then hashes as nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files are hashed as one stream in list order, so the base file followed by its numbered
// parts digests the same as the single payload stream the unit traced.
QByteArray DigestOfFiles(const QStringList& paths)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : paths)
        hash.addData(FileBytes(path));
    return hash.result().toHex();
}

// Logs in as u/p in data mode, so the unit must have been started with that user. Any failure to
// connect, log in or receive through the message of type 49 within 15 s returns an empty list.
QList<QByteArray> PayloadsOf(RunningUnit& unit, quint32 cameras, qint32 from, qint32 to)
{
    QList<QByteArray> payloads;
    UnitTestClient client;
    if (!client.connectTo(unit.address(), unit.port()) || !client.login("u", "p", 0, ConnectModes::Data))
        return payloads;
    // Both ends carry the DST-unknown flag, as the workflow tests' At() does, so both request the
    // same span; cameras is a bitmask.
    client.send(Messages::BuildDataRequest(
        client.channelId(),
        Messages::DataRequest{{from, UnitClock::DstUnknownFlag}, {to, UnitClock::DstUnknownFlag}, cameras}));
    const auto messages = client.takeThrough(49, 15000);
    if (!messages)
        return payloads;
    // Only messages of type 48 contribute, each reduced to its payload without the wire header.
    for (const QByteArray& m : UnitTestClient::OfType(*messages, 48))
        payloads << Messages::ReadData(Wire::MessageView(m, Wire::ByteOrder::Wire)).payload;
    return payloads;
}

qint32 UnitNowSeconds(RunningUnit& unit)
{
    // Whole seconds, truncated from milliseconds; tests offset from it to pick spans already
    // recorded (negative) or not yet reached (positive).
    return qint32(unit.unit().state().nowMs() / 1000);
}

ExportLogin LoginTo(RunningUnit& unit, const QByteArray& user, const QByteArray& password)
{
    ExportLogin login;
    login.address = unit.address().toString();
    login.port = unit.port();
    login.userName = user;
    login.password = password;
    return login;
}

QString TimeText(qint32 seconds)
{
    // Formatted in UTC, so 0 gives "1970-01-01 00:00:00" whatever the host's zone.
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

ExportRun RunExport(const QStringList& arguments, const QString& password, const QByteArray& typed,
                    rlim_t fileSizeLimit)
{
    QProcess process;
    // The modifier runs in the child after fork and before exec, so only the export program is
    // limited. Soft and hard limits are equal, so it cannot raise the limit again, and writes past
    // it fail (with SIGXFSZ by default).
    if (fileSizeLimit != RLIM_INFINITY)
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the program through its environment, which is otherwise inherited
    // unchanged.
    env.insert(QStringLiteral("VIDORA_PASSWORD"), password);
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(VIDORA_EXPORT_BINARY), arguments);
    ExportRun run;
    // If the program does not start within 5 s, the run keeps its defaults: exitCode -1 and
    // elapsedMs -1.
    if (!process.waitForStarted(5000))
        return run;
    // Closing stdin after writing makes a program that reads a password see end-of-input instead
    // of blocking.
    process.write(typed);
    process.closeWriteChannel();
    // A blocking waitForFinished would stall this process's event loop, and with it the in-process
    // unit the program is talking to; WaitFor polls for up to 60 s instead.
    WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
    // A run still going after 60 s is killed and reported with the defaults, so exitCode -1 marks
    // both a failed start and a hang.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.elapsedMs = clock.elapsed();
    // A crash or a signal (for example SIGXFSZ from the file-size limit) reports -1 rather than
    // whatever exitCode holds.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
