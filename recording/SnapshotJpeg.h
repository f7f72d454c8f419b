#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// JPEG for snapshots, through libjpeg: the framed picture is saved with the compression quality of the
// picture it shows.
namespace SnapshotJpeg {

inline constexpr int DefaultQuality = 75;

// The quality (1..100) whose standard luminance table is nearest the picture's first quantisation table;
// DefaultQuality when the data has none or cannot be read.
int EstimateQuality(QByteArrayView jpeg);
// Baseline JPEG of the image at `quality`; empty when libjpeg refuses it (the reason goes to the log).
QByteArray Encode(const QImage& image, int quality);

} // namespace SnapshotJpeg
