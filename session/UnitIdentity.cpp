/*
 * Maps the identity code, version and video standard of a unit's connect reply to a model name,
 * version text, event copying and pixel aspect.
 */
#include "session/UnitIdentity.h"

#include "protocol/UnitClock.h"
#include "video/PixelShape.h"

#include <array>

namespace UnitIdentity {

namespace {

// One code name per identity code 1..13.
const std::array<const char*, 13> ModelNames = {"VQ-MUX4",  "VQ-GENERIC", "VQ-DVR4",      "VQ-DVR16", "VQ-MUX9",
                                                "VQ-MUX16", "VQ-DVR9",    "VQ-LITE8",     "VQ-NVR8",  "VQ-NVR16",
                                                "VQ-HYB16", "VQ-HYB32",   "VQ-ENTERPRISE"};

} // namespace

QString FormatVersion(quint32 version)
{
    return UnitClock::FormatVersion(version);
}

QString ModelName(quint32 identityCode)
{
    // Code n reads index n minus 1, so 0 and anything above 13 give "UNKNOWN".
    if (identityCode < 1 || identityCode > ModelNames.size())
        return QStringLiteral("UNKNOWN");
    return QLatin1String(ModelNames[identityCode - 1]);
}

bool CanCopyEvents(quint32 identityCode)
{
    // Code 4 and every code from 10 up, including codes past the table, can copy events.
    return identityCode == 4 || identityCode >= 10;
}

double PixelAspect(quint32 videoStandard)
{
    // Only 1 selects the NTSC aspect; 0 and any unknown value get PAL, as VideoStandardLine
    // reports.
    return videoStandard == 1 ? PixelAspect::Ntsc : PixelAspect::Pal;
}

QString VideoStandardLine(quint32 videoStandard)
{
    switch (videoStandard) {
    case 0:
        return QStringLiteral("Video standard is PAL");
    case 1:
        return QStringLiteral("Video standard is NTSC");
    default:
        return QStringLiteral("Video standard is UNKNOWN, assume PAL");
    }
}

} // namespace UnitIdentity
