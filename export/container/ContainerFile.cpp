/*
 * Writes one Matroska or MP4 file through libavformat, with all output routed through two static
 * callbacks into a QFile opened on SafeFile's temporary. open() builds one MJPEG video stream per
 * track, plus a sound stream when the track has sound: PCM packets in Matroska, an ALAC encoder in
 * MP4. It then writes the header. writePicture() and writeSound() feed packets per track, finish()
 * writes held pictures, pending sound and the trailer, and commit() renames. The FFmpeg struct
 * owns every libav object and is freed as one; m_ff being set means the file is still being
 * written, and every failure goes through fail(), which discards the temporary.
 */
#include "export/container/ContainerFile.h"

#include "diagnostics/DebugLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Size of the buffer libavformat fills before calling WritePacket; it comes from av_malloc because
// the AVIO context holds it from then on and the destructor frees it through io->buffer.
constexpr int IoBufferBytes = 256 * 1024;
// The last picture of a track, which has no next one to end it, is shown this long unless the track's
// own pace says otherwise.
constexpr qint64 DefaultDurationMs = 100;
// Time base of every pts the callers pass in and of held pictures; packets are rescaled from it to
// each stream's time base just before writing.
constexpr AVRational Milliseconds{1, 1000};
// Longer gaps in a camera's sound are not filled with silence in MP4: the sound resumes at its time.
constexpr qint64 MaxSilenceSeconds = 10;

// Turns an AVERROR code into libavutil's text for it, appended to the reasons passed to fail().
QString ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Lowers libav's logging to fatal messages once per process, since the static's initializer runs
// only on the first call; errors reach the user through errorString() instead.
void QuietLibraries()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)once;
}

} // namespace

// Every libav object of one open file; destroying it frees them all, the custom I/O context apart
// from the format context.
struct ContainerFile::FFmpeg
{
    struct Track
    {
        // Stream indexes in the format context; sound stays -1 when the track has none, which is
        // what hasSound() checks.
        int video = -1;
        int sound = -1;
        int soundRate = 0;
        AVPacket* held = nullptr; // the last picture, written when the next one gives its duration
        // Duration given to the held picture at finish(): the gap between the track's last two
        // pictures, or DefaultDurationMs when only one arrived.
        qint64 lastDurationMs = DefaultDurationMs;
        // MP4's sound: ALAC (lossless, at the unit's own rate) fed in whole frames.
        AVCodecContext* encoder = nullptr;
        QByteArray pending;     // 16-bit samples not yet in a frame
        qint64 nextSample = -1; // the first pending sample's place, in samples from the file's start
    };

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    std::vector<Track> tracks;
    // Set only once avformat_write_header has succeeded.
    bool headerWritten = false;

    ~FFmpeg()
    {
        for (Track& track : tracks) {
            av_packet_free(&track.held);
            avcodec_free_context(&track.encoder);
        }
        // pb is detached before the format context is freed, so that only the code below frees the
        // custom I/O context and its buffer.
        if (format)
            format->pb = nullptr;
        avformat_free_context(format);
        if (io) {
            // Freed through io->buffer rather than the pointer first given to avio_alloc_context,
            // because the context may have replaced its buffer.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

ContainerFile::ContainerFile() = default;

ContainerFile::~ContainerFile()
{
    discard();
}

// Every failure path returns through here: it keeps the reason for errorString(), logs it with the
// final name and discards everything, so isOpen() is false afterwards.
bool ContainerFile::fail(const QString& why)
{
    m_error = why;
    WriteDebugLine(Diagnostics::General, QStringLiteral("Container : %1 (%2)").arg(why, m_file.finalName()));
    discard();
    return false;
}

// AVIO write callback, writing at the QFile's current position, which Seek may have moved back
// when the muxer patches earlier bytes. With failAfterBytes 1000 and the position at 900, a
// 200-byte write returns ENOSPC and writes nothing. m_bytes keeps the furthest end reached, so
// rewritten bytes are not counted twice.
int ContainerFile::WritePacket(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<ContainerFile*>(opaque);
    if (self->failAfterBytes >= 0 && self->m_out.pos() + size > self->failAfterBytes)
        return AVERROR(ENOSPC);
    const qint64 written = self->m_out.write(reinterpret_cast<const char*>(buffer), size);
    // A short write is a failure, reported with errno when one is set and with EIO otherwise.
    if (written != size)
        return AVERROR(errno ? errno : EIO);
    self->m_bytes = qMax(self->m_bytes, self->m_out.pos());
    return size;
}

// AVIO seek callback over the same QFile; AVSEEK_SIZE asks only for the size and moves nothing. It
// returns the new position, or an AVERROR for an unknown whence or for a target that is negative
// or cannot be reached.
int64_t ContainerFile::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<ContainerFile*>(opaque);
    whence &= ~AVSEEK_FORCE;
    qint64 target = offset;
    switch (whence) {
    case AVSEEK_SIZE:
        return self->m_out.size();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        target = self->m_out.pos() + offset;
        break;
    case SEEK_END:
        target = self->m_out.size() + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0 || !self->m_out.seek(target))
        return AVERROR(EIO);
    return target;
}

// Each track gets a video stream and, when soundRate is above 0, a sound stream right after it, so
// stream indexes differ from track indexes once sound is present; tracks[i].video and .sound keep
// that mapping. Qxi or an empty track list fails at once.
bool ContainerFile::open(const QString& finalName, ContainerFormat format, const QList<ContainerTrack>& tracks,
                         const Metadata& metadata)
{
    QuietLibraries();
    // Any file this object had open before is given up first, so open() can be called again.
    discard();
    m_error.clear();
    m_bytes = 0;
    if (format == ContainerFormat::Qxi || tracks.isEmpty())
        return fail(QStringLiteral("nothing to write"));
    // The temporary is created afresh by SafeFile (never a file or link someone left there), then written
    // through FFmpeg's callbacks.
    if (!m_file.open(finalName))
        return fail(m_file.errorString());
    m_out.setFileName(m_file.temporaryName());
    if (!m_out.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail(m_out.errorString());

    auto ff = std::make_unique<FFmpeg>();
    const char* muxer = format == ContainerFormat::Mp4 ? "mp4" : "matroska";
    if (avformat_alloc_output_context2(&ff->format, nullptr, muxer, nullptr) < 0 || !ff->format)
        return fail(QStringLiteral("no %1 muxer").arg(QLatin1String(muxer)));
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    // The write flag is 1 and this is the opaque pointer: WritePacket and Seek reach m_out and
    // failAfterBytes through it. No read callback is given.
    ff->io = buffer ? avio_alloc_context(buffer, IoBufferBytes, 1, this, nullptr, &ContainerFile::WritePacket,
                                         &ContainerFile::Seek)
                    : nullptr;
    // When the context was not made, the buffer still belongs to this code and is freed here;
    // av_free does nothing on null.
    if (!ff->io) {
        av_free(buffer);
        return fail(QStringLiteral("out of memory"));
    }
    // Declared seekable so the muxer may go back and patch sizes and indexes it wrote earlier.
    ff->io->seekable = AVIO_SEEKABLE_NORMAL;
    ff->format->pb = ff->io;
    ff->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // With flags 0, av_dict_set copies both strings, and a repeated key replaces the earlier
    // value.
    for (const auto& [key, value] : metadata)
        av_dict_set(&ff->format->metadata, key.constData(), value.constData(), 0);

    for (const ContainerTrack& wanted : tracks) {
        FFmpeg::Track track;
        AVStream* video = avformat_new_stream(ff->format, nullptr);
        if (!video)
            return fail(QStringLiteral("out of memory"));
        // A millisecond time base is requested, but the muxer may change it at
        // avformat_write_header, which is why every write rescales.
        video->time_base = Milliseconds;
        AVCodecParameters* par = video->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        // Pictures are stored as MJPEG packets copied as they are; the size and pixel format only
        // describe them, and nothing is decoded.
        par->codec_id = AV_CODEC_ID_MJPEG;
        par->width = wanted.size.width();
        par->height = wanted.size.height();
        par->format = AV_PIX_FMT_YUVJ420P;
        par->sample_aspect_ratio = {wanted.aspect.num, wanted.aspect.den};
        video->sample_aspect_ratio = par->sample_aspect_ratio;
        const QByteArray title = wanted.title.toUtf8();
        if (!title.isEmpty()) {
            // Matroska names a track by its title; MP4 by its handler's name.
            av_dict_set(&video->metadata, "title", title.constData(), 0);
            av_dict_set(&video->metadata, "handler_name", title.constData(), 0);
        }
        track.video = video->index;
        if (wanted.soundRate > 0 && format == ContainerFormat::Mp4) {
            // MP4 holds no PCM: the samples go in losslessly as ALAC, which keeps any rate.
            const AVCodec* alac = avcodec_find_encoder(AV_CODEC_ID_ALAC);
            AVStream* sound = alac ? avformat_new_stream(ff->format, nullptr) : nullptr;
            track.encoder = alac ? avcodec_alloc_context3(alac) : nullptr;
            if (!sound || !track.encoder)
                return fail(QStringLiteral("no sound encoder"));
            AVCodecContext* c = track.encoder;
            // With one channel, planar and interleaved 16-bit are the same bytes, so pending PCM
            // is copied straight into the frame's first plane.
            c->sample_fmt = AV_SAMPLE_FMT_S16P;
            c->sample_rate = wanted.soundRate;
            av_channel_layout_default(&c->ch_layout, 1);
            // One tick is one sample, so a frame's pts is a sample count taken from nextSample.
            c->time_base = {1, wanted.soundRate};
            // Puts the encoder's setup data into extradata, which avcodec_parameters_from_context
            // then carries to the stream.
            if (ff->format->oformat->flags & AVFMT_GLOBALHEADER)
                c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if (const int code = avcodec_open2(c, alac, nullptr); code < 0)
                return fail(QStringLiteral("sound encoder not opened: ") + ErrorText(code));
            if (avcodec_parameters_from_context(sound->codecpar, c) < 0)
                return fail(QStringLiteral("sound not set up"));
            sound->time_base = c->time_base;
            if (!title.isEmpty()) {
                av_dict_set(&sound->metadata, "title", title.constData(), 0);
                av_dict_set(&sound->metadata, "handler_name", title.constData(), 0);
            }
            track.sound = sound->index;
            track.soundRate = wanted.soundRate;
        }
        // Matroska takes the PCM directly, one packet per call timed in milliseconds; a
        // block_align of 2 is one mono 16-bit sample.
        if (wanted.soundRate > 0 && format == ContainerFormat::Matroska) {
            AVStream* sound = avformat_new_stream(ff->format, nullptr);
            if (!sound)
                return fail(QStringLiteral("out of memory"));
            sound->time_base = Milliseconds;
            AVCodecParameters* a = sound->codecpar;
            a->codec_type = AVMEDIA_TYPE_AUDIO;
            a->codec_id = AV_CODEC_ID_PCM_S16LE;
            a->sample_rate = wanted.soundRate;
            av_channel_layout_default(&a->ch_layout, 1);
            a->bits_per_coded_sample = 16;
            a->block_align = 2;
            if (!title.isEmpty())
                av_dict_set(&sound->metadata, "title", title.constData(), 0);
            track.sound = sound->index;
            track.soundRate = wanted.soundRate;
        }
        ff->tracks.push_back(track);
    }

    AVDictionary* options = nullptr;
    // use_metadata_tags lets the MP4 muxer write the custom keys from metadata as well as the ones
    // it knows.
    if (format == ContainerFormat::Mp4)
        av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    const int code = avformat_write_header(ff->format, &options);
    av_dict_free(&options);
    // From here isOpen() is true; a header that failed still goes through fail(), which resets
    // m_ff.
    m_ff = std::move(ff);
    if (code < 0)
        return fail(QStringLiteral("file not started: ") + ErrorText(code));
    m_ff->headerWritten = true;
    return true;
}

// Checks bounds and is false with no file open, so writeSound can call it with any track index.
bool ContainerFile::hasSound(int track) const
{
    return m_ff && track >= 0 && track < int(m_ff->tracks.size()) && m_ff->tracks[size_t(track)].sound >= 0;
}

// Writes the track's held picture with the given duration and frees it; with nothing held it does
// nothing and succeeds.
bool ContainerFile::writeHeld(int track, qint64 durationMs)
{
    FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    if (!t.held)
        return true;
    t.held->duration = durationMs;
    // Held in milliseconds; the muxer may have chosen a finer time base for the stream.
    av_packet_rescale_ts(t.held, Milliseconds, m_ff->format->streams[t.video]->time_base);
    const int code = av_interleaved_write_frame(m_ff->format, t.held);
    // Freed whether the write succeeded or not, so held is null afterwards.
    av_packet_free(&t.held);
    if (code < 0)
        return fail(QStringLiteral("picture not written: ") + ErrorText(code));
    return true;
}

// Each picture waits in held until the next picture of its track arrives. With a picture held at
// pts 1000 and a new one at 1040, the held one is written with duration 40 and the new one is
// held. A picture that is not later than the held one returns false without fail(), so the file
// stays open.
bool ContainerFile::writePicture(int track, QByteArrayView jpeg, qint64 ptsMs)
{
    // An invalid track, no open file or an empty picture gives false without setting
    // errorString().
    if (!m_ff || track < 0 || track >= int(m_ff->tracks.size()) || jpeg.isEmpty())
        return false;
    FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    if (t.held) {
        const qint64 duration = ptsMs - t.held->pts;
        if (duration <= 0)
            return false; // not after the picture before it: the caller passes such pictures over
        t.lastDurationMs = duration;
        if (!writeHeld(track, duration))
            return false;
    }
    AVPacket* packet = av_packet_alloc();
    // The JPEG is copied into a padded libav buffer, because the packet outlives the caller's view
    // until the next picture or finish().
    if (!packet || av_new_packet(packet, int(jpeg.size())) < 0) {
        av_packet_free(&packet);
        return fail(QStringLiteral("out of memory"));
    }
    std::memcpy(packet->data, jpeg.data(), size_t(jpeg.size()));
    packet->pts = ptsMs;
    packet->dts = ptsMs;
    packet->stream_index = t.video;
    // Each MJPEG picture stands alone, so every one is a key frame.
    packet->flags |= AV_PKT_FLAG_KEY;
    t.held = packet;
    return true;
}

// Moves every packet the ALAC encoder has ready into the muxer. EAGAIN means it needs more input
// and EOF that it is fully drained after finish() sent null; both end the loop normally. Packets
// come out in sample units and are rescaled to the stream's time base.
bool ContainerFile::drainSound(int track)
{
    FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return fail(QStringLiteral("out of memory"));
    for (;;) {
        const int code = avcodec_receive_packet(t.encoder, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            break;
        if (code < 0) {
            av_packet_free(&packet);
            return fail(QStringLiteral("sound not encoded: ") + ErrorText(code));
        }
        packet->stream_index = t.sound;
        av_packet_rescale_ts(packet, t.encoder->time_base, m_ff->format->streams[t.sound]->time_base);
        if (const int written = av_interleaved_write_frame(m_ff->format, packet); written < 0) {
            av_packet_free(&packet);
            return fail(QStringLiteral("sound not written: ") + ErrorText(written));
        }
    }
    av_packet_free(&packet);
    return true;
}

// Sends the first samples of pending as one frame at nextSample, then drops them and advances
// nextSample, so nextSample always names pending's first sample.
bool ContainerFile::encodeSound(int track, int samples)
{
    FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return fail(QStringLiteral("out of memory"));
    frame->nb_samples = samples;
    frame->format = t.encoder->sample_fmt;
    frame->sample_rate = t.encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &t.encoder->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return fail(QStringLiteral("out of memory"));
    }
    // Two bytes per mono 16-bit sample; every caller passes a count that pending holds in full.
    std::memcpy(frame->data[0], t.pending.constData(), size_t(samples) * 2);
    frame->pts = t.nextSample;
    const int code = avcodec_send_frame(t.encoder, frame);
    av_frame_free(&frame);
    if (code < 0)
        return fail(QStringLiteral("sound not encoded: ") + ErrorText(code));
    t.pending.remove(0, qsizetype(samples) * 2);
    t.nextSample += samples;
    return drainSound(track);
}

// Places PCM by its time. ptsMs becomes a sample index: 1500 ms at 8000 Hz is sample 12000. With
// nextSample 12000 and 400 samples pending, expected is 12400; sound at 12500 gets 100 zero
// samples first, and sound at 12300 loses its first 100. A gap longer than MaxSilenceSeconds
// flushes the queue and restarts nextSample at the new sound.
bool ContainerFile::queueSound(int track, QByteArrayView pcm, qint64 ptsMs)
{
    FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    const qint64 at = ptsMs * t.soundRate / 1000;
    // The track's first sound sets where the queue starts.
    if (t.nextSample < 0)
        t.nextSample = at;
    const qint64 expected = t.nextSample + t.pending.size() / 2;
    if (at > expected) {
        // A short gap is silence; after a long one the sound starts again at its own time.
        if (at - expected <= qint64(t.soundRate) * MaxSilenceSeconds) {
            t.pending.append(QByteArray((at - expected) * 2, '\0'));
        } else {
            if (!t.pending.isEmpty() && !encodeSound(track, int(t.pending.size() / 2)))
                return false;
            t.nextSample = at;
        }
    } else if (at < expected) {
        // Sound that overlaps what is queued already: its start is passed over.
        pcm = pcm.sliced(std::min<qsizetype>(pcm.size(), (expected - at) * 2));
    }
    t.pending.append(pcm);
    // The encoder's frame_size is used when it sets one, and 4096 otherwise; whole frames are
    // encoded as soon as they are complete, and the rest waits.
    const int frameSize = t.encoder->frame_size > 0 ? t.encoder->frame_size : 4096;
    while (t.pending.size() / 2 >= frameSize)
        if (!encodeSound(track, frameSize))
            return false;
    return true;
}

// Returns true and writes nothing when the track has no sound stream or fewer than 2 bytes
// arrived; an odd last byte is dropped, so only whole samples go in. MP4 sound goes through the
// ALAC queue, and Matroska sound becomes one PCM packet at ptsMs.
bool ContainerFile::writeSound(int track, QByteArrayView pcm, qint64 ptsMs)
{
    if (!hasSound(track) || pcm.size() < 2)
        return true;
    const FFmpeg::Track& t = m_ff->tracks[size_t(track)];
    if (t.encoder)
        return queueSound(track, pcm.first(pcm.size() & ~qsizetype(1)), ptsMs);
    AVPacket* packet = av_packet_alloc();
    const int bytes = int(pcm.size() & ~qsizetype(1));
    if (!packet || av_new_packet(packet, bytes) < 0) {
        av_packet_free(&packet);
        return fail(QStringLiteral("out of memory"));
    }
    std::memcpy(packet->data, pcm.data(), size_t(bytes));
    packet->pts = ptsMs;
    packet->dts = ptsMs;
    // The duration comes from the sample count: 800 bytes at 8000 Hz are 400 samples, and
    // 400*1000/8000 gives 50 ms, rounded down.
    packet->duration = qint64(bytes / 2) * 1000 / t.soundRate;
    packet->stream_index = t.sound;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, Milliseconds, m_ff->format->streams[t.sound]->time_base);
    const int code = av_interleaved_write_frame(m_ff->format, packet);
    av_packet_free(&packet);
    if (code < 0)
        return fail(QStringLiteral("sound not written: ") + ErrorText(code));
    return true;
}

// Ends each track in turn: its held picture with the last gap as its duration, then any pending
// sound as a short frame, then a null frame to drain the encoder. After that come the trailer, a
// flush of the AVIO buffer and a check of its error. Only then are m_ff and the QFile closed and
// SafeFile finished, so a failure anywhere here discards the temporary.
bool ContainerFile::finish()
{
    if (!m_ff)
        return false;
    for (int track = 0; track < int(m_ff->tracks.size()); ++track) {
        FFmpeg::Track& t = m_ff->tracks[size_t(track)];
        if (!writeHeld(track, t.lastDurationMs))
            return false;
        if (t.encoder) {
            if (!t.pending.isEmpty() && !encodeSound(track, int(t.pending.size() / 2)))
                return false;
            // A null frame puts the encoder into draining; drainSound then collects its last
            // packets up to EOF.
            avcodec_send_frame(t.encoder, nullptr);
            if (!drainSound(track))
                return false;
        }
    }
    if (const int code = av_write_trailer(m_ff->format); code < 0)
        return fail(QStringLiteral("file not finished: ") + ErrorText(code));
    avio_flush(m_ff->io);
    // A write that failed while flushing (a full disk) is only recorded in the context.
    if (m_ff->io->error < 0)
        return fail(QStringLiteral("file not finished: ") + ErrorText(m_ff->io->error));
    // After this isOpen() is false, which is what commit() requires.
    m_ff.reset();
    m_out.close();
    if (!m_file.finish())
        return fail(m_file.errorString());
    return true;
}

// Only a successful finish() leads here: while m_ff is still set the file is unfinished, and it is
// discarded instead of renamed.
bool ContainerFile::commit()
{
    if (m_ff || !m_file.commit())
        return fail(m_ff ? QStringLiteral("file not finished") : m_file.errorString());
    return true;
}

// Frees the libav objects first, because their I/O writes through m_out, then closes the QFile,
// then lets SafeFile drop the temporary.
void ContainerFile::discard()
{
    m_ff.reset();
    if (m_out.isOpen())
        m_out.close();
    m_file.discard(); // removes the temporary; a committed file stays
}
