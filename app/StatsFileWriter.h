#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Writes the statistics file of VIDORA_STATS_FILE at exit: one JSON object with the picture counters
// (received, handed to the display thread, decoded, painted, dropped), the display thread's CPU seconds,
// the process's CPU seconds and its peak resident memory.
class StatsFileWriter
{
public:
    struct Figures
    {
        quint64 received = 0;
        quint64 handedOver = 0;
        quint64 decoded = 0;
        quint64 painted = 0;
        quint64 dropped = 0;
        double displayThreadCpuSeconds = 0;
        double processCpuSeconds = 0;
        qint64 peakResidentKiB = 0;
    };

    // The counters of PictureStats and the process's own usage as of now.
    static Figures collect();
    static QByteArray toJson(const Figures& figures);
    // False when the file cannot be written.
    static bool write(const QString& path, const Figures& figures = collect());
    // Writes the file named by VIDORA_STATS_FILE; nothing when it is not set.
    static bool writeFromEnvironment();
};
