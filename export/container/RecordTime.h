#pragma once

#include <QByteArrayView>
#include <optional>

// The camera and the moment of an image record, read from its information block.
namespace RecordTime {

struct Time
{
    int camera = 0; // 1..16, the POS text bit masked off
    qint64 seconds = 0;
    std::optional<int> milliseconds; // when the record carries them
};

// Nothing when the record holds no information block.
std::optional<Time> Of(QByteArrayView record);

} // namespace RecordTime
