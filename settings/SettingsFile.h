#pragma once

#include "settings/SettingsTable.h"

#include <QString>
#include <functional>

class IniFile;

// The one writer of vidora.ini. Every change edits the file line by line (IniFile): the favourites' keys
// ("127.0.0.2:8234") and every line the viewer does not know stay exactly as written, which a rewrite of
// the whole file through QSettings would not do. A read-only file is read but never written.
class SettingsFile
{
public:
    explicit SettingsFile(const QString& path) : m_path(path) {}

    QString path() const { return m_path; }
    // The owner's write bit stands for the read-only attribute, whoever runs the viewer.
    bool isReadOnly() const;

    // Loads the file, applies the change and writes the file (creating its folder); false when the file is
    // read-only, cannot be read, the change refuses or the file cannot be written.
    bool edit(const std::function<bool(IniFile&)>& change) const;
    // One value of the table's vidora.ini rows.
    bool setValue(const Settings::Setting& setting, const QString& value) const;
    // The informational entry written at every start, creating the file when missing; skipped (false)
    // when the file exists and is read-only.
    bool writeInformationEntry(const QString& programTitle, const QString& version) const;

private:
    QString m_path;
};
