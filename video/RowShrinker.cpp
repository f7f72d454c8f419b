/*
 * Shrinks decoded rows into a smaller image by averaging. prepare maps each image column and row
 * to a span of decoded pixels and must run before takeRow. takeRow adds each decoded row into
 * per-column sums, three colour lanes packed in one 64-bit word, or three separate sums when a
 * span holds more than 257 pixels. When a row closes its image row's span, the sums are turned
 * into means with a reciprocal table, written out and cleared.
 */
#include "video/RowShrinker.h"

#include <algorithm>

namespace {

// A pixel's blue, green and red in 16-bit lanes of a 64-bit word, so that sums of up to 257 pixels are
// one addition per pixel.
inline quint64 Spread(quint32 pixel)
{
    // Turns 0x00RRGGBB into blue in bits 0–15, green in 16–31 and red in 32–47, so 0x00123456
    // becomes 0x0000001200340056; 257 × 255 = 65535 still fits a lane.
    quint64 x = pixel & 0x00FFFFFFu;
    x = (x | (x << 16)) & 0x000000FF0000FFFFull;
    x = (x | (x << 8)) & 0x000000FF00FF00FFull;
    return x;
}

} // namespace

bool RowShrinker::Wanted(QSize decoded, QSize shown)
{
    if (shown.isEmpty() || decoded.width() < shown.width() || decoded.height() < shown.height())
        return false;
    // A 352-wide picture shown 238 wide qualifies, since 352 > 238 × 1.2 = 285.6.
    return decoded.width() > shown.width() * SmallestRatio || decoded.height() > shown.height() * SmallestRatio;
}

void RowShrinker::Spans(int from, int to, std::vector<Span>& spans)
{
    // Image pixel i covers decoded pixels [i * from / to, (i + 1) * from / to): together they cover each
    // decoded pixel once.
    spans.resize(size_t(to));
    for (int i = 0; i < to; ++i) {
        const int first = int(qint64(i) * from / to);
        const int end = int(qint64(i + 1) * from / to);
        // Shrinking 5 to 2 gives spans [0,2) and [2,5); when growing, an empty span is widened to
        // one pixel.
        spans[size_t(i)] = {first, std::max(1, end - first)};
    }
}

void RowShrinker::prepare(QSize decoded, QSize shown)
{
    Spans(decoded.width(), shown.width(), m_columns);
    Spans(decoded.height(), shown.height(), m_rows);
    m_imageRow.assign(size_t(decoded.height()), -1);
    // Decoded rows that no image row covers stay -1, and takeRow skips them.
    for (int y = 0; y < shown.height(); ++y) {
        const Span& span = m_rows[size_t(y)];
        for (int row = span.first; row < span.first + span.count && row < decoded.height(); ++row)
            m_imageRow[size_t(row)] = y;
    }
    m_sums.assign(size_t(shown.width()), 0);
    int most = 1;
    for (const Span& c : m_columns)
        most = std::max(most, c.count);
    int mostRows = 1;
    for (const Span& r : m_rows)
        mostRows = std::max(mostRows, r.count);
    // Indexed by pixel count, so the table's largest entry is one span's columns times its rows.
    m_reciprocal.resize(size_t(most * mostRows + 1));
    for (size_t count = 1; count < m_reciprocal.size(); ++count)
        m_reciprocal[count] = (quint64(1) << 32) / count;
    // Lanes of 16 bits hold the sums of up to 257 pixels; more than that is averaged through wider sums.
    m_wide = most * mostRows > 257;
    if (m_wide)
        m_wideSums.assign(size_t(shown.width()) * 3, 0);
}

void RowShrinker::takeRow(int row, const quint32* pixels, uchar* image, qsizetype bytesPerLine)
{
    // Rows outside the prepared picture are ignored.
    if (row < 0 || size_t(row) >= m_imageRow.size())
        return;
    const int y = m_imageRow[size_t(row)];
    if (y < 0)
        return;
    const size_t width = m_columns.size();
    const Span* columns = m_columns.data();
    if (m_wide) {
        quint64* sums = m_wideSums.data();
        for (size_t x = 0; x < width; ++x) {
            for (int i = columns[x].first; i < columns[x].first + columns[x].count; ++i) {
                sums[3 * x] += pixels[i] & 0xFF;
                sums[3 * x + 1] += (pixels[i] >> 8) & 0xFF;
                sums[3 * x + 2] += (pixels[i] >> 16) & 0xFF;
            }
        }
    } else {
        quint64* sums = m_sums.data();
        for (size_t x = 0; x < width; ++x) {
            const int first = columns[x].first;
            quint64 sum = Spread(pixels[first]);
            for (int i = first + 1; i < first + columns[x].count; ++i)
                sum += Spread(pixels[i]);
            sums[x] += sum;
        }
    }
    const Span& rows = m_rows[size_t(y)];
    // Only the last decoded row of a span writes its image row.
    if (row != rows.first + rows.count - 1)
        return;
    auto* line = reinterpret_cast<quint32*>(image + qsizetype(y) * bytesPerLine);
    for (size_t x = 0; x < width; ++x) {
        const quint64 scale = m_reciprocal[size_t(columns[x].count * rows.count)];
        const auto mean = [scale](quint64 sum) {
            // Rounds to nearest: a sum of 3 over 2 pixels gives (3·2³¹ + 2³¹) >> 32 = 2. The
            // result is clamped to 255.
            return quint32(std::min<quint64>(255, (sum * scale + (quint64(1) << 31)) >> 32));
        };
        if (m_wide) {
            line[x] = 0xFF000000u | mean(m_wideSums[3 * x + 2]) << 16 | mean(m_wideSums[3 * x + 1]) << 8 |
                      mean(m_wideSums[3 * x]);
        } else {
            const quint64 sum = m_sums[x];
            line[x] =
                0xFF000000u | mean((sum >> 32) & 0xFFFF) << 16 | mean((sum >> 16) & 0xFFFF) << 8 | mean(sum & 0xFFFF);
        }
    }
    // Cleared so that the next image row starts from zero.
    std::fill(m_sums.begin(), m_sums.end(), 0);
    std::fill(m_wideSums.begin(), m_wideSums.end(), 0);
}
