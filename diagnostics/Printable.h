#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Diagnostics {

// Text from outside (a unit, a peer, a file) as it may appear inside one log line: control characters
// and line separators become escapes (\n, \r, \t, \xNN, \uNNNN) and a backslash is doubled, so such text
// can never start a line of its own; text longer than `limit` characters is cut and says how much was left
// out.
inline constexpr qsizetype PrintableLimit = 512;
QString Printable(QStringView text, qsizetype limit = PrintableLimit);
// Bytes read as Latin-1, the way the wire's texts are read.
QString Printable(QByteArrayView text, qsizetype limit = PrintableLimit);

} // namespace Diagnostics
