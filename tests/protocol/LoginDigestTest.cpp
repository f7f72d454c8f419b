#include "protocol/LoginDigest.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace LoginDigest;

namespace {

// The key whose six bytes are the very bytes of the RFC 1321 initial words that a key replaces:
// k0 = 0xDC (C), k1 = 0x45 (A), k2 = 0x98 (C), k3 = 0x32 (D), k4 = 0x23 (A), k5 = 0x89 (B).
const QByteArray PlainMd5Key = "DC4598322389";
const QByteArray UnitKey = "0123456789AB";

QByteArray PlainMd5(QByteArrayView text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

bool IsLowerHex32(const QByteArray& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

TEST(LoginDigest, StandardKeyGivesRfc1321TestVectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors)
        EXPECT_EQ(KeyedDigest(QByteArrayView(text), PlainMd5Key), QByteArray(digest)) << text;
}

TEST(LoginDigest, StandardKeyMatchesMd5AcrossBlockBoundaries)
{
    // Padding and length encoding change at 55/56 and 63/64/65 bytes; long inputs cover several blocks.
    QByteArray text;
    for (int length = 0; length <= 200; ++length) {
        EXPECT_EQ(KeyedDigest(text, PlainMd5Key), PlainMd5(text)) << length;
        text.append(char(length * 37 + 11));
    }
}

TEST(LoginDigest, KeyAltersTheDigest)
{
    const QByteArray a = KeyedDigest("password", QByteArrayView("0123456789AB"));
    const QByteArray b = KeyedDigest("password", QByteArrayView("0123456789AC"));
    EXPECT_NE(a, b);
    EXPECT_NE(a, PlainMd5("password"));
    // Every one of the six key bytes takes part.
    for (int digit = 0; digit < 12; ++digit) {
        QByteArray key = PlainMd5Key;
        key[digit] = key[digit] == 'F' ? 'E' : 'F';
        EXPECT_NE(KeyedDigest("abc", key), PlainMd5("abc")) << digit;
    }
    EXPECT_NE(EncodePassword("user", "secret", "AAAAAAAAAAAA", 0x104001),
              EncodePassword("user", "secret", "BBBBBBBBBBBB", 0x104001));
}

TEST(LoginDigest, KeyParsing)
{
    EXPECT_EQ(ParseKey("A00A00000000")[0], 160);
    EXPECT_EQ(ParseKey("A00A00000000")[1], 10);
    EXPECT_EQ(ParseKey("DC4598322389"), (KeyBytes{0xDC, 0x45, 0x98, 0x32, 0x23, 0x89}));
    EXPECT_EQ(ParseKey("FFFFFFFFFFFF"), (KeyBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(LoginDigest, ShortOrOddKeysAreValuedWithoutReadingPastTheText)
{
    // A missing digit counts as the terminating NUL would on the unit: (0 - 48) & 0xFF pieces.
    const quint8 nulPair = quint8(16 * -48 + -48);
    EXPECT_EQ(ParseKey(""), (KeyBytes{nulPair, nulPair, nulPair, nulPair, nulPair, nulPair}));
    EXPECT_EQ(ParseKey("A0"), (KeyBytes{160, nulPair, nulPair, nulPair, nulPair, nulPair}));
    EXPECT_EQ(ParseKey("A"), (KeyBytes{quint8(16 * 10 - 48), nulPair, nulPair, nulPair, nulPair, nulPair}));
    // A key text cut out of a longer buffer is never read past its end.
    const QByteArray buffer = "0123456789ABCDEF";
    EXPECT_EQ(ParseKey(QByteArrayView(buffer).first(4)), ParseKey(QByteArray("0123")));
    // Lower case is valued by the unit's rule ('a' is 97 - 55 = 42), not as hexadecimal.
    EXPECT_EQ(ParseKey("a00000000000")[0], quint8(16 * 42));
    // Extra characters beyond twelve do not enter the key.
    EXPECT_EQ(ParseKey("0123456789ABXYZ"), ParseKey("0123456789AB"));
}

TEST(LoginDigest, EncodePasswordVersionThreshold)
{
    // Up to 0x104000 only the password as typed is hashed.
    EXPECT_EQ(EncodePassword("Alice", "Secret", UnitKey, 0x104000), KeyedDigest("Secret", UnitKey));
    EXPECT_EQ(EncodePassword("Bob", "Secret", UnitKey, 0), KeyedDigest("Secret", UnitKey));
    EXPECT_NE(EncodePassword("Alice", "Secret", UnitKey, 0x104000),
              EncodePassword("Alice", "secret", UnitKey, 0x104000));

    // From 0x104001 the upper-cased user name and password, without separator.
    EXPECT_EQ(EncodePassword("Alice", "Secret", UnitKey, 0x104001), KeyedDigest("ALICESECRET", UnitKey));
    EXPECT_EQ(EncodePassword("alice", "secret", UnitKey, 0x104001),
              EncodePassword("ALICE", "SeCrEt", UnitKey, 0x104001));
    EXPECT_NE(EncodePassword("alice", "secret", UnitKey, 0x104001), EncodePassword("bob", "secret", UnitKey, 0x104001));
    EXPECT_EQ(EncodePassword("Alice", "Secret", UnitKey, 0x300000), KeyedDigest("ALICESECRET", UnitKey));
    // Empty texts are hashed too.
    EXPECT_EQ(EncodePassword("", "", UnitKey, 0x104001), KeyedDigest("", UnitKey));
}

TEST(LoginDigest, DigestResponseComposition)
{
    struct Case
    {
        quint32 challenge;
        const char* challengeText;
        quint32 version;
    };
    const Case cases[] = {
        {255, "000000FF", 0x104001},
        {0, "00000000", 0x104001},
        {0xDEADBEEF, "DEADBEEF", 0x104000},
        {0x0ABCDEF1, "0ABCDEF1", 0},
    };
    for (const Case& c : cases) {
        const QByteArray h1 = EncodePassword("Operator", "pw", UnitKey, c.version);
        const QByteArray second = QByteArray(c.challengeText) + h1.toUpper();
        ASSERT_EQ(second.size(), 40);
        const QByteArray response = MakeDigestResponse("Operator", "pw", c.challenge, UnitKey, c.version);
        EXPECT_EQ(response, KeyedDigest(second, UnitKey)) << c.challengeText;
        EXPECT_TRUE(IsLowerHex32(response)) << response.constData();
    }
    EXPECT_NE(MakeDigestResponse("Operator", "pw", 1, UnitKey, 0x104001),
              MakeDigestResponse("Operator", "pw", 2, UnitKey, 0x104001));
    // Response with the plain MD5 key is checkable against an independent MD5.
    const QByteArray h1 = PlainMd5("OPERATORPW");
    EXPECT_EQ(MakeDigestResponse("operator", "pw", 255, PlainMd5Key, 0x104001), PlainMd5("000000FF" + h1.toUpper()));
}

TEST(LoginDigest, OutputIsAlways32LowerCaseDigits)
{
    for (const char* key : {"0123456789AB", "FFFFFFFFFFFF", "", "zz"}) {
        EXPECT_TRUE(IsLowerHex32(KeyedDigest("text", QByteArrayView(key))));
        EXPECT_TRUE(IsLowerHex32(EncodePassword("u", "p", QByteArrayView(key), 0x104001)));
        EXPECT_TRUE(IsLowerHex32(MakeDigestResponse("u", "p", 0xFFFFFFFF, QByteArrayView(key), 0)));
    }
}
