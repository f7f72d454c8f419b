/*
 * Decodes JPEG data with libjpeg for tests. Decode reads the picture one scanline at a time into a
 * 16384-byte row buffer and can gather every line into one vector, while DecodeJpegSize and
 * DecodeJpegRgb wrap it to return just the size or the RGB pixels. Any libjpeg error jumps back to
 * Decode and turns into an empty result.
 */
#include "tests/support/JpegCheck.h"

#include "video/JpegErrors.h"

#include <vector>

namespace {

// Decodes into `row` one line at a time; with `all`, every line is appended to it as well.
bool Decode(const unsigned char* data, unsigned long size, int* width, int* height, unsigned char* row, int rowSize,
            std::vector<unsigned char>* all = nullptr)
{
    JpegDecompressor jpeg(""); // silent: a test reads the answer, not the log
    jpeg_decompress_struct& info = jpeg.info;
    // A libjpeg error long-jumps back here, and Decode then returns false.
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // A line must fit in the row buffer: with 16384 bytes, a three-component picture may be at
    // most 5461 pixels wide.
    if (int(info.output_width * info.output_components) > rowSize)
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        if (all)
            all->insert(all->end(), row, row + info.output_width * info.output_components);
    }
    *width = int(info.output_width);
    *height = int(info.output_height);
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QSize DecodeJpegSize(QByteArrayView jpeg)
{
    std::vector<unsigned char> row(4096 * 4);
    int w = 0, h = 0;
    if (!Decode(reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()), &w, &h,
                row.data(), int(row.size())))
        return {};
    return {w, h};
}

std::vector<unsigned char> DecodeJpegRgb(QByteArrayView jpeg, QSize* size)
{
    std::vector<unsigned char> row(4096 * 4);
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    *size = {};
    if (!Decode(reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()), &w, &h,
                row.data(), int(row.size()), &pixels) ||
        pixels.size() != size_t(w) * size_t(h) * 3)
        return {};
    *size = {w, h};
    return pixels;
}
