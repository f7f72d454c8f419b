/*
 * Builds pictures for recording tests and reads clips back for checking. SolidPicture and
 * MarkerPicture make RGB888 images to feed the recorder. MarkerBounds and WhitePixels measure a
 * result by testing each pixel's colour against fixed thresholds. ReadClip opens a file with
 * libavformat and accepts it only when it holds exactly one stream. It records each packet's time
 * in milliseconds and counts key frames, and decodes the first picture it can, converting it to
 * RGB with swscale.
 */
#include "tests/recording/RecordingTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QPainter>

QImage SolidPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    // The 4×4 white mark shows how a picture was scaled: after its height is doubled, the mark
    // covers about 8 rows.
    painter.fillRect(0, 0, 4, 4, Qt::white);
    return image;
}

QImage MarkerPicture(QSize size, double pixelAspect, bool field)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 20, 20));
    constexpr double Radius = 100; // frame lines
    // The radius across is divided by the pixel aspect, and a field halves the radius down. With
    // aspect 1 and a field, the disc is 200 pixels wide and 100 rows high.
    const double across = Radius / pixelAspect;
    const double down = field ? Radius / 2 : Radius;
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), across, down);
    return image;
}

QRect MarkerBounds(const QImage& image)
{
    // A default QRect is null, and OR-ing a null rect with a pixel rect gives that pixel, so the
    // box grows from the first red pixel found. It stays empty when no pixel matches.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Half way between the red and the grey around it.
            if (c.red() > 179 && c.green() < 74 && c.blue() < 74)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

int WhitePixels(const QImage& image, int top, int bottom)
{
    int count = 0;
    // Rows are clamped to the image, so top below 0 or bottom past the height are fine. When
    // bottom is not above top, the count is 0.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++count;
        }
    return count;
}

ClipContents ReadClip(const QString& file)
{
    ClipContents clip;
    AVFormatContext* format = nullptr;
    const QByteArray path = QFile::encodeName(file);
    // When the file fails to open, the returned clip has opened false, durationMs -1 and all else
    // empty.
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
        return clip;
    // A file with more than one stream is treated as unreadable, and its input is closed before
    // returning.
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
        avformat_close_input(&format);
        return clip;
    }
    clip.opened = true;
    AVStream* stream = format->streams[0];
    clip.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    clip.size = QSize(stream->codecpar->width, stream->codecpar->height);
    clip.rateNum = stream->avg_frame_rate.num;
    clip.rateDen = stream->avg_frame_rate.den;
    // The duration is rescaled to milliseconds: 125 ticks at a time base of 1/25 gives 5000.
    if (stream->duration != AV_NOPTS_VALUE)
        clip.durationMs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});

    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    // If the decoder cannot be set up, the context is freed back to null. Packets are still timed
    // and counted, but no picture is decoded.
    if (context &&
        (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, decoder, nullptr) < 0))
        avcodec_free_context(&context);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->size > 0) {
            // AVI keeps decoding times; a stream of key frames only shows each picture when it is decoded.
            const qint64 at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            clip.pts << av_rescale_q(at, stream->time_base, AVRational{1, 1000});
            if (packet->flags & AV_PKT_FLAG_KEY)
                ++clip.keyFrames;
            // Once firstPicture is set, no more packets go to the decoder. Until then, each packet
            // is sent and one frame is asked for straight after.
            if (context && clip.firstPicture.isNull() && avcodec_send_packet(context, packet) >= 0 &&
                avcodec_receive_frame(context, frame) >= 0) {
                QImage rgb(frame->width, frame->height, QImage::Format_RGB888);
                SwsContext* scale =
                    sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
                // The output is one RGB24 plane written straight into the QImage, using its own
                // row stride.
                uint8_t* planes[1] = {rgb.bits()};
                const int strides[1] = {int(rgb.bytesPerLine())};
                if (scale)
                    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(scale);
                clip.firstPicture = rgb;
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // The context may already be null here after a failed setup.
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return clip;
}
