#pragma once

#include <QString>
#include <QStringList>

// A file written over time (an AVI clip) goes under a hidden temporary name in its own folder,
// ".<final name>.<pid>.part", and takes its final name only once it is complete, so that a killed viewer, a
// full disk or a failed write never leaves a broken file under the name the operator chose, nor replaces a
// good one there. A temporary of a process that is no longer running (killed before it could finish or
// remove it) is removed the next time a file is written to its folder.
namespace PartFile {

// The temporary of `finalPath` for the process `pid` (0: this process).
QString TemporaryPath(const QString& finalPath, qint64 pid = 0);
// The process a temporary's file name belongs to, or 0 when the name is not one of a temporary.
qint64 OwnerOf(const QString& fileName);
// Removes the temporaries in `folder` whose process has ended (each one logged); returns their names.
QStringList RemoveStale(const QString& folder);
// Flushes the temporary to the disk and renames it to `finalPath`, replacing a file there in the same
// step. False with the reason when that fails; the temporary is then left for the caller to remove.
bool Complete(const QString& temporaryPath, const QString& finalPath, QString* error);

} // namespace PartFile
