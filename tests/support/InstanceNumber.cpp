#include "tests/support/InstanceNumber.h"

#include "protocol/Ports.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Test processes started side by side could draw the same number, each finding its port free before the
// other's viewer bound it, and then share a base port: datagrams to it would go to either of them. A number
// is taken only with its lock, held (the descriptor left open) until the process ends. Returns the
// descriptor, or -1 when another process holds the number.
int LockNumber(int number)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vidora-test-instances");
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1.lock").arg(number));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

quint16 ReserveInstanceNumber(const QString& runtimeDir)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Four numbers apart: the viewers a test then creates take the numbers just above its own.
        const int number = 10 + 4 * QRandomGenerator::global()->bounded(22);
        const int lock = LockNumber(number);
        if (lock < 0)
            continue;
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::AnyIPv4, quint16(Ports::FirstBasePort + number))) {
            ::close(lock);
            continue;
        }
        QDir().mkpath(runtimeDir);
        QFile entry(runtimeDir + QStringLiteral("/%1.instance").arg(qint64(getppid())));
        if (entry.open(QIODevice::WriteOnly))
            entry.write(QStringLiteral("Vidora (%1)\n").arg(number, 2, 10, QLatin1Char('0')).toUtf8());
        return quint16(Ports::FirstBasePort + number);
    }
    return 0;
}
