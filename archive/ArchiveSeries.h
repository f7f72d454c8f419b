#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QFile;

// The files of one archive: the first file ("site.qxi") and its split parts ("site.qxi0001", "site.qxi0002",
// ... as an export writes them), in order, as long as they exist. Given any one of them it finds the first:
// a name ending in four digits whose name without them is an existing file is a part of that file.
// Each file is memory-mapped read-only for the life of the series; the views it hands out stay valid until
// it is destroyed. After open() the series does not change, so any thread may read it at the same time.
// (A file that another program shortens while it is mapped cannot be guarded against here.)
class ArchiveSeries
{
public:
    static constexpr int MaxParts = 10000; // the first file and parts 0001 to 9999

    ArchiveSeries();
    ~ArchiveSeries();
    ArchiveSeries(const ArchiveSeries&) = delete;
    ArchiveSeries& operator=(const ArchiveSeries&) = delete;

    // Maps the series of which `anyFile` is a file; false (errorString() says why) when its first file cannot
    // be read. A later part that cannot be mapped ends the series there, with a log line.
    bool open(const QString& anyFile);
    QString errorString() const { return m_error; }

    int partCount() const { return int(m_parts.size()); }
    // The bytes of a part (empty for an empty file or an index outside the series).
    QByteArrayView part(int index) const;
    QString partPath(int index) const;
    QString firstPath() const { return partPath(0); }
    qint64 totalBytes() const { return m_totalBytes; }
    // Bytes of the series before this part (the position of its first byte in the whole series).
    qint64 partStart(int index) const;

    // The first file of the series that `anyFile` belongs to.
    static QString FirstFileOf(const QString& anyFile);
    // The name of file `index` of a series: the first file's name for 0, else that name followed by the
    // four-digit number.
    static QString PartPath(const QString& firstFile, int index);

private:
    struct Part
    {
        QString path;
        std::unique_ptr<QFile> file; // owns the mapping
        QByteArrayView bytes;
        qint64 start = 0;
    };
    bool mapPart(const QString& path, Part& part);

    std::vector<Part> m_parts;
    qint64 m_totalBytes = 0;
    QString m_error;
};
