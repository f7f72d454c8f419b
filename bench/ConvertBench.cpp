// Converting an archive into Matroska and MP4: a synthetic archive of 16 cameras x 10 minutes (the unit's
// ten pictures a second, pictures of about 18 KB as vidora-unit sends) converted by the same code as
// "vidora-export convert", against a plain copy of the archive's bytes into a file written the same safe
// way (temporary, flushed, renamed). Prints one JSON object: how many times faster than real time the
// conversion runs and its time over the copy's (medians of the rounds).
//
//   convert_bench [--cameras N] [--minutes M] [--fps F] [--rounds R] [--dir FOLDER]

#include "diagnostics/DebugLog.h"
#include "export/container/ArchiveConversion.h"
#include "platform/SafeFile.h"
#include "protocol/ImageRecord.h"
#include "video/JpegEncoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString Argument(const QStringList& args, const char* name, const QString& fallback)
{
    const qsizetype i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// One picture per camera, textured like a camera's so that it compresses to the size the unit sends.
QByteArray BaseRecord(int camera)
{
    constexpr int Width = 352;
    constexpr int Height = 288;
    std::vector<uchar> rgb(size_t(Width * Height * 3));
    QRandomGenerator noise{quint32(camera)};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            uchar* p = &rgb[size_t((y * Width + x) * 3)];
            const int grain = int(noise.bounded(24));
            p[0] = uchar((x * 3 + camera * 20 + grain) & 0xFF);
            p[1] = uchar((y * 2 + grain) & 0xFF);
            p[2] = uchar(((x ^ y) + camera * 50) & 0xFF);
        }
    ImageRecord::PictureInfo info;
    info.cameraByte = quint8(camera);
    info.title = "Camera " + QByteArray::number(camera);
    return ImageRecord::BuildRecord(JpegEncoder::EncodeRgb(rgb.data(), Width, Height, 70), info);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool Copy(const QString& from, const QString& to)
{
    QFile in(from);
    SafeFile out;
    if (!in.open(QIODevice::ReadOnly) || !out.open(to))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!out.write(QByteArrayView(buffer.constData(), n)))
            return false;
    }
    return out.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);
    const QStringList args = QCoreApplication::arguments();
    const int cameras = std::clamp(Argument(args, "--cameras", QStringLiteral("16")).toInt(), 1, 16);
    const int minutes = std::clamp(Argument(args, "--minutes", QStringLiteral("10")).toInt(), 1, 120);
    const int fps = std::clamp(Argument(args, "--fps", QStringLiteral("10")).toInt(), 1, 30);
    const int rounds = std::clamp(Argument(args, "--rounds", QStringLiteral("3")).toInt(), 1, 20);
    QTemporaryDir dir(Argument(args, "--dir", QDir::tempPath()) + QStringLiteral("/convert_bench-XXXXXX"));
    if (!dir.isValid())
        return 1;

    // The archive: every camera at every frame, in time order, each picture at its millisecond.
    const QString archive = dir.filePath(QStringLiteral("bench.qxi"));
    std::vector<QByteArray> bases;
    for (int camera = 1; camera <= cameras; ++camera)
        bases.push_back(BaseRecord(camera));
    qint64 archiveBytes = 0;
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const qint64 startMs = 1765000000LL * 1000;
        const qint64 frames = qint64(minutes) * 60 * fps;
        for (qint64 frame = 0; frame < frames; ++frame)
            for (int camera = 1; camera <= cameras; ++camera) {
                QByteArray& record = bases[size_t(camera - 1)];
                ImageRecord::PatchPictureMoment(record, startMs + frame * 1000 / fps, quint8(camera));
                file.write(record);
                archiveBytes += record.size();
            }
    }

    std::vector<double> copySeconds, mkvSeconds, mp4Seconds;
    qint64 pictures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const ContainerFormat format : {ContainerFormat::Matroska, ContainerFormat::Mp4}) {
            ConvertOptions options;
            options.archives = {archive};
            options.format = format;
            options.overwrite = true;
            options.output =
                dir.filePath(format == ContainerFormat::Mp4 ? QStringLiteral("out.mp4") : QStringLiteral("out.mkv"));
            QElapsedTimer clock;
            clock.start();
            const ArchiveConversion::Result result = ArchiveConversion(options).run();
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            if (result.exitCode != 0) {
                std::fprintf(stderr, "convert_bench: %s\n", qPrintable(result.text));
                return 1;
            }
            pictures = result.pictures;
            (format == ContainerFormat::Mp4 ? mp4Seconds : mkvSeconds).push_back(seconds);
            QFile::remove(options.output);
        }
        QElapsedTimer clock;
        clock.start();
        if (!Copy(archive, dir.filePath(QStringLiteral("copy.qxi"))))
            return 1;
        copySeconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        QFile::remove(dir.filePath(QStringLiteral("copy.qxi")));
    }
    const double recorded = double(minutes) * 60.0;
    const double copy = Median(copySeconds);
    const double mkv = Median(mkvSeconds);
    const double mp4 = Median(mp4Seconds);
    std::printf("{\"cameras\": %d, \"minutes\": %d, \"fps\": %d, \"pictures\": %lld, \"archive_mb\": %.1f, "
                "\"copy_s\": %.3f, \"mkv_s\": %.3f, \"mp4_s\": %.3f, \"mkv_times_real_time\": %.1f, "
                "\"mp4_times_real_time\": %.1f, \"mkv_ratio_to_copy\": %.2f, \"mp4_ratio_to_copy\": %.2f}\n",
                cameras, minutes, fps, static_cast<long long>(pictures), double(archiveBytes) / 1e6, copy, mkv, mp4,
                recorded / mkv, recorded / mp4, mkv / copy, mp4 / copy);
    return 0;
}
