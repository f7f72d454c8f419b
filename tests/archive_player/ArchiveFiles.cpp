/*
 * Builds small test archives. Every lists shots time-major: each period gives one shot per listed
 * camera, in the order given. Record encodes a test-pattern JPEG that varies with time and camera,
 * builds an image record titled after the camera and patches in the millisecond moment. Write
 * appends the records back to back and opens a new numbered part file at each requested index.
 */
#include "tests/archive_player/ArchiveFiles.h"

#include "protocol/ImageRecord.h"
#include "protocol/UnitClock.h"
#include "video/JpegImage.h"

#include <QFile>

namespace ArchiveFiles {

std::vector<Shot> Every(qint64 firstMs, qint64 periodMs, int count, const std::vector<int>& cameras)
{
    std::vector<Shot> shots;
    for (int i = 0; i < count; ++i)
        for (int camera : cameras)
            shots.push_back({camera, firstMs + i * periodMs});
    return shots;
}

QByteArray Record(const Shot& shot)
{
    // The pattern frame changes every 40 ms, wraps at 97 and is offset per camera. For example,
    // camera 2 at 1000 ms gives 25 + 14 = 39.
    const int frame = int((shot.timeMs / 40) % 97) + shot.camera * 7;
    const QByteArray jpeg = JpegEncoder::Encode(JpegEncoder::TestPattern(176, 144, frame), 70);
    ImageRecord::PictureInfo info;
    info.cameraByte = quint8(shot.camera);
    info.title = "Camera " + QByteArray::number(shot.camera);
    QByteArray record = ImageRecord::BuildRecord(jpeg, info);
    // The moment is patched after building, so the record carries the shot's milliseconds as well
    // as its second.
    ImageRecord::PatchPictureMoment(record, shot.timeMs, quint8(shot.camera));
    return record;
}

bool Write(const QString& firstFile, const std::vector<Shot>& shots, const std::vector<size_t>& partStarts)
{
    int part = 0;
    QFile file(firstFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (size_t i = 0; i < shots.size(); ++i) {
        // An index of 0 in partStarts is ignored, because the first part is already open.
        if (std::find(partStarts.begin(), partStarts.end(), i) != partStarts.end() && i > 0) {
            file.close();
            ++part;
            // Parts are named firstFile plus a four-digit, zero-padded number: 0001, 0002 and so
            // on.
            file.setFileName(firstFile + QStringLiteral("%1").arg(part, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        }
        const QByteArray record = Record(shots[i]);
        // A short write counts as failure. With no shots, the first file is left empty and true is
        // returned.
        if (file.write(record) != record.size())
            return false;
    }
    return true;
}

} // namespace ArchiveFiles
