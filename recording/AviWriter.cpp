#include "recording/AviWriter.h"

#include "diagnostics/DebugLog.h"
#include "platform/SafeFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// The encoders offered, in this order, when FFmpeg has them: what ordinary players play from an AVI
// file, and every one of them able to make each picture a key frame.
const char* const OfferedEncoders[] = {"rawvideo", "mjpeg",    "mpeg4",      "libxvid",    "msmpeg4", "msmpeg4v2",
                                       "wmv1",     "wmv2",     "libx264",    "huffyuv",    "ffvhuff", "ffv1",
                                       "utvideo",  "magicyuv", "mpeg1video", "mpeg2video", "zmbv"};

const AVOutputFormat* AviFormat()
{
    return av_guess_format("avi", nullptr, nullptr);
}

// Probing encoders that refuse a size is expected; their complaints do not belong on standard error.
void QuietLibraries()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)once;
}

bool HasQuality(const AVCodec* codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    return codec->id != AV_CODEC_ID_RAWVIDEO && descriptor && (descriptor->props & AV_CODEC_PROP_LOSSY) &&
           !(descriptor->props & AV_CODEC_PROP_LOSSLESS);
}

AVPixelFormat PixelFormatFor(const AVCodec* codec)
{
    if (!codec->pix_fmts)
        return AV_PIX_FMT_BGR24;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_BGR24)
            return AV_PIX_FMT_BGR24;
    // The encoder's first format that the pictures can be converted to (a palette, for one, cannot).
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (sws_isSupportedOutput(*format))
            return *format;
    return AV_PIX_FMT_NONE;
}

// Every picture a key frame, at the clip's rate; a lossy encoder at the chosen quality (1 best .. 31).
void Configure(AVCodecContext* context, const AVCodec* codec, QSize size, int quality)
{
    context->width = size.width();
    context->height = size.height();
    context->time_base = {1, AviWriter::FramesPerSecond};
    context->framerate = {AviWriter::FramesPerSecond, 1};
    context->pix_fmt = PixelFormatFor(codec);
    context->gop_size = 1;
    context->keyint_min = 1;
    context->max_b_frames = 0;
    context->thread_count = 1;
    if (HasQuality(codec)) {
        const int scale = 2 + (100 - std::clamp(quality, 1, 100)) * 29 / 99;
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * scale;
        context->qmin = scale;
        context->qmax = scale;
    }
}

bool Opens(const AVCodec* codec, QSize size)
{
    if (PixelFormatFor(codec) == AV_PIX_FMT_NONE)
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    Configure(context, codec, size, 75);
    const bool ok = avcodec_open2(context, codec, nullptr) >= 0;
    avcodec_free_context(&context);
    return ok;
}

QString ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

struct AviWriter::FFmpeg
{
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~FFmpeg()
    {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

QList<AviEncoder> AviWriter::AvailableEncoders(QSize frameSize)
{
    QuietLibraries();
    QList<AviEncoder> encoders;
    const AVOutputFormat* avi = AviFormat();
    if (!avi || frameSize.isEmpty())
        return encoders;
    for (const char* name : OfferedEncoders) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO ||
            (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE)))
            continue;
        if (avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1 || !Opens(codec, frameSize))
            continue;
        encoders.append({QString::fromLatin1(codec->name),
                         QString::fromUtf8(codec->long_name ? codec->long_name : codec->name), HasQuality(codec)});
    }
    return encoders;
}

AviWriter::AviWriter(const QString& fileName, int width, int height)
    : m_fileName(fileName), m_partName(SafeFile::TemporaryNameFor(fileName, QCoreApplication::applicationPid())),
      m_width(width), m_height(height)
{
    QuietLibraries();
    // Nothing to write frames with: the clip never accepts one.
    if (!AviFormat() || width <= 0 || height <= 0)
        m_active = false;
}

AviWriter::~AviWriter()
{
    Close();
}

bool AviWriter::fail(const QString& why)
{
    WriteDebugLine(Diagnostics::General, QStringLiteral("AVI : %1 (%2)").arg(why, m_fileName));
    m_active = false;
    m_busy = false;
    m_failed = true;
    return false;
}

bool AviWriter::Open(QSize picture, const CompressionChooser& choose)
{
    if (!m_active || m_ff)
        return false;
    // What a viewer killed while recording into this folder left behind.
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (const int removed = SafeFile::RemoveStaleTemporaries(folder); removed > 0)
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("AVI : removed %1 unfinished file(s) of ended processes in %2").arg(removed).arg(folder));
    const bool opened = open(picture, choose);
    // The temporary the open step may have created goes with a failed or cancelled open.
    if (!opened)
        m_file.discard();
    return opened;
}

bool AviWriter::open(QSize picture, const CompressionChooser& choose)
{
    m_picture = picture;
    // The operator chooses before anything is created, so a cancelled choice leaves no file behind, not even
    // for a moment; a folder that cannot take the clip is refused before the question.
    const QFileInfo folder(QFileInfo(m_fileName).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return fail(QStringLiteral("file not created: ") +
                    SafeFile::SystemErrorText(folder.exists() ? EACCES : ENOENT));
    const std::optional<AviCompression> compression = choose ? choose(frameSize()) : AviCompression{};
    if (!compression)
        return fail(QStringLiteral("compression not chosen"));
    auto ff = std::make_unique<FFmpeg>();
    // Written under the temporary name; the clip takes its own name when it is closed complete. The
    // temporary is created afresh (never a file or link someone left there) before FFmpeg opens it.
    if (!m_file.open(m_fileName))
        return fail(QStringLiteral("file not created: ") + m_file.errorString());
    const QByteArray path = QFile::encodeName(m_partName);
    if (avformat_alloc_output_context2(&ff->format, nullptr, "avi", path.constData()) < 0 || !ff->format)
        return fail(QStringLiteral("no AVI muxer"));
    if (const int code = avio_open(&ff->format->pb, path.constData(), AVIO_FLAG_WRITE); code < 0)
        return fail(QStringLiteral("file not created: ") + ErrorText(code));
    const QByteArray name = compression->encoder.toLatin1();
    const AVCodec* codec = avcodec_find_encoder_by_name(name.constData());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        return fail(QStringLiteral("no encoder ") + compression->encoder);
    ff->stream = avformat_new_stream(ff->format, nullptr);
    ff->codec = avcodec_alloc_context3(codec);
    ff->frame = av_frame_alloc();
    ff->packet = av_packet_alloc();
    if (!ff->stream || !ff->codec || !ff->frame || !ff->packet)
        return fail(QStringLiteral("out of memory"));
    Configure(ff->codec, codec, frameSize(), compression->quality);
    if (const int code = avcodec_open2(ff->codec, codec, nullptr); code < 0)
        return fail(QStringLiteral("encoder not opened: ") + ErrorText(code));
    if (avcodec_parameters_from_context(ff->stream->codecpar, ff->codec) < 0)
        return fail(QStringLiteral("stream not set up"));
    ff->stream->time_base = {1, FramesPerSecond};
    ff->stream->avg_frame_rate = {FramesPerSecond, 1};
    ff->stream->r_frame_rate = {FramesPerSecond, 1};
    ff->frame->format = ff->codec->pix_fmt;
    ff->frame->width = m_width;
    ff->frame->height = m_height;
    if (av_frame_get_buffer(ff->frame, 0) < 0)
        return fail(QStringLiteral("out of memory"));
    ff->scale = sws_getContext(m_width, m_height, AV_PIX_FMT_RGB24, m_width, m_height, ff->codec->pix_fmt, SWS_BICUBIC,
                               nullptr, nullptr, nullptr);
    if (!ff->scale)
        return fail(QStringLiteral("no conversion to the encoder's pixel format"));
    m_encoder = compression->encoder;
    m_ff = std::move(ff);
    return true;
}

bool AviWriter::startStream()
{
    if (m_headerWritten)
        return true;
    if (const int code = avformat_write_header(m_ff->format, nullptr); code < 0)
        return fail(QStringLiteral("format not set: ") + ErrorText(code));
    m_headerWritten = true;
    return true;
}

bool AviWriter::drain(bool flush)
{
    for (;;) {
        const int code = avcodec_receive_packet(m_ff->codec, m_ff->packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return fail(QStringLiteral("frame not encoded: ") + ErrorText(code));
        av_packet_rescale_ts(m_ff->packet, m_ff->codec->time_base, m_ff->stream->time_base);
        m_ff->packet->stream_index = m_ff->stream->index;
        const int written = av_interleaved_write_frame(m_ff->format, m_ff->packet);
        av_packet_unref(m_ff->packet);
        if (written < 0 && !flush)
            return fail(QStringLiteral("frame not written: ") + ErrorText(written));
    }
}

qint64 AviWriter::frameAt(std::chrono::milliseconds moment) const
{
    // Rounded to the nearest frame: a picture is never more than half a frame early or late.
    return ((moment - m_start).count() * FramesPerSecond + 500) / 1000;
}

bool AviWriter::encode(qint64 frame)
{
    m_ff->frame->pts = frame;
    m_ff->frame->pict_type = AV_PICTURE_TYPE_I;
    if (const int code = avcodec_send_frame(m_ff->codec, m_ff->frame); code < 0)
        return fail(QStringLiteral("frame not encoded: ") + ErrorText(code));
    if (!drain(false))
        return false;
    m_lastFrame = frame;
    return true;
}

bool AviWriter::WriteFrame(const QImage& frame, std::chrono::milliseconds taken)
{
    if (!m_active || frame.isNull())
        return false;
    std::lock_guard lock(m_writing);
    if (!m_active || !m_ff)
        return false;
    m_busy = true;
    struct Idle
    {
        std::atomic<bool>& busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    // After a change of resolution: skipped until the size returns.
    if (frame.width() != m_width || frame.height() != m_height)
        return false;
    if (m_lastFrame < 0)
        m_start = taken;
    const qint64 at = frameAt(taken);
    if (at <= m_lastFrame)
        return false;
    if (!startStream())
        return false;
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    if (av_frame_make_writable(m_ff->frame) < 0)
        return fail(QStringLiteral("out of memory"));
    const uint8_t* source[1] = {rgb.constBits()};
    const int sourceStride[1] = {int(rgb.bytesPerLine())};
    sws_scale(m_ff->scale, source, sourceStride, 0, m_height, m_ff->frame->data, m_ff->frame->linesize);
    if (!encode(at))
        return false;
    ++m_frameCount;
    return true;
}

void AviWriter::Close(std::optional<std::chrono::milliseconds> stopped)
{
    std::lock_guard lock(m_writing);
    m_active = false;
    if (!m_ff)
        return;
    bool complete = false;
    if (m_headerWritten) {
        // The last picture once more on the frame before the stop: the clip ends when recording did.
        if (stopped && !m_failed && frameAt(*stopped) - 1 > m_lastFrame)
            encode(frameAt(*stopped) - 1);
        avcodec_send_frame(m_ff->codec, nullptr);
        drain(true);
        complete = av_write_trailer(m_ff->format) >= 0 && !m_failed;
    }
    // A write that failed while flushing (a full disk) is only recorded in the context.
    if (m_ff->format && m_ff->format->pb && m_ff->format->pb->error < 0)
        complete = false;
    m_ff.reset();
    if (complete && m_file.commit())
        return;
    if (complete)
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("AVI : clip not renamed: %1 (%2)").arg(m_file.errorString(), m_fileName));
    // No frame, or a clip that a failure cut short: nothing is kept under the chosen name, and a file that was
    // already there stays as it was.
    m_file.discard();
    WriteDebugLine(
        Diagnostics::General,
        QStringLiteral("AVI : clip not complete, not kept (%1 frames) (%2)").arg(m_frameCount).arg(m_fileName));
}
