// A connection file (.qxv), as dropped on the window or named on the command line.
#include "fuzz/FuzzSupport.h"
#include "session/ConnectionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConnectionFile file = ConnectionFile::Parse(Fuzz::Bytes(data, size));
    Fuzz::Keep(file.status());
    if (file.isRead())
        Fuzz::Keep(file.request());
    return 0;
}
