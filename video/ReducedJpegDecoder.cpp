#include "video/ReducedJpegDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <jpeglib.h>
#include <numbers>

namespace {

constexpr int BlockSize = 64;

// Zigzag position to natural (row-major) position in a block.
constexpr std::array<std::uint8_t, BlockSize> NaturalOrder{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A DC difference or a running DC value beyond this cannot come from 8-bit samples.
constexpr int MaxDcValue = 1 << 16;

// Reads the entropy-coded data: bytes 0xFF 0x00 stand for 0xFF, and a marker ends the data, after which
// zero bits are supplied and counted, so that data that runs out is noticed rather than read past.
class BitReader
{
public:
    BitReader(const std::uint8_t* data, const std::uint8_t* end) : m_next(data), m_end(end) {}

    // At least 32 bits in the buffer: a code of up to 16 bits and up to 16 bits of value.
    void fill()
    {
        if (m_count >= 32)
            return;
        // Whole bytes at once while none of the next eight is 0xFF (a stuffed byte or a marker).
        if (!m_atMarker && m_end - m_next >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, m_next, sizeof word);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word); // the data's first byte on top
            const std::uint64_t inverted = ~word;
            if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
                const int bytes = (64 - m_count) / 8;
                m_bits |= (word & (~0ull << (64 - 8 * bytes))) >> m_count;
                m_count += 8 * bytes;
                m_next += bytes;
                return;
            }
        }
        while (m_count <= 56) {
            std::uint64_t byte = 0;
            if (m_atMarker || m_next >= m_end) {
                m_atMarker = true;
                m_padding += 8;
            } else {
                byte = *m_next;
                if (byte == 0xFF) {
                    if (m_next + 1 < m_end && m_next[1] == 0x00) {
                        m_next += 2;
                    } else {
                        // A marker: left in place for whoever reads the markers.
                        m_atMarker = true;
                        byte = 0;
                        m_padding += 8;
                    }
                } else {
                    ++m_next;
                }
            }
            m_bits |= byte << (56 - m_count);
            m_count += 8;
        }
    }

    // The fast coefficient entry of the next bits (ReducedJpegDecoder::HuffmanTable::fastAc).
    std::int32_t peekAc(const ReducedJpegDecoder::HuffmanTable& table) const
    {
        constexpr int bits = ReducedJpegDecoder::HuffmanTable::FastAcBits;
        return table.fastAc[size_t(m_bits >> (64 - bits))];
    }

    void skip(int count)
    {
        m_bits <<= count;
        m_count -= count;
    }

    // The symbol of the next code, or -1 for bits that are no code of the table. Needs fill().
    int decode(const ReducedJpegDecoder::HuffmanTable& table)
    {
        constexpr int lookup = ReducedJpegDecoder::HuffmanTable::LookupBits;
        const unsigned entry = table.fast[size_t(m_bits >> (64 - lookup))];
        if (entry != 0) {
            skip(int(entry >> 8));
            return int(entry & 0xFF);
        }
        const auto code16 = std::int32_t(m_bits >> 48);
        for (int length = lookup + 1; length <= 16; ++length) {
            const std::int32_t code = code16 >> (16 - length);
            if (code <= table.maxCode[size_t(length)]) {
                const std::int32_t index = code + table.valueOffset[size_t(length)];
                if (index < 0 || index >= table.valueCount)
                    return -1;
                skip(length);
                return table.values[size_t(index)];
            }
        }
        return -1;
    }

    // The next `size` bits (1 to 16) as a signed coefficient value. Needs fill().
    int receiveExtend(int size)
    {
        const auto raw = int(m_bits >> (64 - size));
        skip(size);
        // The value's top bit clear means a negative value: raw - (2^size - 1).
        return raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
    }

    // More bits were used than the data holds.
    bool overrun() const { return m_count < m_padding; }
    // The bits left of the data before the marker: at the end of a segment only the padding of its last
    // byte may be left.
    int dataBitsLeft() const { return m_count - m_padding; }
    // Where reading stopped: at a marker, or at the end of the data.
    const std::uint8_t* position() const { return m_next; }

    // After a segment: the next marker must be `marker`; the reader then starts on the data after it.
    bool takeMarker(std::uint8_t marker)
    {
        if (dataBitsLeft() >= 8 || m_next >= m_end || *m_next != 0xFF)
            return false;
        const std::uint8_t* p = m_next;
        while (p < m_end && *p == 0xFF)
            ++p;
        if (p >= m_end || *p != marker)
            return false;
        m_next = p + 1;
        m_bits = 0;
        m_count = 0;
        m_padding = 0;
        m_atMarker = false;
        return true;
    }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    std::uint64_t m_bits = 0; // the next bits from the top
    int m_count = 0;          // bits in m_bits
    int m_padding = 0;        // zero bits after the data, the last of m_count
    bool m_atMarker = false;
};

// Whole coefficients in one lookup where the code and the value's bits fit in FastAcBits bits.
void BuildFastAc(ReducedJpegDecoder::HuffmanTable& table)
{
    constexpr int lookup = ReducedJpegDecoder::HuffmanTable::LookupBits;
    constexpr int bits = ReducedJpegDecoder::HuffmanTable::FastAcBits;
    static_assert(bits >= lookup);
    for (int i = 0; i < (1 << bits); ++i) {
        std::int32_t entry = 0;
        const unsigned code = table.fast[size_t(i >> (bits - lookup))];
        if (code != 0) {
            const int length = int(code >> 8);
            const int run = int(code & 0xFF) >> 4;
            const int size = int(code & 0x0F);
            if (size == 0) {
                if (run == 0 || run == 15)
                    entry = run << 8 | length;
            } else if (length + size <= bits) {
                const int raw = (i >> (bits - length - size)) & ((1 << size) - 1);
                const int value = raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
                entry = std::int32_t(std::uint32_t(value) << 16) | run << 8 | (length + size);
            }
        }
        table.fastAc[size_t(i)] = entry;
    }
}

// Canonical Huffman decoding tables from a DHT table, with libjpeg's checks: no more than 256 symbols,
// codes that fit their lengths, DC symbols (value sizes) of at most 15 bits.
bool BuildTable(const JHUFF_TBL& source, bool dc, ReducedJpegDecoder::HuffmanTable& table)
{
    constexpr int lookup = ReducedJpegDecoder::HuffmanTable::LookupBits;
    static_assert(sizeof(source.bits) == sizeof(table.sourceCounts) &&
                  sizeof(source.huffval) == sizeof(table.sourceValues));
    if (table.built && std::memcmp(table.sourceCounts.data(), source.bits, sizeof(source.bits)) == 0 &&
        std::memcmp(table.sourceValues.data(), source.huffval, sizeof(source.huffval)) == 0)
        return true;
    table.built = false;
    table.fast.fill(0);
    std::int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = source.bits[length];
        // No code may be all ones, so the codes of a length must stay below 2^length.
        if (index + count > 256 || (count > 0 && code + count >= (1 << length)))
            return false;
        table.valueOffset[size_t(length)] = index - code;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t symbol = source.huffval[index + i];
            if (dc && symbol > 15)
                return false;
            table.values[size_t(index + i)] = symbol;
            if (length <= lookup) {
                const int shift = lookup - length;
                const int first = (code + i) << shift;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    table.fast[size_t(first + fill)] = std::uint16_t(length << 8 | symbol);
            }
        }
        index += count;
        code += count;
        table.maxCode[size_t(length)] = count > 0 ? code - 1 : -1;
        code <<= 1;
    }
    table.maxCode[17] = 0x7FFFFFFF;
    table.valueCount = index;
    if (!dc)
        BuildFastAc(table);
    std::memcpy(table.sourceCounts.data(), source.bits, sizeof(source.bits));
    std::memcpy(table.sourceValues.data(), source.huffval, sizeof(source.huffval));
    table.built = true;
    return true;
}

// The weight of 1D DCT basis function `u` in reduced output `i` of `outputs` per 8 samples: the mean of the
// basis function over the samples that output stands for, with the IDCT's scaling.
double MeanOfBasis(int u, int i, int outputs)
{
    const int span = 8 / outputs;
    const double scale = u == 0 ? 0.5 / std::sqrt(2.0) : 0.5;
    double sum = 0.0;
    for (int x = i * span; x < (i + 1) * span; ++x)
        sum += std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
    return scale * sum / span;
}

using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

// YCbCr to 8-bit RGB as JFIF defines it, four pixels at a time: `luma` before its level shift, chroma
// centred on 0, into 0xFFRRGGBB (QImage::Format_RGB32). `count` is a multiple of four.
void ConvertToPixels(const float* luma, const float* blue, const float* red, std::uint32_t* pixels, size_t count)
{
    const Floats4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    const Floats4 top{255.0f, 255.0f, 255.0f, 255.0f};
    const auto toByte = [&](Floats4 v) {
        v = v < zero ? zero : v;
        v = v > top ? top : v;
        return __builtin_convertvector(v + 0.5f, Ints4);
    };
    for (size_t i = 0; i < count; i += 4) {
        Floats4 y;
        Floats4 cb;
        Floats4 cr;
        std::memcpy(&y, luma + i, sizeof y);
        std::memcpy(&cb, blue + i, sizeof cb);
        std::memcpy(&cr, red + i, sizeof cr);
        y += 128.0f;
        const Ints4 r = toByte(y + 1.402f * cr);
        const Ints4 g = toByte(y - 0.344136f * cb - 0.714136f * cr);
        const Ints4 b = toByte(y + 1.772f * cb);
        const Ints4 argb = (r << 16) | (g << 8) | b | std::int32_t(0xFF000000u);
        std::memcpy(pixels + i, &argb, sizeof argb);
    }
}

} // namespace

struct ReducedJpegDecoder::Component
{
    int h = 1;
    int v = 1;
    const HuffmanTable* dc = nullptr;
    const HuffmanTable* ac = nullptr;
    int prediction = 0;
    // Per zigzag position, the dequantised contribution of a coefficient of 1 to each reduced output of
    // the block; kept while the quantisation table and the reduction stay the same.
    std::vector<float> weights;
    std::array<std::uint16_t, BlockSize> quantisation{};
    int outputsPerBlock = 0;
};

ReducedJpegDecoder::ReducedJpegDecoder() = default;
ReducedJpegDecoder::~ReducedJpegDecoder() = default;

bool ReducedJpegDecoder::prepareComponents(const jpeg_decompress_struct& header, int lumaOutputs, int chromaOutputs)
{
    const int count = header.num_components;
    m_components.resize(size_t(count));
    for (int c = 0; c < count; ++c) {
        const jpeg_component_info& info = header.comp_info[c];
        if (header.cur_comp_info[c] != &header.comp_info[c])
            return false;
        Component& component = m_components[size_t(c)];
        const int outputsPerBlock = c == 0 ? lumaOutputs : chromaOutputs;
        component.h = count == 1 ? 1 : info.h_samp_factor;
        component.v = count == 1 ? 1 : info.v_samp_factor;
        if (info.dc_tbl_no < 0 || info.dc_tbl_no > 3 || info.ac_tbl_no < 0 || info.ac_tbl_no > 3 ||
            info.quant_tbl_no < 0 || info.quant_tbl_no >= NUM_QUANT_TBLS)
            return false;
        const JHUFF_TBL* dc = header.dc_huff_tbl_ptrs[info.dc_tbl_no];
        const JHUFF_TBL* ac = header.ac_huff_tbl_ptrs[info.ac_tbl_no];
        const JQUANT_TBL* quantisation = header.quant_tbl_ptrs[info.quant_tbl_no];
        if (!dc || !ac || !quantisation)
            return false;
        if (!BuildTable(*dc, true, m_dcTables[size_t(info.dc_tbl_no)]) ||
            !BuildTable(*ac, false, m_acTables[size_t(info.ac_tbl_no)]))
            return false;
        component.dc = &m_dcTables[size_t(info.dc_tbl_no)];
        component.ac = &m_acTables[size_t(info.ac_tbl_no)];
        component.prediction = 0;
        if (component.outputsPerBlock != outputsPerBlock ||
            std::memcmp(component.quantisation.data(), quantisation->quantval, sizeof(component.quantisation)) != 0) {
            std::memcpy(component.quantisation.data(), quantisation->quantval, sizeof(component.quantisation));
            component.outputsPerBlock = outputsPerBlock;
            const int outputs = outputsPerBlock * outputsPerBlock;
            const int stride = 4 * ((outputs + 3) / 4); // see WeightStride
            component.weights.assign(size_t(BlockSize * stride), 0.0f);
            for (int k = 0; k < BlockSize; ++k) {
                const int natural = NaturalOrder[size_t(k)];
                const int row = natural / 8;
                const int column = natural % 8;
                for (int i = 0; i < outputsPerBlock; ++i)
                    for (int j = 0; j < outputsPerBlock; ++j)
                        component.weights[size_t(k * stride + i * outputsPerBlock + j)] =
                            float(double(quantisation->quantval[natural]) * MeanOfBasis(row, i, outputsPerBlock) *
                                  MeanOfBasis(column, j, outputsPerBlock));
            }
        }
    }
    return true;
}

ReducedJpegDecoder::Result ReducedJpegDecoder::decode(const jpeg_decompress_struct& header, int denominator,
                                                      RowSink& sink)
{
    if (header.progressive_mode || header.arith_code || header.data_precision != 8 || !header.src)
        return Result::Unsupported;
    if (header.comps_in_scan != header.num_components || header.Ss != 0 || header.Se != DCTSIZE2 - 1 ||
        header.Ah != 0 || header.Al != 0)
        return Result::Unsupported;
    if (header.num_components == 3) {
        if (header.jpeg_color_space != JCS_YCbCr)
            return Result::Unsupported;
        const jpeg_component_info* c = header.comp_info;
        const bool lumaSampling =
            c[0].h_samp_factor >= 1 && c[0].h_samp_factor <= 2 && c[0].v_samp_factor >= 1 && c[0].v_samp_factor <= 2;
        const bool chromaWhole =
            c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
        if (!lumaSampling || !chromaWhole)
            return Result::Unsupported;
    } else if (header.num_components != 1 || header.jpeg_color_space != JCS_GRAYSCALE) {
        return Result::Unsupported;
    }
    if (header.image_width == 0 || header.image_height == 0)
        return Result::Unsupported;
    // Chroma keeps its own resolution where the reduction allows, as libjpeg's scaled decoding does: a
    // 4:2:0 picture at 1/4 gets 4 x 4 chroma samples a block, not 2 x 2 spread over twice the pixels.
    const int h = header.num_components == 3 ? header.comp_info[0].h_samp_factor : 1;
    const bool chromaUpscaled = header.num_components == 3 && h == header.comp_info[0].v_samp_factor && h == 2;
    switch (denominator) {
    case 2:
        return chromaUpscaled ? decodeScan<4, 8>(header, sink) : decodeScan<4, 4>(header, sink);
    case 4:
        return chromaUpscaled ? decodeScan<2, 4>(header, sink) : decodeScan<2, 2>(header, sink);
    case 8:
        return chromaUpscaled ? decodeScan<1, 2>(header, sink) : decodeScan<1, 1>(header, sink);
    default:
        return Result::Unsupported;
    }
}

namespace {

// The reduced outputs of one block, K x K in rows of K, in groups of four (one group of which only the
// first counts for K = 1).
template <int K>
struct BlockOutputs
{
    static constexpr int Groups = (K * K + 3) / 4;
    std::array<Floats4, Groups> groups;

    void set(float value, const float* weights)
    {
        for (int g = 0; g < Groups; ++g) {
            Floats4 w;
            std::memcpy(&w, weights + 4 * g, sizeof w);
            groups[size_t(g)] = value * w;
        }
    }
    void add(float value, const float* weights)
    {
        for (int g = 0; g < Groups; ++g) {
            Floats4 w;
            std::memcpy(&w, weights + 4 * g, sizeof w);
            groups[size_t(g)] += value * w;
        }
    }
    float operator[](int i) const { return groups[size_t(i / 4)][i % 4]; }
    // The K x K outputs into a plane of floats with rows `stride` apart.
    void storeInto(float* plane, int stride) const
    {
        if constexpr (K == 1) {
            plane[0] = groups[0][0];
        } else if constexpr (K == 2) {
            plane[0] = groups[0][0];
            plane[1] = groups[0][1];
            plane[stride] = groups[0][2];
            plane[stride + 1] = groups[0][3];
        } else {
            for (int g = 0; g < Groups; ++g)
                std::memcpy(plane + (4 * g / K) * stride + (4 * g) % K, &groups[size_t(g)], sizeof(Floats4));
        }
    }
};

// Up to four groups of outputs, held in named variables so that the compiler keeps them in registers
// (it leaves an array of vectors in memory); more groups stay in a BlockOutputs.
template <int K, bool Registers = (BlockOutputs<K>::Groups <= 4)>
struct Accumulator
{
    BlockOutputs<K> outputs;
    void set(float value, const float* weights) { outputs.set(value, weights); }
    void add(float value, const float* weights) { outputs.add(value, weights); }
    void storeTo(BlockOutputs<K>& result) const { result = outputs; }
};

template <int K>
struct Accumulator<K, true>
{
    static constexpr int Groups = BlockOutputs<K>::Groups;
    Floats4 a0{}, a1{}, a2{}, a3{};

    static Floats4 Load(const float* weights)
    {
        Floats4 w;
        std::memcpy(&w, weights, sizeof w);
        return w;
    }
    void set(float value, const float* weights)
    {
        a0 = value * Load(weights);
        if constexpr (Groups > 1) {
            a1 = value * Load(weights + 4);
            a2 = value * Load(weights + 8);
            a3 = value * Load(weights + 12);
        }
    }
    void add(float value, const float* weights)
    {
        a0 += value * Load(weights);
        if constexpr (Groups > 1) {
            a1 += value * Load(weights + 4);
            a2 += value * Load(weights + 8);
            a3 += value * Load(weights + 12);
        }
    }
    void storeTo(BlockOutputs<K>& result) const
    {
        result.groups[0] = a0;
        if constexpr (Groups > 1) {
            result.groups[1] = a1;
            result.groups[2] = a2;
            result.groups[3] = a3;
        }
    }
};
static_assert(BlockOutputs<4>::Groups == 4 && BlockOutputs<2>::Groups == 1 && BlockOutputs<1>::Groups == 1);

// Weights are stored per zigzag position in groups of four floats.
template <int K>
constexpr int WeightStride = 4 * BlockOutputs<K>::Groups;

// One block: its DC and AC coefficients read, and the reduced outputs formed from them as they come.
// False for data that is no valid block.
template <int K>
bool DecodeBlock(BitReader& bits, const ReducedJpegDecoder::HuffmanTable& dc,
                 const ReducedJpegDecoder::HuffmanTable& ac, int& prediction, const float* weights,
                 BlockOutputs<K>& result)
{
    Accumulator<K> outputs;
    constexpr int stride = WeightStride<K>;
    bits.fill();
    const int size = bits.decode(dc);
    if (size < 0)
        return false;
    const int difference = size > 0 ? bits.receiveExtend(size) : 0;
    const int value = prediction + difference;
    if (value > MaxDcValue || value < -MaxDcValue)
        return false;
    prediction = value;
    outputs.set(float(value), weights);
    for (int k = 1; k < BlockSize;) {
        bits.fill();
        const std::int32_t fast = bits.peekAc(ac);
        int run = 0;
        int coefficient = 0;
        if (fast != 0) {
            bits.skip(fast & 0xFF);
            run = (fast >> 8) & 0xFF;
            coefficient = fast >> 16;
            if (coefficient == 0) {
                if (run == 0)
                    break; // end of block
                k += 16;   // sixteen zeros
                continue;
            }
        } else {
            const int symbol = bits.decode(ac);
            if (symbol < 0)
                return false;
            run = symbol >> 4;
            const int bitCount = symbol & 15;
            if (bitCount == 0) {
                if (run != 15)
                    break;
                k += 16;
                continue;
            }
            coefficient = bits.receiveExtend(bitCount);
        }
        k += run;
        if (k >= BlockSize)
            return false;
        if constexpr (K > 1)
            outputs.add(float(coefficient), weights + k * stride);
        ++k;
    }
    outputs.storeTo(result);
    return true;
}

} // namespace

// The scan's loop is built twice: for any x86-64 processor, and with BMI2, whose shifts by a register
// (shlx, shrx) shorten the bit reader's chain of dependent steps, the chain that bounds the decoding. Each
// entry point takes the whole loop in (flatten), so that the helpers it calls are built for its processor.
struct ReducedJpegDecoder::Scan
{
    template <int K, int KC>
    static Result Blocks(ReducedJpegDecoder& d, const jpeg_decompress_struct& header, RowSink& sink);

    template <int K, int KC>
    [[gnu::flatten]] static Result Portable(ReducedJpegDecoder& d, const jpeg_decompress_struct& header, RowSink& sink)
    {
        return Blocks<K, KC>(d, header, sink);
    }
#if defined(__x86_64__)
    template <int K, int KC>
    [[gnu::flatten, gnu::target("bmi2")]] static Result WithBmi2(ReducedJpegDecoder& d,
                                                                 const jpeg_decompress_struct& header, RowSink& sink)
    {
        return Blocks<K, KC>(d, header, sink);
    }
#endif
};

bool ReducedJpegDecoder::FasterCodeAvailable()
{
#if defined(__x86_64__)
    static const bool bmi2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("bmi2") != 0;
    }();
    return bmi2;
#else
    return false;
#endif
}

template <int K, int KC>
ReducedJpegDecoder::Result ReducedJpegDecoder::decodeScan(const jpeg_decompress_struct& header, RowSink& sink)
{
    if (!prepareComponents(header, K, KC))
        return Result::Unsupported;
#if defined(__x86_64__)
    if (m_machineCode == MachineCode::Fastest && FasterCodeAvailable())
        return Scan::WithBmi2<K, KC>(*this, header, sink);
#endif
    return Scan::Portable<K, KC>(*this, header, sink);
}

template <int K, int KC>
ReducedJpegDecoder::Result ReducedJpegDecoder::Scan::Blocks(ReducedJpegDecoder& d, const jpeg_decompress_struct& header,
                                                            RowSink& sink)
{
    const bool colour = d.m_components.size() == 3;
    const int hMax = d.m_components[0].h;
    const int vMax = d.m_components[0].v;
    const int width = int(header.image_width);
    const int height = int(header.image_height);
    const int mcuColumns = (width + 8 * hMax - 1) / (8 * hMax);
    const int mcuRows = (height + 8 * vMax - 1) / (8 * vMax);
    const int outputHeight = (height * K + 7) / 8;
    const int mcuWidth = hMax * K;
    const int bandHeight = vMax * K;
    // Rows of whole groups of four pixels, for the colour conversion.
    const int bandWidth = (mcuColumns * mcuWidth + 3) / 4 * 4;
    const size_t bandSize = size_t(bandWidth) * size_t(bandHeight);
    d.m_luma.assign(bandSize, 0.0f);
    d.m_blue.assign(bandSize, 0.0f); // a grey picture keeps its chroma at 0
    d.m_red.assign(bandSize, 0.0f);
    d.m_band.resize(bandSize);

    const std::uint8_t* data = header.src->next_input_byte;
    BitReader bits(data, data + header.src->bytes_in_buffer);
    const int restartInterval = int(header.restart_interval);
    int untilRestart = restartInterval;
    int restartNumber = 0;

    // Chroma with a sample per pixel goes straight into the band; otherwise each sample covers the pixels
    // nearest to it.
    const bool chromaPerPixel = KC == mcuWidth && KC == bandHeight;
    std::array<std::uint8_t, 4 * K * K> chromaIndex{};
    for (int row = 0; row < bandHeight; ++row)
        for (int x = 0; x < mcuWidth; ++x)
            chromaIndex[size_t(row * mcuWidth + x)] = std::uint8_t((row * KC / bandHeight) * KC + x * KC / mcuWidth);
    BlockOutputs<K> luma{};
    BlockOutputs<KC> blue{};
    BlockOutputs<KC> red{};

    for (int mcuRow = 0; mcuRow < mcuRows; ++mcuRow) {
        for (int mcuColumn = 0; mcuColumn < mcuColumns; ++mcuColumn) {
            if (restartInterval > 0) {
                if (untilRestart == 0) {
                    if (!bits.takeMarker(std::uint8_t(JPEG_RST0 + restartNumber)))
                        return Result::Damaged;
                    restartNumber = (restartNumber + 1) & 7;
                    untilRestart = restartInterval;
                    for (Component& component : d.m_components)
                        component.prediction = 0;
                }
                --untilRestart;
            }
            const int left = mcuColumn * mcuWidth;
            Component& y = d.m_components[0];
            for (int by = 0; by < vMax; ++by) {
                for (int bx = 0; bx < hMax; ++bx) {
                    if (!DecodeBlock<K>(bits, *y.dc, *y.ac, y.prediction, y.weights.data(), luma))
                        return Result::Damaged;
                    luma.storeInto(d.m_luma.data() + by * K * bandWidth + left + bx * K, bandWidth);
                }
            }
            if (colour) {
                Component& cb = d.m_components[1];
                Component& cr = d.m_components[2];
                if (!DecodeBlock<KC>(bits, *cb.dc, *cb.ac, cb.prediction, cb.weights.data(), blue) ||
                    !DecodeBlock<KC>(bits, *cr.dc, *cr.ac, cr.prediction, cr.weights.data(), red))
                    return Result::Damaged;
                if (chromaPerPixel) {
                    blue.storeInto(d.m_blue.data() + left, bandWidth);
                    red.storeInto(d.m_red.data() + left, bandWidth);
                } else {
                    for (int row = 0; row < bandHeight; ++row) {
                        for (int x = 0; x < mcuWidth; ++x) {
                            const int at = chromaIndex[size_t(row * mcuWidth + x)];
                            d.m_blue[size_t(row * bandWidth + left + x)] = blue[at];
                            d.m_red[size_t(row * bandWidth + left + x)] = red[at];
                        }
                    }
                }
            }
            if (bits.overrun())
                return Result::Damaged;
        }
        ConvertToPixels(d.m_luma.data(), d.m_blue.data(), d.m_red.data(), d.m_band.data(), bandSize);
        for (int row = 0; row < bandHeight; ++row) {
            const int outputRow = mcuRow * bandHeight + row;
            if (outputRow < outputHeight)
                sink.takeRow(outputRow, d.m_band.data() + size_t(row) * size_t(bandWidth));
        }
    }
    return bits.takeMarker(std::uint8_t(JPEG_EOI)) ? Result::Decoded : Result::Damaged;
}
