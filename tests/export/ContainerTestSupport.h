#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// Image records and what FFmpeg's own tools find in the files made of them.
namespace ContainerTestSupport {

// A record of `camera` as a unit builds it: a real JPEG of that size, the information block with the title
// and the whole second of `timeMs`, and with `sound` an IMA ADPCM block behind it.
QByteArray Record(int camera, QSize size, qint64 timeMs, const QByteArray& title, bool sound = false);

// ffprobe's account of a file (streams with their tags, packets, format tags) as JSON; empty when ffprobe
// is not installed or fails.
QJsonObject Probe(const QString& file);
// Each packet's pts_time (seconds, as ffprobe prints it, in milliseconds) of one stream, in file order.
QList<qint64> PacketTimesMs(const QJsonObject& probe, int streamIndex);
// FFmpeg decodes every frame of the file: its complaints, empty when there are none.
QString DecodeErrors(const QString& file);
// How many frames FFmpeg decodes from stream `streamIndex` (video).
int DecodedFrames(const QString& file, int streamIndex);
bool ToolsInstalled();

} // namespace ContainerTestSupport
