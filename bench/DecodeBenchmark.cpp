// Decoding cost per picture: plain libjpeg-turbo full-size decoding (the reference) against the
// viewer's decoder at full size and at the reduced scales it uses for small tiles. The pictures are
// 704x576 at quality 80, like the ones a unit sends; 25 different frames are cycled so that no
// single picture sits in the cache.
#include "bench/ReferenceDecoder.h"
#include "video/JpegDecoder.h"
#include "video/JpegImage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// A scene with texture and sensor noise: flat test patterns compress far better than camera pictures
// and would flatter every decoder alike.
QImage CameraLikePicture(int frame)
{
    QImage image = JpegEncoder::TestPattern(704, 576, frame);
    quint32 seed = 2463534242u + quint32(frame);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const int texture = int((x * 7 + y * 3 + frame) % 23) - 11 + int(seed % 17) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + texture, 0, 255), std::clamp(qGreen(p) + texture, 0, 255),
                           std::clamp(qBlue(p) + texture, 0, 255));
        }
    }
    return image;
}

const std::vector<QByteArray>& Pictures()
{
    static const std::vector<QByteArray> pictures = [] {
        std::vector<QByteArray> list;
        for (int frame = 0; frame < 25; ++frame)
            list.push_back(JpegEncoder::Encode(CameraLikePicture(frame * 13), 80));
        return list;
    }();
    return pictures;
}

void ReferenceLibjpegFullSize(benchmark::State& state)
{
    const auto& pictures = Pictures();
    ReferenceDecoder reference;
    size_t next = 0;
    for (auto _ : state) {
        reference.decode(pictures[next++ % pictures.size()]);
        benchmark::DoNotOptimize(reference.pixels());
    }
    state.SetItemsProcessed(state.iterations());
}

void ViewerDecoder(benchmark::State& state)
{
    const auto& pictures = Pictures();
    const int denominator = int(state.range(0));
    JpegDecoder decoder;
    size_t next = 0;
    for (auto _ : state) {
        QImage image = decoder.decodeAtScale(pictures[next++ % pictures.size()], denominator);
        if (image.isNull())
            state.SkipWithError("picture not decoded");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("1/" + std::to_string(denominator));
}

} // namespace

BENCHMARK(ReferenceLibjpegFullSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewerDecoder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qint64 bytes = 0;
    for (const QByteArray& picture : Pictures())
        bytes += picture.size();
    std::printf("pictures: 704x576 quality 80, %lld bytes on average\n", bytes / qint64(Pictures().size()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
