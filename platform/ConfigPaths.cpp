/*
 * Resolves one configuration folder: the given one, else VIDORA_CONFIG_DIR, else a vidora folder
 * in the generic configuration location. It builds every file path from that folder. The open
 * methods create the folder first and return an INI QSettings that the caller owns.
 */
#include "platform/ConfigPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

ConfigPaths::ConfigPaths(const QString& directory) : m_directory(directory)
{
    if (m_directory.isEmpty())
        m_directory = qEnvironmentVariable("VIDORA_CONFIG_DIR");
    if (m_directory.isEmpty())
        m_directory =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vidora");
}

QString ConfigPaths::settingsFilePath() const
{
    return m_directory + QStringLiteral("/vidora.ini");
}

QString ConfigPaths::recentStorePath() const
{
    return m_directory + QStringLiteral("/QX/VQRC.ini");
}

QString ConfigPaths::idlePicturePath() const
{
    QStringList folders{m_directory};
    // applicationDirPath needs an application object, so the executable's folder is searched only
    // when one exists. The configuration folder is checked first, and .bmp before .png in each
    // folder.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const QString& folder : folders)
        for (const char* name : {"vidora.bmp", "vidora.png"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}

std::unique_ptr<QSettings> ConfigPaths::openSettings() const
{
    QDir().mkpath(m_directory);
    return std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
}

std::unique_ptr<QSettings> ConfigPaths::openRecentStore() const
{
    QDir().mkpath(QFileInfo(recentStorePath()).absolutePath());
    return std::make_unique<QSettings>(recentStorePath(), QSettings::IniFormat);
}
