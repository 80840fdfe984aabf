#pragma once
#include <memory>

#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"
#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"

// How a SAM8 function is entered, for its call-frame information: CALL pushes the return
// address, so at entry the canonical frame address (the stack pointer before the call) is the
// stack pointer plus 2 and the return address is the two bytes below it. The stack pointer is
// SPL on the register-file stack of the small code model and SP on the external stack of the
// large one; the names are the processor's register names, which the debugger reads.
// Its values come from the module's factory, which compares them by identity.
// The names also give the working registers R0 to R15, where register variables live.
std::unique_ptr<BtCallingConvention> TaCallingConvention(bool largeCode, BtValueFactory& values);
// The resource of the convention's names for a byte register of the code generator (0 to 15, R15
// down to R0); unset for another number.
OgCfiResourceRef TaRegisterResource(const OgCfiNamesPtr& names, int reg);

// Turns the target's transfers of an instruction (the stack pointer's moves) into the transfer
// list the instruction graph keeps on the instruction's node.
class TaBacktraceTransfers final : public TaTransferSink {
public:
    explicit TaBacktraceTransfers(const BtCallingConvention& convention) : convention_(convention) {}
    void Attach(EbkCodeNode* node, const TaTransferList& transfers) override;

private:
    const BtCallingConvention& convention_;
};
