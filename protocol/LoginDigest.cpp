/*
 * Computes the unit's login digests with an MD5 whose four starting state words have some bytes
 * replaced by six key bytes, giving 32 lower-case hexadecimal digits. ParseKey turns the key text
 * into bytes, and KeyedDigest seeds a fresh Md5 with them, hashes the text and hex-encodes the
 * result. EncodePassword hashes either the password alone or the upper-cased user name and
 * password, depending on the unit's version. A challenge response hashes the challenge as eight
 * upper-case hex digits followed by the upper-cased encoded password. Each KeyedDigest call builds
 * its own Md5, so calls share no state.
 */
#include "protocol/LoginDigest.h"

#include "diagnostics/DebugLog.h"

#include <cstring>

namespace LoginDigest {

namespace {

// RFC 1321 MD5 over a caller-chosen initial state. No library lets the initial state be set, which the
// unit's keyed variant needs.
class Md5
{
public:
    explicit Md5(const std::array<quint32, 4>& initialState) : m_state(initialState) {}

    // Whole 64-byte blocks are hashed straight from the input; a partial tail waits in m_block.
    // For example, with 60 bytes buffered and 10 arriving, 4 complete the block, it is
    // transformed, and the other 6 start the next block.
    void update(QByteArrayView bytes)
    {
        const auto* data = reinterpret_cast<const quint8*>(bytes.data());
        qsizetype remaining = bytes.size();
        // The offset into the pending block comes from the count before this call's bytes are
        // added to it.
        std::size_t used = std::size_t(m_byteCount % 64);
        m_byteCount += quint64(remaining);
        if (used != 0) {
            const std::size_t take = std::min<std::size_t>(64 - used, std::size_t(remaining));
            std::memcpy(m_block.data() + used, data, take);
            data += take;
            remaining -= qsizetype(take);
            used += take;
            if (used < 64)
                return;
            transform(m_block.data());
        }
        for (; remaining >= 64; remaining -= 64, data += 64)
            transform(data);
        if (remaining > 0)
            std::memcpy(m_block.data(), data, std::size_t(remaining));
    }

    // The bit count is taken before padding because the two update calls below also add the
    // padding and length bytes to m_byteCount.
    std::array<quint8, 16> finish()
    {
        const quint64 bitCount = m_byteCount * 8;
        static constexpr quint8 padding[64] = {0x80};
        const std::size_t used = std::size_t(m_byteCount % 64);
        // Padding makes the length 56 modulo 64, leaving room for the 8 length bytes. With 60
        // bytes pending it adds 60 bytes, so 120 bytes are followed by 8, ending on a 128-byte
        // boundary.
        const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
        update(QByteArrayView(reinterpret_cast<const char*>(padding), qsizetype(padLength)));
        quint8 lengthBytes[8];
        // The bit count is appended least significant byte first.
        for (int i = 0; i < 8; ++i)
            lengthBytes[i] = quint8(bitCount >> (8 * i));
        update(QByteArrayView(reinterpret_cast<const char*>(lengthBytes), 8));

        std::array<quint8, 16> digest{};
        // Each state word is written to the digest low byte first.
        for (std::size_t word = 0; word < 4; ++word)
            for (std::size_t i = 0; i < 4; ++i)
                digest[word * 4 + i] = quint8(m_state[word] >> (8 * i));
        return digest;
    }

private:
    static quint32 rotateLeft(quint32 value, int bits) { return (value << bits) | (value >> (32 - bits)); }

    void transform(const quint8* block)
    {
        static constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
        static constexpr quint32 sines[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

        quint32 words[16];
        // Block bytes are read as little-endian 32-bit words.
        for (int i = 0; i < 16; ++i)
            words[i] = quint32(block[4 * i]) | (quint32(block[4 * i + 1]) << 8) | (quint32(block[4 * i + 2]) << 16) |
                       (quint32(block[4 * i + 3]) << 24);

        quint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        // There are four rounds of 16 steps. Each round has its own mixing function and its own
        // order for picking message words.
        for (int step = 0; step < 64; ++step) {
            const int round = step / 16;
            quint32 f = 0;
            int index = 0;
            switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                index = step;
                break;
            case 1:
                f = (d & b) | (~d & c);
                index = (5 * step + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                index = (3 * step + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                index = (7 * step) % 16;
                break;
            }
            const quint32 rotated = rotateLeft(a + f + sines[step] + words[index], shifts[round][step % 4]);
            a = d;
            d = c;
            c = b;
            b = b + rotated;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }

    std::array<quint32, 4> m_state;
    std::array<quint8, 64> m_block{};
    quint64 m_byteCount = 0;
};

// Follows the unit's arithmetic rather than checking the digit: 'A' (65) gives 10 and '7' (55)
// gives 7, while any other character gives a value that may be negative, such as -48 for NUL.
int DigitValue(char digit)
{
    const int code = quint8(digit);
    return digit > '9' ? code - 55 : code - 48;
}

bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The unit folds case byte by byte in the C locale: only a-z change.
QByteArray AsciiUpper(QByteArrayView text)
{
    QByteArray upper = text.toByteArray();
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

QByteArray HexLower(const std::array<quint8, 16>& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QByteArray text(32, Qt::Uninitialized);
    for (std::size_t i = 0; i < digest.size(); ++i) {
        text[qsizetype(2 * i)] = digits[digest[i] >> 4];
        text[qsizetype(2 * i + 1)] = digits[digest[i] & 0xF];
    }
    return text;
}

} // namespace

KeyBytes ParseKey(QByteArrayView keyText)
{
    // A key of the wrong length, or one with a non-digit, still yields six bytes; it is only
    // logged.
    bool wellFormed = keyText.size() == KeyTextDigits;
    KeyBytes key{};
    for (qsizetype i = 0; i < KeyTextDigits; i += 2) {
        // Digits beyond a short text are valued as NUL. A missing pair gives 16 * -48 - 48 = -816,
        // and the quint8 cast keeps its low 8 bits, 208.
        const char high = i < keyText.size() ? keyText[i] : '\0';
        const char low = i + 1 < keyText.size() ? keyText[i + 1] : '\0';
        wellFormed = wellFormed && IsUpperHexDigit(high) && IsUpperHexDigit(low);
        key[std::size_t(i / 2)] = quint8(16 * DigitValue(high) + DigitValue(low));
    }
    if (!wellFormed)
        WriteDebugLine(Diagnostics::BoundsCheck,
                       QStringLiteral("LoginDigest: key text is not 12 upper-case hexadecimal digits (%1 characters)")
                           .arg(keyText.size()));
    return key;
}

// The fixed bytes here are the parts of the standard initial words that the key does not replace.
// For example, key[1] takes the second most significant byte of word 0.
QByteArray KeyedDigest(QByteArrayView text, const KeyBytes& key)
{
    // Bytes of the RFC 1321 initial words replaced by key bytes, per word from the most significant byte.
    const std::array<quint32, 4> state = {
        0x67000001u | (quint32(key[1]) << 16) | (quint32(key[4]) << 8),
        0xEFCDAB00u | quint32(key[5]),
        0x00BA00FEu | (quint32(key[2]) << 24) | (quint32(key[0]) << 8),
        0x10005476u | (quint32(key[3]) << 16),
    };
    Md5 md5(state);
    md5.update(text);
    return HexLower(md5.finish());
}

QByteArray KeyedDigest(QByteArrayView text, QByteArrayView keyText)
{
    return KeyedDigest(text, ParseKey(keyText));
}

namespace {

QByteArray EncodeWithKey(QByteArrayView user, QByteArrayView password, const KeyBytes& key, quint32 unitVersion)
{
    // Units at or past UserNameInHashVersion hash the upper-cased user name followed by the
    // upper-cased password; older units hash the password alone, as typed.
    if (unitVersion >= UserNameInHashVersion)
        return KeyedDigest(AsciiUpper(user) + AsciiUpper(password), key);
    return KeyedDigest(password, key);
}

} // namespace

QByteArray EncodePassword(QByteArrayView user, QByteArrayView password, QByteArrayView keyText, quint32 unitVersion)
{
    return EncodeWithKey(user, password, ParseKey(keyText), unitVersion);
}

QByteArray MakeDigestResponse(QByteArrayView user, QByteArrayView password, quint32 challenge, QByteArrayView keyText,
                              quint32 unitVersion)
{
    const KeyBytes key = ParseKey(keyText);
    const QByteArray encoded = EncodeWithKey(user, password, key, unitVersion);
    // QByteArray::number gives lower-case digits, so the text is upper-cased and then left-padded
    // with zeros; 0x1A2B becomes "00001A2B".
    const QByteArray challengeText = QByteArray::number(challenge, 16).toUpper().rightJustified(8, '0');
    // The encoded password is lower-case hex, so upper-casing it changes only its letters a-f.
    return KeyedDigest(challengeText + AsciiUpper(encoded), key);
}

// This gives the same result as MakeDigestResponse when encodedPassword came from EncodePassword
// with the same key text and unit version.
QByteArray MakeDigestResponseFromEncoded(QByteArrayView encodedPassword, quint32 challenge, QByteArrayView keyText)
{
    const QByteArray challengeText = QByteArray::number(challenge, 16).toUpper().rightJustified(8, '0');
    return KeyedDigest(challengeText + AsciiUpper(encodedPassword), ParseKey(keyText));
}

} // namespace LoginDigest
