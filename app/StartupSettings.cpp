#include "app/StartupSettings.h"

#include "platform/RegistryKeys.h"

#include <QFileInfo>
#include <QSettings>

StartupSettings::StartupSettings(const ConfigPaths& paths) : m_paths(paths) {}

bool StartupSettings::prepareRecentStore() const
{
    auto store = m_paths.openRecentStore();
    return RegistryKeys::EnsureRegistryKeysArePresent(*store);
}

bool StartupSettings::writeInformationEntry(const QString& programTitle, const QString& version) const
{
    const QFileInfo file(m_paths.settingsFilePath());
    if (file.exists() && !file.isWritable())
        return false;
    auto settings = m_paths.openSettings();
    settings->beginGroup(QStringLiteral("Information"));
    settings->setValue(QStringLiteral("Program"), programTitle);
    settings->setValue(QStringLiteral("Version"), version);
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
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
