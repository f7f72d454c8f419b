#include "video/JpegDecoder.h"

#include "video/JpegErrors.h"
#include "video/ReducedJpegDecoder.h"
#include "video/RowShrinker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace {

// A progressive picture with more scans than this is a decoding-time bomb, not a camera picture.
constexpr int MaxScans = 100;
constexpr int RowsPerRead = 16;

// Warnings mean damaged data (a truncated picture, a corrupt entropy segment). libjpeg would go on and
// fill the rest with grey; a viewer is better off keeping the last good picture on screen.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        JpegErrors::ErrorExit(cinfo);
}

void Progress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans) {
        std::snprintf(JpegErrors::Of(cinfo)->message, JMSG_LENGTH_MAX, "more than %d scans", MaxScans);
        JpegErrors::Abandon(cinfo);
    }
}

} // namespace

namespace {

// Image columns [target, target + length) show the decoded columns [source, source + length).
struct ColumnRun
{
    int target = 0;
    int source = 0;
    int length = 0;
};

} // namespace

struct JpegDecoder::State
{
    JpegDecompressor jpeg{"JpegDecoder"};
    jpeg_progress_mgr progress{};
    bool created = false;
    // Reused from picture to picture, so that decoding allocates nothing but (rarely) pixel memory.
    std::vector<int> firstImageRow; // per decoded row: the image rows that show it, [first, end)
    std::vector<int> endImageRow;
    std::vector<int> sourceColumn;     // per image column, when the image is not as wide as the picture
    std::vector<ColumnRun> columnRuns; // the same as runs of neighbouring columns, when they are long
    // Decoded rows on their way to columns of another width, and the rows nobody shows. Both are placed
    // like the images' rows (PixelBufferPool::PlacePixels), so that they stay in the cache.
    std::vector<uchar> strip;
    std::vector<uchar> discardRow;
    ReducedJpegDecoder reduced;
    RowShrinker shrinker;
};

namespace {

// Each stretch of libjpeg work (the header, the start, the rows) gets its own setjmp, in a frame that
// holds nothing with a destructor, so that the longjmp of a damaged picture skips no C++ clean-up.

bool ReadHeader(jpeg_decompress_struct& cinfo, JpegErrors& error, QByteArrayView jpeg)
{
    if (setjmp(error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    // The memory source is allocated once, in the object's permanent pool, and re-pointed here.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > JDIMENSION(JpegDecoder::MaxDimension) ||
        cinfo.image_height > JDIMENSION(JpegDecoder::MaxDimension)) {
        std::snprintf(error.message, JMSG_LENGTH_MAX, "picture of %ux%u is too large", unsigned(cinfo.image_width),
                      unsigned(cinfo.image_height));
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    return true;
}

bool StartDecompress(jpeg_decompress_struct& cinfo, JpegErrors& error, int denominator)
{
    if (setjmp(error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    // Display settings, measured on camera pictures of quality about 80: the fast integer inverse DCT
    // differs from the accurate one by at most a level or two per pixel below quality 90 or so, and
    // colour taken from the nearest chroma sample instead of interpolated between two shows only as a
    // one-pixel shift of colour edges, which the tile's own scaling already blurs. Together they save
    // about a third of a full-size decode; at reduced scale the inverse DCT is the reduced one anyway.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    // Blue, green, red, 0xFF in memory is QImage::Format_RGB32 on a little-endian machine.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    cinfo.out_color_space = JCS_EXT_BGRA;
#else
    cinfo.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&cinfo);
    return true;
}

// Where each decoded row goes. A picture as wide as the image is decoded straight into the image rows
// (rows no image row shows into the discard row); otherwise a few rows at a time into a strip that
// stays in the cache, from which each image row takes its nearest columns. A decoded row that several
// image rows show (a tile taller than the picture) is copied into the others.
struct RowTargets
{
    uchar* pixels;
    qsizetype bytesPerLine;
    int imageWidth;
    const int* firstImageRow;
    const int* endImageRow;
    const int* sourceColumn; // null when the image is as wide as the picture
    const ColumnRun* runs;   // null when the columns are picked one by one
    size_t runCount;
    uchar* strip;
    uchar* discard;
    RowShrinker* shrinker; // non-null when the picture is shrunk by averaging instead
};

// Decoded row `decodedRow` (at `row`, which may be the image row itself) to the image rows that show it.
void PlaceRow(const RowTargets& targets, int decodedRow, const uchar* row)
{
    if (targets.shrinker) {
        targets.shrinker->takeRow(decodedRow, reinterpret_cast<const quint32*>(row), targets.pixels,
                                  targets.bytesPerLine);
        return;
    }
    const int begin = targets.firstImageRow[decodedRow];
    const int end = targets.endImageRow[decodedRow];
    if (begin >= end)
        return;
    uchar* const target = targets.pixels + qsizetype(begin) * targets.bytesPerLine;
    if (targets.runs) {
        for (size_t run = 0; run < targets.runCount; ++run) {
            const ColumnRun& r = targets.runs[run];
            std::memcpy(target + qsizetype(r.target) * 4, row + qsizetype(r.source) * 4, size_t(r.length) * 4);
        }
    } else if (targets.sourceColumn) {
        const auto* source = reinterpret_cast<const quint32*>(row);
        auto* line = reinterpret_cast<quint32*>(target);
        for (int x = 0; x < targets.imageWidth; ++x)
            line[x] = source[targets.sourceColumn[x]];
    } else if (row != target) {
        std::memcpy(target, row, size_t(targets.imageWidth) * 4);
    }
    for (int other = begin + 1; other < end; ++other)
        std::memcpy(targets.pixels + qsizetype(other) * targets.bytesPerLine, target, size_t(targets.imageWidth) * 4);
}

void ReadRows(jpeg_decompress_struct& cinfo, const RowTargets& targets)
{
    JSAMPROW rows[RowsPerRead];
    const qsizetype decodedBytes = qsizetype(cinfo.output_width) * 4;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(RowsPerRead, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            const int row = targets.firstImageRow[first + i];
            const bool shown = row < targets.endImageRow[first + i];
            if (targets.sourceColumn || targets.shrinker)
                rows[i] = targets.strip + qsizetype(i) * decodedBytes;
            else
                rows[i] = shown ? targets.pixels + qsizetype(row) * targets.bytesPerLine : targets.discard;
        }
        const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, count);
        for (JDIMENSION i = 0; i < read; ++i)
            PlaceRow(targets, int(first + i), rows[i]);
    }
}

// The reduced decoder's rows go the same way as libjpeg's.
class PlacingSink : public ReducedJpegDecoder::RowSink
{
public:
    explicit PlacingSink(const RowTargets& targets) : m_targets(targets) {}
    void takeRow(int row, const std::uint32_t* pixels) override
    {
        PlaceRow(m_targets, row, reinterpret_cast<const uchar*>(pixels));
    }

private:
    const RowTargets& m_targets;
};

bool ReadScanlines(jpeg_decompress_struct& cinfo, JpegErrors& error, const RowTargets& targets)
{
    if (setjmp(error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    ReadRows(cinfo, targets);
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool CreateDecompress(jpeg_decompress_struct& cinfo, JpegErrors& error)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    return true;
}

} // namespace

JpegDecoder::JpegDecoder() : m_state(std::make_unique<State>()), m_pool(PixelBufferPool::create())
{
    State& s = *m_state;
    s.jpeg.errors.base.emit_message = &EmitMessage;
    s.created = CreateDecompress(s.jpeg.info, s.jpeg.errors);
    s.progress.progress_monitor = &Progress;
    if (s.created)
        s.jpeg.info.progress = &s.progress;
    else
        m_lastError = QString::fromLocal8Bit(s.jpeg.errors.message);
}

JpegDecoder::~JpegDecoder() = default;

int JpegDecoder::NearestRow(int row, int rows, int sourceRows)
{
    // The source row under the middle of the target row.
    return int((qint64(2 * row + 1) * sourceRows) / (qint64(2) * rows));
}

int JpegDecoder::ScaleDenominatorFor(QSize picture, QSize shownSize)
{
    if (!shownSize.isValid())
        return 1;
    for (const int denominator : {8, 4, 2}) {
        // libjpeg rounds a scaled size up. A picture a few pixels short of the tile is stretched by at
        // most 1/15, which looks better than taking twice the pixels and dropping every other one: a
        // 704-wide picture at 1/4 serves a 180-wide tile.
        const int width = (picture.width() + denominator - 1) / denominator;
        const int height = (picture.height() + denominator - 1) / denominator;
        if (qint64(width) * 16 >= qint64(shownSize.width()) * 15 &&
            qint64(height) * 16 >= qint64(shownSize.height()) * 15)
            return denominator;
    }
    return 1;
}

void JpegDecoder::setReducedMachineCode(ReducedJpegDecoder::MachineCode code)
{
    m_state->reduced.setMachineCode(code);
}

QImage JpegDecoder::decode(QByteArrayView jpeg, QSize shownSize)
{
    return run(jpeg, shownSize, 0);
}

QImage JpegDecoder::decodeKeepingScale(QByteArrayView jpeg, QSize viewSize)
{
    return run(jpeg, viewSize, 0, true);
}

QImage JpegDecoder::decodeAtScale(QByteArrayView jpeg, int denominator)
{
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
        denominator = 1;
    return run(jpeg, {}, denominator);
}

QImage JpegDecoder::run(QByteArrayView jpeg, QSize shownSize, int denominator, bool keepScale)
{
    State& s = *m_state;
    if (!s.created)
        return {};
    m_lastError.clear();
    s.jpeg.errors.message[0] = '\0';
    if (!ReadHeader(s.jpeg.info, s.jpeg.errors, jpeg)) {
        m_lastError = QString::fromLocal8Bit(s.jpeg.errors.message);
        return {};
    }
    m_lastSourceSize = QSize(int(s.jpeg.info.image_width), int(s.jpeg.info.image_height));
    m_lastDenominator = denominator > 0 ? denominator : ScaleDenominatorFor(m_lastSourceSize, shownSize);
    // libjpeg rounds a reduced size up.
    const int width = (m_lastSourceSize.width() + m_lastDenominator - 1) / m_lastDenominator;
    const int height = (m_lastSourceSize.height() + m_lastDenominator - 1) / m_lastDenominator;
    // The image has the shown size: the decoded rows and columns a tile of that size shows, nearest
    // pixel as the tile's own scaling would pick them, so that the tile paints it with a plain blit and
    // the decoded rows no tile row shows are never stored. An unknown shown size gets the whole picture.
    const bool toShownSize = !keepScale && shownSize.isValid() && !shownSize.isEmpty();
    const QSize imageSize =
        toShownSize ? QSize(std::min(shownSize.width(), MaxDimension), std::min(shownSize.height(), MaxDimension))
                    : QSize(width, height);
    QImage image = m_pool->take(imageSize);
    if (image.isNull()) {
        jpeg_abort_decompress(&s.jpeg.info);
        m_lastError = QStringLiteral("empty picture");
        return {};
    }
    s.firstImageRow.assign(size_t(height), 0);
    s.endImageRow.assign(size_t(height), 0);
    // Image rows map to decoded rows in order, so the rows showing one decoded row are a run.
    for (int row = imageSize.height() - 1; row >= 0; --row) {
        const size_t source = size_t(NearestRow(row, imageSize.height(), height));
        if (s.endImageRow[source] == 0)
            s.endImageRow[source] = row + 1;
        s.firstImageRow[source] = row;
    }
    const bool sameWidth = imageSize.width() == width;
    // Shrunk by more than a little, a picture is averaged down, so that thin lines and lettering survive.
    const bool shrink = toShownSize && RowShrinker::Wanted(QSize(width, height), imageSize);
    if (shrink)
        s.shrinker.prepare(QSize(width, height), imageSize);
    if (!sameWidth || shrink) {
        s.sourceColumn.resize(size_t(imageSize.width()));
        s.columnRuns.clear();
        for (int x = 0; x < imageSize.width(); ++x) {
            const int column = NearestRow(x, imageSize.width(), width);
            s.sourceColumn[size_t(x)] = column;
            if (!s.columnRuns.empty() && s.columnRuns.back().source + s.columnRuns.back().length == column)
                ++s.columnRuns.back().length;
            else
                s.columnRuns.push_back({x, column, 1});
        }
        s.strip.resize(size_t(RowsPerRead) * size_t(width) * 4 + PixelBufferPool::RowPlacementSlack);
    }
    s.discardRow.resize(size_t(width) * 4 + PixelBufferPool::RowPlacementSlack);
    // A picture a few columns short of its tile (704 at 1/4 in a 180-wide tile) has long runs of
    // neighbouring columns, copied whole; columns dropped or doubled throughout are picked one by one.
    const bool useRuns = !sameWidth && s.columnRuns.size() * 8 <= size_t(imageSize.width());
    // Nobody else holds this image yet, so bits() hands out the pool's memory without copying.
    const RowTargets targets{image.bits(),
                             image.bytesPerLine(),
                             imageSize.width(),
                             s.firstImageRow.data(),
                             s.endImageRow.data(),
                             sameWidth ? nullptr : s.sourceColumn.data(),
                             useRuns ? s.columnRuns.data() : nullptr,
                             s.columnRuns.size(),
                             PixelBufferPool::PlacePixels(s.strip.data()),
                             PixelBufferPool::PlacePixels(s.discardRow.data()),
                             shrink ? &s.shrinker : nullptr};
    if (m_lastDenominator > 1 && m_reducedDecoding) {
        PlacingSink sink(targets);
        m_lastPath = s.reduced.decode(s.jpeg.info, m_lastDenominator, sink);
        if (m_lastPath == ReducedJpegDecoder::Result::Decoded) {
            jpeg_abort_decompress(&s.jpeg.info);
            return image;
        }
    } else {
        m_lastPath = ReducedJpegDecoder::Result::Unsupported;
    }
    // Anything else, and a picture the reduced decoder doubts, goes through libjpeg, which says what is wrong.
    if (!StartDecompress(s.jpeg.info, s.jpeg.errors, m_lastDenominator)) {
        m_lastError = QString::fromLocal8Bit(s.jpeg.errors.message);
        return {};
    }
    if (int(s.jpeg.info.output_width) != width || int(s.jpeg.info.output_height) != height) {
        jpeg_abort_decompress(&s.jpeg.info);
        m_lastError = QStringLiteral("unexpected decoded size");
        return {};
    }
    if (!ReadScanlines(s.jpeg.info, s.jpeg.errors, targets)) {
        m_lastError = QString::fromLocal8Bit(s.jpeg.errors.message);
        return {};
    }
    return image;
}
