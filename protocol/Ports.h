#pragma once

#include <QtGlobal>

// The port numbers every side of the system agrees on.
namespace Ports {

// TCP and UDP port of a unit: video, data and control channels and the UDP control requests.
inline constexpr quint16 DefaultUnitPort = 8234;
// The UDP base port of the first viewer on a machine: the unit port, so that a lone viewer hears the
// datagrams units send to their own port; later viewers take the ports above it.
inline constexpr quint16 FirstBasePort = DefaultUnitPort;

} // namespace Ports
