// Archive reading against a plain copy of the same bytes: a synthetic archive of 16 cameras (pictures of a
// real camera's size, encoded by libjpeg-turbo, stamped as vidora-unit stamps them) is scanned record by
// record, indexed, and opened, beside a memcpy and a read() of the whole file. Scanning must keep pace with
// the copy (the conversion of an archive may take at most 1.5 times as long as copying its bytes) and opening
// must be quick whatever the length.
//
//   archive_scan_bench [--benchmark_...]   ARCHIVE_BENCH_MINUTES=M (default 1) ARCHIVE_BENCH_FPS=F (default 10)

#include "archive/ArchiveIndex.h"
#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "protocol/ImageRecord.h"
#include "video/JpegEncoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Cameras = 16;
constexpr int Width = 352;
constexpr int Height = 288;
constexpr int PoolPictures = 8; // per camera, as the unit keeps a pool

int EnvironmentNumber(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

// A textured, noisy picture: about the size a camera's picture has at this resolution.
QByteArray Picture(int camera, int frame)
{
    std::vector<uchar> rgb(size_t(Width) * Height * 3);
    std::mt19937 noise(quint32(camera * 1000 + frame));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            uchar* p = &rgb[(size_t(y) * Width + size_t(x)) * 3];
            const int base = (x * 3 + y * 2 + frame * 5 + camera * 40) & 0xFF;
            p[0] = uchar(base ^ (noise() & 0x1F));
            p[1] = uchar(((x / 8 + y / 8 + camera) & 1 ? 180 : 60) + (noise() & 0x0F));
            p[2] = uchar((255 - base) ^ (noise() & 0x1F));
        }
    return JpegEncoder::EncodeRgb(rgb.data(), Width, Height, 70);
}

struct Archive
{
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<ArchiveSeries> series = std::make_shared<ArchiveSeries>();
    qint64 pictures = 0;
};

// Written once per run: every camera's pictures at each moment, cameras in order, as an export holds them.
Archive& TheArchive()
{
    static Archive archive = [] {
        Archive a;
        a.path = a.dir.filePath(QStringLiteral("bench.qxi"));
        const int minutes = EnvironmentNumber("ARCHIVE_BENCH_MINUTES", 1);
        const int fps = EnvironmentNumber("ARCHIVE_BENCH_FPS", 10);
        std::vector<QByteArray> pool;
        for (int camera = 1; camera <= Cameras; ++camera)
            for (int frame = 0; frame < PoolPictures; ++frame) {
                ImageRecord::PictureInfo info;
                info.title = "Camera " + QByteArray::number(camera);
                pool.push_back(ImageRecord::BuildRecord(Picture(camera, frame), info));
            }
        QFile file(a.path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(a.path));
        const qint64 start = qint64(1700000000) * 1000;
        const qint64 moments = qint64(minutes) * 60 * fps;
        for (qint64 m = 0; m < moments; ++m)
            for (int camera = 1; camera <= Cameras; ++camera) {
                QByteArray record = pool[size_t((camera - 1) * PoolPictures + int(m % PoolPictures))];
                ImageRecord::PatchPictureMoment(record, start + m * 1000 / fps, quint8(camera));
                file.write(record);
                ++a.pictures;
            }
        file.close();
        if (!a.series->open(a.path))
            qFatal("cannot open %s", qPrintable(a.path));
        return a;
    }();
    return archive;
}

void PlainCopy(benchmark::State& state)
{
    Archive& archive = TheArchive();
    const QByteArrayView bytes = archive.series->part(0);
    std::vector<char> target(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void PlainRead(benchmark::State& state)
{
    Archive& archive = TheArchive();
    std::vector<char> buffer(1 << 20);
    const QByteArray path = QFile::encodeName(archive.path);
    qint64 total = 0;
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(total);
}

void Scan(benchmark::State& state)
{
    Archive& archive = TheArchive();
    qint64 records = 0;
    for (auto _ : state) {
        ArchiveScanner scanner(*archive.series);
        ArchiveRecord record;
        records = 0;
        while (scanner.next(record))
            ++records;
        benchmark::DoNotOptimize(records);
    }
    if (records != archive.pictures)
        state.SkipWithError("the scan did not find every picture");
    state.SetBytesProcessed(state.iterations() * archive.series->totalBytes());
    state.counters["pictures"] = double(records);
}

void IndexAll(benchmark::State& state)
{
    Archive& archive = TheArchive();
    for (auto _ : state) {
        ArchiveIndex index(archive.series);
        index.indexAll();
        benchmark::DoNotOptimize(index.pictureCount());
    }
    state.SetBytesProcessed(state.iterations() * archive.series->totalBytes());
}

// What a player waits for before it shows the first picture: the first picture, the span and the cameras.
void Open(benchmark::State& state)
{
    Archive& archive = TheArchive();
    for (auto _ : state) {
        ArchiveIndex index(archive.series);
        benchmark::DoNotOptimize(index.lastMs());
    }
}

} // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
