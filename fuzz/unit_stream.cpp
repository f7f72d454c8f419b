// A unit's TCP connections (video channel and control channel): the stream cut into messages in wire
// order, each read by the reader of its type and decoded for the trace; an MCI command is carried out on a
// unit's state.
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/StatusMessages.h"
#include "protocol/TraceDecoder.h"
#include "unit/MciCommands.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

namespace {

UnitState& State()
{
    static UnitOptions options;
    static UnitState state(options, 0);
    return state;
}

void Handle(quint32 type, const Wire::MessageView& message)
{
    Fuzz::ReadAsItsType(message);
    Fuzz::Keep(TraceDecoder::Decode(message.bytes()));
    if (type == TypeNumber(MessageType::MCICommand))
        Fuzz::Keep(MciCommands::Execute(State(), Messages::ReadMCICommand(message).commandLine));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::StreamTarget target({.logPrefix = QStringLiteral("vidora-unit"),
                                      .overrunLine = QStringLiteral("vidora-unit: Overrun"),
                                      .acceptedTypes = ChannelTypes::Unit()},
                                     nullptr, Handle);
    target.run(Fuzz::Bytes(data, size));
    return 0;
}
