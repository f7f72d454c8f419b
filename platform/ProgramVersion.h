#pragma once

#include <QString>

// The release every program of the project reports on --version ("vidora 0.1.0"), taken from the build so
// that the three programs and the release cannot disagree.
namespace ProgramVersion {

QString Number();
// "<program> <number>\n", as printed on the terminal.
QString Line(const QString& program);

} // namespace ProgramVersion
