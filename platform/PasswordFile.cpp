#include "platform/PasswordFile.h"

#include "platform/SecretMemory.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor and clears what was read, so that no copy of the password outlives the reading.
struct OpenFile
{
    int fd = -1;
    QByteArray buffer;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
        SecretMemory::Wipe(buffer);
    }
};

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::optional<QString> PasswordFile::FirstLine(QByteArrayView contents)
{
    qsizetype end = contents.indexOf('\n');
    if (end < 0)
        end = contents.size();
    if (end > 0 && contents.at(end - 1) == '\r')
        --end;
    if (end == 0)
        return std::nullopt;
    return QString::fromUtf8(contents.first(end));
}

PasswordFile::Contents PasswordFile::ReadAll(const QString& path, qsizetype maxBytes)
{
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("no path given")};
    OpenFile file;
    // Non-blocking, so that a FIFO in its place cannot hold the program at the open.
    file.fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0)
        return {std::nullopt, ErrnoText()};
    // The checks are made on the open file, not on the path, so it cannot be swapped in between.
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0)
        return {std::nullopt, ErrnoText()};
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, QStringLiteral("not a regular file")};
    if (status.st_size > maxBytes)
        return {std::nullopt, QStringLiteral("larger than %1 bytes").arg(maxBytes)};
    // One byte more than allowed: a file that grew after the check is still refused.
    file.buffer.resize(maxBytes + 1);
    qsizetype total = 0;
    while (total < file.buffer.size()) {
        const ssize_t n = ::read(file.fd, file.buffer.data() + total, size_t(file.buffer.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {std::nullopt, ErrnoText()};
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return {std::nullopt, QStringLiteral("larger than %1 bytes").arg(maxBytes)};
    return {QByteArray(file.buffer.constData(), total), QString()};
}

PasswordFile::Result PasswordFile::Read(const QString& path)
{
    Contents contents = ReadAll(path, MaximumSize);
    if (!contents.bytes)
        return {std::nullopt, contents.error};
    std::optional<QString> password = FirstLine(*contents.bytes);
    SecretMemory::Wipe(*contents.bytes);
    if (!password)
        return {std::nullopt, QStringLiteral("holds no password")};
    return {password, QString()};
}
