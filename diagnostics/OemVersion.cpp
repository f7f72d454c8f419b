/*
 * Writes the OEM number into an INI file through QSettings. It checks in turn that the file
 * exists, that it opens and is writable, and that it already holds the value, and it logs the
 * first check that fails.
 */
#include "diagnostics/OemVersion.h"

#include "diagnostics/DebugLog.h"

#include <QFileInfo>
#include <QSettings>

namespace OemVersion {

namespace {

// The log lines keep the name of the registry key the store stands for.
const QString KeyName = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC");
const QString ValueName = Settings::Oem.path();

void Log(const QString& text)
{
    WriteDebugLine(Diagnostics::General, QStringLiteral("SetOEMVersion : ") + text);
}

} // namespace

bool SetOEMVersion(const QString& storePath, int number)
{
    const QFileInfo file(storePath);
    if (!file.isFile()) {
        Log(KeyName + QStringLiteral(" NOT found"));
        return false;
    }
    QSettings store(storePath, QSettings::IniFormat);
    if (store.status() != QSettings::NoError || !file.isWritable()) {
        Log(KeyName + QStringLiteral(" OpenKey Failed"));
        return false;
    }
    if (!store.contains(ValueName)) {
        Log(QStringLiteral("ValueExists(") + ValueName + QStringLiteral(") failed"));
        return false;
    }
    // An out-of-range number is clamped to the nearest bound rather than refused. sync writes the
    // value out, and the status read after it reports a failed write, which is logged with the
    // same OpenKey text.
    store.setValue(ValueName, qBound(Minimum, number, Maximum));
    store.sync();
    if (store.status() != QSettings::NoError) {
        Log(KeyName + QStringLiteral(" OpenKey Failed"));
        return false;
    }
    Log(QStringLiteral("Storing ") + ValueName);
    return true;
}

} // namespace OemVersion
