/*
 * Keeps one file per viewer process in a runtime folder, named after its pid and holding the
 * viewer's title. titles() scans those files and deletes the ones whose process is gone.
 * registerInstance takes a lock, derives the base port from the highest instance number found and
 * writes the entry through QSaveFile. unregisterInstance or the destructor removes the entry
 * again.
 */
#include "platform/InstanceRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MaxNoted = 16;
const QString EntrySuffix = QStringLiteral(".instance");

} // namespace

QString InstanceRegistry::defaultDirectory()
{
    const QString runtime = qEnvironmentVariable("VIDORA_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/vidora");
    return QDir::tempPath() + QStringLiteral("/vidora-") + QString::number(::getuid());
}

InstanceRegistry::InstanceRegistry(const QString& directory, qint64 ownerPid)
    : m_directory(directory), m_ownerPid(ownerPid > 0 ? ownerPid : QCoreApplication::applicationPid())
{
    QDir().mkpath(m_directory);
}

InstanceRegistry::~InstanceRegistry()
{
    unregisterInstance();
}

bool InstanceRegistry::processAlive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only checks that the process exists. EPERM means it exists but cannot be signalled,
    // so it still counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString InstanceRegistry::entryPath() const
{
    return m_directory + QLatin1Char('/') + QString::number(m_ownerPid) + EntrySuffix;
}

QStringList InstanceRegistry::titles() const
{
    QStringList out;
    const QDir dir(m_directory);
    const QStringList entries = dir.entryList({QStringLiteral("*") + EntrySuffix}, QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        bool ok = false;
        // A name whose part before the suffix is not a number is skipped, not removed.
        const qint64 pid = name.chopped(EntrySuffix.size()).toLongLong(&ok);
        if (!ok)
            continue;
        if (!processAlive(pid)) {
            // A viewer that died without tidying up: its number is free again.
            QFile::remove(dir.filePath(name));
            continue;
        }
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A title is short; anything longer is not an entry of ours.
        const QString title = QString::fromUtf8(file.read(256)).trimmed();
        if (!title.isEmpty())
            out << title;
    }
    return out;
}

int InstanceRegistry::instanceNumberOf(const QString& title, const QString& programTitle)
{
    const qsizetype extra = title.size() - programTitle.size();
    if (extra <= 0 || extra > 6 || !title.startsWith(programTitle))
        return -1;
    // The two characters after "<title> (".
    const QString digits = title.mid(programTitle.size() + 2, 2);
    if (digits.size() != 2 || !digits[0].isDigit() || !digits[1].isDigit())
        return -1;
    return digits.toInt();
}

QString InstanceRegistry::instanceTitle(const QString& programTitle, int instanceNumber)
{
    return QStringLiteral("%1 (%2)").arg(programTitle).arg(instanceNumber, 2, 10, QLatin1Char('0'));
}

quint16 InstanceRegistry::nextAvailableBasePort(const QString& programTitle) const
{
    std::vector<int> noted;
    for (const QString& title : titles()) {
        // At most 16 instance numbers are considered; titles of other programs do not count toward
        // that limit.
        if (int(noted.size()) >= MaxNoted)
            break;
        const int number = instanceNumberOf(title, programTitle);
        if (number >= 0)
            noted.push_back(number);
    }
    std::sort(noted.begin(), noted.end());
    // The largest number plus one, not the first free number.
    return quint16(Ports::FirstBasePort + (noted.empty() ? 0 : noted.back()));
}

quint16 InstanceRegistry::registerInstance(const QString& programTitle)
{
    // A second registration replaces this viewer's earlier entry instead of adding another.
    unregisterInstance();
    QLockFile lock(m_directory + QStringLiteral("/registry.lock"));
    lock.setStaleLockTime(5000);
    lock.tryLock(5000);
    m_basePort = nextAvailableBasePort(programTitle);
    m_title = instanceTitle(programTitle, instanceNumber());
    QSaveFile file(entryPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_title.toUtf8() + '\n');
        // m_registered is set only when the commit succeeds, so unregisterInstance removes only an
        // entry that was written.
        m_registered = file.commit();
    }
    return m_basePort;
}

void InstanceRegistry::unregisterInstance()
{
    if (!m_registered)
        return;
    QFile::remove(entryPath());
    m_registered = false;
}
