// Whole-program benchmark of file export: vidora-unit exports 16 cameras x 10 minutes of recorded pictures,
// accelerated, into archive files through the export library (data channel client, workflow, archive
// writer), against a plain copy of the same data channel's bytes from the socket to a file in the same
// run. Prints one JSON object.
//
//   export_bench [--unit PATH] [--cameras N] [--minutes M] [--fps F] [--rounds R]

#include "export/ExportWorkflow.h"
#include "export/TTCPFileClient.h"
#include "protocol/ConnectModes.h"
#include "protocol/SessionMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// Returns the value that follows the option's name, or the fallback when the option is absent or
// is the last argument; for example, {"--cameras", "4"} gives "4", while a trailing "--cameras"
// gives the fallback.
QString Argument(const QStringList& args, const char* name, const QString& fallback)
{
    const qsizetype i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// Answers every question the workflow could ask without a person: overwrite yes, no login, no copy
// name, no to yes/no questions. Notices go to standard error, so a failed export still shows why.
class QuietView : public ExportView
{
public:
    bool askOverwrite(const QString&) override { return true; }
    void showNotice(Notice, const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString&) override { return std::nullopt; }
    QString askCopyFileName(const QString&) override { return {}; }
    bool askYesNo(const QString&, const QString&) override { return false; }
};

// No session around the bench: nothing to abort, the login is the one the bench gives.
class NoSession final : public ExportSession
{
public:
    ExportLogin currentLogin() const override { return {}; }
    void sendAbortData(quint32) override {}
};

// A bytes value of zero marks a run that did not complete. rate() is in megabytes (1e6 bytes) per
// second, for example 120,000,000 bytes in 2 s gives 60.0, and it is 0 when no time was measured.
struct Result
{
    qint64 bytes = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? double(bytes) / seconds / 1e6 : 0; }
};

// The export through the library, as the viewer and vidora-export run it.
Result ExportThroughLibrary(quint16 port, quint32 cameras, qint32 from, qint32 to, const QString& file)
{
    QuietView view;
    NoSession session;
    ExportWorkflow workflow(view, session);
    // Set before the request is made, so the retrieval below runs in accelerated mode.
    workflow.AccelerateExport = true;
    bool ended = false, complete = false;
    // The ended signal is the only thing that ends the wait loop below; its ok flag decides
    // whether the written bytes count at all.
    QObject::connect(&workflow, &ExportWorkflow::ended, &workflow, [&](bool ok, const QString&) {
        ended = true;
        complete = ok;
    });
    ExportLogin login;
    login.address = QStringLiteral("127.0.0.2");
    login.port = port;
    QElapsedTimer timer;
    timer.start();
    // A request that cannot start returns an empty Result, which main reports as an export that
    // did not complete.
    if (!workflow.RetrieveFileExportFromUnit(login, cameras, file, {to, 0x80}, {from, 0x80}))
        return {};
    // WaitForMoreEvents sleeps between socket events instead of spinning, so the timing is not
    // inflated by polling; if ended never arrives, this waits forever.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Result result;
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.bytes = complete ? workflow.progress().bytesWritten : 0;
    return result;
}

// The same request on a bare socket, every received byte appended to a file, until the NoData message.
Result PlainCopy(quint16 port, quint32 cameras, qint32 from, qint32 to, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
    if (!socket.waitForConnected(5000))
        return {};
    Messages::Connect connect;
    connect.mode = ConnectModes::Data;
    socket.write(Messages::BuildConnect(0, connect));
    // The connect answer: its channel id goes into the request.
    QByteArray answer;
    // First a whole header is gathered, because only the header's total size tells how much more
    // of the answer to wait for; each wait gives up after 5 s.
    while (answer.size() < Wire::HeaderSize && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    const Wire::MessageView view(answer, Wire::ByteOrder::Wire);
    const qint64 answerSize = view.header().totalSize();
    while (answer.size() < answerSize && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    socket.write(
        Messages::BuildDataRequest(view.header().channelId, Messages::DataRequest{{from, 0x80}, {to, 0x80}, cameras}));
    // Bytes that arrived in the same reads as the answer already belong to the data stream, so
    // they pass through take first and are written and counted.
    QByteArray pending = answer.mid(answerSize); // bytes after the answer
    qint64 copied = 0;
    // Only the message boundaries are followed, to see the NoData that ends the stream.
    qint64 nextHeader = 0;
    QByteArray header;
    bool done = false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    // Every byte is written, but only message boundaries are parsed. nextHeader holds the body
    // bytes still to skip, and header collects a header that may be split across reads. For a
    // message with totalSize 1000, the 1000 - HeaderSize bytes after its header are skipped. Once
    // NoData is seen, parsing stops, but the rest of the chunk is still written.
    const auto take = [&](const char* data, qint64 size) {
        file.write(data, size);
        copied += size;
        qint64 at = 0;
        while (at < size && !done) {
            if (nextHeader > 0) {
                const qint64 skip = qMin(nextHeader, size - at);
                nextHeader -= skip;
                at += skip;
                continue;
            }
            const qint64 need = Wire::HeaderSize - header.size();
            header.append(data + at, int(qMin(need, size - at)));
            at += qMin(need, size - at);
            if (header.size() == Wire::HeaderSize) {
                const Wire::MessageHeader h = Wire::ReadHeader(header, Wire::ByteOrder::Wire);
                done = h.type == TypeNumber(MessageType::NoData);
                nextHeader = h.totalSize() - Wire::HeaderSize;
                header.clear();
            }
        }
    };
    take(pending.constData(), pending.size());
    // Data already buffered is read first without waiting; otherwise the loop waits up to 10 s. It
    // ends on NoData, on a timeout or on a failed read.
    while (!done && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(10000))) {
        const qint64 read = socket.read(buffer.data(), buffer.size());
        if (read <= 0)
            break;
        take(buffer.constData(), read);
    }
    file.close();
    Result result;
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    // The copy only counts when the NoData message was seen, like the export only counts when the
    // workflow ends with ok.
    result.bytes = done ? copied : 0;
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // By default the unit program is taken from the folder this benchmark runs from.
    const QString unitPath = Argument(args, "--unit", app.applicationDirPath() + QStringLiteral("/vidora-unit"));
    const int cameras = Argument(args, "--cameras", QStringLiteral("16")).toInt();
    const int minutes = Argument(args, "--minutes", QStringLiteral("10")).toInt();
    const QString fps = Argument(args, "--fps", QStringLiteral("2"));
    const int rounds = qMax(1, Argument(args, "--rounds", QStringLiteral("2")).toInt());
    // A random port between 20000 and 59999, so that concurrent runs rarely collide.
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
    // One bit per camera, for example 16 cameras give 0xFFFF; from 32 cameras on, all bits are
    // set, since shifting 1u by 32 is undefined.
    const quint32 mask = cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1;

    QProcess unit;
    unit.setProgram(unitPath);
    // --no-login matches the login given by ExportThroughLibrary and PlainCopy, which carries only
    // an address and a port.
    unit.setArguments({QStringLiteral("--no-login"), QStringLiteral("--quiet"), QStringLiteral("--port"),
                       QString::number(port), QStringLiteral("--cameras"), QString::number(cameras),
                       QStringLiteral("--fps"), fps, QStringLiteral("--status-period"), QStringLiteral("0"),
                       QStringLiteral("--export-pace"), QStringLiteral("fast")});
    unit.setProcessChannelMode(QProcess::ForwardedChannels);
    unit.start();
    if (!unit.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(unitPath));
        return 1;
    }
    // Until the unit listens.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        if (probe.waitForConnected(200))
            break;
        QThread::msleep(100);
    }

    QTemporaryDir dir;
    // The range ends an hour before now. With from set 60·minutes − 1 seconds earlier, both ends
    // are inclusive, so 10 minutes give from = to − 599 and 600 seconds.
    const qint32 to = qint32(QDateTime::currentSecsSinceEpoch()) - 3600;
    const qint32 from = to - minutes * 60 + 1;
    // The unit encodes each camera's pictures on first use: a short export first, outside the timing.
    ExportThroughLibrary(port, mask, from, from + 10, dir.filePath(QStringLiteral("warm.qxi")));

    Result bestExport, bestCopy;
    for (int round = 0; round < rounds; ++round) {
        // Each round asks the same unit for the same range twice, copy first and then export. Each
        // output file is removed at once, so the next request starts without an existing file.
        const Result copy = PlainCopy(port, mask, from, to, dir.filePath(QStringLiteral("copy.bin")));
        QFile::remove(dir.filePath(QStringLiteral("copy.bin")));
        const Result exported = ExportThroughLibrary(port, mask, from, to, dir.filePath(QStringLiteral("export.qxi")));
        QFile::remove(dir.filePath(QStringLiteral("export.qxi")));
        // Any incomplete run ends the whole benchmark, and the unit is killed so that it does not
        // outlive this process.
        if (copy.bytes == 0 || exported.bytes == 0) {
            std::fprintf(stderr, "an export did not complete\n");
            unit.kill();
            return 1;
        }
        // The fastest round is kept separately for the copy and for the export. The first
        // completed result is always taken, since a Result with zero bytes means none has been
        // kept yet.
        if (bestCopy.bytes == 0 || copy.rate() > bestCopy.rate())
            bestCopy = copy;
        if (bestExport.bytes == 0 || exported.rate() > bestExport.rate())
            bestExport = exported;
    }
    unit.kill();
    unit.waitForFinished(5000);

    // The ratio is the export's rate over the copy's, 0 when the copy has no rate; values below 1
    // mean the library is slower than the bare socket.
    std::printf("{\"benchmark\":\"export\",\"cameras\":%d,\"minutes\":%d,\"fps\":%s,\"rounds\":%d,"
                "\"export_bytes\":%lld,\"export_seconds\":%.3f,\"export_mb_per_s\":%.1f,"
                "\"copy_bytes\":%lld,\"copy_seconds\":%.3f,\"copy_mb_per_s\":%.1f,\"ratio\":%.3f}\n",
                cameras, minutes, qPrintable(fps), rounds, bestExport.bytes, bestExport.seconds, bestExport.rate(),
                bestCopy.bytes, bestCopy.seconds, bestCopy.rate(),
                bestCopy.rate() > 0 ? bestExport.rate() / bestCopy.rate() : 0.0);
    return 0;
}
