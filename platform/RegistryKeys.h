#pragma once

class QSettings;

// The recent-address store ("QX/VQRC"): LastUpdated and RecentIP1..RecentIP15.
namespace RegistryKeys {

inline constexpr int RecentCount = 15;

// EnsureRegistryKeysArePresent: writes LastUpdated = 15 and each missing RecentIPn as "" without touching
// values that exist. Returns false when the store cannot be written (recent addresses are then skipped).
bool EnsureRegistryKeysArePresent(QSettings& store);

} // namespace RegistryKeys
