#pragma once

#include <QString>
#include <QtGlobal>

// What a unit says about itself in its connect reply, turned into texts and decisions of the viewer.
namespace UnitIdentity {

// The viewer's name: its window title, and the stem of every running viewer's numbered title.
inline QString ProgramTitle()
{
    return QStringLiteral("Vidora");
}
// The identity a connect reply without identity fields stands for.
inline constexpr quint32 GenericIdentity = 2;
// The model that is never offered the Export right.
inline constexpr quint32 NoExportIdentity = 8;

// "major.minor (build)" in hexadecimal for versions above 1.4(000); older units as "< 1.4(001)".
QString FormatVersion(quint32 version);
// The code name of a model, "UNKNOWN" for a code outside 1..13.
QString ModelName(quint32 identityCode);
// Models that can copy events.
bool CanCopyEvents(quint32 identityCode);

// The picture area's pixel aspect for a video standard (0 PAL, 1 NTSC, anything else taken as PAL).
double PixelAspect(quint32 videoStandard);
QString VideoStandardLine(quint32 videoStandard);

} // namespace UnitIdentity
