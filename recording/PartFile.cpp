/*
 * Builds, recognises, cleans up and completes the hidden temporaries a file is written under
 * before it takes its final name. TemporaryPath puts the owning process id into the name and
 * OwnerOf reads it back. RemoveStale uses that id and a signal-0 probe to delete the temporaries
 * of processes that have ended. Complete flushes a finished temporary to the disk and renames it
 * over the final path.
 */
#include "recording/PartFile.h"

#include "diagnostics/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString Suffix = QStringLiteral(".part");

bool ProcessAlive(qint64 pid)
{
    // A zero or negative id would make kill address process groups rather than one process, and a
    // value beyond pid_t would wrap in the cast. Both are therefore treated as not running.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs, as another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

namespace PartFile {

QString TemporaryPath(const QString& finalPath, qint64 pid)
{
    const QFileInfo info(finalPath);
    const qint64 owner = pid > 0 ? pid : QCoreApplication::applicationPid();
    // The temporary stays in the final file's folder, so the rename in Complete never crosses file
    // systems. For example, "/clips/a.avi" owned by 4321 gives "/clips/.a.avi.4321.part".
    return info.dir().filePath(QStringLiteral(".%1.%2").arg(info.fileName()).arg(owner) + Suffix);
}

qint64 OwnerOf(const QString& fileName)
{
    // ".<name>.<pid>.part" with a name of at least one character.
    if (!fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(Suffix))
        return 0;
    const QString stem = fileName.chopped(Suffix.size());
    // In ".a.avi.4321" the last dot is at 6, so the digits are "4321". A dot at 0 or 1 would leave
    // no name between the leading dot and the id.
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot < 2)
        return 0;
    const QString digits = stem.mid(dot + 1);
    // At most ten digits, so toLongLong cannot overflow. Ids beyond pid_t are rejected later, in
    // ProcessAlive.
    if (digits.isEmpty() || digits.size() > 10)
        return 0;
    for (const QChar c : digits)
        if (!c.isDigit())
            return 0;
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QStringList RemoveStale(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    // The names begin with a dot, so hidden files must be listed. Symbolic links are not listed,
    // so none is removed.
    const QStringList names =
        dir.entryList({QStringLiteral(".*") + Suffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const qint64 pid = OwnerOf(name);
        // Temporaries of running processes are kept, this process's own included, since their
        // owner may still be writing them.
        if (pid == 0 || ProcessAlive(pid))
            continue;
        // A temporary that cannot be removed is neither logged nor returned, and is tried again on
        // the next call.
        if (QFile::remove(dir.filePath(name))) {
            removed << name;
            WriteDebugLine(
                Diagnostics::General,
                QStringLiteral("Removed %1, left unfinished by process %2").arg(dir.filePath(name)).arg(pid));
        }
    }
    return removed;
}

bool Complete(const QString& temporaryPath, const QString& finalPath, QString* error)
{
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(finalPath);
    // On the disk before it takes the name: a crash just after the rename must not leave an empty file.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is saved before close, which could overwrite it.
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    ::close(fd);
    // rename replaces a file already at the final path in one step, so that name holds either the
    // old file or the complete new one.
    if (std::rename(from.constData(), to.constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace PartFile
