/*
 * Replaces a file atomically. open() creates a hidden temporary beside the target, write() appends
 * to it, and commit() syncs, closes and renames it over the target, then syncs the folder. Calls
 * go in the order open, write, commit. discard() and the destructor delete a temporary that was
 * never committed. Each failure leaves a system error text in m_error. RemoveStaleTemporaries
 * deletes temporaries left by processes that have died.
 */
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* TemporarySuffix = ".part";

QByteArray Native(const QString& name)
{
    return QFile::encodeName(name);
}

// The folder's entry of a rename must reach the disk too, or a crash can bring the old name back.
void SyncFolder(const QString& fileName)
{
    const int fd = ::open(Native(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

SafeFile::~SafeFile()
{
    discard();
}

QString SafeFile::TemporaryNameFor(const QString& finalName, qint64 pid)
{
    const QFileInfo info(finalName);
    // For "/data/out.csv" written by pid 4242 this gives "/data/.out.csv.4242.part", a name that
    // RemoveStaleTemporaries's pattern matches.
    return QDir(info.path())
        .filePath(QStringLiteral(".%1.%2%3").arg(info.fileName()).arg(pid).arg(QLatin1String(TemporarySuffix)));
}

QString SafeFile::SystemErrorText(int errorNumber)
{
    // strerrordesc_np does not follow the locale, so the words are the same in every log and test.
    const char* text = ::strerrordesc_np(errorNumber);
    return text ? QString::fromUtf8(text) : QStringLiteral("Unknown error %1").arg(errorNumber);
}

bool SafeFile::fail(int errorNumber)
{
    m_error = SystemErrorText(errorNumber);
    return false;
}

void SafeFile::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SafeFile::open(const QString& finalName)
{
    discard();
    m_finalName = finalName;
    m_committed = false;
    m_written = 0;
    m_error.clear();
    struct stat existing = {};
    const bool exists = ::stat(Native(finalName).constData(), &existing) == 0;
    // An existing directory fails with EISDIR and any other non-regular file with EEXIST, before
    // anything is created.
    if (exists && !S_ISREG(existing.st_mode))
        return fail(S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
    m_temporaryName = TemporaryNameFor(finalName, QCoreApplication::applicationPid());
    // A temporary of ours from an earlier attempt in this run is ours to replace.
    ::unlink(Native(m_temporaryName).constData());
    // O_EXCL makes the open fail if the name exists, so the descriptor always refers to a file
    // created by this call.
    m_fd = ::open(Native(m_temporaryName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        const int error = errno;
        m_temporaryName.clear();
        return fail(error);
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists)
        ::fchmod(m_fd, existing.st_mode & 07777);
    return true;
}

bool SafeFile::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return fail(EBADF);
    // When failAfterBytes is non-negative, a write that would take the total past it fails with
    // ENOSPC before anything is written.
    if (failAfterBytes >= 0 && m_written + bytes.size() > failAfterBytes)
        return fail(ENOSPC);
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    // ::write may write less than asked, so the loop advances by what was written and retries
    // after EINTR.
    while (left > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += done;
        left -= done;
        m_written += done;
    }
    return true;
}

bool SafeFile::finish()
{
    // With no descriptor left, success means an earlier finish already closed a temporary that
    // still awaits its rename.
    if (m_fd < 0)
        return !m_temporaryName.isEmpty();
    const bool synced = ::fsync(m_fd) == 0;
    // errno is saved after each call because the following close may change it.
    const int syncError = errno;
    const bool closed = ::close(m_fd) == 0;
    const int closeError = errno;
    m_fd = -1;
    if (!synced)
        return fail(syncError);
    if (!closed)
        return fail(closeError);
    return true;
}

bool SafeFile::commit()
{
    // Once committed, a repeated commit does nothing and succeeds.
    if (m_committed)
        return true;
    if (m_temporaryName.isEmpty())
        return fail(EBADF);
    if (!finish())
        return false;
    if (::rename(Native(m_temporaryName).constData(), Native(m_finalName).constData()) != 0)
        return fail(errno);
    m_temporaryName.clear();
    m_committed = true;
    SyncFolder(m_finalName);
    return true;
}

void SafeFile::discard()
{
    closeDescriptor();
    if (!m_temporaryName.isEmpty())
        ::unlink(Native(m_temporaryName).constData());
    m_temporaryName.clear();
}

int SafeFile::RemoveStaleTemporaries(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(\\d{1,10})\\.part$"));
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Temporaries of live processes are left alone, and so are names whose number reads as 0.
        if (pid <= 0 || ProcessAlive(pid))
            continue;
        // Only this user's: in a shared folder another user's writer may run in another pid namespace.
        struct stat entry = {};
        if (::lstat(Native(dir.filePath(name)).constData(), &entry) != 0 || entry.st_uid != ::geteuid())
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

bool SafeFile::WriteWhole(const QString& finalName, QByteArrayView bytes, QString* error)
{
    SafeFile file;
    // Each step runs only if the one before succeeded. On failure, the destructor removes the
    // temporary.
    const bool ok = file.open(finalName) && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
