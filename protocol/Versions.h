#pragma once

#include <QtGlobal>

// Application version words and the versions at which the protocol changed. A version word holds the
// major version from bit 20, the minor version in bits 12-19 and the build in bits 0-11.
namespace Versions {

// This release: the viewer's own version, checked against a unit's minimum viewer version, and the
// version the simulated unit reports unless told otherwise.
inline constexpr quint32 ReleaseVersion = 0x202002;
inline constexpr quint32 ViewerVersion = ReleaseVersion;

// 1.4 (001): units from this version on report their version, hash the user name into the password,
// check the Play right and have the Event and Setup features.
inline constexpr quint32 FirstReportedVersion = 0x104001;
inline constexpr quint32 LastUnreportedVersion = FirstReportedVersion - 1;
// Units from this version on export recordings over the data channel.
inline constexpr quint32 FirstFileExportVersion = 0x200009;
// A unit reporting an interval this long (seconds) or longer does not export.
inline constexpr quint32 NoFileExportInterval = 60;

// Units above this version offer the TCP control channel.
inline constexpr quint32 LastUdpOnlyControlVersion = 0x200013;

} // namespace Versions
