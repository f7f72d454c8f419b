/*
 * Builds small archive files in memory. A synthetic JPEG is wrapped by ImageRecord into a record
 * and stamped with the shot's time, camera and milliseconds. Records are then concatenated and
 * written to disk.
 */
#include "tests/archive/ArchiveFixture.h"

#include "protocol/ImageRecord.h"

#include <QFile>

namespace ArchiveFixture {

QByteArray Jpeg(int entropyBytes, int seed)
{
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    jpeg.append("\xFF\xDB\x00\x05\x00\x10\x11", 7);                          // DQT (shortened)
    jpeg.append("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13); // SOF0 16 x 16, one component
    jpeg.append("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);             // SOS
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < entropyBytes; ++i) {
        // A linear congruential step whose top byte becomes the next data byte, so the same seed
        // always yields the same bytes.
        state = state * 1103515245u + 12345u;
        const char byte = char(state >> 24);
        jpeg.append(byte);
        // A 0xFF in the entropy data is followed by a 0x00 stuffing byte so a reader does not take
        // it for a marker.
        if (quint8(byte) == 0xFF)
            jpeg.append('\0');
        if (i == entropyBytes / 2)
            jpeg.append("\xFF\xD3", 2); // a restart marker
    }
    jpeg.append("\xFF\xD9", 2);
    return jpeg;
}

QByteArray Record(const Shot& shot)
{
    ImageRecord::PictureInfo info;
    info.infoWord = shot.infoWord;
    info.flags = shot.flags;
    info.title = shot.title;
    // The seed mixes camera and second, so different shots get different picture data.
    QByteArray record = ImageRecord::BuildRecord(Jpeg(shot.entropyBytes, shot.camera * 7919 + shot.seconds), info);
    ImageRecord::PatchPicture(record, UnitClock::TimeTToUnitTime(shot.seconds), quint8(shot.camera), shot.milliseconds);
    return record;
}

QByteArray Records(const QList<Shot>& shots)
{
    QByteArray bytes;
    for (const Shot& shot : shots)
        bytes += Record(shot);
    return bytes;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace ArchiveFixture
