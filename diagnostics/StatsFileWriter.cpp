/*
 * Reads the PictureStats atomics one by one, together with getrusage figures for the process, and
 * writes them as one indented JSON object through QSaveFile. WindowShownMark sets the window-shown
 * stamp on the first paint it sees. Counters are loaded separately, so other threads may move them
 * between loads.
 */
#include "diagnostics/StatsFileWriter.h"

#include "video/PictureStats.h"

#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <sys/resource.h>

namespace {

double seconds(const timeval& t)
{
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
    f.windowShownNs = stats.windowShownNs.load();
    f.connectStartedNs = stats.connectStartedNs.load();
    f.firstPictureNs = stats.firstPictureNs.load();
    rusage usage{};
    // If getrusage fails, the CPU seconds and peak memory stay 0; CPU seconds add user and system
    // time.
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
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
    o[QStringLiteral("window_shown_monotonic_ns")] = f.windowShownNs;
    o[QStringLiteral("connect_started_monotonic_ns")] = f.connectStartedNs;
    // These stamps give the delay below: a connect at 2,000,000,000 ns and a picture at
    // 2,350,000,000 ns give 350.0 ms.
    o[QStringLiteral("first_picture_monotonic_ns")] = f.firstPictureNs;
    // -1 when no picture followed the latest Connect.
    o[QStringLiteral("connect_to_first_picture_ms")] = f.connectStartedNs != 0 && f.firstPictureNs >= f.connectStartedNs
                                                           ? double(f.firstPictureNs - f.connectStartedNs) / 1e6
                                                           : -1.0;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool StatsFileWriter::write(const QString& path, const Figures& figures)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toJson(figures));
    // commit replaces the target only if every write succeeded, so a failure leaves any earlier
    // file as it was.
    return file.commit();
}

bool StatsFileWriter::writeFromEnvironment()
{
    const QString path = qEnvironmentVariable("VIDORA_STATS_FILE");
    // An unset or empty variable counts as success, so false means only a failed write.
    return path.isEmpty() || write(path);
}

WindowShownMark::WindowShownMark(QObject* window) : QObject(window)
{
    window->installEventFilter(this);
}

bool WindowShownMark::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        PictureStats& stats = PictureStats::instance();
        qint64 unset = 0;
        // With 0 as the expected value only the first stamp is kept. The filter then removes
        // itself and returns false, so the paint still goes through.
        stats.windowShownNs.compare_exchange_strong(unset, PictureStats::MonotonicNs());
        watched->removeEventFilter(this);
    }
    return false;
}
