/*
 * Gathers the PictureStats picture counters and the process's own CPU time and peak memory from
 * getrusage, then writes them as one indented JSON object. collect takes the snapshot, toJson
 * serialises it, and write saves it to a path; writeFromEnvironment takes that path from
 * VIDORA_STATS_FILE.
 */
#include "app/StatsFileWriter.h"

#include "video/PictureStats.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <sys/resource.h>

namespace {

double seconds(const timeval& t)
{
    // For example, tv_sec 2 and tv_usec 500000 give 2.5 seconds.
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

StatsFileWriter::Figures StatsFileWriter::collect()
{
    const PictureStats& stats = PictureStats::instance();
    Figures f;
    f.received = stats.received.load();
    f.handedOver = stats.handedOver.load();
    f.decoded = stats.decoded.load();
    f.painted = stats.painted.load();
    f.dropped = stats.dropped.load();
    f.displayThreadCpuSeconds = stats.displayThreadCpuSeconds.load();
    rusage usage{};
    // When getrusage fails, the CPU and memory figures keep their zero defaults.
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        // User time plus system time.
        f.processCpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        f.peakResidentKiB = usage.ru_maxrss; // kilobytes on Linux
    }
    return f;
}

QByteArray StatsFileWriter::toJson(const Figures& f)
{
    QJsonObject o;
    o[QStringLiteral("pictures_received")] = qint64(f.received);
    o[QStringLiteral("pictures_handed_to_display_thread")] = qint64(f.handedOver);
    o[QStringLiteral("pictures_decoded")] = qint64(f.decoded);
    o[QStringLiteral("pictures_painted")] = qint64(f.painted);
    o[QStringLiteral("pictures_dropped")] = qint64(f.dropped);
    o[QStringLiteral("display_thread_cpu_seconds")] = f.displayThreadCpuSeconds;
    o[QStringLiteral("process_cpu_seconds")] = f.processCpuSeconds;
    o[QStringLiteral("peak_resident_memory_kib")] = f.peakResidentKiB;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool StatsFileWriter::write(const QString& path, const Figures& figures)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toJson(figures));
    return file.commit();
}

bool StatsFileWriter::writeFromEnvironment()
{
    const QString path = qEnvironmentVariable("VIDORA_STATS_FILE");
    // An unset or empty variable means nothing to write, which counts as success.
    return path.isEmpty() || write(path);
}
