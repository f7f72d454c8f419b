#pragma once

#include <QString>
#include <memory>

class QSettings;

// Where the viewer keeps what it keeps: the settings file vidora.ini (favourites, the informational
// entry, the login dialog's test accounts), the recent-address store "QX/VQRC" and the idle picture.
// All of them live in one configuration folder: VIDORA_CONFIG_DIR, else the user's configuration folder.
class ConfigPaths
{
public:
    // The folder is taken from the environment when none is given.
    explicit ConfigPaths(const QString& directory = QString());

    QString directory() const { return m_directory; }
    QString settingsFilePath() const;
    // The INI file behind the recent-address store.
    QString recentStorePath() const;
    // vidora.bmp or vidora.png in the configuration folder, else beside the executable; empty when none.
    QString idlePicturePath() const;

    // Opened stores; the folder is created when missing.
    std::unique_ptr<QSettings> openSettings() const;
    std::unique_ptr<QSettings> openRecentStore() const;

private:
    QString m_directory;
};
