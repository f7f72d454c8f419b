/*
 * Turns downloaded image records into container files. read() checks each record and takes out its
 * camera, frame size, title and decoded sound. add() then either sends it straight to that
 * camera's own file or, for one shared file, queues records until the file can start, because a
 * file's tracks are fixed when it opens. Times become pts counted from an origin time. An unusable
 * record is counted as passed over; a file error discards every unfinished output and stops any
 * further add().
 */
#include "export/container/ContainerWriter.h"

#include "audio/ImaAdpcm.h"
#include "diagnostics/DebugLog.h"
#include "export/container/PictureGeometry.h"
#include "protocol/ImageRecordReader.h"

#include <algorithm>

namespace {

// Passed-over pictures each get a log line up to this many; the rest are counted in the closing line.
constexpr qint64 SkipLinesLogged = 50;
// A sound block outside this rate range counts as no sound; the picture itself is still kept.
constexpr quint32 LowestSoundRate = 1000;
constexpr quint32 HighestSoundRate = 96000;
// Cameras are numbered 1 to 16, one bit each in a mask where camera 1 is bit 0.
constexpr int HighestCamera = 16;

} // namespace

ContainerWriter::ContainerWriter(const QString& fileName, const Options& options)
    : m_fileName(fileName), m_options(options)
{}

ContainerWriter::~ContainerWriter()
{
    discard();
}

// Counts every passed-over picture, but only the first SkipLinesLogged get their own log line.
void ContainerWriter::skip(const QString& why)
{
    ++m_skipped;
    if (m_skipped <= SkipLinesLogged)
        WriteDebugLine(Diagnostics::General, QStringLiteral("Container : picture passed over: %1").arg(why));
}

// Keeps the failure reason, after which add() and finish() refuse work, and drops every unfinished
// output.
bool ContainerWriter::failed(const QString& why)
{
    m_error = why;
    WriteDebugLine(Diagnostics::General, QStringLiteral("Container : %1 - nothing kept (%2)").arg(why, m_fileName));
    discard();
    return false;
}

// Returns nothing, and counts a skip, for a record with no information block, a camera outside 1
// to 16 or no JPEG frame header. Sound is optional: a bad or empty audio block leaves soundRate 0
// and pcm empty.
std::optional<ContainerWriter::Picture> ContainerWriter::read(QByteArrayView record, qint64 timeMs)
{
    const ImageRecordReader::ParsedRecord parsed = ImageRecordReader::Parse(record);
    const std::optional<ImageRecordReader::InfoBlock> info = ImageRecordReader::DisplayInfoBlock(record, parsed);
    if (!info) {
        skip(QStringLiteral("no picture information in %1 bytes").arg(record.size()));
        return std::nullopt;
    }
    Picture picture;
    picture.camera = info->cameraByte & 0x3F; // bit 0x40 tells of POS text
    if (picture.camera < 1 || picture.camera > HighestCamera) {
        skip(QStringLiteral("camera %1 out of range").arg(picture.camera));
        return std::nullopt;
    }
    const std::optional<QSize> size = PictureGeometry::FrameSize(record);
    if (!size) {
        skip(QStringLiteral("camera %1: no JPEG frame header").arg(picture.camera));
        return std::nullopt;
    }
    picture.size = *size;
    picture.timeMs = timeMs;
    picture.title = QString::fromLatin1(info->title).trimmed();
    if (parsed.audioPosition >= 0) {
        const auto sound = ImageRecordReader::AudioBlockAt(record, parsed.audioPosition);
        if (sound && sound->sampleRate >= LowestSoundRate && sound->sampleRate <= HighestSoundRate &&
            !sound->samples.isEmpty()) {
            picture.soundRate = int(sound->sampleRate);
            picture.pcm =
                ImaAdpcm::DecodeBlock(sound->samples, ImaAdpcm::StartState(sound->predictor, sound->stepIndex));
        }
    }
    return picture;
}

// True means carry on, including for a passed-over record; false comes only after a failure or
// after finish().
bool ContainerWriter::add(QByteArrayView record, qint64 timeMs)
{
    if (m_finished || !m_error.isEmpty())
        return false;
    std::optional<Picture> picture = read(record, timeMs);
    if (!picture)
        return true;
    if (m_options.perCamera) {
        // Per-camera files share one origin, the first usable picture's time, so their pts line up
        // across files.
        if (!m_originMs)
            m_originMs = timeMs;
        Output& output = m_outputs[picture->camera];
        if (!output.file &&
            !startOutput(output, ContainerFormats::PerCameraName(m_fileName, picture->camera), {*picture}))
            return false;
        return write(output, *picture, record);
    }
    // Key 0 is the single shared output; once it exists, records go straight into it.
    if (const auto single = m_outputs.find(0); single != m_outputs.end())
        return write(single->second, *picture, record);

    // Bitmask of the cameras seen, so cameras 1 and 3 give 0b101. The file starts when the mask
    // covers a nonzero m_expected, when the newest record is WaitForCamerasMs past the first
    // waiting one, or when WaitBytes are held.
    quint32 seen = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        seen |= 1u << (w.picture.camera - 1);
    seen |= 1u << (picture->camera - 1);
    const qint64 waitedMs = m_waiting.isEmpty() ? 0 : timeMs - m_waiting.constFirst().picture.timeMs;
    m_waitingBytes += record.size();
    m_waiting.append({std::move(*picture), record.toByteArray()});
    if ((m_expected != 0 && (seen & m_expected) == m_expected) || waitedMs >= WaitForCamerasMs ||
        m_waitingBytes >= WaitBytes)
        return startSingle();
    return true;
}

// Opens the shared file from the queue, with one track per camera in camera order, taken from that
// camera's first waiting picture. If that picture had no sound, the rate of a later one is used.
// The origin is the earliest waiting time, and the queue is then replayed into the file in arrival
// order.
bool ContainerWriter::startSingle()
{
    QList<Picture> firsts;
    qint64 origin = m_waiting.constFirst().picture.timeMs;
    for (const Waiting& w : std::as_const(m_waiting)) {
        origin = std::min(origin, w.picture.timeMs);
        auto known =
            std::find_if(firsts.begin(), firsts.end(), [&w](const Picture& p) { return p.camera == w.picture.camera; });
        if (known == firsts.end())
            firsts.append(w.picture);
        else if (known->soundRate == 0)
            known->soundRate = w.picture.soundRate;
    }
    std::sort(firsts.begin(), firsts.end(), [](const Picture& a, const Picture& b) { return a.camera < b.camera; });
    m_originMs = origin;
    QList<Waiting> waiting;
    waiting.swap(m_waiting);
    m_waitingBytes = 0;
    if (!startOutput(m_outputs[0], m_fileName, firsts))
        return false;
    for (const Waiting& w : std::as_const(waiting))
        if (!write(m_outputs[0], w.picture, w.record))
            return false;
    return true;
}

bool ContainerWriter::startOutput(Output& output, const QString& name, const QList<Picture>& firsts)
{
    QList<ContainerTrack> tracks;
    for (const Picture& p : firsts) {
        // trackOf maps a camera number to its track's index, in the order the tracks are listed.
        output.trackOf[p.camera] = int(tracks.size());
        tracks.append({p.camera, p.size, PictureGeometry::SampleAspect(p.size), p.title, p.soundRate});
    }
    output.file = std::make_unique<ContainerFile>();
    output.file->failAfterBytes = failAfterBytes;
    if (!output.file->open(name, m_options.format, tracks, m_options.metadata))
        return failed(output.file->errorString());
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("Container : %1 started with %2 camera track(s)").arg(name).arg(tracks.size()));
    return true;
}

bool ContainerWriter::write(Output& output, const Picture& picture, QByteArrayView record)
{
    const auto track = output.trackOf.find(picture.camera);
    if (track == output.trackOf.end()) {
        // A camera with no track is logged once; after that its pictures are only counted.
        if (!m_lateCameras.contains(picture.camera)) {
            m_lateCameras.insert(picture.camera);
            WriteDebugLine(Diagnostics::General,
                           QStringLiteral("Container : camera %1 first seen after the file started: its pictures "
                                          "are not in %2")
                               .arg(picture.camera)
                               .arg(m_fileName));
        }
        ++m_skipped;
        return true;
    }
    // Example: with picture.timeMs 5040 and origin 5000, pts is 40. Pictures before the origin, or
    // not later than the camera's previous picture, are passed over.
    const qint64 pts = picture.timeMs - m_originMs.value_or(picture.timeMs);
    const auto last = output.lastMs.find(picture.camera);
    if (pts < 0 || (last != output.lastMs.end() && pts <= last->second)) {
        skip(QStringLiteral("camera %1: time %2 ms not after the picture before it").arg(picture.camera).arg(pts));
        return true;
    }
    if (!output.file->writePicture(track->second, record, pts))
        return failed(output.file->errorString());
    // The sound is written with the same pts as its picture.
    if (!picture.pcm.isEmpty() && !output.file->writeSound(track->second, picture.pcm, pts))
        return failed(output.file->errorString());
    // Recorded only after both writes have succeeded.
    output.lastMs[picture.camera] = pts;
    ++m_written;
    return true;
}

// Returns true again after a success and false after any failure. A shared file still waiting for
// cameras is opened now with what arrived. Every file is finished before any is committed, so a
// failing finish leaves no file renamed into place.
bool ContainerWriter::finish()
{
    if (m_finished || !m_error.isEmpty())
        return m_finished;
    if (!m_options.perCamera && m_outputs.empty() && !m_waiting.isEmpty() && !startSingle())
        return false;
    for (auto& [key, output] : m_outputs)
        if (!output.file->finish())
            return failed(output.file->errorString());
    for (auto& [key, output] : m_outputs)
        if (!output.file->commit())
            return failed(output.file->errorString());
    m_finished = true;
    WriteDebugLine(Diagnostics::General, QStringLiteral("Container : %1 complete: %2 pictures in %3 file(s), %4 passed "
                                                        "over")
                                             .arg(m_fileName)
                                             .arg(m_written)
                                             .arg(m_outputs.size())
                                             .arg(m_skipped));
    return true;
}

void ContainerWriter::discard()
{
    // After finish() the outputs are kept, so fileNames() and bytesWritten() still report them.
    if (!m_finished)
        m_outputs.clear(); // each file removes its temporary
    m_waiting.clear();
    m_waitingBytes = 0;
}

QStringList ContainerWriter::fileNames() const
{
    QStringList names;
    for (const auto& [key, output] : m_outputs)
        if (output.file)
            names << output.file->finalName();
    return names;
}

qint64 ContainerWriter::bytesWritten() const
{
    qint64 bytes = 0;
    for (const auto& [key, output] : m_outputs)
        if (output.file)
            bytes += output.file->bytesWritten();
    return bytes;
}
