#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

// The UDP sockets of this machine as the kernel lists them (/proc/net/udp and /proc/net/udp6): who owns
// the socket a datagram came from, and whether another socket shares a port. The kernel knows the owner of
// every socket; the datagram itself carries nothing that a sender could not forge.
namespace UdpSocketTable {

struct Socket
{
    QHostAddress address; // the bound local address (IPv4-mapped IPv6 addresses as IPv4)
    quint16 port = 0;
    quint32 uid = 0;
    quint64 inode = 0;
    quint32 receiveQueue = 0; // bytes of datagrams not yet read by the socket's owner
};

// The sockets of one table's text (either table: the width of the address tells the family). The header
// and every line that is not a well-formed socket line are skipped and counted in `skipped`.
QList<Socket> Parse(QByteArrayView text, int* skipped = nullptr);

// Both tables under `procNet`; a table that cannot be read adds nothing. Malformed lines are logged.
QList<Socket> Read(const QString& procNet = QStringLiteral("/proc/net"));

// The distinct owners of the sockets that could have sent a datagram from `sender`:`port`: bound to that
// address, or to the wildcard of its family (IPv6 "::" counts for IPv4 senders too, as a dual-stack socket
// sends from IPv4 addresses). Several sockets may share an address and port, so every owner is listed.
QList<quint32> SenderOwners(const QList<Socket>& sockets, const QHostAddress& sender, quint16 port);

// The sockets bound to exactly this address and port.
qsizetype CountBound(const QList<Socket>& sockets, const QHostAddress& address, quint16 port);

// Bytes waiting to be read by the sockets that hear `port` on 127.0.0.1 (bound there or to a wildcard).
qint64 WaitingAt(const QList<Socket>& sockets, quint16 port);

} // namespace UdpSocketTable
