/*
 * Gives the version string fixed at build time and the --version line made from it.
 */
#include "platform/ProgramVersion.h"

QString ProgramVersion::Number()
{
    return QStringLiteral(VIDORA_VERSION);
}

QString ProgramVersion::Line(const QString& program)
{
    return program + QLatin1Char(' ') + Number() + QLatin1Char('\n');
}
