// The files start-up reads from the configuration folder: the settings file's test accounts (through
// QSettings) and the recent-address store. The input holds both, split at its first NUL.
#include "discovery/RecentAddresses.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ConfigPaths.h"
#include "settings/StartupSettings.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input = Fuzz::Bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView settingsText = split < 0 ? input : input.first(split);
    const QByteArrayView storeText = split < 0 ? QByteArrayView() : input.sliced(split + 1);

    const QString settingsPath = Fuzz::WriteScratchFile("vidora.ini", settingsText);
    const ConfigPaths paths(QFileInfo(settingsPath).absolutePath());
    QDir().mkpath(QFileInfo(paths.recentStorePath()).absolutePath());
    Fuzz::WriteScratchFile("QX/VQRC.ini", storeText);

    Fuzz::Keep(StartupSettings(paths).loginTestAccounts());
    const RecentAddresses recent(paths.recentStorePath());
    Fuzz::Keep(recent.GetLastKeyUsed());
    Fuzz::Keep(recent.GetListOfPreviousConnections());
    return 0;
}
