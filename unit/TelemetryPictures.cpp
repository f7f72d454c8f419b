/*
 * Draws and caches JPEG picture records for steered cameras. scene() draws a camera's wider
 * synthetic scene once per video standard from a sequence seeded by the camera number, and keeps
 * it. draw() samples a window of that scene for a View, blurs it for focus, brightens it for the
 * lamp, overlays the camera's number, title, state marks and the moving marker, and then encodes
 * it as JPEG. record() wraps the result in an image record and keeps it under a key built from
 * every input, emptying the whole cache when adding would pass its byte limit.
 */
#include "unit/TelemetryPictures.h"

#include "protocol/ImageRecord.h"
#include "unit/MovingMarker.h"
#include "unit/PictureCanvas.h"
#include "unit/TelemetryCameras.h"
#include "video/JpegEncoder.h"

#include <vector>

namespace {

// Far more than the steered cameras of a process need; reached only by long movements.
constexpr qsizetype CacheLimitBytes = 96ll * 1024 * 1024;

using Colour = PictureCanvas::Colour;

// A small deterministic sequence, so that every camera's scene is its own and the same on every run.
struct Sequence
{
    quint32 state;
    int next(int low, int high)
    {
        // A linear congruential step that wraps modulo 2^32 through unsigned overflow.
        state = state * 1664525u + 1013904223u;
        // Takes the bits from bit 8 upward and maps them into [low, high] inclusive, so next(40,
        // 120) gives one of 81 values; high must not be below low.
        return low + int((state >> 8) % quint32(high - low + 1));
    }
};

// Box blur of an RGB picture in place, radius r across and down; running sums keep it linear in pixels.
void BoxBlur(uchar* rgb, int w, int h, int r)
{
    // A radius of 0 or less returns at once, so a sharp focus costs nothing.
    if (r <= 0)
        return;
    // Sized for the longer side, because the same buffer serves rows in one pass and columns in
    // the other.
    std::vector<int> line(size_t(qMax(w, h)) * 3);
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j)
                for (int c = 0; c < 3; ++c)
                    line[size_t(j) * 3 + size_t(c)] = at(i, j)[c];
            int sum[3] = {0, 0, 0};
            // The first window spans -r..r, with indices clamped so that edge pixels are repeated.
            for (int j = -r; j <= r; ++j)
                for (int c = 0; c < 3; ++c)
                    sum[c] += line[size_t(qBound(0, j, length - 1)) * 3 + size_t(c)];
            for (int j = 0; j < length; ++j) {
                uchar* p = at(i, j);
                for (int c = 0; c < 3; ++c) {
                    p[c] = uchar(sum[c] / (2 * r + 1));
                    // Slides the window by one: the pixel entering at j + r + 1 is added and the
                    // one leaving at j - r is dropped; with r = 1, each output is the average of
                    // 3.
                    sum[c] += line[size_t(qMin(length - 1, j + r + 1)) * 3 + size_t(c)] -
                              line[size_t(qMax(0, j - r)) * 3 + size_t(c)];
                }
            }
        }
    };
    pass(h, w, [&](int y, int x) { return rgb + (qsizetype(y) * w + x) * 3; });
    // A horizontal pass followed by a vertical one averages a (2r+1) by (2r+1) box.
    pass(w, h, [&](int x, int y) { return rgb + (qsizetype(y) * w + x) * 3; });
}

} // namespace

// Quality is bounded to 10..100.
TelemetryPictures::TelemetryPictures(int quality) : m_quality(qBound(10, quality, 100)) {}

int TelemetryPictures::BandTop(QSize pictureSize)
{
    const int h = pictureSize.height();
    const int sy = qMax(1, (h + 72) / 144);
    const int radius = 6 * sy;
    // For h = 576, sy = 648 / 144 = 4 and radius = 24, so the band starts at 576 - 96 - 24 - 4 =
    // 452; for h = 288, it starts at 226.
    return h - 4 * radius - radius - sy;
}

const QByteArray& TelemetryPictures::scene(int camera, bool ntsc)
{
    // Each camera keeps separate PAL and NTSC scenes.
    const int key = camera * 2 + (ntsc ? 1 : 0);
    auto it = m_scenes.constFind(key);
    if (it != m_scenes.constEnd())
        return *it;

    const int w = SceneWidth, h = SceneHeight(ntsc);
    PictureCanvas canvas(w, h);
    // Seeding from the camera number makes a camera's scene the same on every run.
    Sequence random{quint32(camera) * 2654435761u + 12345u};
    const Colour sky{quint8(60 + 8 * (camera % 8)), 110, 170};
    canvas.verticalGradient(sky, {200, 220, 235});
    // The horizon sits two thirds of the way down: 576 on PAL and 480 on NTSC.
    const int horizon = h * 2 / 3;
    canvas.rect(0, horizon, w, h - horizon, {70, 90, 60});
    // A skyline of buildings of uneven widths and heights: no two places of the scene look alike, so a
    // shifted view shows plainly how far it moved.
    for (int x = 0; x < w;) {
        const int width = random.next(40, 120);
        const int height = random.next(h / 6, h / 2);
        const Colour wall{quint8(random.next(60, 200)), quint8(random.next(50, 180)), quint8(random.next(40, 160))};
        // Leaves a 4-unit gap between neighbouring buildings.
        canvas.rect(x, horizon - height, width - 4, height, wall);
        const Colour window{quint8(qMin(255, wall.r + 60)), quint8(qMin(255, wall.g + 60)), 90};
        for (int wy = horizon - height + 10; wy < horizon - 16; wy += 22)
            for (int wx = x + 8; wx < x + width - 16; wx += 18)
                canvas.rect(wx, wy, 8, 12, window);
        x += width;
    }
    // Signs along the street, each with its own number.
    for (int i = 0; i < 12; ++i) {
        // Twelve signs spaced evenly over 1016 units, so sign 2 starts at 20 + 1016 / 12 = 104.
        const int x = 20 + i * (w - 40) / 12;
        const QByteArray sign = QByteArray::number(camera) + '-' + QByteArray::number(i + 1);
        canvas.rect(x - 4, horizon + 20, PictureCanvas::TextWidth(sign, 4) + 8, 36, {240, 240, 230});
        canvas.text(x, horizon + 24, sign, 4, 4, {30, 30, 120});
    }
    for (int i = 0; i < 20; ++i)
        canvas.disc(random.next(0, w), random.next(horizon + 70, h), random.next(6, 18),
                    {quint8(random.next(20, 90)), quint8(random.next(60, 120)), 30});
    // Copies width * height * 3 bytes of RGB out of the canvas.
    QByteArray pixels(reinterpret_cast<const char*>(canvas.pixels()), qsizetype(w) * h * 3);
    return *m_scenes.insert(key, pixels);
}

QByteArray TelemetryPictures::record(const QByteArray& title, int camera, QSize size, int frame, int poolFrames,
                                     const View& view)
{
    QByteArray key = title;
    // The NUL separates the title from the numbers, so title text cannot run into them.
    key += '\0';
    for (int n : {camera, size.width(), size.height(), frame, view.x, view.y, view.zoom, view.focus, int(view.status)})
        key += QByteArray::number(n) + ',';
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;

    ImageRecord::PictureInfo info;
    info.cameraByte = quint8(camera);
    info.title = title;
    const QByteArray record = ImageRecord::BuildRecord(draw(title, camera, size, frame, poolFrames, view), info);
    // Nothing is evicted one at a time: once adding would pass 96 MiB, everything is dropped
    // before the insert.
    if (m_bytes + record.size() > CacheLimitBytes) {
        m_cache.clear();
        m_bytes = 0;
    }
    m_cache.insert(key, record);
    m_bytes += record.size();
    return record;
}

QByteArray TelemetryPictures::draw(const QByteArray& title, int camera, QSize size, int frame, int poolFrames,
                                   const View& view)
{
    const int w = size.width(), h = size.height();
    // The standard is inferred from the height alone; any height other than 480 or 240 is taken as
    // PAL.
    const bool ntsc = h == 480 || h == 240;
    const QByteArray& scenePixels = scene(camera, ntsc);
    const int sceneW = SceneWidth, sceneH = SceneHeight(ntsc);

    PictureCanvas canvas(w, h);
    uchar* out = canvas.bits();
    const int zoom = qBound(int(MinZoom), view.zoom, int(MaxZoom));
    // At zoom 200 the window is 352 scene units wide.
    const double viewW = double(ViewWidth) * MinZoom / zoom;
    const double viewH = double(ViewHeight(ntsc)) * MinZoom / zoom;
    const double left = view.x - viewW / 2, top = view.y - viewH / 2;
    std::vector<int> columns(static_cast<size_t>(w));
    for (int ox = 0; ox < w; ++ox)
        columns[size_t(ox)] = qBound(0, int(left + (ox + 0.5) * viewW / w), sceneW - 1) * 3;
    const auto* in = reinterpret_cast<const uchar*>(scenePixels.constData());
    for (int oy = 0; oy < h; ++oy) {
        const int sy = qBound(0, int(top + (oy + 0.5) * viewH / h), sceneH - 1);
        const uchar* row = in + qsizetype(sy) * sceneW * 3;
        uchar* p = out + qsizetype(oy) * w * 3;
        for (int ox = 0; ox < w; ++ox, p += 3) {
            const uchar* s = row + columns[size_t(ox)];
            p[0] = s[0];
            p[1] = s[1];
            p[2] = s[2];
        }
    }
    const int focus = qBound(-int(MaxFocus), view.focus, int(MaxFocus));
    // The radius scales with width: focus 3 at width 704 blurs with radius 6.
    BoxBlur(out, w, h, qAbs(focus) * qMax(1, w / 352));
    if (view.status & TelemetryCameras::LampOn) {
        for (qsizetype i = 0, n = qsizetype(w) * h * 3; i < n; ++i)
            out[i] = uchar(qMin(255, out[i] * 5 / 4 + 50));
    }

    // What does not belong to the scene stays put: the camera's number and title, the marks of its
    // states, and the band with the moving element that every picture of the unit has.
    const int sx = qMax(1, w / 176);
    const int sy = qMax(1, (h + 72) / 144);
    const Colour white{240, 240, 240};
    const QByteArray number = QByteArray::number(camera);
    // The camera number is right-aligned.
    canvas.text(w - PictureCanvas::TextWidth(number, 3 * sx) - 4 * sx, 4 * sy, number, 3 * sx, 3 * sy, white);
    canvas.text(4 * sx, 4 * sy, title, 2 * sx, 2 * sy, white);
    QByteArray marks;
    const std::pair<quint32, const char*> names[] = {{TelemetryCameras::WashOn, "WASH"},
                                                     {TelemetryCameras::WipeOn, "WIPE"},
                                                     {TelemetryCameras::LampOn, "LAMP"},
                                                     {TelemetryCameras::PatrolOn, "PATROL"},
                                                     {TelemetryCameras::AutoPanOn, "AUTO PAN"}};
    // The marks always appear in this fixed order, whatever order the bits were set in.
    for (const auto& [bit, name] : names)
        if (view.status & bit)
            marks += (marks.isEmpty() ? "" : " ") + QByteArray(name);
    if (!marks.isEmpty()) {
        canvas.rect(2 * sx, 14 * sy, PictureCanvas::TextWidth(marks, 2 * sx) + 4 * sx, 18 * sy, {200, 30, 30});
        canvas.text(4 * sx, 16 * sy, marks, 2 * sx, 2 * sy, white);
    }

    // Drawn with the same frame and pool as the unit's other pictures, so the marker moves in step
    // with theirs.
    MovingMarker::Draw(canvas, sx, sy, frame, poolFrames, ntsc);

    return JpegEncoder::EncodeRgb(canvas.pixels(), w, h, m_quality);
}
