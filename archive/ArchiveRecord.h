#pragma once

#include "protocol/UnitClock.h"

#include <QByteArrayView>
#include <QtGlobal>

// One picture of an archive as ArchiveScanner yields it. `bytes` and `title` view the mapping of the
// ArchiveSeries the record came from: they stay valid while that series lives.
struct ArchiveRecord
{
    QByteArrayView bytes{};         // the whole image record, SOI to EOI
    int part = 0;                   // the file of the series: 0 the first file, k its part "000k"
    qint64 offset = 0;              // of the record's first byte within its part
    quint8 camera = 0;              // 1..16, the POS text bit masked
    UnitClock::UnitTime time{};     // as the information block carries it: whole seconds and flags
    qint64 timeMs = 0;              // time.seconds * 1000 + the picture's milliseconds within its second
    bool millisecondsGiven = false; // the unit gave them; otherwise they were spread over the second
    bool hasAudio = false;          // the flags announce an audio block
    bool hasText = false;           // the flags or the camera byte announce a POS text block
    QByteArrayView title{};         // the camera title of the information block, without its NUL
};
