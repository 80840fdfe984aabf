/*
 * Turns the untyped value of a derivation record into a tree node or an operand and back, and
 * makes the registers, memory views and symbol operands the actions work on. The record does not
 * say which of the two it holds, so a caller must know whether an action has already replaced the
 * node.
 */
#include "core/compiler_core/src/target/actions/TaActionSupport.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

namespace TaActions {
namespace {
RegisterSource source = &get_next_reg_C01;
}

CgCvm* NodeOf(const CgDerivation* record) { return record ? reinterpret_cast<CgCvm*>(record->value) : nullptr; }

TaOp* OpOf(const CgDerivation* record) { return record ? reinterpret_cast<TaOp*>(record->value) : nullptr; }

void SetOp(CgDerivation* record, TaOp* op) { record->value = reinterpret_cast<std::intptr_t>(op); }

TaOpRegister* FreshRegister() { return TaSupport::Reg(source()); }

RegisterSource SetRegisterSource(RegisterSource next) {
    RegisterSource previous = source;
    // Passing null puts the allocator's queue back.
    source = next != nullptr ? next : &get_next_reg_C01;
    return previous;
}

TaOp* MemoryView(const CgDerivation* record) {
    const CgCvm* node = NodeOf(record);
    // Actions build several views of one child, so flags and kind go on a clone and each view
    // starts from the same operand.
    TaOp* copy = OpOf(record->left)->Clone();
    copy->AddAccessFlags(TaSupport::AccessFlag(*node));
    return copy->WithKind(node->Op1()->TypeId());
}

TaOpSymbol* SymbolOf(const CgCvm& variable, std::int32_t offset) {
    const CgLocation* location = variable.Location();
    // The code generator's locations carry the front end's symbol as their object.
    const auto* symbol = static_cast<const quillc::PaSymbol*>(location->Variable());
    return new TaOpSymbol(location, symbol, offset);
}

}  // namespace TaActions
