#include "video/ReducedJpegDecoder.h"

#include "video/JpegDecoder.h"
#include "video/JpegErrors.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The reduced decoder against libjpeg's own scaled decoding of the same pictures, and its refusals: every
// picture it doubts must come out exactly as libjpeg alone makes it (or not at all, when libjpeg refuses).

namespace {

struct Encoding
{
    int lumaH = 2; // luma sampling factors; chroma is 1 x 1
    int lumaV = 2;
    bool grey = false;
    int restartInterval = 0; // in MCUs
    bool progressive = false;
    int quality = 80;
};

std::string Describe(const Encoding& e)
{
    return (e.grey ? std::string("grey") : std::to_string(e.lumaH) + "x" + std::to_string(e.lumaV)) + " restart " +
           std::to_string(e.restartInterval) + (e.progressive ? " progressive" : "") + " quality " +
           std::to_string(e.quality);
}

// Smooth shading, sharp-edged blocks of saturated colour and a little noise: what a camera picture has.
std::vector<unsigned char> ScenePixels(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) & 15) - 8;
            unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            const bool block = ((x / 37) + (y / 23)) % 3 == 0;
            p[0] = (unsigned char)std::clamp(block ? 230 : x * 255 / width + grain, 0, 255);
            p[1] = (unsigned char)std::clamp(block ? 40 : y * 255 / height + grain, 0, 255);
            p[2] = (unsigned char)std::clamp(block ? 60 : 128 + grain + ((x + y) % 64), 0, 255);
        }
    }
    return rgb;
}

bool Compress(jpeg_compress_struct& info, JpegErrors& errors, const std::vector<unsigned char>& rgb, int width,
              int height, const Encoding& e, unsigned char** out, unsigned long* size)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, e.quality, TRUE);
    if (e.grey) {
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    } else {
        info.comp_info[0].h_samp_factor = e.lumaH;
        info.comp_info[0].v_samp_factor = e.lumaV;
    }
    info.restart_interval = unsigned(e.restartInterval);
    if (e.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&rgb[size_t(info.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

QByteArray Encode(int width, int height, const Encoding& e)
{
    const std::vector<unsigned char> rgb = ScenePixels(width, height);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    QByteArray jpeg;
    {
        JpegCompressor compressor("");
        if (Compress(compressor.info, compressor.errors, rgb, width, height, e, &out, &size))
            jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    }
    std::free(out);
    return jpeg;
}

struct Difference
{
    double mean = 0.0;
    int largest = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : {0, 8, 16}) {
                const int diff = std::abs(int((p[x] >> shift) & 0xFF) - int((q[x] >> shift) & 0xFF));
                sum += diff;
                d.largest = std::max(d.largest, diff);
            }
        }
    }
    d.mean = double(sum) / (double(a.width()) * a.height() * 3);
    return d;
}

QImage DecodeWithLibjpeg(const QByteArray& jpeg, int denominator)
{
    JpegDecoder decoder;
    decoder.setReducedDecoding(false);
    return decoder.decodeAtScale(jpeg, denominator).copy();
}

} // namespace

// Every common layout of a camera picture, odd sizes and restart intervals included, at every reduction:
// the reduced decoder makes the picture, and it differs from libjpeg's scaled decoding only by rounding
// and by libjpeg's approximations (its fast inverse DCT, its reduced ones leaving out a few coefficients):
// measured, at most 4 levels and 0.7 on average.
TEST(ReducedJpegDecoder, MakesTheCommonPicturesAsLibjpegDoes)
{
    const Encoding encodings[] = {
        {2, 2, false, 0}, {2, 1, false, 0}, {1, 1, false, 0},  {1, 2, false, 0},
        {2, 2, true, 0},  {2, 2, false, 3}, {2, 1, false, 44}, {1, 1, false, 0, false, 95},
    };
    const QSize sizes[] = {{704, 576}, {352, 288}, {701, 289}};
    for (const Encoding& e : encodings) {
        for (const QSize size : sizes) {
            const QByteArray jpeg = Encode(size.width(), size.height(), e);
            ASSERT_FALSE(jpeg.isEmpty());
            for (const int denominator : {2, 4, 8}) {
                SCOPED_TRACE(Describe(e) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                             " 1/" + std::to_string(denominator));
                JpegDecoder decoder;
                const QImage reduced = decoder.decodeAtScale(jpeg, denominator);
                ASSERT_EQ(decoder.lastReducedResult(), ReducedJpegDecoder::Result::Decoded);
                const QImage reference = DecodeWithLibjpeg(jpeg, denominator);
                ASSERT_FALSE(reference.isNull());
                ASSERT_EQ(reduced.size(), reference.size());
                const Difference d = Compare(reduced, reference);
                EXPECT_LT(d.mean, 1.0);
                EXPECT_LE(d.largest, 8);
            }
        }
    }
}

// The machine code built for this processor (BMI2's shifts) reads the data exactly as the portable code
// does: the same pixels, and the same doubt about data cut short.
TEST(ReducedJpegDecoder, TheFasterMachineCodeMakesTheSamePictures)
{
    if (!ReducedJpegDecoder::FasterCodeAvailable())
        GTEST_SKIP() << "this processor runs the portable code only";
    const Encoding encodings[] = {{2, 2, false, 0}, {2, 1, false, 44}, {2, 2, true, 0}, {1, 1, false, 0, false, 95}};
    for (const Encoding& e : encodings) {
        for (const QSize size : {QSize(704, 576), QSize(701, 289)}) {
            const QByteArray whole = Encode(size.width(), size.height(), e);
            ASSERT_FALSE(whole.isEmpty());
            for (const QByteArray& jpeg : {whole, whole.left(whole.size() * 2 / 3)}) {
                for (const int denominator : {2, 4, 8}) {
                    SCOPED_TRACE(Describe(e) + " " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + " " + std::to_string(jpeg.size()) + " bytes 1/" +
                                 std::to_string(denominator));
                    JpegDecoder fastest;
                    JpegDecoder portable;
                    portable.setReducedMachineCode(ReducedJpegDecoder::MachineCode::Portable);
                    const QImage a = fastest.decodeAtScale(jpeg, denominator).copy();
                    const QImage b = portable.decodeAtScale(jpeg, denominator).copy();
                    EXPECT_EQ(fastest.lastReducedResult(), portable.lastReducedResult());
                    EXPECT_EQ(fastest.lastReducedResult() == ReducedJpegDecoder::Result::Decoded,
                              jpeg.size() == whole.size());
                    EXPECT_TRUE(a == b);
                }
            }
        }
    }
}

// A flat picture has one value everywhere; the mean of its pixels is that value at every reduction.
TEST(ReducedJpegDecoder, KeepsTheLevelOfAFlatPicture)
{
    JpegDecoder decoder;
    for (const int denominator : {2, 4, 8}) {
        QImage flat(64, 48, QImage::Format_RGB32);
        flat.fill(QColor(200, 120, 40));
        std::vector<unsigned char> rgb;
        for (int i = 0; i < 64 * 48; ++i)
            rgb.insert(rgb.end(), {200, 120, 40});
        unsigned char* out = nullptr;
        unsigned long size = 0;
        QByteArray jpeg;
        {
            JpegCompressor compressor("");
            ASSERT_TRUE(Compress(compressor.info, compressor.errors, rgb, 64, 48, Encoding{2, 2, false, 0, false, 100},
                                 &out, &size));
            jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
        }
        std::free(out);
        const QImage image = decoder.decodeAtScale(jpeg, denominator);
        ASSERT_EQ(decoder.lastReducedResult(), ReducedJpegDecoder::Result::Decoded);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                EXPECT_NEAR(qRed(p), 200, 2);
                EXPECT_NEAR(qGreen(p), 120, 2);
                EXPECT_NEAR(qBlue(p), 40, 2);
            }
        }
    }
}

// A progressive picture is left to libjpeg, and still shown.
TEST(ReducedJpegDecoder, LeavesProgressivePicturesToLibjpeg)
{
    const QByteArray jpeg = Encode(352, 288, Encoding{2, 2, false, 0, true});
    JpegDecoder decoder;
    const QImage image = decoder.decodeAtScale(jpeg, 4);
    EXPECT_EQ(decoder.lastReducedResult(), ReducedJpegDecoder::Result::Unsupported);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(88, 72));
}

// Damaged entropy-coded data: the reduced decoder doubts it, and the decoder then gives exactly what libjpeg
// alone gives: the same picture, or none.
TEST(ReducedJpegDecoder, LeavesDamagedDataToLibjpeg)
{
    const QByteArray plain = Encode(352, 288, Encoding{2, 2, false, 0});
    const QByteArray restarts = Encode(352, 288, Encoding{2, 2, false, 2});
    const qsizetype eoi = plain.size() - 2;
    const auto markerAfter = [](const QByteArray& jpeg, quint8 marker, qsizetype from) {
        for (qsizetype i = from; i + 1 < jpeg.size(); ++i)
            if (quint8(jpeg[i]) == 0xFF && quint8(jpeg[i + 1]) == marker)
                return i;
        return qsizetype(-1);
    };
    const qsizetype sos = markerAfter(plain, 0xDA, 2);
    ASSERT_GT(sos, 0);
    const qsizetype firstRestart = markerAfter(restarts, 0xD0, markerAfter(restarts, 0xDA, 2));
    ASSERT_GT(firstRestart, 0);

    struct Case
    {
        const char* name;
        QByteArray jpeg;
        ReducedJpegDecoder::Result expected;
    };
    QByteArray cut = plain.left(sos + (eoi - sos) / 2);
    QByteArray noEnd = plain.left(eoi);
    QByteArray wrongRestart = restarts;
    wrongRestart[firstRestart + 1] = char(0xD3);
    QByteArray lostRestart = restarts;
    lostRestart.remove(firstRestart, 2);
    QByteArray junkBeforeEnd = plain;
    junkBeforeEnd.insert(eoi, QByteArray("\x12\x34\x56", 3));
    QByteArray markerInData = plain;
    markerInData[sos + 400] = char(0xFF);
    markerInData[sos + 401] = char(0xD9);
    QByteArray badCodes = plain;
    for (qsizetype i = sos + 300; i < sos + 340; ++i)
        badCodes[i] = char(0xFE);
    const Case cases[] = {
        {"cut in the middle", cut, ReducedJpegDecoder::Result::Damaged},
        {"no end marker", noEnd, ReducedJpegDecoder::Result::Damaged},
        {"restart marker out of order", wrongRestart, ReducedJpegDecoder::Result::Damaged},
        {"restart marker missing", lostRestart, ReducedJpegDecoder::Result::Damaged},
        {"junk before the end marker", junkBeforeEnd, ReducedJpegDecoder::Result::Damaged},
        {"end marker inside the data", markerInData, ReducedJpegDecoder::Result::Damaged},
        {"codes no table has", badCodes, ReducedJpegDecoder::Result::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int denominator : {2, 4, 8}) {
            JpegDecoder decoder;
            const QImage image = decoder.decodeAtScale(c.jpeg, denominator).copy();
            EXPECT_EQ(decoder.lastReducedResult(), c.expected);
            const QImage reference = DecodeWithLibjpeg(c.jpeg, denominator);
            EXPECT_EQ(image.isNull(), reference.isNull());
            if (!image.isNull() && !reference.isNull()) {
                EXPECT_EQ(image, reference);
            }
        }
    }
}

// The tables come from the network: a Huffman table whose codes overflow their lengths, or a DC table with a
// symbol beyond 15 bits, is refused before a bit is decoded.
TEST(ReducedJpegDecoder, RefusesBadHuffmanTables)
{
    const QByteArray plain = Encode(176, 144, Encoding{2, 2, false, 0});
    qsizetype dht = -1;
    for (qsizetype i = 2; i + 1 < plain.size(); ++i) {
        if (quint8(plain[i]) == 0xFF && quint8(plain[i + 1]) == 0xC4) {
            dht = i;
            break;
        }
    }
    ASSERT_GT(dht, 0);
    // The first DHT segment: length, then class/id, 16 counts, the symbols. libjpeg's defaults put the
    // luminance DC table first.
    ASSERT_EQ(quint8(plain[dht + 4]), 0x00);
    // The standard luminance DC counts are 0 1 5 1 1 1 1 1 1 for lengths 1 to 9; three codes of one bit
    // (the same number of symbols in all) cannot exist.
    QByteArray overflowing = plain;
    overflowing[dht + 5] = char(3);
    overflowing[dht + 6] = char(0);
    overflowing[dht + 7] = char(3);
    QByteArray bigSymbol = plain;
    bigSymbol[dht + 5 + 16] = char(16); // the first DC symbol: 16 bits of value
    for (const QByteArray& jpeg : {overflowing, bigSymbol}) {
        JpegDecoder decoder;
        const QImage image = decoder.decodeAtScale(jpeg, 4).copy();
        EXPECT_NE(decoder.lastReducedResult(), ReducedJpegDecoder::Result::Decoded);
        EXPECT_EQ(image.isNull(), DecodeWithLibjpeg(jpeg, 4).isNull());
    }
}
