#include "app/StatsFileWriter.h"

#include "video/PictureStats.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
}

TEST(StatsFileWriter, CollectsTheLiveCountersAndProcessUsage)
{
    PictureStats& stats = PictureStats::instance();
    const quint64 before = stats.decoded.load();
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
