/*
 * Reads and writes one part's section of a JSON file shared by all units and parts; WriteSection
 * reads the whole file, replaces that one section and saves everything again.
 */
#include "unit/StateFile.h"

#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// A state file larger than this is not read: it cannot be one the unit wrote.
constexpr qint64 MaxStateBytes = 16 * 1024 * 1024;

QJsonObject ReadAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file, like an oversized or non-object one, yields an empty object,
    // so callers start from their defaults.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > MaxStateBytes) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("vidora-unit: state file %1 is too large; not read").arg(path));
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("vidora-unit: state file %1 not read: %2").arg(path, parseError.errorString()));
        return {};
    }
    return document.object();
}

} // namespace

namespace StateFile {

QJsonObject ReadSection(const QString& path, int unitIndex, const QString& part)
{
    if (path.isEmpty())
        return {};
    return ReadAll(path)
        .value(QStringLiteral("units"))
        .toObject()
        .value(QString::number(unitIndex))
        .toObject()
        .value(part)
        .toObject();
}

bool WriteSection(const QString& path, int unitIndex, const QString& part, const QJsonObject& section, QString* error)
{
    // A file that ReadAll rejects counts as empty, so the rewritten file then holds only this
    // section.
    QJsonObject all = ReadAll(path);
    QJsonObject units = all.value(QStringLiteral("units")).toObject();
    QJsonObject unit = units.value(QString::number(unitIndex)).toObject();
    unit.insert(part, section);
    units.insert(QString::number(unitIndex), unit);
    all.insert(QStringLiteral("units"), units);

    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure leaves
    // the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Read and write for the owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(all).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace StateFile
