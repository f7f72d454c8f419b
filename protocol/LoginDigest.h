#pragma once

#include <QByteArray>
#include <QtGlobal>

// The login digest: MD5 whose initial state is altered by a six-byte unit key, the encoded password and
// the challenge response. Results are 32 lower-case hexadecimal digits.
namespace LoginDigest {

inline constexpr quint32 UserNameInHashVersion = 0x104001;

QByteArray KeyedDigest(QByteArrayView text, QByteArrayView keyText);
QByteArray EncodePassword(QByteArrayView user, QByteArrayView password, QByteArrayView keyText, quint32 unitVersion);
QByteArray MakeDigestResponse(QByteArrayView user, QByteArrayView password, quint32 challenge, QByteArrayView keyText,
                              quint32 unitVersion);

} // namespace LoginDigest
