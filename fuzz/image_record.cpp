// An image record as a unit sends it: its fixed fields and its blocks (information, audio, POS text)
// searched as the viewer searches them, and the information block read as the trace and tests read it.
#include "fuzz/FuzzSupport.h"
#include "protocol/ImageRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView record = Fuzz::Bytes(data, size);
    Fuzz::SearchImageRecord(record);
    Fuzz::Keep(ImageRecord::ReadInfoBlock(record));
    return 0;
}
