/*
 * Adds any missing keys of the recent-address store with default values, then syncs and reports
 * whether the store was written without error.
 */
#include "platform/RegistryKeys.h"

#include <QSettings>

namespace RegistryKeys {

bool EnsureRegistryKeysArePresent(QSettings& store)
{
    if (!store.isWritable())
        return false;
    if (!store.contains(QStringLiteral("LastUpdated")))
        store.setValue(QStringLiteral("LastUpdated"), RecentCount);
    for (int i = 1; i <= RecentCount; ++i) {
        const QString key = QStringLiteral("RecentIP%1").arg(i);
        if (!store.contains(key))
            store.setValue(key, QString());
    }
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace RegistryKeys
