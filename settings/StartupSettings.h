#pragma once

#include "platform/ConfigPaths.h"
#include "settings/SettingsTable.h"

#include <QString>
#include <array>
#include <utility>

// What start-up reads from and writes to the settings file: its informational entry, the login dialog's
// optional test accounts, the language and the network administration program.
class StartupSettings
{
public:
    // (user name, password); empty unless the settings file names them in its [Login] section.
    using Account = std::pair<QString, QString>;

    explicit StartupSettings(const ConfigPaths& paths);

    // Writes the informational entry (creating the settings file) unless the file exists and is read-only.
    bool writeInformationEntry(const QString& programTitle, const QString& version) const;
    std::array<Account, 2> loginTestAccounts() const;

    // The language the operator chose last ("en", "de"; [Viewer] Language); empty when none was chosen.
    QString language() const;
    // Edits only its own line of the settings file; false when the file is read-only or cannot be written.
    bool storeLanguage(const QString& code) const;

    // The separate network administration program ([Admin] NetworkProgram); empty when none is named.
    QString adminNetworkProgram() const;

private:
    QString text(const Settings::Setting& setting) const;

    const ConfigPaths& m_paths;
};
