#pragma once

#include <QByteArray>

class UnitState;

// The unit's command language as far as the viewer uses it: "M\SET\SYSTEM_NAME\<name>",
// "M\SET\PORT\<port>\<second port>", "M\SET\RELAY_NAME\<caption>" and "M\SET\CAM_TITLE\<n>\<title>".
// Returns the reply line: "OK" or "ERROR : " and the reason.
namespace MciCommands {

QByteArray Execute(UnitState& state, const QByteArray& line);

} // namespace MciCommands
