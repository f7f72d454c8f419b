/*
 * Draws each synthetic picture on a PictureCanvas, encodes it as JPEG, wraps it with
 * ImageRecord::BuildRecord and caches the record. The cache key is built from title, camera,
 * resolution, standard and pool index. record is the single entry point: it returns a cached
 * record, or draws, encodes and stores a new one, and warm calls it for every pool index. The
 * whole cache is dropped once it would pass CacheLimitBytes.
 */
#include "unit/PictureSource.h"

#include "protocol/ImageRecord.h"
#include "unit/CameraScene.h"
#include "unit/MovingMarker.h"
#include "unit/PictureCanvas.h"
#include "video/JpegEncoder.h"

namespace {

// Far more than a process ever needs for 64 units; reached only when titles keep changing.
constexpr qsizetype CacheLimitBytes = 512ll * 1024 * 1024;

PictureCanvas::Colour CameraColour(int camera)
{
    static const PictureCanvas::Colour palette[] = {
        {40, 70, 120}, {40, 110, 60}, {120, 50, 50}, {100, 80, 30}, {70, 40, 110}, {30, 100, 110},
        {110, 40, 90}, {60, 60, 60},  {30, 60, 100}, {90, 110, 40}, {120, 70, 30}, {50, 50, 120},
        {30, 90, 70},  {100, 40, 40}, {80, 80, 100}, {110, 90, 60},
    };
    // Cameras below 1 use the first colour, and the 16 colours repeat, so camera 17 looks like
    // camera 1.
    return palette[(qMax(1, camera) - 1) % 16];
}

} // namespace

PictureSource::PictureSource(int poolFrames, int quality, PictureScene scene)
    : m_poolFrames(qBound(1, poolFrames, 100)), m_quality(qBound(10, quality, 100)), m_scene(scene)
{}

QSize PictureSource::Size(int resolution, bool ntsc)
{
    const int lines = ntsc ? 480 : 576;
    switch (resolution) {
    case High:
        return {704, lines};
    case Medium:
        return {704, lines / 2};
    default:
        return {352, lines / 2};
    }
}

int PictureSource::frameAt(qint64 timeMs, qint64 framePeriodMs) const
{
    const qint64 step = timeMs / qMax<qint64>(1, framePeriodMs);
    // The second modulo keeps negative times in range. timeMs -40 with period 40 and 16 pictures
    // gives step -1, then -1 % 16 = -1, and (-1 + 16) % 16 = 15.
    return int(((step % m_poolFrames) + m_poolFrames) % m_poolFrames);
}

QByteArray PictureSource::record(const QByteArray& title, int camera, int resolution, bool ntsc, int frame)
{
    resolution = qBound(0, resolution, 2);
    // Both are clamped before the key is built, so an out-of-range value shares the entry of the
    // nearest valid one.
    frame = qBound(0, frame, m_poolFrames - 1);
    // The NUL byte ends the title, so the title's text cannot run into the camera number in the
    // key.
    const QByteArray key = title + '\0' + QByteArray::number(camera) + ',' + QByteArray::number(resolution) + ',' +
                           QByteArray::number(ntsc ? 1 : 0) + ',' + QByteArray::number(frame);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;

    const QSize size = Size(resolution, ntsc);
    ImageRecord::PictureInfo info;
    info.cameraByte = quint8(camera);
    info.title = title;
    const QByteArray record = ImageRecord::BuildRecord(draw(title, camera, size, ntsc, frame), info);
    // When the new record would push the total past the limit, every cached record is dropped and
    // the count restarts from this one.
    if (m_bytes + record.size() > CacheLimitBytes) {
        m_cache.clear();
        m_bytes = 0;
    }
    m_cache.insert(key, record);
    m_bytes += record.size();
    return record;
}

void PictureSource::warm(const QByteArray& title, int camera, int resolution, bool ntsc)
{
    for (int frame = 0; frame < m_poolFrames; ++frame)
        record(title, camera, resolution, ntsc, frame);
}

QByteArray PictureSource::draw(const QByteArray& title, int camera, QSize size, bool ntsc, int frame) const
{
    const int w = size.width(), h = size.height();
    PictureCanvas canvas(w, h);
    // Pixel scale: the pictures are shown at 4:3, so the horizontal and vertical scales differ for the
    // half-height resolutions.
    const int sx = qMax(1, w / 176);
    // 704 columns give sx 4 and 352 give 2. 576 lines give sy 4, 480 give 3, and 288 and 240 give
    // 2.
    const int sy = qMax(1, (h + 72) / 144);
    const PictureCanvas::Colour white{240, 240, 240};
    const QByteArray number = QByteArray::number(camera);
    if (m_scene == PictureScene::Detailed) {
        CameraScene::Draw(canvas, camera, frame, m_poolFrames);
        canvas.text(w - PictureCanvas::TextWidth(number, 3 * sx) - 4 * sx, 4 * sy, number, 3 * sx, 3 * sy, white);
        canvas.text(4 * sx, 4 * sy, title, 2 * sx, 2 * sy, white);
        return JpegEncoder::EncodeRgb(canvas.pixels(), w, h, m_quality);
    }

    const PictureCanvas::Colour base = CameraColour(camera);
    canvas.verticalGradient(base, {quint8(base.r / 3), quint8(base.g / 3), quint8(base.b / 3)});

    // Grid lines fall every eighth of the width and every sixth of the height, in half the base
    // colour raised by 30.
    const PictureCanvas::Colour grid{quint8(base.r / 2 + 30), quint8(base.g / 2 + 30), quint8(base.b / 2 + 30)};
    for (int x = w / 8; x < w; x += w / 8)
        canvas.rect(x, 0, qMax(1, sx / 2), h, grid);
    for (int y = h / 6; y < h; y += h / 6)
        canvas.rect(0, y, w, qMax(1, sy / 2), grid);

    canvas.text(w - PictureCanvas::TextWidth(number, 3 * sx) - 4 * sx, 4 * sy, number, 3 * sx, 3 * sy, white);
    canvas.text(4 * sx, 4 * sy, title, 2 * sx, 2 * sy, white);
    MovingMarker::Draw(canvas, sx, sy, frame, m_poolFrames, ntsc);

    return JpegEncoder::EncodeRgb(canvas.pixels(), w, h, m_quality);
}
