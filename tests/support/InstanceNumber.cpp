#include "tests/support/InstanceNumber.h"

#include "protocol/Ports.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <unistd.h>

quint16 ReserveInstanceNumber(const QString& runtimeDir)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int number = 10 + QRandomGenerator::global()->bounded(88);
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::AnyIPv4, quint16(Ports::FirstBasePort + number)))
            continue;
        QDir().mkpath(runtimeDir);
        QFile entry(runtimeDir + QStringLiteral("/%1.instance").arg(qint64(getppid())));
        if (entry.open(QIODevice::WriteOnly))
            entry.write(QStringLiteral("Vidora (%1)\n").arg(number, 2, 10, QLatin1Char('0')).toUtf8());
        return quint16(Ports::FirstBasePort + number);
    }
    return 0;
}
