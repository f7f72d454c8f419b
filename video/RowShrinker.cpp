#include "video/RowShrinker.h"

#include <algorithm>

bool RowShrinker::Wanted(QSize decoded, QSize shown)
{
    if (shown.isEmpty() || decoded.width() < shown.width() || decoded.height() < shown.height())
        return false;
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
        spans[size_t(i)] = {first, std::max(1, end - first)};
    }
}

void RowShrinker::prepare(QSize decoded, QSize shown)
{
    Spans(decoded.width(), shown.width(), m_columns);
    Spans(decoded.height(), shown.height(), m_rows);
    m_imageRow.assign(size_t(decoded.height()), -1);
    for (int y = 0; y < shown.height(); ++y) {
        const Span& span = m_rows[size_t(y)];
        for (int row = span.first; row < span.first + span.count && row < decoded.height(); ++row)
            m_imageRow[size_t(row)] = y;
    }
    m_sums.assign(size_t(shown.width()) * 3, 0);
    int most = 1;
    for (const Span& c : m_columns)
        most = std::max(most, c.count);
    int mostRows = 1;
    for (const Span& r : m_rows)
        mostRows = std::max(mostRows, r.count);
    m_reciprocal.resize(size_t(most * mostRows + 1));
    for (size_t count = 1; count < m_reciprocal.size(); ++count)
        m_reciprocal[count] = (quint64(1) << 32) / count;
}

void RowShrinker::takeRow(int row, const quint32* pixels, uchar* image, qsizetype bytesPerLine)
{
    if (row < 0 || size_t(row) >= m_imageRow.size())
        return;
    const int y = m_imageRow[size_t(row)];
    if (y < 0)
        return;
    quint32* sums = m_sums.data();
    const size_t width = m_columns.size();
    for (size_t x = 0; x < width; ++x) {
        const Span& span = m_columns[x];
        quint32 blue = 0;
        quint32 green = 0;
        quint32 red = 0;
        for (int i = span.first; i < span.first + span.count; ++i) {
            const quint32 p = pixels[i];
            blue += p & 0xFF;
            green += (p >> 8) & 0xFF;
            red += (p >> 16) & 0xFF;
        }
        sums[3 * x] += blue;
        sums[3 * x + 1] += green;
        sums[3 * x + 2] += red;
    }
    const Span& rows = m_rows[size_t(y)];
    if (row != rows.first + rows.count - 1)
        return;
    auto* line = reinterpret_cast<quint32*>(image + qsizetype(y) * bytesPerLine);
    for (size_t x = 0; x < width; ++x) {
        const quint64 scale = m_reciprocal[size_t(m_columns[x].count * rows.count)];
        const auto mean = [&](size_t channel) {
            return quint32(std::min<quint64>(255, (sums[3 * x + channel] * scale + (quint64(1) << 31)) >> 32));
        };
        line[x] = 0xFF000000u | mean(2) << 16 | mean(1) << 8 | mean(0);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
}
