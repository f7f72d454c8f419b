// Whole-program benchmark of vidora-unit: one unit streams 16 cameras x 25 pictures per second at
// 704x576 to one client; the unit's CPU time per second of streaming is read from /proc.
//
//   unit_stream_bench [--unit PATH] [--seconds N] [--warmup N] [--cameras N] [--fps F] [--scene simple|detailed]

#include "protocol/Messages.h"
#include "protocol/StreamReassembler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {

// Returns the process's user plus system CPU time in seconds, or -1 when the stat file cannot be
// read or has too few fields.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name (which may hold blanks) start behind the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // Behind ") " the first field is the state, so indices 11 and 12 are utime and stime in clock
    // ticks: 250 ticks at 100 per second give 2.5 seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

// Takes the word after the flag, or the fallback when the flag is missing or is the last word.
QString Argument(const QStringList& args, const char* name, const QString& fallback)
{
    const qsizetype i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString unitPath = Argument(args, "--unit", app.applicationDirPath() + QStringLiteral("/vidora-unit"));
    const int seconds = Argument(args, "--seconds", QStringLiteral("10")).toInt();
    const int warmup = Argument(args, "--warmup", QStringLiteral("4")).toInt();
    const int cameras = Argument(args, "--cameras", QStringLiteral("16")).toInt();
    const QString fps = Argument(args, "--fps", QStringLiteral("25"));
    const QString scene = Argument(args, "--scene", QStringLiteral("simple"));
    // bounded(40000) yields 0 to 39999, so the port lies in 20000 to 59999.
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));

    QProcess unit;
    unit.setProgram(unitPath);
    unit.setArguments({QStringLiteral("--no-login"), QStringLiteral("--quiet"), QStringLiteral("--port"),
                       QString::number(port), QStringLiteral("--cameras"), QString::number(cameras),
                       QStringLiteral("--fps"), fps, QStringLiteral("--status-period"), QStringLiteral("0"),
                       QStringLiteral("--scene"), scene});
    // The unit's output goes straight to this program's own stdout and stderr.
    unit.setProcessChannelMode(QProcess::ForwardedChannels);
    unit.start();
    if (!unit.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(unitPath));
        return 1;
    }

    QTcpSocket socket;
    // Up to 50 tries, each waiting 200 ms and then sleeping 100 ms, give the unit about 15 seconds
    // to start listening.
    for (int attempt = 0; attempt < 50 && socket.state() != QAbstractSocket::ConnectedState; ++attempt) {
        socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        if (!socket.waitForConnected(200)) {
            // Resets the socket so that the next connectToHost starts from the unconnected state.
            socket.abort();
            QThread::msleep(100);
        }
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "cannot connect to the unit\n");
        unit.kill();
        return 1;
    }

    // Counts the pictures and asks for live pictures once the connect is answered.
    struct Receiver final : StreamReceiver
    {
        Receiver(QTcpSocket& to, int count) : socket(to), cameras(count) {}
        void handleMessage(quint32 type, const Wire::MessageView& message) override
        {
            // Type 6 is counted as a picture. Any other accepted type (3 or 66) is taken as the
            // answer to the connect: every such message sends a live request again.
            if (type == 6) {
                ++pictures;
                pictureBytes += message.size();
            } else {
                channelId = message.header().channelId;
                // One bit per camera: 16 cameras give 0xFFFF. From 32 on, all bits are set,
                // because shifting 1u by 32 or more is undefined.
                const quint32 mask = cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1;
                socket.write(Messages::BuildLiveRequest(channelId, {mask, 2}));
            }
        }

        QTcpSocket& socket;
        int cameras;
        qint64 pictures = 0;
        qint64 pictureBytes = 0;
        quint32 channelId = 0;
    } receiver(socket, cameras);
    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("bench");
    config.overrunLine = QStringLiteral("bench: Overrun");
    config.acceptedTypes = {3, 6, 66};
    StreamReassembler reassembler(std::move(config), receiver);
    // Reads straight into the reassembler's free space and commits what arrived. It stops on a
    // read of zero or less so the loop cannot spin.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        while (socket.bytesAvailable() > 0) {
            const std::span<char> space = reassembler.writeSpace();
            const qint64 n = socket.read(space.data(), qint64(space.size()));
            if (n <= 0)
                break;
            reassembler.commit(n);
        }
    });
    // The answer is handled only once runFor turns the event loop, where readyRead fires.
    socket.write(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));

    // Turns the event loop for ms milliseconds, each processEvents call waiting at most 50 ms.
    const auto runFor = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            app.processEvents(QEventLoop::AllEvents, 50);
    };
    runFor(warmup * 1000);
    // Counters and CPU time are sampled after the warm-up, so start-up is left out. 4000 pictures
    // in 10 s give 400 per second, that is 16 cameras at 25.
    const qint64 picturesBefore = receiver.pictures;
    const qint64 bytesBefore = receiver.pictureBytes;
    const double cpuBefore = ProcessCpuSeconds(unit.processId());
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    // 3.2 CPU seconds over 10 s of wall time are reported as 0.320.
    const double cpu = ProcessCpuSeconds(unit.processId()) - cpuBefore;
    const double rate = double(receiver.pictures - picturesBefore) / elapsed;

    // Asks the unit to stop and waits up to 3 seconds for it.
    unit.terminate();
    unit.waitForFinished(3000);

    // One JSON line on stdout. Megabytes are counted as 1e6 bytes.
    std::printf("{\"scene\": \"%s\", \"cameras\": %d, \"fps_per_camera\": %s, \"resolution\": \"704x576\", "
                "\"seconds\": %.1f, "
                "\"pictures_per_second\": %.1f, \"megabytes_per_second\": %.2f, "
                "\"unit_cpu_seconds_per_second\": %.3f}\n",
                qPrintable(scene), cameras, qPrintable(fps), elapsed, rate,
                double(receiver.pictureBytes - bytesBefore) / elapsed / 1e6, cpu / elapsed);
    // Exits with 1 when channelId is still 0, as it stays when no answer to the connect arrived.
    return receiver.channelId == 0 ? 1 : 0;
}
