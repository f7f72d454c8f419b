/*
 * Compresses a packed RGB buffer with libjpeg into a QByteArray. EncodeRgb checks its input and
 * Encode drives the library into a memory buffer. OnError turns a library error into a false
 * return by jumping back to the setjmp in Encode.
 */
#include "unit/JpegEncoder.h"

#include "diagnostics/DebugLog.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace JpegEncoder {

namespace {

struct ErrorManager
{
    // base must stay the first member, because OnError casts the library's jpeg_error_mgr pointer
    // back to ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process; this one returns to the setjmp in Encode.
[[noreturn]] void OnError(j_common_ptr info)
{
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings go to the debug log, not to standard error.
void OnMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WriteDebugLine(Diagnostics::General, QStringLiteral("JpegEncoder : ") + QString::fromLocal8Bit(text));
}

// Plain C data only between setjmp and longjmp: nothing here needs a destructor.
bool Encode(const uchar* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    // setjmp returns non-zero when OnError jumps back; the compressor is then destroyed and the
    // failure returned.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    // The colour space is set before jpeg_set_defaults, which chooses its defaults from it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Rows are taken as packed width × 3 bytes with no padding, e.g. 640 pixels wide means 1920
    // bytes per row.
    const int stride = width * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + qsizetype(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeRgb(const uchar* rgb, int width, int height, int quality)
{
    if (!rgb || width <= 0 || height <= 0)
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(rgb, width, height, quality, &out, &size);
    QByteArray jpeg;
    if (ok && out)
        jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    // jpeg_mem_dest allocated out with malloc; it is freed after a success and a failure alike,
    // once the bytes are copied.
    std::free(out);
    if (!ok)
        WriteDebugLine(Diagnostics::General, QStringLiteral("JpegEncoder : libjpeg could not encode a picture"));
    return jpeg;
}

} // namespace JpegEncoder
