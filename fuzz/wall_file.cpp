// A camera wall file as the wall reads it: a versioned JSON document whose every count, size, camera and
// text is bounded. What is read is written back and read again, which must give the same document.
#include "fuzz/FuzzSupport.h"
#include "wall/WallDocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const std::optional<WallDocument> wall =
        WallDocument::FromJson(Fuzz::Bytes(data, size).toByteArray(), QStringLiteral("fuzz.vwall"), &error);
    if (!wall) {
        Fuzz::Keep(error);
        return 0;
    }
    const QByteArray written = wall->toJson();
    const std::optional<WallDocument> again = WallDocument::FromJson(written, QStringLiteral("again.vwall"), &error);
    // A wall the reader took must survive its own writer.
    if (!again || again->toJson() != written)
        std::abort();
    return 0;
}
