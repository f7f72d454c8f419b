#pragma once

#include "video/PixelBufferPool.h"
#include "video/ReducedJpegDecoder.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// Decodes JPEG pictures with libjpeg-turbo straight into the pixel memory of a QImage. One decompress
// object and its memory source serve every picture for the decoder's whole life; a damaged picture is
// abandoned through the error manager's longjmp and leaves the object ready for the next one. Pictures
// shown small are decoded at 1/2, 1/4 or 1/8 scale: the common baseline picture by ReducedJpegDecoder, which
// turns coefficients into reduced pixels as it reads them, anything else by libjpeg's scaled decoding.
class JpegDecoder
{
public:
    // Pictures larger than this in either direction are refused: the size comes from the network.
    static constexpr int MaxDimension = 4096;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Decodes at the smallest scale that still gives at least 15/16 of `shownSize` in both directions,
    // into an image of `shownSize` (at most MaxDimension each way): the rows and columns of the decoded
    // picture that a tile of that size shows, nearest pixel (NearestRow), so the tile paints the image
    // as it is. An invalid or empty shownSize asks for the full picture at its own size. A null image
    // when the data cannot be decoded.
    QImage decode(QByteArrayView jpeg, QSize shownSize = {});
    // Decodes at the scale decode() would choose for `viewSize`, but keeps the decoded picture at that
    // scale instead of fitting it to a size: a zoomed tile shows a part of it.
    QImage decodeKeepingScale(QByteArrayView jpeg, QSize viewSize);
    // Decodes at 1/denominator (1, 2, 4 or 8).
    QImage decodeAtScale(QByteArrayView jpeg, int denominator);

    // The source row that target row `row` of `rows` shows, nearest pixel, out of `sourceRows`; the same
    // rule serves columns.
    static int NearestRow(int row, int rows, int sourceRows);

    // 8, 4, 2 or 1: the largest reduction under which the picture still covers 15/16 of the shown size.
    static int ScaleDenominatorFor(QSize picture, QSize shownSize);

    // Why the last decode failed (libjpeg's message), empty after a success.
    const QString& lastError() const { return m_lastError; }
    const std::shared_ptr<PixelBufferPool>& pool() const { return m_pool; }
    // The last decoded picture's own size and the reduction it was decoded at.
    QSize lastSourceSize() const { return m_lastSourceSize; }
    int lastDenominator() const { return m_lastDenominator; }
    // How the last reduced decode went in the reduced decoder: Decoded when it made the picture, else the
    // picture (if any) came from libjpeg. Unsupported also for a full-size decode.
    ReducedJpegDecoder::Result lastReducedResult() const { return m_lastPath; }
    // On by default; off, every picture goes through libjpeg (for comparisons).
    void setReducedDecoding(bool on) { m_reducedDecoding = on; }
    // The reduced decoder's machine code (the fastest by default; the portable one for comparisons).
    void setReducedMachineCode(ReducedJpegDecoder::MachineCode code);

private:
    struct State;

    QImage run(QByteArrayView jpeg, QSize shownSize, int denominator, bool keepScale = false);

    std::unique_ptr<State> m_state;
    std::shared_ptr<PixelBufferPool> m_pool;
    QString m_lastError;
    QSize m_lastSourceSize;
    int m_lastDenominator = 1;
    bool m_reducedDecoding = true;
    ReducedJpegDecoder::Result m_lastPath = ReducedJpegDecoder::Result::Unsupported;
};
