/*
 * Reads start-up values through a QSettings opened on the settings file at each call, and writes
 * through SettingsFile, which edits only its own lines.
 */
#include "settings/StartupSettings.h"

#include "settings/SettingsFile.h"

#include <QSettings>

// Only a reference to the paths is kept, so they must outlive this object.
StartupSettings::StartupSettings(const ConfigPaths& paths) : m_paths(paths) {}

QString StartupSettings::text(const Settings::Setting& setting) const
{
    const QSettings settings(m_paths.settingsFilePath(), QSettings::IniFormat);
    return Settings::ReadText(settings, setting);
}

bool StartupSettings::writeInformationEntry(const QString& programTitle, const QString& version) const
{
    return SettingsFile(m_paths.settingsFilePath()).writeInformationEntry(programTitle, version);
}

std::array<StartupSettings::Account, 2> StartupSettings::loginTestAccounts() const
{
    const QSettings settings(m_paths.settingsFilePath(), QSettings::IniFormat);
    // Each field missing from [Login] reads as its empty default.
    return {Account{Settings::ReadText(settings, Settings::LoginTestUser1),
                    Settings::ReadText(settings, Settings::LoginTestPassword1)},
            Account{Settings::ReadText(settings, Settings::LoginTestUser2),
                    Settings::ReadText(settings, Settings::LoginTestPassword2)}};
}

QString StartupSettings::language() const
{
    // Trimmed, so a value of blanks reads as no choice.
    return text(Settings::Language).trimmed();
}

bool StartupSettings::storeLanguage(const QString& code) const
{
    return SettingsFile(m_paths.settingsFilePath()).setValue(Settings::Language, code);
}

QString StartupSettings::adminNetworkProgram() const
{
    return text(Settings::AdminNetworkProgram);
}
