/*
 * File helpers for tests. A read failure becomes a visible placeholder, a write counts only if
 * every byte is written, and a folder listing is sorted.
 */
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>

namespace TestFiles {

QByteArray Read(const QString& path)
{
    QFile file(path);
    // An unreadable file yields "<missing>" instead of empty bytes, so it cannot pass as an empty
    // file in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace TestFiles
