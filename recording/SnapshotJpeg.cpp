#include "recording/SnapshotJpeg.h"

#include "diagnostics/DebugLog.h"
#include "video/JpegEncoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace SnapshotJpeg {

namespace {

// The IJG standard luminance table, natural order (as libjpeg keeps quantval).
constexpr std::array<int, 64> StandardLuminance = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WriteDebugLine(Diagnostics::General, QStringLiteral("SnapshotJpeg : ") + QString::fromLocal8Bit(text));
}

// Plain C data only between setjmp and longjmp.
bool ReadLuminanceTable(const uchar* data, unsigned long size, std::array<int, 64>* table)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const JQUANT_TBL* quant = info.quant_tbl_ptrs[0];
    const bool found = quant != nullptr;
    if (found)
        for (int i = 0; i < 64; ++i)
            (*table)[size_t(i)] = quant->quantval[i];
    jpeg_destroy_decompress(&info);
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
    const QByteArray jpeg = JpegEncoder::Encode(image, std::clamp(quality, 1, 100));
    if (jpeg.isEmpty())
        WriteDebugLine(Diagnostics::General, QStringLiteral("SnapshotJpeg : the snapshot could not be encoded"));
    return jpeg;
}

} // namespace SnapshotJpeg
