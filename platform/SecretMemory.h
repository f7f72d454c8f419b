#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a clear password where it lies, so that no copy of it lingers in freed memory or in a core
// file. The storage is overwritten in place, without detaching: every implicitly shared copy of the same
// text is wiped with it, which is the point. Texts in read-only storage (literals, raw data) are left
// alone; the variable is empty afterwards.
namespace SecretMemory {

void Wipe(QByteArray& secret);
void Wipe(QString& secret);
// Overwrites len bytes in a way the compiler may not leave out.
void WipeBytes(void* data, size_t len);

} // namespace SecretMemory
