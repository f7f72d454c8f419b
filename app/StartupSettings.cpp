#include "app/StartupSettings.h"

#include "discovery/Favourites.h"
#include "discovery/IniFile.h"
#include "discovery/RecentAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

StartupSettings::StartupSettings(const ConfigPaths& paths) : m_paths(paths) {}

bool StartupSettings::prepareRecentStore() const
{
    return RecentAddresses(m_paths.recentStorePath()).EnsureRegistryKeysArePresent();
}

bool StartupSettings::writeInformationEntry(const QString& programTitle, const QString& version) const
{
    // Through the favourites' line editor: rewriting the file with QSettings would escape the keys of the
    // favourites ("127.0.0.2:8234" would come back as "127.0.0.2%3A8234").
    return Favourites(m_paths.settingsFilePath()).writeInformationEntry(programTitle, version);
}

std::array<StartupSettings::Account, 2> StartupSettings::loginTestAccounts() const
{
    const QSettings settings(m_paths.settingsFilePath(), QSettings::IniFormat);
    std::array<Account, 2> accounts;
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        accounts[size_t(i)] = {settings.value(QStringLiteral("Login/TestUser") + n).toString(),
                               settings.value(QStringLiteral("Login/TestPassword") + n).toString()};
    }
    return accounts;
}

QString StartupSettings::language() const
{
    const QSettings settings(m_paths.settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Viewer/Language")).toString().trimmed();
}

bool StartupSettings::storeLanguage(const QString& code) const
{
    // Through the line editor, like the informational entry: QSettings would rewrite the favourites' keys.
    const QString path = m_paths.settingsFilePath();
    if (Favourites(path).isReadOnly())
        return false;
    IniFile file;
    if (!file.load(path) || !file.setValue(QStringLiteral("Viewer"), QStringLiteral("Language"), code))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return file.save(path);
}
