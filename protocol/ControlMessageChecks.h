#pragma once

#include "protocol/Wire.h"

#include <QHostAddress>
#include <QString>

// Checks that both control transports run on a received message before any handler sees it, and the
// rule for who may steer this viewer with local control datagrams.
namespace ControlMessageChecks {

// What is wrong with a received control message (in either byte order), or an empty text when nothing
// is: a message shorter than its header, a length word that announces more bytes than arrived (or less
// than a header), or a text field of its type that holds no terminating NUL.
QString FindMalformation(const Wire::MessageView& message);

// Local control datagrams press this viewer's buttons and fill its login fields: only programs on this
// machine may send them.
bool IsLocalControlSenderAllowed(const QHostAddress& sender);

} // namespace ControlMessageChecks
