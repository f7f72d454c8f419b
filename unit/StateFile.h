#pragma once

#include <QJsonObject>
#include <QString>

// The unit's state file (--state): what a restarted unit keeps, as one JSON object with a section per unit
// and per part ("units" -> unit index -> part name -> the part's own object). Each part reads its section at
// start and writes it back whole after every change; the file is replaced atomically and readable only by
// its owner.
namespace StateFile {

// The part's section of a unit; empty when the file, the unit or the part is not there (or the file is not
// valid JSON, which is logged).
QJsonObject ReadSection(const QString& path, int unitIndex, const QString& part);
// Replaces the part's section, keeping every other; false with a reason when the file cannot be written.
bool WriteSection(const QString& path, int unitIndex, const QString& part, const QJsonObject& section, QString* error);

} // namespace StateFile
