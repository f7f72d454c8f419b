/*
 * Tests the statistics file and the picture counters behind it. StatsFileWriter::write turns a
 * Figures record into one JSON object with a key per figure, plus the time from Connect to first
 * picture. collect fills Figures from the PictureStats singleton and the process's own usage.
 * PictureStats keeps the time of only the first picture after the latest Connect.
 */
#include "diagnostics/StatsFileWriter.h"

#include "video/PictureStats.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty object when the file cannot be opened, so a failed write shows up as missing
// keys.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

TEST(StatsFileWriter, WritesEveryFigureAsJson)
{
    QTemporaryDir dir;
    StatsFileWriter::Figures f;
    f.received = 1000;
    f.handedOver = 990;
    f.decoded = 985;
    f.painted = 980;
    f.dropped = 20;
    f.displayThreadCpuSeconds = 1.5;
    f.processCpuSeconds = 2.25;
    f.peakResidentKiB = 123456;
    f.windowShownNs = 1000000000;
    f.connectStartedNs = 2000000000;
    f.firstPictureNs = 2125500000;
    const QString path = dir.filePath(QStringLiteral("stats.json"));
    ASSERT_TRUE(StatsFileWriter::write(path, f));
    const QJsonObject o = readJson(path);
    EXPECT_EQ(o.value(QStringLiteral("pictures_received")).toInteger(), 1000);
    EXPECT_EQ(o.value(QStringLiteral("pictures_handed_to_display_thread")).toInteger(), 990);
    EXPECT_EQ(o.value(QStringLiteral("pictures_decoded")).toInteger(), 985);
    EXPECT_EQ(o.value(QStringLiteral("pictures_painted")).toInteger(), 980);
    EXPECT_EQ(o.value(QStringLiteral("pictures_dropped")).toInteger(), 20);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("display_thread_cpu_seconds")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("process_cpu_seconds")).toDouble(), 2.25);
    EXPECT_EQ(o.value(QStringLiteral("peak_resident_memory_kib")).toInteger(), 123456);
    EXPECT_EQ(o.value(QStringLiteral("window_shown_monotonic_ns")).toInteger(), 1000000000);
    EXPECT_EQ(o.value(QStringLiteral("connect_started_monotonic_ns")).toInteger(), 2000000000);
    EXPECT_EQ(o.value(QStringLiteral("first_picture_monotonic_ns")).toInteger(), 2125500000);
    // 2125500000 minus 2000000000 ns is 125500000 ns, which is 125.5 ms.
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("connect_to_first_picture_ms")).toDouble(), 125.5);
    f.firstPictureNs = 0; // a Connect without a picture
    ASSERT_TRUE(StatsFileWriter::write(path, f));
    // With no first picture, this time is written as -1.
    EXPECT_DOUBLE_EQ(readJson(path).value(QStringLiteral("connect_to_first_picture_ms")).toDouble(), -1.0);
}

// Only the first picture after the latest Connect counts, and a new Connect starts over.
TEST(PictureStats, FirstPictureAfterTheLatestConnect)
{
    PictureStats stats;
    stats.markPictureShown();
    EXPECT_EQ(stats.firstPictureNs.load(), 0); // no Connect yet
    stats.markConnectStarted();
    const qint64 connect = stats.connectStartedNs.load();
    EXPECT_GT(connect, 0);
    stats.markPictureShown();
    const qint64 first = stats.firstPictureNs.load();
    EXPECT_GE(first, connect);
    stats.markPictureShown();
    EXPECT_EQ(stats.firstPictureNs.load(), first);
    stats.markConnectStarted();
    // A new Connect clears the first-picture time, so the next picture is counted again.
    EXPECT_EQ(stats.firstPictureNs.load(), 0);
    EXPECT_GE(stats.connectStartedNs.load(), first);
}

TEST(StatsFileWriter, CollectsTheLiveCountersAndProcessUsage)
{
    PictureStats& stats = PictureStats::instance();
    const quint64 before = stats.decoded.load();
    // The counter belongs to the shared singleton, so the test adds 7, collects, and takes the 7
    // back off to leave it as other tests found it.
    stats.decoded += 7;
    const auto f = StatsFileWriter::collect();
    stats.decoded -= 7;
    EXPECT_EQ(f.decoded, before + 7);
    EXPECT_GT(f.peakResidentKiB, 0);
    EXPECT_GE(f.processCpuSeconds, 0.0);
}

TEST(StatsFileWriter, UnwritablePathFails)
{
    EXPECT_FALSE(StatsFileWriter::write(QStringLiteral("/nonexistent-folder/stats.json")));
}

} // namespace
