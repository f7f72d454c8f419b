/*
 * Wraps one libjpeg decompressor that lives as long as the object. decode turns an in-memory JPEG
 * into packed RGB rows in a buffer that only grows, and readCoefficients stops once the
 * entropy-coded data is read. Each call rebinds the memory source, so the caller's bytes need only
 * stay valid for that call.
 */
#include "bench/ReferenceDecoder.h"

ReferenceDecoder::ReferenceDecoder()
{
    // The error manager has to be in place before jpeg_create_decompress, which can already report
    // errors through it.
    m_cinfo.err = jpeg_std_error(&m_error);
    jpeg_create_decompress(&m_cinfo);
}

ReferenceDecoder::~ReferenceDecoder()
{
    jpeg_destroy_decompress(&m_cinfo);
}

void ReferenceDecoder::decode(QByteArrayView jpeg)
{
    jpeg_mem_src(&m_cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&m_cinfo, TRUE);
    m_cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&m_cinfo);
    // Three bytes per pixel because RGB output was asked for: 704 pixels wide gives 2112 bytes per
    // row.
    const size_t rowBytes = size_t(m_cinfo.output_width) * 3;
    // The buffer never shrinks, so after a smaller picture pixels() also points at stale bytes
    // past its end.
    if (m_pixels.size() < rowBytes * m_cinfo.output_height)
        m_pixels.resize(rowBytes * m_cinfo.output_height);
    while (m_cinfo.output_scanline < m_cinfo.output_height) {
        JSAMPROW row = m_pixels.data() + size_t(m_cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&m_cinfo, &row, 1);
    }
    jpeg_finish_decompress(&m_cinfo);
}

void ReferenceDecoder::readCoefficients(QByteArrayView jpeg)
{
    jpeg_mem_src(&m_cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&m_cinfo, TRUE);
    jpeg_read_coefficients(&m_cinfo);
    // Releases the coefficient arrays and readies the decompressor for the next jpeg_read_header.
    jpeg_finish_decompress(&m_cinfo);
}
