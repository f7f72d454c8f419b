// An archive file as the player and the converter read it: the bytes as one file of a series, scanned
// record by record and indexed (opening's quick look at both ends, then the whole), every picture looked up
// and stepped from. The records found must lie inside the file, every byte must be either in a record or counted as skipped, and the index must hold what the
// scan found.
#include "archive/ArchiveIndex.h"
#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Fuzz::WriteScratchFile("archive.qxi", Fuzz::Bytes(data, size));
    auto series = std::make_shared<ArchiveSeries>();
    if (!series->open(path))
        return 0;
    const QByteArrayView part = series->part(0);

    ArchiveScanner scanner(*series);
    ArchiveRecord record;
    qint64 records = 0;
    qint64 recordBytes = 0;
    while (scanner.next(record)) {
        if (record.part != 0 || record.offset < 0 || record.bytes.data() != part.data() + record.offset ||
            record.offset + record.bytes.size() > part.size() || record.camera < 1 || record.camera > 16)
            std::abort();
        Fuzz::Keep(record.timeMs);
        recordBytes += record.bytes.size();
        ++records;
    }
    // Every byte is either in a record or skipped.
    if (recordBytes + scanner.skippedBytes() != qint64(size))
        std::abort();

    ArchiveIndex index(series);
    Fuzz::Keep(index.lastMs());
    index.indexAll();
    if (index.pictureCount() != records)
        std::abort();
    for (int camera : index.cameras()) {
        const auto first = index.pictureAt(camera, index.firstMs());
        if (first) {
            Fuzz::Keep(index.recordOf(*first));
            Fuzz::Keep(index.neighbour(camera, *first, 1));
            Fuzz::Keep(index.neighbour(camera, *first, -1));
        }
        Fuzz::Keep(index.pictureAt(camera, index.lastMs()));
    }
    return 0;
}
