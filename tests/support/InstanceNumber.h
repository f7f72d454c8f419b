#pragma once

#include <QString>

// Registers a stand-in running viewer with a random instance number in `runtimeDir`, so that a viewer the
// test then creates numbers itself above it and has a UDP base port of its own: tests run in parallel, and
// viewers sharing a base port would hear each other's units. The stand-in is the test runner (the parent
// of the test process, which outlives the test). Returns the stand-in's base port, 0 when none was free.
quint16 ReserveInstanceNumber(const QString& runtimeDir);
