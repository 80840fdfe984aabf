// Function entry and exit, return values, calls and their argument lists. The frame and call
// code itself is the target's; the actions reach it through the target link and decide only
// what goes where: which register carries a value, which argument is pushed, which registers a
// call reads.
#include <memory>
#include <string>

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaActions;

namespace {

// The terminals of register arguments, one per register the calling convention may choose,
// and the first terminal of each size.
constexpr std::int32_t kFirstByteArgument = 37;
constexpr std::int32_t kFirstPairArgument = 50;
constexpr std::int32_t kFirstQuadArgument = 58;
constexpr std::int32_t kLastArgument = 60;

// The register resource of each argument terminal, from 37 on: the one-byte registers R1, R4
// to R15 (R0, R2 and R3 never carry an argument), the pairs RR0 to RR14 and the quads R12-R15,
// R8-R11 and R4-R7.
constexpr std::int32_t kArgumentResource[kLastArgument - kFirstByteArgument + 1] = {
    14, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  // 37-49
    23, 22, 21, 20, 19, 18, 17, 16,             // 50-57
    24, 25, 26,                                 // 58-60
};

// The resource that carries a returned value of 1, 2, 3 and 4 bytes: R15, RR14, the
// three-byte group R13-R15 and the quad R12-R15.
constexpr std::int32_t kReturnResource[] = {0, 16, 28, 24};

// The argument set of a call travels in the value of its argument-list records.
EctBitSet* ArgumentSet(const CgDerivation* record) { return reinterpret_cast<EctBitSet*>(record->value); }

void SetArgumentSet(CgDerivation* record, EctBitSet* set) { record->value = reinterpret_cast<std::intptr_t>(set); }

// The argument list on the left with one more bit, passed on as the result.
void AddArgument(CgDerivation* below, CgDerivation* result, std::int32_t bit) {
    EctBitSet* set = ArgumentSet(below->left);
    if (set == nullptr) {
        TaInternalError("TaArgument", "argument list missing", bit, 0, -1);
        return;
    }
    set->Set(static_cast<std::uint32_t>(bit));
    SetArgumentSet(result, set);
}

// The register an argument node's terminal stands for.
std::int32_t PlacementOf(const CgDerivation* below) {
    const std::int32_t terminal = NodeOf(below)->Terminal();
    if (terminal < kFirstByteArgument || terminal > kLastArgument) {
        TaInternalError("TaArgument", "not a register argument", terminal, 0, -1);
        return TaResource::kMemory;
    }
    return kArgumentResource[terminal - kFirstByteArgument];
}

void ReturnIn(std::int32_t size) { TaGlobalState::Instance().returnRegister = kReturnResource[size - 1]; }

void Push(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    TaRequireTargetLink("TaFuncSupport::GenPush")->GenPush(size, OpOf(below->right));
    AddArgument(below, result, TaResource::kMemory);
}

}  // namespace

void TaFunctionEntry(CgDerivation*, CgDerivation*) { TaRequireTargetLink("TaFuncSupport::GenPrologue")->GenPrologue(); }

void TaFunctionExit(CgDerivation*, CgDerivation*) { TaRequireTargetLink("TaFuncSupport::GenEpilogue")->GenEpilogue(); }

void TaReturnValue1(CgDerivation*, CgDerivation*) { ReturnIn(1); }
void TaReturnValue2(CgDerivation*, CgDerivation*) { ReturnIn(2); }
void TaReturnValue3(CgDerivation*, CgDerivation*) { ReturnIn(3); }
void TaReturnValue4(CgDerivation*, CgDerivation*) { ReturnIn(4); }

void TaCall(CgDerivation* below, CgDerivation* result) {
    // The allocation pass reserved the quad R12-R15 and the pair RR10, which the call
    // destroys, before the result register: their entries are taken to keep the queue in step.
    FreshRegister();
    FreshRegister();
    TaOpRegister* value = FreshRegister();
    auto* call = dynamic_cast<CgCallCvmBase*>(NodeOf(below));
    std::unique_ptr<EctBitSet> arguments(ArgumentSet(below->right));
    if (!arguments) {
        TaInternalError("TaCall", "argument list missing", 0, 0, -1);
        return;
    }
    SetArgumentSet(below->right, nullptr);
    TaRequireTargetLink("TaFuncSupport::GenCall")->GenCall(OpOf(below->left), *arguments);
    // The call's points are emitted: the call and return sync nodes around the CALL carry the
    // statement's debug record.
    if (call != nullptr) {
        call->TakeCallPointValue();
        call->TakeReturnPointRecord();
    }
    SetOp(result, value);
}

void TaArgumentsStart(CgDerivation* below, CgDerivation* result) {
    const CgCvm* call = NodeOf(below);
    while (call != nullptr && call->Kind() != CgCvm::kCall) call = call->Parent();
    if (call == nullptr) {
        TaInternalError("TaArgumentsStart", "argument list outside a call", 0, 0, -1);
        return;
    }
    const CgCvm* target = call->Op1();
    std::string comment = "Setup parameters for indirect call";
    if (target != nullptr && target->Kind() == CgCvm::kObjectAddress && target->Location() != nullptr) {
        const auto* function = static_cast<const quillc::PaSymbol*>(target->Location()->Variable());
        if (function != nullptr) comment = "Setup parameters for call to function " + function->Name();
    }
    if (EbkNodeContainer* container = TaSupport::CurrentContainer()) container->NewCommentNode(comment);
    TaRequireTargetLink("TaArgumentsStart")->BeginArguments();
    SetArgumentSet(result, new EctBitSet(TaResource::kCount));
}

void TaRegisterArgument(CgDerivation* below, CgDerivation* result) { AddArgument(below, result, PlacementOf(below)); }

void TaPagedAddressArgument(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, TaByteOf(*TaSized(*OpOf(below->right), 2), 0));
    AddArgument(below, result, PlacementOf(below));
}

void TaWidePagedAddressArgument(CgDerivation* below, CgDerivation* result) {
    // The right child is the widening over the address: its low byte, then its page.
    TaOpRegister* reg = FreshRegister();
    const TaOp& source = *TaSized(*OpOf(below->right->left), 2);
    gen_move_P04(1, TaByteOf(*reg, 0), TaByteOf(source, 0));
    gen_move_P04(1, TaByteOf(*reg, 1), TaByteOf(source, 1));
    AddArgument(below, result, PlacementOf(below));
}

void TaPushImmediate4(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* pair = FreshRegister();
    const TaOp& value = *OpOf(below->right);
    TaTargetLink* link = TaRequireTargetLink("TaFuncSupport::GenPush");
    gen_move_P04(2, pair, TaWordOf(value, 0));
    link->GenPush(2, pair->Clone());
    gen_move_P04(2, pair->Clone(), TaWordOf(value, 1));
    link->GenPush(2, pair->Clone());
    AddArgument(below, result, TaResource::kMemory);
}

// A structure argument, copied onto the stack through its address.
void TaPushBlock(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* counter = FreshRegister();
    TaRequireTargetLink("TaFuncSupport::GenPushBlock")
        ->GenPushBlock(*NodeOf(below), OpOf(below->right), counter, nullptr);
    AddArgument(below, result, TaResource::kMemory);
}

void TaPushBlockFromNear(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* counter = FreshRegister();
    TaOpRegister* temporary = FreshRegister();
    TaRequireTargetLink("TaFuncSupport::GenPushBlock")
        ->GenPushBlock(*NodeOf(below), OpOf(below->right), counter, temporary);
    AddArgument(below, result, TaResource::kMemory);
}

void TaPushBlockFromPage(CgDerivation* below, CgDerivation* result) {
    TaRequireTargetLink("TaFuncSupport::GenPushBlock")
        ->GenPushBlock(*NodeOf(below), OpOf(below->right), nullptr, nullptr);
    AddArgument(below, result, TaResource::kMemory);
}

void TaPush1(CgDerivation* below, CgDerivation* result) { Push(1, below, result); }
void TaPush2(CgDerivation* below, CgDerivation* result) { Push(2, below, result); }
void TaPush4(CgDerivation* below, CgDerivation* result) { Push(4, below, result); }
