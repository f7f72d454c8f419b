#include "platform/SecretMemory.h"

#include <cstring>

namespace SecretMemory {

void WipeBytes(void* data, size_t len)
{
    if (data && len > 0)
        ::explicit_bzero(data, len);
}

void Wipe(QByteArray& secret)
{
    // A null d-pointer means static or raw data that this object does not own.
    if (secret.data_ptr().isMutable())
        WipeBytes(const_cast<char*>(secret.constData()), size_t(secret.size()));
    secret.clear();
}

void Wipe(QString& secret)
{
    if (secret.data_ptr().isMutable())
        WipeBytes(const_cast<QChar*>(secret.constData()), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

} // namespace SecretMemory
