#pragma once

#include <QByteArrayView>
#include <jpeglib.h>
#include <vector>

// The reference every decoding figure is measured against: libjpeg-turbo in its ordinary use, one
// decompressor with the default settings, full size, RGB rows into one buffer kept from picture to
// picture. The benchmarks' pictures are sound, so errors take libjpeg's default path.
class ReferenceDecoder
{
public:
    ReferenceDecoder();
    ~ReferenceDecoder();
    ReferenceDecoder(const ReferenceDecoder&) = delete;
    ReferenceDecoder& operator=(const ReferenceDecoder&) = delete;

    void decode(QByteArrayView jpeg);
    // The entropy-coded data alone: the coefficients read into libjpeg's buffers, no inverse DCT, no colour.
    void readCoefficients(QByteArrayView jpeg);
    const unsigned char* pixels() const { return m_pixels.data(); }

private:
    jpeg_decompress_struct m_cinfo{};
    jpeg_error_mgr m_error{};
    std::vector<unsigned char> m_pixels = std::vector<unsigned char>(size_t(704) * 576 * 3); // a unit's picture
};
