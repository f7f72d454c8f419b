#pragma once

#include "platform/ConfigPaths.h"

#include <QString>
#include <array>
#include <utility>

// What start-up reads from and writes to the configuration folder: the recent-address store's keys, the
// informational entry of the settings file and the login dialog's optional test accounts.
class StartupSettings
{
public:
    // (user name, password); empty unless the settings file names them in its [Login] section.
    using Account = std::pair<QString, QString>;

    explicit StartupSettings(const ConfigPaths& paths);

    // EnsureRegistryKeysArePresent on the recent-address store; false when it cannot be prepared.
    bool prepareRecentStore() const;
    // Writes the informational entry (creating the settings file) unless the file exists and is read-only.
    bool writeInformationEntry(const QString& programTitle, const QString& version) const;
    std::array<Account, 2> loginTestAccounts() const;

    // The language the operator chose last ("en", "de"; [Viewer] Language); empty when none was chosen.
    QString language() const;
    // Edits only its own line of the settings file; false when the file is read-only or cannot be written.
    bool storeLanguage(const QString& code) const;

private:
    const ConfigPaths& m_paths;
};
