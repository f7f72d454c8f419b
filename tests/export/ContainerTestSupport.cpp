/*
 * Builds image records like a unit's and reads exported files back through FFmpeg's command-line
 * tools. Record encodes a gradient as a real JPEG, wraps it with ImageRecord::BuildRecord and,
 * when asked, splices an audio block in and sets the audio flag. Probe, DecodeErrors and
 * DecodedFrames all go through RunTool, which finds the tool on the PATH, runs it to the end and
 * returns its standard output, and its standard error when asked. PacketTimesMs reads only the
 * JSON that Probe returned, so one probe serves every stream of a file.
 */
#include "tests/export/ContainerTestSupport.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordLayout.h"
#include "unit/AudioTrack.h"
#include "video/JpegEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace ContainerTestSupport {

namespace {

QString RunTool(const QString& tool, const QStringList& arguments, QString* errors = nullptr)
{
    // Looked up on the PATH; an absent tool gives an empty string, which Probe turns into an empty
    // object and DecodedFrames into -1.
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, arguments);
    // Sixty seconds at most; a tool still running by then also gives an empty string.
    if (!process.waitForFinished(60000))
        return {};
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QByteArray Record(int camera, QSize size, qint64 timeMs, const QByteArray& title, bool sound)
{
    // A gradient that differs by camera and moment, so that no two pictures are the same bytes.
    std::vector<uchar> rgb(size_t(size.width() * size.height() * 3));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            uchar* p = &rgb[size_t((y * size.width() + x) * 3)];
            // Values wrap at 256 through the uchar cast: camera 2 at x = 300 gives 380, stored as
            // 124.
            p[0] = uchar(x + camera * 40);
            p[1] = uchar(y + timeMs / 10);
            p[2] = uchar(camera * 60);
        }
    const QByteArray jpeg = JpegEncoder::EncodeRgb(rgb.data(), size.width(), size.height(), 60);
    ImageRecord::PictureInfo info;
    // Only the whole second of timeMs goes into the record, the other part set to 0: 1765000000100
    // ms gives second 1765000000.
    info.time = {qint32(timeMs / 1000), 0};
    info.cameraByte = quint8(camera);
    info.title = title;
    QByteArray record = ImageRecord::BuildRecord(jpeg, info);
    if (sound) {
        // One track shared by every call in the process.
        static AudioTrack track;
        const QByteArray block = track.block(camera, timeMs, timeMs, 100);
        namespace Layout = ImageRecordLayout;
        // The sound block goes right after the fixed part of the record, ahead of what BuildRecord
        // put there.
        record.insert(Layout::Fixed::Bytes, block);
        // The flags are read and written back big-endian with the audio bit added, so the other
        // flags stay as they were.
        const quint16 flags = qFromBigEndian<quint16>(record.constData() + Layout::Fixed::Flags);
        qToBigEndian<quint16>(flags | ImageRecord::AudioPresentFlag, record.data() + Layout::Fixed::Flags);
    }
    return record;
}

bool ToolsInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

QJsonObject Probe(const QString& file)
{
    const QString json = RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
         QStringLiteral("-show_entries"),
         QStringLiteral("stream=index,codec_type,codec_name,width,height,sample_aspect_ratio,display_aspect_ratio,"
                        "sample_rate:stream_tags=title,handler_name:format_tags:packet=stream_index,pts_time"),
         file});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QList<qint64> PacketTimesMs(const QJsonObject& probe, int streamIndex)
{
    QList<qint64> times;
    for (const QJsonValue& packet : probe.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject p = packet.toObject();
        if (p.value(QStringLiteral("stream_index")).toInt() == streamIndex)
            times << std::llround(p.value(QStringLiteral("pts_time")).toString().toDouble() * 1000.0);
    }
    return times;
}

QString DecodeErrors(const QString& file)
{
    QString errors;
    // Output goes to the null muxer, so every frame is decoded and nothing is written; only
    // error-level messages reach standard error.
    RunTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-f"),
             QStringLiteral("null"), QStringLiteral("-")},
            &errors);
    return errors;
}

int DecodedFrames(const QString& file, int streamIndex)
{
    const QString out =
        RunTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QString::number(streamIndex), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    bool ok = false;
    // With csv=p=0 the output is the bare count; anything that does not parse gives -1.
    const int frames = out.trimmed().toInt(&ok);
    return ok ? frames : -1;
}

} // namespace ContainerTestSupport
