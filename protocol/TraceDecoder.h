#pragma once

#include <QByteArrayView>
#include <QJsonObject>

// Decodes one message (wire order) field by field for the simulated unit's trace: the header words, the
// message's name and its body fields by their names. It lives with the message catalogue so that the wire
// offsets it names stay in one folder. Image messages show the information block of their record, not
// the picture. Bytes that are no message (short, wrong magic) are described as such. Login answers and
// encoded passwords are never written out: such a field reads "redacted" (empty when it was empty).
namespace TraceDecoder {

QJsonObject Decode(QByteArrayView wire);
QString MessageName(quint32 type);

} // namespace TraceDecoder
