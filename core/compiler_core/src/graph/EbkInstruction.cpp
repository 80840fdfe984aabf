/*
 * Gives the fallbacks for what only a target instruction can answer: each reports an internal
 * error under its own name and then returns a neutral value.
 */
#include "core/compiler_core/src/graph/EbkInstruction.h"

#include "ToolUtil/console/MsConsole.h"

namespace {

void MustDefine(const char* module) { MsConsole::Instance().InternalError(module, "Must define this"); }

}  // namespace

std::int32_t EbkInstruction::ShortestSpan() {
    MustDefine("EbkInstruction::ShortestSpan");
    return 0;
}

std::int32_t EbkInstruction::NextSpan(std::int32_t) {
    MustDefine("EbkInstruction::NextSpan");
    return 0;
}

std::int32_t EbkInstruction::LongestSpan() {
    MustDefine("EbkInstruction::LongestSpan");
    return 0;
}

// After the report, false reads as "in range".
bool EbkInstruction::IsOutOfRange(std::int32_t, std::int32_t) {
    MustDefine("EbkInstruction::IsOutOfRange");
    return false;
}

bool EbkInstruction::IsSameKindOfBranch(const EbkInstruction&) const {
    MustDefine("EbkInstruction::IsSameKindOfBranch");
    return false;
}

// Here the node is ignored and only a return counts as an exit; a target whose answer depends on
// the node must override this.
bool EbkInstruction::IsFunctionExit(const EbkNode*, bool flag) const { return IsReturn(flag); }

BeLabel* EbkInstruction::Destination() const {
    MustDefine("EbkInstruction::Destination");
    return nullptr;
}

void EbkInstruction::SetDestination(BeLabel*) { MustDefine("EbkInstruction::SetDestination"); }
