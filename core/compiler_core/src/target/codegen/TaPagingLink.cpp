/*
 * Hands the requests of the target-link interface on to the paging, frame and call routines, so
 * that code written against the interface needs none of their headers. The answer of the
 * two-operand setup is the flag that the cleanup of a move takes later. Only the start of the
 * arguments and the function name look at the current function here, and both cope with there
 * being none.
 */
#include "core/compiler_core/src/target/codegen/TaPagingLink.h"

#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"
#include "core/compiler_core/src/target/codegen/TaPaging.h"

bool TaPagingLink::TwoOperandSetup(const char* routine, const TaOp& destination, const TaOp& source) {
    return TaPaging::TwoOperandSetup(routine, &destination, &source);
}

void TaPagingLink::OperationCleanup() { TaPaging::OperationCleanup(); }

void TaPagingLink::MoveCleanup(bool paged) { TaPaging::MoveCleanup(paged); }

void TaPagingLink::GenIntrinsic(TaIntrinsic::Id id) { TaFuncSupport::GenIntrinsic(id); }

void TaPagingLink::GenStackCleanup(bool force) { TaFuncSupport::GenStackCleanup(force); }

void TaPagingLink::GenClearPage() { TaPaging::GenClearPage(); }

// The caller passes the page itself; unlike TaPaging::SetSrcPageFor, nothing here works it out
// from an operand.
void TaPagingLink::SetSourcePage(TaOp* page) { SetSrcPage(page); }

void TaPagingLink::SetDestinationPage(TaOp* page) { SetDstPage(page); }

void TaPagingLink::ResetPage() { TaEmitPageReset(); }

void TaPagingLink::PageOfType(std::int32_t typeCode, TaOp* destination, bool highNibble) {
    GenExtend2TinyP(typeCode, destination, highNibble);
}

void TaPagingLink::GenPrologue() { TaFuncSupport::GenPrologue(); }

void TaPagingLink::GenEpilogue() { TaFuncSupport::GenEpilogue(); }

void TaPagingLink::BeginArguments() {
    BeStack* stack = TaFuncSupport::Stack();
    if (stack == nullptr) {
        // Without a function there is no stack to push on. The return keeps the null pointer from
        // being used should the report come back.
        TaInternalError("TaPagingLink::BeginArguments", "no function", 0, 0, -1);
        return;
    }
    stack->Push(TaFuncSupport::kArguments, 0);
}

void TaPagingLink::GenPush(std::int32_t size, TaOp* op) { TaFuncSupport::GenPush(size, op); }

void TaPagingLink::GenPushBlock(const CgCvm& node, TaOp* source, TaOp* counter, TaOp* temporary) {
    TaFuncSupport::GenPushBlock(node, source, counter, temporary);
}

void TaPagingLink::GenCall(TaOp* callee, const EctBitSet& used) { TaFuncSupport::GenCall(callee, used); }

std::string TaPagingLink::FunctionName() {
    const TaFunctionFrame* frame = TaFuncSupport::CurrentFrame();
    return frame != nullptr ? frame->Name() : std::string();
}
