#pragma once

#include "protocol/Versions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <array>

// The login digest: MD5 whose initial state is altered by a six-byte unit key, the encoded password and
// the challenge response. Results are 32 lower-case hexadecimal digits. Texts are hashed as the bytes
// given; the functions are pure and may be called from any thread.
namespace LoginDigest {

// Units from this version on hash the upper-cased user name and password; older ones the password as
// typed.
inline constexpr quint32 UserNameInHashVersion = Versions::FirstReportedVersion;
inline constexpr qsizetype KeyTextDigits = 12;

using KeyBytes = std::array<quint8, 6>;

// Twelve upper-case hexadecimal digits, one byte per digit pair, first digit the high nibble. Any other
// character is valued as the unit values it (code minus 55 above '9', else code minus 48, low 8 bits
// kept), and digits missing from a short key are valued as the NUL that ends the text on the unit, so
// a short or odd key gives the same bytes on both sides without reading past the text. A key that is not
// 12 upper-case digits is logged.
KeyBytes ParseKey(QByteArrayView keyText);

QByteArray KeyedDigest(QByteArrayView text, QByteArrayView keyText);
QByteArray KeyedDigest(QByteArrayView text, const KeyBytes& key);
QByteArray EncodePassword(QByteArrayView user, QByteArrayView password, QByteArrayView keyText, quint32 unitVersion);
// The same response from the encoded password (EncodePassword with the same key and version): what a
// second channel of a session answers with, as the session keeps no password as typed.
QByteArray MakeDigestResponseFromEncoded(QByteArrayView encodedPassword, quint32 challenge, QByteArrayView keyText);
QByteArray MakeDigestResponse(QByteArrayView user, QByteArrayView password, quint32 challenge, QByteArrayView keyText,
                              quint32 unitVersion);

} // namespace LoginDigest
