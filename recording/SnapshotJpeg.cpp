/*
 * Reads the first quantisation table of a JPEG through libjpeg, and encodes framed pictures
 * through JpegEncoder. EstimateQuality scales the standard luminance table for each quality 1..100
 * the way libjpeg does and keeps the quality whose table lies nearest the file's, measured as the
 * sum of absolute differences over the 64 entries. Encode clamps the quality it is given and logs
 * an empty result.
 */
#include "recording/SnapshotJpeg.h"

#include "diagnostics/DebugLog.h"
#include "video/JpegErrors.h"
#include "video/JpegImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace SnapshotJpeg {

namespace {

// The IJG standard luminance table, natural order (as libjpeg keeps quantval).
constexpr std::array<int, 64> StandardLuminance = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

// The setjmp's frame holds nothing with a destructor but the decompressor, which outlives the jump.
bool ReadLuminanceTable(const uchar* data, unsigned long size, std::array<int, 64>* table)
{
    JpegDecompressor jpeg("SnapshotJpeg");
    jpeg_decompress_struct& info = jpeg.info;
    // A libjpeg error jumps back here, and the table is then reported as not found.
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Slot 0 is taken as the luminance table; a header that defines no slot 0 leaves found false.
    const JQUANT_TBL* quant = info.quant_tbl_ptrs[0];
    const bool found = quant != nullptr;
    if (found)
        for (int i = 0; i < 64; ++i)
            (*table)[size_t(i)] = quant->quantval[i];
    return found;
}

} // namespace

int EstimateQuality(QByteArrayView jpeg)
{
    std::array<int, 64> table{};
    if (jpeg.isEmpty() ||
        !ReadLuminanceTable(reinterpret_cast<const uchar*>(jpeg.data()), (unsigned long)(jpeg.size()), &table))
        return DefaultQuality;
    int best = DefaultQuality;
    long bestDistance = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        // libjpeg's own scaling (jpeg_quality_scaling, baseline tables).
        const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
        long distance = 0;
        for (size_t i = 0; i < 64; ++i) {
            const int entry = std::clamp((StandardLuminance[i] * scale + 50) / 100, 1, 255);
            distance += std::abs(entry - table[i]);
        }
        // bestDistance -1 means no quality has been tried yet; the strict less-than keeps the
        // lowest quality among equal distances.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = quality;
        }
    }
    return best;
}

QByteArray Encode(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    // A quality outside 1..100 is clamped, so 0 encodes at 1 and 150 at 100.
    const QByteArray jpeg = JpegEncoder::Encode(image, std::clamp(quality, 1, 100));
    if (jpeg.isEmpty())
        WriteDebugLine(Diagnostics::General, QStringLiteral("SnapshotJpeg : the snapshot could not be encoded"));
    return jpeg;
}

} // namespace SnapshotJpeg
