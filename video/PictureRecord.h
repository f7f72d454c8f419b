#pragma once

#include "protocol/ImageRecordReader.h"

#include <QByteArray>

// An image record on its way from the video channel to a display worker: its bytes, copied once out of the
// channel's reassembly buffer, and what was read of them on receipt, so that nobody searches them again.
// The bytes travel on to the tiles (DecodedPicture::jpeg) without another copy.
struct PictureRecord
{
    QByteArray bytes;
    ImageRecordReader::ParsedRecord parsed;
};
