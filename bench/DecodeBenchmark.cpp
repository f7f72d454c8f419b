// Decoding cost per picture: plain libjpeg-turbo full-size decoding (the reference) against the
// viewer's decoder at full size and at the reduced scales it uses for small tiles, where its own reduced
// decoding is also set against libjpeg's scaled decoding. The pictures are
// 704x576 at quality 80, like the ones a unit sends; 25 different frames are cycled so that no
// single picture sits in the cache.
#include "bench/ReferenceDecoder.h"
#include "unit/PictureSource.h"
#include "video/JpegDecoder.h"
#include "video/JpegImage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// A scene with texture and sensor noise: flat test patterns compress far better than camera pictures
// and would flatter every decoder alike.
QImage CameraLikePicture(int frame, QSize size)
{
    QImage image = JpegEncoder::TestPattern(size.width(), size.height(), frame);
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

std::vector<QByteArray> MakePictures(QSize size)
{
    std::vector<QByteArray> list;
    for (int frame = 0; frame < 25; ++frame)
        list.push_back(JpegEncoder::Encode(CameraLikePicture(frame * 13, size), 80));
    return list;
}

// Hi pictures, and the Lo ones a unit sends for small tiles.
const std::vector<QByteArray>& Pictures()
{
    static const std::vector<QByteArray> pictures = MakePictures({704, 576});
    return pictures;
}

const std::vector<QByteArray>& LoPictures()
{
    static const std::vector<QByteArray> pictures = MakePictures({352, 288});
    return pictures;
}

// The unit's own detailed pictures (its cameras' scenes, quality 80) at a resolution: Lo is what Sixteen with
// Auto decodes.
std::vector<QByteArray> MakeUnitPictures(int resolution)
{
    PictureSource source(16, 80, PictureScene::Detailed);
    std::vector<QByteArray> list;
    for (int camera = 1; camera <= 16; ++camera) {
        for (int frame = 0; frame < 16; frame += 4) {
            const QByteArray record = source.record("Bench", camera, resolution, false, frame);
            const qsizetype start = record.indexOf("\xFF\xD8\xFF");
            if (start >= 0)
                list.push_back(record.mid(start));
        }
    }
    return list;
}

const std::vector<QByteArray>& UnitLoPictures()
{
    static const std::vector<QByteArray> pictures = MakeUnitPictures(PictureSource::Low);
    return pictures;
}

const std::vector<QByteArray>& UnitHiPictures()
{
    static const std::vector<QByteArray> pictures = MakeUnitPictures(PictureSource::High);
    return pictures;
}

// state.range(0): 0 for the camera-like Hi pictures, 1 for the unit's own (picture_path_bench's reference).
void ReferenceLibjpegFullSize(benchmark::State& state)
{
    const auto& pictures = state.range(0) ? UnitHiPictures() : Pictures();
    ReferenceDecoder reference;
    size_t next = 0;
    for (auto _ : state) {
        reference.decode(pictures[next++ % pictures.size()]);
        benchmark::DoNotOptimize(reference.pixels());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "unit Hi" : "Hi");
}

// libjpeg's entropy decoding alone (the coefficients read, no inverse DCT, no colour) of the unit's pictures:
// what any decoding of them pays at least. state.range(0): 0 for Hi, 1 for Lo.
void LibjpegEntropyDecodingAlone(benchmark::State& state)
{
    const auto& pictures = state.range(0) ? UnitLoPictures() : UnitHiPictures();
    ReferenceDecoder reference;
    size_t next = 0;
    for (auto _ : state)
        reference.readCoefficients(pictures[next++ % pictures.size()]);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "unit Lo" : "unit Hi");
}

// state.range(0): the reduction; state.range(1): 1 for the viewer's reduced decoder, 0 for libjpeg's own
// scaled decoding; state.range(2): 1 for Lo pictures, 2 for the unit's detailed Lo pictures; state.range(3): 1
// for the reduced decoder's portable machine code instead of the fastest this processor runs.
void ViewerDecoder(benchmark::State& state)
{
    const auto& pictures = state.range(2) == 2 ? UnitLoPictures() : state.range(2) ? LoPictures() : Pictures();
    const int denominator = int(state.range(0));
    JpegDecoder decoder;
    decoder.setReducedDecoding(state.range(1) != 0);
    const bool portable = state.range(3) != 0;
    if (portable)
        decoder.setReducedMachineCode(ReducedJpegDecoder::MachineCode::Portable);
    size_t next = 0;
    for (auto _ : state) {
        QImage image = decoder.decodeAtScale(pictures[next++ % pictures.size()], denominator);
        if (image.isNull())
            state.SkipWithError("picture not decoded");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(state.range(2) == 2 ? "unit Lo "
                               : state.range(2)    ? "Lo "
                                                   : "Hi ") +
                   "1/" + std::to_string(denominator) + (state.range(1) ? "" : " libjpeg") +
                   (portable ? " portable" : ""));
}

} // namespace

BENCHMARK(ReferenceLibjpegFullSize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibjpegEntropyDecodingAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewerDecoder)
    ->Args({1, 1, 0, 0})
    ->Args({2, 1, 0, 0})
    ->Args({2, 0, 0, 0})
    ->Args({4, 1, 0, 0})
    ->Args({4, 1, 0, 1})
    ->Args({4, 0, 0, 0})
    ->Args({8, 1, 0, 0})
    ->Args({8, 0, 0, 0})
    ->Args({2, 1, 1, 0})
    ->Args({2, 0, 1, 0})
    ->Args({8, 1, 1, 0})
    ->Args({2, 1, 2, 0})
    ->Args({2, 1, 2, 1})
    ->Args({2, 0, 2, 0})
    ->Unit(benchmark::kMicrosecond);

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
