// The picture path without the widgets: vidora-unit (a child process) streams live pictures; this process
// runs the video channel client and its display thread, decodes at the scale the layout needs and
// paints each picture into a tile-sized backing image with the tiles' own paint (TilePicture::PaintPicture). Reported:
// pictures received, shown and dropped, this process's CPU per shown picture, and the reference cost of plain
// libjpeg-turbo full-size decoding of the same pictures, measured afterwards in the same run, both in a
// tight loop and paced at the stream's rate.
//
//   picture_path_bench [--unit PATH] [--layout sixteen|full] [--seconds N] [--warmup N] [--fps F]
//                      [--quality Q] [--no-paint]

#include "bench/ReferenceDecoder.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "video/DisplayMode.h"
#include "video/JpegDecoder.h"
#include "video/TTCPClient.h"
#include "video/TilePicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

QString Argument(const QStringList& args, const char* name, const QString& fallback)
{
    const qsizetype i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Plain libjpeg-turbo, full size, RGB: the reference cost of one picture. In a tight loop (`pace` zero)
// everything it touches stays in the cache; paced at the stream's rate, each picture starts after an
// idle gap as the viewer's decoding does, and pays for the cache and TLB contents lost meanwhile.
double ReferenceSecondsPerPicture(const std::vector<QByteArray>& records, int rounds,
                                  std::chrono::microseconds pace = {})
{
    ReferenceDecoder reference;
    double seconds = 0.0;
    qint64 decoded = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QByteArray& jpeg : records) {
            if (pace.count() > 0)
                std::this_thread::sleep_for(pace);
            const double start = ThreadCpuSeconds();
            reference.decode(jpeg);
            seconds += ThreadCpuSeconds() - start;
            ++decoded;
        }
    }
    return decoded > 0 ? seconds / double(decoded) : 0.0;
}

// The viewer's own decoder in the same tight loop, at the tile size: what the display thread's decoding
// costs without the path around it (hand-off, cold memory, waking threads).
double DecoderSecondsPerPicture(const std::vector<QByteArray>& records, QSize tileSize, int rounds)
{
    JpegDecoder decoder;
    const double start = ThreadCpuSeconds();
    qint64 decoded = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QByteArray& jpeg : records) {
            if (!decoder.decode(jpeg, tileSize).isNull())
                ++decoded;
        }
    }
    const double seconds = ThreadCpuSeconds() - start;
    return decoded > 0 ? seconds / double(decoded) : 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString unitPath = Argument(args, "--unit", app.applicationDirPath() + QStringLiteral("/vidora-unit"));
    const bool sixteen = Argument(args, "--layout", QStringLiteral("sixteen")) == QStringLiteral("sixteen");
    const int seconds = Argument(args, "--seconds", QStringLiteral("10")).toInt();
    const int warmup = Argument(args, "--warmup", QStringLiteral("3")).toInt();
    const QString fps = Argument(args, "--fps", sixteen ? QStringLiteral("25") : QStringLiteral("60"));
    const QString quality = Argument(args, "--quality", QStringLiteral("80"));
    const bool paint = !args.contains(QStringLiteral("--no-paint"));
    const int cameras = sixteen ? 16 : 1;
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));

    QProcess unit;
    unit.setProgram(unitPath);
    unit.setArguments({QStringLiteral("--user"), QStringLiteral("bench:bench"), QStringLiteral("--quiet"),
                       QStringLiteral("--port"), QString::number(port), QStringLiteral("--cameras"),
                       QString::number(cameras), QStringLiteral("--fps"), fps, QStringLiteral("--quality"), quality,
                       QStringLiteral("--status-period"), QStringLiteral("0")});
    unit.setProcessChannelMode(QProcess::ForwardedChannels);
    unit.start();
    if (!unit.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(unitPath));
        return 1;
    }
    // The unit listens once its pictures are ready; wait for its port.
    bool listening = false;
    for (int attempt = 0; attempt < 100 && !listening; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        listening = probe.waitForConnected(200);
        probe.abort();
        if (!listening)
            QThread::msleep(100);
    }
    if (!listening) {
        std::fprintf(stderr, "the unit does not listen\n");
        unit.kill();
        return 1;
    }

    // Tile sizes of a 780x580 main window's video area: sixteen tiles of 180x128, or the full view.
    const QSize tileSize = sixteen ? QSize(180, 128) : QSize(704, 512);
    TileLayoutSnapshot layout;
    layout.displayMode = sixteen ? Layouts::Sixteen : Layouts::Full;
    layout.tileCount = sixteen ? 16 : 1;
    for (int i = 0; i < layout.tileCount; ++i) {
        layout.tileCameras[size_t(i)] = i + 1;
        layout.tileSizes[size_t(i)] = tileSize;
    }

    PictureStats& stats = PictureStats::instance();
    TTCPClient client;
    client.control().address = QStringLiteral("127.0.0.2");
    client.control().port = port;
    client.displayThread().setLayout(layout);
    std::array<QImage, 16> tiles;
    for (QImage& tile : tiles) {
        tile = QImage(tileSize, QImage::Format_RGB32);
        tile.fill(Qt::black);
    }
    std::array<TilePicture::PaintScratch, 16> scratch;
    std::vector<QByteArray> sample;
    double paintSeconds = 0.0; // GUI thread CPU spent in the tiles' paint
    client.displayThread().OnShowPicture = [&](const DecodedPicture& picture) {
        if (picture.image.isNull())
            return;
        bool painted = false;
        for (size_t i = 0; i < picture.tiles.size(); ++i) {
            if (!picture.tiles[i])
                continue;
            if (paint) {
                const double paintStart = ThreadCpuSeconds();
                {
                    QPainter painter(&tiles[i]);
                    TilePicture::PaintPicture(painter, QRect(QPoint(0, 0), tileSize), picture.image, scratch[i]);
                }
                paintSeconds += ThreadCpuSeconds() - paintStart;
            }
            painted = true;
        }
        if (painted)
            stats.painted.fetch_add(1, std::memory_order_relaxed);
        if (sample.size() < 400)
            sample.push_back(picture.jpeg);
    };
    client.OnTCPConnectReject = [](TTCPClient& sender, const QString&, const Wire::MessageView& message) {
        const Messages::ConnectReject reject = Messages::ReadConnectReject(message);
        sender.AccessConnection("bench", LoginDigest::MakeDigestResponse("bench", "bench", reject.digestParameter,
                                                                         reject.challenge, reject.applicationVersion));
    };
    bool replied = false;
    const auto onReply = [&](TTCPClient& sender, const QString&, const Wire::MessageView&) {
        replied = true;
        sender.RequestLive(cameras == 16 ? 0xFFFFu : 0x1u, 2);
    };
    client.OnTCPConnectReply = onReply;
    client.OnTCPFeatureConnectReply = onReply;
    client.OnTCPImageDisplayNudge = [](TTCPClient&, const QString&) {
    };
    client.OnTCPReportImageData = [](TTCPClient&, quint8, quint64) {
    };
    client.OnTCPNudge = [](TTCPClient&, const QString&, const Wire::MessageView&) {
    };
    client.OpenConnection();

    // A real event loop: polling processEvents would spin and bill the spinning to the picture path.
    const auto runFor = [&](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(warmup * 1000);
    if (!replied) {
        std::fprintf(stderr, "no connect reply from the unit\n");
        unit.kill();
        return 1;
    }
    const quint64 receivedBefore = stats.received.load();
    const quint64 paintedBefore = stats.painted.load();
    const quint64 droppedBefore = stats.dropped.load();
    const double threadCpuBefore = stats.displayThreadCpuSeconds.load();
    const double paintBefore = paintSeconds;
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double threadCpu = stats.displayThreadCpuSeconds.load() - threadCpuBefore;
    const double paintCpu = paintSeconds - paintBefore;
    const quint64 received = stats.received.load() - receivedBefore;
    const quint64 painted = stats.painted.load() - paintedBefore;
    const quint64 dropped = stats.dropped.load() - droppedBefore;

    client.CloseSocket();
    unit.terminate();
    unit.waitForFinished(3000);

    const double reference = ReferenceSecondsPerPicture(sample, 3);
    // One round at the rate the pictures came in (at most 400 pictures, so at most 7 s for Full).
    const auto pace = std::chrono::microseconds(qint64(1e6 / (fps.toDouble() * cameras)));
    const double pacedReference = ReferenceSecondsPerPicture(sample, 1, pace);
    const double decoderAlone = DecoderSecondsPerPicture(sample, tileSize, 3);
    const double perPicture = painted > 0 ? cpu / double(painted) : 0.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"layout\": \"%s\", \"cameras\": %d, \"fps_per_camera\": %s, \"seconds\": %.1f, "
                "\"received\": %llu, \"painted\": %llu, \"dropped\": %llu, \"shown_share\": %.4f, "
                "\"cpu_ms_per_shown_picture\": %.3f, \"display_thread_cpu_ms_per_shown_picture\": %.3f, "
                "\"paint_cpu_ms_per_shown_picture\": %.3f, "
                "\"reference_ms_per_picture\": %.3f, \"decoder_alone_ms_per_picture\": %.3f, "
                "\"ratio_to_reference\": %.3f, \"paced_reference_ms_per_picture\": %.3f, "
                "\"ratio_to_paced_reference\": %.3f, \"peak_rss_mb\": %.1f}\n",
                sixteen ? "sixteen" : "full", cameras, qPrintable(fps), elapsed,
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(painted),
                static_cast<unsigned long long>(dropped), received > 0 ? double(painted) / double(received) : 0.0,
                perPicture * 1000.0, painted > 0 ? threadCpu / double(painted) * 1000.0 : 0.0,
                painted > 0 ? paintCpu / double(painted) * 1000.0 : 0.0, reference * 1000.0, decoderAlone * 1000.0,
                reference > 0 ? perPicture / reference : 0.0, pacedReference * 1000.0,
                pacedReference > 0 ? perPicture / pacedReference : 0.0, double(usage.ru_maxrss) / 1024.0);
    return 0;
}
