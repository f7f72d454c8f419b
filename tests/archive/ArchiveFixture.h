#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Small archives for the reader's tests: image records built as a unit builds them (ImageRecord::BuildRecord
// and PatchPicture) around JPEGs that have a real picture's structure, written as an export writes them.
namespace ArchiveFixture {

// SOI, the JFIF segment, a quantisation table, a frame header, a scan header and `entropyBytes` of
// entropy-coded data (stuffed 0xFF bytes and a restart marker among them), EOI. Different seeds give
// different data.
QByteArray Jpeg(int entropyBytes, int seed);

struct Shot
{
    int camera = 1;
    qint32 seconds = 0;
    std::optional<int> milliseconds = std::nullopt; // nothing: whole seconds only
    QByteArray title = "Camera";
    quint16 flags = 0;
    int entropyBytes = 200;
    quint32 infoWord = 1;
};
QByteArray Record(const Shot& shot);
QByteArray Records(const QList<Shot>& shots);

[[nodiscard]] bool Write(const QString& path, const QByteArray& bytes);

} // namespace ArchiveFixture
