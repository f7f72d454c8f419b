#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small files for the tests that check what the programs leave in a folder.
namespace TestFiles {

// The file's bytes, or "<missing>" when it cannot be read, so that a failed comparison says so.
QByteArray Read(const QString& path);
// False when the file cannot be written.
[[nodiscard]] bool Write(const QString& path, const QByteArray& bytes);
// The folder's files, hidden ones included, sorted by name.
QStringList Entries(const QString& folder);

} // namespace TestFiles
