#pragma once

#include "settings/SettingsTable.h"

#include <QString>

// The OEM number that service staff set from the test panel. It lives in the recent-address store
// (QX/VQRC) and is only ever changed there, never created: a store without an "OEM" value is left alone.
namespace OemVersion {

inline constexpr int Minimum = Settings::Oem.lowest;
inline constexpr int Maximum = Settings::Oem.highest;

// Writes the number into the store's "OEM" value when the store exists, opens and already holds the
// value; logs which of those failed otherwise. Returns whether it was written.
bool SetOEMVersion(const QString& storePath, int number);

} // namespace OemVersion
