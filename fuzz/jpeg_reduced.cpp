// A picture as a unit's image record carries it: libjpeg reads the header, the reduced decoder the
// entropy-coded data at each reduction. Besides the sanitizers' checks, the rows it hands over must be
// those of the picture, each once and in order, and all of them when it says the picture is decoded.
#include "video/JpegErrors.h"
#include "video/ReducedJpegDecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CheckingSink : public ReducedJpegDecoder::RowSink
{
public:
    explicit CheckingSink(int rows) : m_rows(rows) {}
    void takeRow(int row, const std::uint32_t* pixels) override
    {
        if (row != m_next || row >= m_rows || !pixels)
            std::abort();
        ++m_next;
    }
    bool complete() const { return m_next == m_rows; }

private:
    int m_rows;
    int m_next = 0;
};

bool ReadHeader(jpeg_decompress_struct& info, JpegErrors& errors, const uint8_t* data, size_t size)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Small pictures only, as the viewer refuses large ones: the fuzzer's time goes to the data.
    return info.image_width <= 1024 && info.image_height <= 1024;
}

bool Create(jpeg_decompress_struct& info, JpegErrors& errors)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One decoder for every input, as a display worker keeps one: its tables carry over.
    static ReducedJpegDecoder decoder;
    JpegDecompressor jpeg("");
    if (!Create(jpeg.info, jpeg.errors))
        return 0;
    if (ReadHeader(jpeg.info, jpeg.errors, data, size)) {
        for (const int denominator : {2, 4, 8}) {
            const int rows = int((jpeg.info.image_height + unsigned(denominator) - 1) / unsigned(denominator));
            CheckingSink sink(rows);
            if (decoder.decode(jpeg.info, denominator, sink) == ReducedJpegDecoder::Result::Decoded && !sink.complete())
                std::abort();
        }
    }
    jpeg_abort_decompress(&jpeg.info);
    return 0;
}
