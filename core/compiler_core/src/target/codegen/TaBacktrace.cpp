#include "core/compiler_core/src/target/codegen/TaBacktrace.h"

#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"
#include "core/compiler_core/src/graph/EbkNode.h"

namespace {

// The memory types the stacks live in: the register file's pages and external data.
constexpr std::int32_t kRegisterFileStack = 14;  // IDATA
constexpr std::int32_t kExternalStack = 13;      // XDATA
constexpr std::int32_t kReturnAddressBytes = 2;
constexpr std::int32_t kReturnAddressMemory = 1;  // CODE
constexpr int kWorkingRegisters = 16;

}  // namespace

std::unique_ptr<BtCallingConvention> TaCallingConvention(bool largeCode, BtValueFactory& values) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef sp = largeCode ? names.AddResource("SP", 16) : names.AddResource("SPL", 8);
    const OgCfiResourceRef pc = names.AddResource("PC", 16);
    const OgCfiFrameRef stack = names.AddStackFrame(sp, largeCode ? kExternalStack : kRegisterFileStack);
    std::vector<OgCfiResourceRef> working;
    for (int r = 0; r < kWorkingRegisters; ++r) working.push_back(names.AddResource("R" + std::to_string(r), 8));
    names = OgCfiNames::Finish(names);
    BtConventionDescription description;
    description.names = names;
    description.codeAlignment = 1;
    description.dataAlignment = 1;
    description.returnAddress = pc;
    description.fourthProperty = kReturnAddressMemory;
    auto convention = std::make_unique<BtCallingConvention>(description);
    convention->SetCfa(stack, sp, kReturnAddressBytes);
    convention->SetValue(pc, values.FrameCell(stack, -kReturnAddressBytes, 16));
    // The registers a function saves are not described, so no caller's register is known: its
    // register variables show as not available rather than with the callee's values.
    for (const OgCfiResourceRef& reg : working) convention->SetUndefined(reg);
    return convention;
}

OgCfiResourceRef TaRegisterResource(const OgCfiNamesPtr& names, int reg) {
    if (!names.IsSet() || reg < 0 || reg >= kWorkingRegisters) return {};
    const std::string name = "R" + std::to_string(kWorkingRegisters - 1 - reg);
    for (std::uint32_t i = 0; i < names.ResourceCount(); ++i)
        if (names.Resource(i).RawName() == name) return names.Resource(i);
    return {};
}

void TaBacktraceTransfers::Attach(EbkCodeNode* node, const TaTransferList& transfers) {
    if (node == nullptr) return;
    const OgCfiFrameRef stack = convention_.Names().Frame(0);
    BtTransferList list = node->Transfers();
    // Saved registers are not described: only the frame address and the return address are, so
    // the debugger unwinds the call stack and shows a caller's registers as they stand.
    for (const TaTransfer& transfer : transfers)
        if (transfer.kind == TaTransfer::kCfa) list.AddOffset(stack, transfer.value);
    node->SetTransfers(list);
}
