/*
 * Exercises InstanceRegistry, which numbers concurrently running viewers by writing one
 * "<pid>.instance" file per process into a shared directory, each file holding that viewer's
 * title. registerInstance takes the largest live number plus one and returns a base port, 8234 for
 * number 1. Entries whose process has ended are ignored and deleted. The file also checks how the
 * registry and ConfigPaths find their folders from environment variables, and that SignalBridge
 * turns SIGTERM and SIGINT into a Qt signal delivered on the event loop.
 */
#include "platform/InstanceRegistry.h"

#include "platform/ConfigPaths.h"
#include "platform/SignalBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral("Vidora");

// Plants an entry as another viewer would: the file name is the pid and the content is the title
// in UTF-8, so tests can simulate viewers without running them.
void writeEntry(const QString& dir, qint64 pid, const QString& title)
{
    QFile f(QStringLiteral("%1/%2.instance").arg(dir).arg(pid));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(title.toUtf8());
}

// A process id that is certainly not running (above the kernel's pid limit).
constexpr qint64 DeadPid = 99999999;

TEST(InstanceRegistry, NumbersViewersInTurn)
{
    QTemporaryDir dir;
    InstanceRegistry first(dir.path(), ::getpid());
    // Number 1 maps to port 8234 and each further number adds one, as the cases returning 8235 and
    // 8236 show.
    EXPECT_EQ(first.registerInstance(Program), 8234);
    EXPECT_EQ(first.title(), QStringLiteral("Vidora (01)"));
    EXPECT_EQ(first.instanceNumber(), 1);

    // A second live process (our parent stands in for a second viewer).
    InstanceRegistry second(dir.path(), ::getppid());
    EXPECT_EQ(second.registerInstance(Program), 8235);
    EXPECT_EQ(second.title(), QStringLiteral("Vidora (02)"));
    // titles() lists every live entry in the directory, not only this registry's own.
    EXPECT_EQ(first.titles().size(), 2);

    // Leaving removes the entry, so the next viewer reuses the number.
    first.unregisterInstance();
    EXPECT_EQ(second.titles(), QStringList{QStringLiteral("Vidora (02)")});
}

TEST(InstanceRegistry, LargestNumberPlusOneNotFirstFreeNumber)
{
    QTemporaryDir dir;
    // Only number 02 is taken, yet the newcomer gets 03 and port 8236, not the free number 01.
    writeEntry(dir.path(), ::getppid(), QStringLiteral("Vidora (02)"));
    InstanceRegistry registry(dir.path(), ::getpid());
    EXPECT_EQ(registry.registerInstance(Program), 8236);
    EXPECT_EQ(registry.title(), QStringLiteral("Vidora (03)"));
}

TEST(InstanceRegistry, StaleEntriesOfDeadProcessesAreIgnored)
{
    QTemporaryDir dir;
    writeEntry(dir.path(), DeadPid, QStringLiteral("Vidora (05)"));
    InstanceRegistry registry(dir.path(), ::getpid());
    // The dead process's entry claims 05 but counts for nothing, so the number is 1 and the port
    // 8234; registering also deletes the stale file.
    EXPECT_EQ(registry.registerInstance(Program), 8234);
    EXPECT_FALSE(QFile::exists(QStringLiteral("%1/%2.instance").arg(dir.path()).arg(DeadPid)));
}

TEST(InstanceRegistry, DestructionRemovesTheEntry)
{
    QTemporaryDir dir;
    {
        InstanceRegistry registry(dir.path(), ::getpid());
        registry.registerInstance(Program);
        EXPECT_EQ(registry.titles().size(), 1);
    }
    // Same pid as the destroyed registry, so an empty list shows the destructor removed the file
    // rather than the entry being filtered out.
    InstanceRegistry later(dir.path(), ::getpid());
    EXPECT_TRUE(later.titles().isEmpty());
}

TEST(InstanceRegistry, OnlyInstanceTitlesCount)
{
    struct Case
    {
        const char* title;
        int number;
    };
    // Only the exact form "Program (NN)" with two digits yields a number; 12 shows the digits are
    // parsed, not just the pattern matched.
    const Case cases[] = {
        {"Vidora (01)", 1},   {"Vidora (12)", 12},   {"Vidora (7)", -1}, // one digit and the parenthesis
        {"Vidora", -1},       {"Vidora (01) x", -1},                     // more than six characters added
        {"Vidoraxx(03)", -1}, {"Other (01)", -1},    {"Vidora (ab)", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceRegistry::instanceNumberOf(QString::fromLatin1(c.title), Program), c.number) << c.title;

    QTemporaryDir dir;
    // A live entry whose title has text after the number is not an instance title, so it takes no
    // number and the next base port is still 8234.
    writeEntry(dir.path(), ::getppid(), QStringLiteral("Vidora (04) extra"));
    InstanceRegistry registry(dir.path(), ::getpid());
    EXPECT_EQ(registry.nextAvailableBasePort(Program), 8234);
}

TEST(InstanceRegistry, DirectoryFromTheEnvironment)
{
    QTemporaryDir dir;
    // VIDORA_RUNTIME_DIR is used as given; without it the directory is XDG_RUNTIME_DIR with
    // "/vidora" appended.
    qputenv("VIDORA_RUNTIME_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(InstanceRegistry::defaultDirectory(), dir.path());
    qunsetenv("VIDORA_RUNTIME_DIR");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(InstanceRegistry::defaultDirectory(), QStringLiteral("/run/user/4242/vidora"));
    // A saved empty value is restored as unset, so a variable that existed but was empty is not
    // put back.
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(ConfigPaths, EverythingInTheConfigurationFolder)
{
    QTemporaryDir dir;
    // The variable is unset right after construction, so the later expectations show ConfigPaths
    // kept the folder it saw then.
    qputenv("VIDORA_CONFIG_DIR", dir.path().toLocal8Bit());
    const ConfigPaths paths;
    qunsetenv("VIDORA_CONFIG_DIR");
    EXPECT_EQ(paths.settingsFilePath(), dir.path() + QStringLiteral("/vidora.ini"));
    // The idle picture path is empty while no picture exists, and it is looked up again on each
    // call.
    EXPECT_TRUE(paths.idlePicturePath().isEmpty());
    QFile png(dir.path() + QStringLiteral("/vidora.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.close();
    EXPECT_EQ(paths.idlePicturePath(), dir.path() + QStringLiteral("/vidora.png"));
    QFile bmp(dir.path() + QStringLiteral("/vidora.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.close();
    // With both files present, the .bmp is returned over the .png.
    EXPECT_EQ(paths.idlePicturePath(), dir.path() + QStringLiteral("/vidora.bmp"));
}

TEST(SignalBridge, TerminationSignalsArriveOnTheEventLoop)
{
    // The bridge is built before raise, since SIGTERM's default action would end the test process.
    SignalBridge bridge;
    QList<int> received;
    QObject::connect(&bridge, &SignalBridge::terminationRequested, &bridge, [&received](int s) { received << s; });
    ::raise(SIGTERM);
    ::raise(SIGINT);
    const QDeadlineTimer deadline(5000);
    // Pumps the event loop in 50 ms slices for at most 5 s, stopping as soon as both signals have
    // arrived.
    while (received.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Signals arrive in the order raised, each carrying its own number.
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
}

} // namespace
