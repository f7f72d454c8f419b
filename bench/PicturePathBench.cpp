// The picture path without the widgets: vidora-unit (a child process) streams live pictures from one or more
// units; this process runs one video channel client per unit, its display thread and the display workers
// they share, decodes at the scale the layout needs and paints each picture into a tile-sized backing image
// with the tiles' own paint (TilePicture::PaintPicture). Reported: pictures received, shown and dropped,
// this process's CPU per shown picture, the reference cost of plain libjpeg-turbo full-size decoding of the
// unit's Hi pictures (704x576, whatever resolution streamed), measured afterwards in the same run, both in
// a tight loop and paced at the stream's rate, the latency from the unit's send to the paint (the unit
// writes its send time on the machine's monotonic clock into each picture, --send-stamps) and the peak
// resident memory of the streaming.
//
//   picture_path_bench [--unit PATH] [--layout sixteen|full|both] [--scene simple|detailed|both]
//                      [--resolution lo|med|hi|auto] [--threads N] [--units N]
//                      [--repeat N] [--seconds N] [--warmup N] [--fps F] [--quality Q] [--no-paint]
//   picture_path_bench --headroom [--rates 25,50,...] [--scene detailed] [--seconds N] [--threads N]
//
// --resolution: what the live request asks for (default hi); auto asks for the smallest one whose pictures
// cover the tiles, as the viewer's Auto does. --threads: the number of display workers (default one per
// core). --units: units on 127.0.0.2, .3, ..., each streaming to its own session and video channel; with
// more than one, every unit's 16 cameras have tiles of a wall of 1920x1080 split into a square grid (64
// tiles of 240x135 for four units).
//
// One JSON object per run on standard output. A single layout and scene run in this process; with "both"
// (the default) or --repeat, every run is a fresh copy of this program, one after the other and
// interleaved, so that each has its own peak memory. --headroom runs Sixteen at each rate per camera and
// ends with one object naming the largest rate at which at least 99 % of the pictures were shown.

#include "bench/ReferenceDecoder.h"
#include "protocol/ImageRecord.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "video/DisplayMode.h"
#include "video/DisplayWorkers.h"
#include "video/JpegDecoder.h"
#include "video/TTCPClient.h"
#include "video/ui/TilePicture.h"
#include "viewing/AutoResolution.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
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

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

double MonotonicNanoseconds()
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Runs this program once for one layout, scene and rate and passes its JSON line on; returns the object.
QJsonObject RunChild(const QString& program, const QStringList& common, const QString& layout, const QString& scene,
                     const QString& fps)
{
    QStringList args = common;
    args << QStringLiteral("--layout") << layout << QStringLiteral("--scene") << scene;
    if (!fps.isEmpty())
        args << QStringLiteral("--fps") << fps;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "run %s %s failed\n", qPrintable(layout), qPrintable(scene));
        return {};
    }
    const QByteArray line = child.readAllStandardOutput().trimmed();
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
    return QJsonDocument::fromJson(line).object();
}

// The common options passed on to every run: everything but what the runs vary.
QStringList PassedOn(const QStringList& args)
{
    QStringList common;
    for (const char* name : {"--unit", "--seconds", "--warmup", "--quality", "--resolution", "--threads", "--units"}) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        if (i >= 0 && i + 1 < args.size())
            common << args[i] << args[i + 1];
    }
    if (args.contains(QStringLiteral("--no-paint")))
        common << QStringLiteral("--no-paint");
    return common;
}

int RunMany(const QStringList& args)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList common = PassedOn(args);
    const bool headroom = args.contains(QStringLiteral("--headroom"));
    const QString scene = Argument(args, "--scene", headroom ? QStringLiteral("detailed") : QStringLiteral("both"));
    const QStringList scenes = scene == QStringLiteral("both")
                                   ? QStringList{QStringLiteral("simple"), QStringLiteral("detailed")}
                                   : QStringList{scene};
    if (headroom) {
        // Pictures per second per camera; 16 cameras each. The goal is 2,400 a second (150 per camera).
        const QStringList rates =
            Argument(args, "--rates", QStringLiteral("25,50,75,100,125,150,175")).split(QLatin1Char(','));
        for (const QString& kind : scenes) {
            double best = 0.0;
            for (const QString& rate : rates) {
                const QJsonObject run = RunChild(program, common, QStringLiteral("sixteen"), kind, rate);
                const double offered = run.value(QStringLiteral("offered_per_second")).toDouble();
                const double shown = run.value(QStringLiteral("shown_per_second")).toDouble();
                // At least 99 % of what the unit was asked to send reached a tile (pictures the unit had to
                // drop for a slow reader count as not shown).
                if (offered > 0 && shown >= 0.99 * offered)
                    best = std::max(best, offered);
                else
                    break;
            }
            std::printf("{\"headroom_scene\": \"%s\", \"headroom_pictures_per_second\": %.0f, \"threads\": \"%s\", "
                        "\"resolution\": \"%s\"}\n",
                        qPrintable(kind), best, qPrintable(Argument(args, "--threads", QStringLiteral("cores"))),
                        qPrintable(Argument(args, "--resolution", QStringLiteral("hi"))));
            std::fflush(stdout);
        }
        return 0;
    }
    const QString layout = Argument(args, "--layout", QStringLiteral("both"));
    const QStringList layouts = layout == QStringLiteral("both")
                                    ? QStringList{QStringLiteral("sixteen"), QStringLiteral("full")}
                                    : QStringList{layout};
    const int repeat = std::max(1, Argument(args, "--repeat", QStringLiteral("1")).toInt());
    const QString fps = Argument(args, "--fps", QString());
    for (int round = 0; round < repeat; ++round) {
        for (const QString& kind : scenes) {
            for (const QString& l : layouts)
                RunChild(program, common, l, kind, fps);
        }
    }
    return 0;
}

// One unit's session: its video channel client and the tiles its pictures are painted into.
struct UnitSession
{
    std::unique_ptr<TTCPClient> client;
    std::array<QImage, 16> tiles;
    std::array<TilePicture::PaintScratch, 16> scratch;
    bool replied = false;
};

int ResolutionNumber(const QString& name, QSize tileSize)
{
    if (name == QStringLiteral("lo"))
        return AutoResolution::Lo;
    if (name == QStringLiteral("med"))
        return AutoResolution::Med;
    if (name == QStringLiteral("auto"))
        return AutoResolution::For({tileSize}, false);
    return AutoResolution::Hi;
}

const char* ResolutionName(int resolution)
{
    switch (resolution) {
    case AutoResolution::Lo:
        return "lo";
    case AutoResolution::Med:
        return "med";
    default:
        return "hi";
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString layoutArg = Argument(args, "--layout", QStringLiteral("both"));
    const QString sceneArg = Argument(args, "--scene", QStringLiteral("both"));
    if (args.contains(QStringLiteral("--headroom")) || layoutArg == QStringLiteral("both") ||
        sceneArg == QStringLiteral("both") || args.contains(QStringLiteral("--repeat")))
        return RunMany(args);
    const QString unitPath = Argument(args, "--unit", app.applicationDirPath() + QStringLiteral("/vidora-unit"));
    const bool sixteen = layoutArg == QStringLiteral("sixteen");
    const bool detailed = sceneArg == QStringLiteral("detailed");
    const int seconds = Argument(args, "--seconds", QStringLiteral("10")).toInt();
    const int units = std::clamp(Argument(args, "--units", QStringLiteral("1")).toInt(), 1, 16);
    // The unit encodes its pool on first use: 256 detailed pictures for Sixteen take it a few seconds.
    const int warmup =
        Argument(args, "--warmup", detailed && sixteen ? QStringLiteral("6") : QStringLiteral("3")).toInt();
    const QString fps = Argument(args, "--fps", sixteen ? QStringLiteral("25") : QStringLiteral("60"));
    const QString quality = Argument(args, "--quality", QStringLiteral("80"));
    const bool paint = !args.contains(QStringLiteral("--no-paint"));
    const int cameras = sixteen ? 16 : 1;
    const quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
    // Read when the first display thread starts the workers.
    const QString threadsArg = Argument(args, "--threads", QString());
    if (!threadsArg.isEmpty())
        qputenv(DisplayWorkers::CountVariable, threadsArg.toLatin1());

    // Tile sizes of a 780x580 main window's video area: sixteen tiles of 180x128, or the full view; several
    // units share a wall of 1920x1080 in a square grid.
    QSize tileSize = sixteen ? QSize(180, 128) : QSize(704, 512);
    if (units > 1) {
        const int grid = int(std::ceil(std::sqrt(double(cameras * units))));
        tileSize = QSize(1920 / grid, 1080 / grid);
    }
    const QString resolutionArg = Argument(args, "--resolution", QStringLiteral("hi"));
    const int resolution = ResolutionNumber(resolutionArg, tileSize);

    QProcess unit;
    unit.setProgram(unitPath);
    unit.setArguments({QStringLiteral("--user"), QStringLiteral("bench:bench"), QStringLiteral("--quiet"),
                       QStringLiteral("--port"), QString::number(port), QStringLiteral("--units"),
                       QString::number(units), QStringLiteral("--cameras"), QString::number(cameras),
                       QStringLiteral("--fps"), fps, QStringLiteral("--quality"), quality,
                       QStringLiteral("--status-period"), QStringLiteral("0"), QStringLiteral("--scene"), sceneArg,
                       QStringLiteral("--send-stamps")});
    unit.setProcessChannelMode(QProcess::ForwardedChannels);
    unit.start();
    if (!unit.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(unitPath));
        return 1;
    }
    const auto unitAddress = [](int index) {
        return QStringLiteral("127.0.0.%1").arg(2 + index);
    };
    // The units listen once their pictures are ready; wait for the last one's port.
    bool listening = false;
    for (int attempt = 0; attempt < 100 && !listening; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(unitAddress(units - 1)), port);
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

    TileLayoutSnapshot layout;
    layout.displayMode = sixteen ? Layouts::Sixteen : Layouts::Full;
    layout.tileCount = sixteen ? 16 : 1;
    for (int i = 0; i < layout.tileCount; ++i) {
        layout.tileCameras[size_t(i)] = i + 1;
        layout.tileSizes[size_t(i)] = tileSize;
    }

    PictureStats& stats = PictureStats::instance();
    std::vector<QByteArray> sample;
    bool sampling = false;
    bool sampleHi = false; // only Hi pictures go to the sample (the reference's)
    bool measuring = false;
    std::vector<double> latenciesMs; // send to paint, of the pictures shown while measuring
    latenciesMs.reserve(size_t(std::max(1, seconds)) * 4000);
    double paintSeconds = 0.0; // GUI thread CPU spent in the tiles' paint
    std::vector<std::unique_ptr<UnitSession>> sessions;
    for (int u = 0; u < units; ++u) {
        auto session = std::make_unique<UnitSession>();
        session->client = std::make_unique<TTCPClient>();
        TTCPClient& client = *session->client;
        UnitSession& s = *session;
        client.control().address = unitAddress(u);
        client.control().port = port;
        client.displayThread().setLayout(layout);
        for (QImage& tile : s.tiles) {
            tile = QImage(tileSize, QImage::Format_RGB32);
            tile.fill(Qt::black);
        }
        QObject::connect(&client.displayThread(), &TDisplayThread::showPicture, &client,
                         [&, tileSize](const DecodedPicture& picture) {
                             if (picture.image.isNull())
                                 return;
                             bool painted = false;
                             for (size_t i = 0; i < picture.tiles.size(); ++i) {
                                 if (!picture.tiles[i])
                                     continue;
                                 if (paint) {
                                     const double paintStart = ThreadCpuSeconds();
                                     {
                                         QPainter painter(&s.tiles[i]);
                                         TilePicture::PaintPicture(painter, QRect(QPoint(0, 0), tileSize),
                                                                   picture.image, s.scratch[i]);
                                     }
                                     paintSeconds += ThreadCpuSeconds() - paintStart;
                                 }
                                 painted = true;
                             }
                             if (!painted)
                                 return;
                             stats.painted.fetch_add(1, std::memory_order_relaxed);
                             if (measuring) {
                                 if (const auto sent = ImageRecord::ReadSendStamp(picture.jpeg))
                                     latenciesMs.push_back((MonotonicNanoseconds() - double(*sent)) / 1e6);
                             }
                             const bool hi = picture.sourceSize.width() >= 704;
                             if (sampling && sample.size() < 400 && (!sampleHi || hi))
                                 sample.push_back(picture.jpeg);
                         });
        client.OnTCPConnectReject = [](TTCPClient& sender, const QString&, const Wire::MessageView& message) {
            const Messages::ConnectReject reject = Messages::ReadConnectReject(message);
            sender.AccessConnection("bench",
                                    LoginDigest::MakeDigestResponse("bench", "bench", reject.digestParameter,
                                                                    reject.challenge, reject.applicationVersion));
        };
        const auto onReply = [&s, cameras, resolution](TTCPClient& sender, const QString&, const Wire::MessageView&) {
            s.replied = true;
            sender.RequestLive(cameras == 16 ? 0xFFFFu : 0x1u, quint32(resolution));
        };
        client.OnTCPConnectReply = onReply;
        client.OnTCPFeatureConnectReply = onReply;
        client.OnTCPImageDisplayNudge = [](TTCPClient&, const QString&) {
        };
        client.OnTCPReportImageData = [](TTCPClient&, quint8, quint64) {
        };
        client.OnTCPNudge = [](TTCPClient&, const QString&, const Wire::MessageView&) {
        };
        sessions.push_back(std::move(session));
    }
    for (const auto& session : sessions)
        session->client->OpenConnection();

    // A real event loop: polling processEvents would spin and bill the spinning to the picture path.
    const auto runFor = [&](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(warmup * 1000);
    for (const auto& session : sessions) {
        if (!session->replied) {
            std::fprintf(stderr, "no connect reply from %s\n", qPrintable(session->client->control().address));
            unit.kill();
            return 1;
        }
    }
    const int threads = sessions.front()->client->displayThread().workerCount();
    const quint64 receivedBefore = stats.received.load();
    const quint64 paintedBefore = stats.painted.load();
    const quint64 droppedBefore = stats.dropped.load();
    const double threadCpuBefore = stats.displayThreadCpuSeconds.load();
    const double paintBefore = paintSeconds;
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    measuring = true;
    runFor(seconds * 1000);
    measuring = false;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double threadCpu = stats.displayThreadCpuSeconds.load() - threadCpuBefore;
    const double paintCpu = paintSeconds - paintBefore;
    const quint64 received = stats.received.load() - receivedBefore;
    const quint64 painted = stats.painted.load() - paintedBefore;
    const quint64 dropped = stats.dropped.load() - droppedBefore;
    // The streaming's peak, before the samples for the references are kept.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The pictures as streamed, for the viewer's decoder alone; then the unit's Hi pictures for the reference.
    sampling = true;
    for (int wait = 0; wait < 100 && sample.size() < 400; ++wait)
        runFor(100);
    const std::vector<QByteArray> streamed = std::move(sample);
    sample.clear();
    if (resolution != AutoResolution::Hi) {
        sampleHi = true;
        for (const auto& session : sessions)
            session->client->RequestLive(cameras == 16 ? 0xFFFFu : 0x1u, quint32(AutoResolution::Hi));
        for (int wait = 0; wait < 100 && sample.size() < 400; ++wait)
            runFor(100);
    } else {
        sample = streamed;
    }
    sampling = false;

    for (const auto& session : sessions)
        session->client->CloseSocket();
    unit.terminate();
    unit.waitForFinished(3000);

    const double reference = ReferenceSecondsPerPicture(sample, 3);
    // One round at the rate the pictures came in (at most 400 pictures, so at most 7 s for Full).
    const int allCameras = cameras * units;
    const auto pace = std::chrono::microseconds(qint64(1e6 / (fps.toDouble() * allCameras)));
    const double pacedReference = ReferenceSecondsPerPicture(sample, 1, pace);
    const double decoderAlone = DecoderSecondsPerPicture(streamed, tileSize, 3);
    const double perPicture = painted > 0 ? cpu / double(painted) : 0.0;
    std::printf("{\"layout\": \"%s\", \"scene\": \"%s\", \"cameras\": %d, \"fps_per_camera\": %s, \"seconds\": %.1f, "
                "\"threads\": %d, \"units\": %d, \"tiles\": %d, \"tile_size\": \"%dx%d\", \"resolution\": \"%s\", "
                "\"resolution_sent\": \"%s\", "
                "\"received\": %llu, \"painted\": %llu, \"dropped\": %llu, \"shown_share\": %.4f, "
                "\"cpu_ms_per_shown_picture\": %.3f, \"display_thread_cpu_ms_per_shown_picture\": %.3f, "
                "\"paint_cpu_ms_per_shown_picture\": %.3f, "
                "\"reference_ms_per_picture\": %.3f, \"decoder_alone_ms_per_picture\": %.3f, "
                "\"ratio_to_reference\": %.3f, \"paced_reference_ms_per_picture\": %.3f, "
                "\"ratio_to_paced_reference\": %.3f, \"peak_rss_mb\": %.1f, \"latency_p50_ms\": %.2f, "
                "\"latency_p99_ms\": %.2f, \"latency_max_ms\": %.2f, \"offered_per_second\": %.0f, "
                "\"shown_per_second\": %.1f}\n",
                sixteen ? "sixteen" : "full", detailed ? "detailed" : "simple", allCameras, qPrintable(fps), elapsed,
                threads, units, layout.tileCount * units, tileSize.width(), tileSize.height(),
                qPrintable(resolutionArg), ResolutionName(resolution), static_cast<unsigned long long>(received),
                static_cast<unsigned long long>(painted), static_cast<unsigned long long>(dropped),
                received > 0 ? double(painted) / double(received) : 0.0, perPicture * 1000.0,
                painted > 0 ? threadCpu / double(painted) * 1000.0 : 0.0,
                painted > 0 ? paintCpu / double(painted) * 1000.0 : 0.0, reference * 1000.0, decoderAlone * 1000.0,
                reference > 0 ? perPicture / reference : 0.0, pacedReference * 1000.0,
                pacedReference > 0 ? perPicture / pacedReference : 0.0, double(usage.ru_maxrss) / 1024.0,
                Percentile(latenciesMs, 0.5), Percentile(latenciesMs, 0.99), Percentile(latenciesMs, 1.0),
                fps.toDouble() * allCameras, elapsed > 0 ? double(painted) / elapsed : 0.0);
    return 0;
}
