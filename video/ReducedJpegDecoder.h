#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct jpeg_decompress_struct;

// Decodes the common camera picture, baseline JPEG with Huffman coding and 8-bit samples, at 1/2, 1/4 or
// 1/8 of its size with less work than libjpeg spends on it: each block's coefficients go straight into the
// reduced inverse DCT as they are read (the coefficients a reduced block cannot show are read past, never
// stored), and nothing is zeroed or copied per block. A reduced pixel is the exact mean of the source
// pixels it stands for; colour comes from the nearest chroma sample.
//
// libjpeg keeps reading the header, so every check of markers and tables it makes still stands. Whatever is
// not the common case (progressive or arithmetic coding, 12-bit samples, several scans, unusual sampling,
// missing tables) is Unsupported, and any doubt about the entropy-coded data (a bad code, data that runs
// out, a misplaced restart marker, a missing end marker) is Damaged: the caller then decodes the picture
// with libjpeg, which reports what is wrong. One object decodes one picture at a time and keeps its tables
// between pictures.
class ReducedJpegDecoder
{
public:
    enum class Result
    {
        Decoded,
        Unsupported,
        Damaged
    };

    // Receives the decoded picture row by row, in order, as 32-bit pixels (QImage::Format_RGB32).
    class RowSink
    {
    public:
        virtual void takeRow(int row, const std::uint32_t* pixels) = 0;

    protected:
        ~RowSink() = default;
    };

    ReducedJpegDecoder();
    ~ReducedJpegDecoder();
    ReducedJpegDecoder(const ReducedJpegDecoder&) = delete;
    ReducedJpegDecoder& operator=(const ReducedJpegDecoder&) = delete;

    // `header` has read a picture's header with a memory source (jpeg_read_header), which now points at the
    // first byte of the scan's entropy-coded data; nothing of `header` is changed. `denominator` is 2, 4 or 8;
    // the picture has ceil(width / denominator) x ceil(height / denominator) pixels, as libjpeg's would.
    Result decode(const jpeg_decompress_struct& header, int denominator, RowSink& sink);

    // The machine code that reads the entropy-coded data: the fastest this processor runs (the default), or
    // code for any x86-64 processor, to set the two side by side.
    enum class MachineCode
    {
        Fastest,
        Portable
    };
    void setMachineCode(MachineCode code) { m_machineCode = code; }
    // Whether this processor runs faster code than the portable one.
    static bool FasterCodeAvailable();

    struct HuffmanTable
    {
        static constexpr int LookupBits = 9;
        // Per code of up to LookupBits bits, indexed by the code's bits followed by any bits: the code's
        // length << 8 | its symbol; 0 where a longer code starts.
        std::array<std::uint16_t, 1 << LookupBits> fast{};
        std::array<std::int32_t, 18> maxCode{}; // per length: the largest code, -1 when there is none
        std::array<std::int32_t, 17> valueOffset{};
        std::array<std::uint8_t, 256> values{};
        int valueCount = 0;
        // AC tables only. Per FastAcBits bits: a whole coefficient whose code and value bits fit, as
        // value << 16 | zeros before it << 8 | bits used; value 0 for the end of the block (zeros 0) or
        // sixteen zeros (zeros 15); 0 where the coefficient needs the slow way.
        static constexpr int FastAcBits = 10;
        std::array<std::int32_t, 1 << FastAcBits> fastAc{};
        // The DHT table these were built from: a unit sends the same tables with every picture.
        std::array<std::uint8_t, 17> sourceCounts{};
        std::array<std::uint8_t, 256> sourceValues{};
        bool built = false;
    };

private:
    struct Component;
    struct Scan;
    // K reduced samples per block side for luma, KC for chroma.
    template <int K, int KC>
    Result decodeScan(const jpeg_decompress_struct& header, RowSink& sink);
    bool prepareComponents(const jpeg_decompress_struct& header, int lumaOutputs, int chromaOutputs);

    std::array<HuffmanTable, 4> m_dcTables{};
    std::array<HuffmanTable, 4> m_acTables{};
    std::vector<Component> m_components;
    // One row of MCUs: the reduced samples (luma with its level shift still to add, chroma centred on 0),
    // then its pixels.
    std::vector<float> m_luma;
    std::vector<float> m_blue;
    std::vector<float> m_red;
    std::vector<std::uint32_t> m_band;
    MachineCode m_machineCode = MachineCode::Fastest;
};
