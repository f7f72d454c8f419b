#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

// Writes the statistics file of VIDORA_STATS_FILE at exit: one JSON object with the picture counters
// (received, handed to the display thread, decoded, painted, dropped), the display thread's CPU seconds,
// the process's CPU seconds and its peak resident memory; and, for start-up benchmarks, when the window was
// first painted, when the latest Connect started and when its first picture was shown (monotonic clock).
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
        qint64 windowShownNs = 0;
        qint64 connectStartedNs = 0;
        qint64 firstPictureNs = 0;
    };

    // The counters of PictureStats and the process's own usage as of now.
    static Figures collect();
    static QByteArray toJson(const Figures& figures);
    // False when the file cannot be written.
    static bool write(const QString& path, const Figures& figures = collect());
    // Writes the file named by VIDORA_STATS_FILE; nothing when it is not set.
    static bool writeFromEnvironment();
};

// Notes the first paint of the window it watches as the moment the window was shown (PictureStats).
class WindowShownMark : public QObject
{
public:
    explicit WindowShownMark(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
