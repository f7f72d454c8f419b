#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// Small archives written as an export writes them: real pictures (a test pattern that differs per picture)
// as image records with their times to the millisecond, back to back, split into parts at given pictures.
namespace ArchiveFiles {

struct Shot
{
    int camera = 1;
    qint64 timeMs = 0; // unit seconds * 1000 + milliseconds
};

// Every camera of `cameras` every `periodMs` from `firstMs`, `count` pictures each, in time order.
std::vector<Shot> Every(qint64 firstMs, qint64 periodMs, int count, const std::vector<int>& cameras);
// The record of one picture (titled "Camera n").
QByteArray Record(const Shot& shot);
// Writes the shots to `firstFile` and starts a new part (firstFile + "0001", ...) at each index in
// `partStarts`; false when a file cannot be written.
[[nodiscard]] bool Write(const QString& firstFile, const std::vector<Shot>& shots,
                         const std::vector<size_t>& partStarts = {});

} // namespace ArchiveFiles
