#pragma once

#include <QHostAddress>
#include <QString>

class QUdpSocket;

// Binding a UDP port that a unit on a loopback address and this viewer (or several units) use at the same
// time. The port is shared only with sockets of the same effective user (SO_REUSEPORT, set on the native
// socket before it is bound); never address sharing open to every user, which would let another user's
// process bind the same port and take the datagrams meant for us (replies, hand-overs with their passwords, local
// commands).
namespace SharedUdpPort {

// Binds the socket (which must be unconnected) to the IPv4 address and port (0: any free port). False with
// the reason in `error` when the port cannot be had; the socket is then left unbound.
bool Bind(QUdpSocket& socket, const QHostAddress& address, quint16 port, QString* error = nullptr);

} // namespace SharedUdpPort
