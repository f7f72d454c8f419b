/*
 * Reads the camera and second from the information block chosen for display. The milliseconds are
 * read from that block's own bytes, starting at its position in the record.
 */
#include "export/container/RecordTime.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"

namespace RecordTime {

std::optional<Time> Of(QByteArrayView record)
{
    const ImageRecordReader::ParsedRecord parsed = ImageRecordReader::Parse(record);
    const std::optional<ImageRecordReader::InfoBlock> info = ImageRecordReader::DisplayInfoBlock(record, parsed);
    if (!info)
        return std::nullopt;
    Time time;
    // Keeps the low six bits of the camera byte and drops the two above them.
    time.camera = info->cameraByte & 0x3F;
    time.seconds = info->time.seconds;
    time.milliseconds = ImageRecord::BlockMilliseconds(record.sliced(info->position));
    return time;
}

} // namespace RecordTime
