/*
 * Routes every write of the settings file through edit, which loads the whole file into an
 * IniFile, lets a caller's change edit its lines and saves it back; setValue and
 * writeInformationEntry are such changes, built from the settings table's rows.
 */
#include "settings/SettingsFile.h"

#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool SettingsFile::isReadOnly() const
{
    const QFileInfo info(m_path);
    // A missing file is not read-only, so the first write creates it.
    if (!info.exists())
        return false;
    return !(QFile::permissions(m_path) & QFileDevice::WriteOwner) || !info.isWritable();
}

bool SettingsFile::edit(const std::function<bool(IniFile&)>& change) const
{
    if (isReadOnly())
        return false;
    IniFile file;
    if (!file.load(m_path) || !change(file))
        return false;
    // The folder is made only after the change succeeded, so a refused change creates nothing.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return file.save(m_path);
}

namespace {

void Set(IniFile& file, const Settings::Setting& setting, const QString& value)
{
    Q_ASSERT(setting.file == Settings::File::SettingsFile);
    file.setValue(QLatin1String(setting.section), QLatin1String(setting.key), value);
}

} // namespace

bool SettingsFile::writeInformationEntry(const QString& programTitle, const QString& version) const
{
    return edit([&](IniFile& file) {
        Set(file, Settings::InformationProgram, programTitle);
        Set(file, Settings::InformationVersion, version);
        Set(file, Settings::InformationNote, QLatin1String(Settings::InformationNote.defaultText));
        return true;
    });
}

bool SettingsFile::setValue(const Settings::Setting& setting, const QString& value) const
{
    Q_ASSERT(setting.file == Settings::File::SettingsFile);
    return edit([&](IniFile& file) {
        return file.setValue(QLatin1String(setting.section), QLatin1String(setting.key), value);
    });
}
