// What a unit reads from a viewer's request: every request reader, the trace's decoding of the message,
// and an MCI command line carried out on a unit's state.
#include "fuzz/FuzzSupport.h"
#include "protocol/TraceDecoder.h"
#include "unit/MciCommands.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UnitOptions options;
    static UnitState state(options, 0);
    const QByteArrayView bytes = Fuzz::Bytes(data, size);
    const Wire::MessageView view(bytes, Wire::ByteOrder::Wire);
    Fuzz::ReadAsEveryRequest(view);
    Fuzz::Keep(TraceDecoder::Decode(bytes));
    Fuzz::Keep(MciCommands::Execute(state, bytes.toByteArray()));
    return 0;
}
