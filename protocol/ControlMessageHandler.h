#pragma once

#include "protocol/MessageConversion.h"
#include "protocol/Wire.h"

#include <QString>
#include <functional>

class QObject;

// The shape shared by every control-message handler of both control transports, so that the owner can
// install one handler for a reply whichever way it travelled.
namespace ControlTransport {

// The numbers handed to the handlers: 1 TCP, 2 UDP.
inline constexpr int Tcp = int(Wire::Transport::Tcp);
inline constexpr int Udp = int(Wire::Transport::Udp);
static_assert(Tcp == 1 && Udp == 2);

// sender: the UDP server's owner, or the TCP control client itself; transport: Tcp or Udp; message: the
// whole message in host byte order, valid only during the call; address: the sender's address as text.
using MessageHandler =
    std::function<void(QObject* sender, int transport, const Wire::MessageView& message, const QString& address)>;

// Message boxes of the protocol classes go through the owner, which has the widgets; without an owner
// hook the text is only logged.
using MessageBoxHook = std::function<void(const QString& text)>;

} // namespace ControlTransport
