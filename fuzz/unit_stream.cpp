// A unit's TCP connections (video channel and control channel): the stream cut into messages in wire
// order, each read by the reader of its type and decoded for the trace; an MCI command is carried out on a
// unit's state.
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/StatusMessages.h"
#include "protocol/StreamReassembler.h"
#include "protocol/TraceDecoder.h"
#include "unit/MciCommands.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

#include <memory>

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

StreamReassembler& Reassembler()
{
    static const std::unique_ptr<StreamReassembler> reassembler = [] {
        StreamReassembler::Config config;
        config.logPrefix = QStringLiteral("vidora-unit");
        config.overrunLine = QStringLiteral("vidora-unit: Overrun");
        config.acceptedTypes = ChannelTypes::Unit();
        config.handler = Handle;
        return std::make_unique<StreamReassembler>(std::move(config));
    }();
    return *reassembler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StreamReassembler& reassembler = Reassembler();
    reassembler.clear();
    Fuzz::FeedInPieces(reassembler, Fuzz::Bytes(data, size));
    return 0;
}
