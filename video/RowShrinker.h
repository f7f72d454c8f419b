#pragma once

#include <QSize>
#include <QtGlobal>
#include <vector>

// Shrinks a decoded picture row by row into a smaller image, each image pixel the mean of the decoded pixels
// it covers. Picking the nearest pixel instead drops whole rows and columns, and with them the thin strokes
// of a camera's lettering, once a picture is shrunk by more than a little (a 352-wide picture in a tile 238
// pixels wide loses every third column). 32-bit pixels (QImage::Format_RGB32) in and out.
class RowShrinker
{
public:
    // Pictures up to this much wider or higher than their image are left to the nearest pixel, which costs
    // less and shows no difference at such ratios.
    static constexpr double SmallestRatio = 1.2;

    // Whether pictures of `decoded` size shown at `shown` should be shrunk by averaging: not larger than
    // the picture either way, and smaller by more than SmallestRatio one way.
    static bool Wanted(QSize decoded, QSize shown);

    // Sets up for pictures of `decoded` size into images of `shown` size (Wanted).
    void prepare(QSize decoded, QSize shown);
    // Decoded row `row`, in order from the first: when it is the last row an image row covers, that image
    // row is written into `image` (rows `bytesPerLine` apart).
    void takeRow(int row, const quint32* pixels, uchar* image, qsizetype bytesPerLine);

private:
    struct Span
    {
        int first = 0;
        int count = 0;
    };
    static void Spans(int from, int to, std::vector<Span>& spans);

    std::vector<Span> m_columns;       // per image column
    std::vector<Span> m_rows;          // per image row
    std::vector<int> m_imageRow;       // per decoded row
    std::vector<quint64> m_sums;       // per image pixel: blue, green, red in 16-bit lanes
    bool m_wide = false;               // more pixels an image pixel than the lanes can sum
    std::vector<quint64> m_wideSums;   // then per image pixel: blue, green, red
    std::vector<quint64> m_reciprocal; // per number of pixels averaged: 2^32 / count
};
