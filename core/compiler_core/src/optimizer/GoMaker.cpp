/*
 * Builds the optimizer's nodes for one function and sets the default rules for copying them. A
 * clone operation copies its operands recursively through Copy, while symbols, variables and types
 * are shared with the original. Derived makers change the outcome through virtual hooks: labels go
 * through MapLabel, finished root nodes through RegisterClone, and debug data through
 * CloneStatement and CloneCallPoint. Some node kinds are refused with an internal error and null,
 * and others give null silently, so callers must expect a null copy. The simple maker at the end
 * narrows these rules to expression copying.
 */
#include "core/compiler_core/src/optimizer/GoMaker.h"

#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

// Only a maker that records the inlined call may receive one; GoMakerBase overrides this to store
// it for the call and sync copies.
void GoMaker::SetInlineCall(GoSyncInlineCallCvm*) {
    GoInternalError("GoMaker::SetInlineCall", "Should not have been called!");
}

// Creates the variable in the function's own table and returns its address node, typed as a
// pointer to the type the variable really got, memory attribute included.
GoVarAddrCvm* GoMakerBase::MakeTemporary(quillc::PaType* type) {
    quillc::PaType* qualified = type;
    if (context_ != nullptr && context_->Function() != nullptr && type != nullptr && type->AsDataType() != nullptr) {
        const std::uint8_t memory = context_->Function()->MemoryForTemps();
        // 255 means that the function names no memory for temporaries, and the type is then used
        // unchanged.
        if (memory != 255)
            qualified = type->WithMemoryAttribute(memory);
    }
    GoVar* variable = context_->Variables().CreateTemporary(qualified);
    quillc::PaType* pointer = qualified != nullptr ? qualified->PointerTo() : nullptr;
    return new GoVarAddrCvm(kAutoAddress, variable, pointer);
}

// The text and info are handed on as they are; the copy is a root, so it is registered.
GoCvm* GoMakerBase::Clone(GoAsmCvm* node) {
    return RegisterClone(node, new GoAsmCvm(node->Text(), node->Info()));
}

// Offset, width and alias key carry over, so the copy names the same bits and keeps the original's
// alias information.
GoCvm* GoMakerBase::Clone(GoBitConcreteCvm* node) {
    return new GoBitConcreteCvm(node->Operation(), node->Type(), node->BitOffset(), node->BitWidth(),
                                Copy(node->Op1()), Copy(node->Op2()), node->AliasKey());
}

GoCvm* GoMakerBase::Clone(GoBitIncDecCvm* node) {
    return new GoBitIncDecCvm(node->Operation(), node->Type(), node->BitOffset(), node->BitWidth(),
                              Copy(node->Op1()), Copy(node->Op2()), node->AliasKey());
}

GoCvm* GoMakerBase::Clone(GoCmpCvm* node) {
    auto* copy = new GoCmpCvm(node->Operation(), node->Type(), Copy(node->Op1()), Copy(node->Op2()), node->Negated());
    // The constructor call takes no value number, so it is carried over separately; the other
    // expression copies pass it as an argument.
    copy->SetValueNumber(node->ValueNumber());
    return copy;
}

GoCvm* GoMakerBase::Clone(GoConstCvm* node) { return new GoConstCvm(node->Constant(), node->Type(), node->ValueNumber()); }

GoCvm* GoMakerBase::Clone(GoDependentLoadCvm* node) {
    auto* copy = new GoDependentLoadCvm(node->Operation(), Copy(node->Op1()), Copy(node->Op2()));
    // The constructor receives only the operation and operands, so the links must be transferred
    // afterwards.
    node->CopyLinksTo(copy);
    return copy;
}

// Gives no copy and raises no error; a maker that can copy dependent stores overrides this.
GoCvm* GoMakerBase::CloneDependentStore(GoDependentStoreCvm*) { return nullptr; }

// A function's entry is made by MakeEnter and is not duplicated with its body.
GoCvm* GoMakerBase::Clone(GoEnterCvm*) {
    GoInternalError("GoMaker::Clone(GoEnterCvm*)", "Can't clone");
    return nullptr;
}

GoCvm* GoMakerBase::Clone(GoExprConcreteCvm* node) {
    return new GoExprConcreteCvm(node->Operation(), node->Type(), Copy(node->Op1()), Copy(node->Op2()),
                                 node->ValueNumber());
}

GoCvm* GoMakerBase::Clone(GoExprLeafConcreteCvm* node) { return new GoExprLeafConcreteCvm(node->Operation(), node->Type()); }

// The copy is tied to the inlined call currently set on this maker, not to the one the original
// belonged to, and gets its own call point from CloneCallPoint.
GoCvm* GoMakerBase::Clone(GoFCallCvm* node) {
    return new GoFCallCvm(node->Signature(), node->Type(), Copy(node->Op1()), Copy(node->Op2()), node->AliasKey(),
                          CloneCallPoint(node->CallInfo()), inlineCall_);
}

// Only the second operand is copied; the intrinsic identifies what is called.
GoCvm* GoMakerBase::Clone(GoICallCvm* node) {
    return new GoICallCvm(node->Type(), Copy(node->Op2()), node->Intrinsic(), node->AliasKey());
}

GoCvm* GoMakerBase::Clone(GoIncDecCvm* node) {
    return new GoIncDecCvm(node->Operation(), node->Type(), Copy(node->Op1()), node->Step(), node->AliasKey());
}

GoCvm* GoMakerBase::Clone(GoIndExprConcreteCvm* node) {
    return new GoIndExprConcreteCvm(node->Operation(), node->Type(), Copy(node->Op1()), Copy(node->Op2()),
                                    node->AliasKey(), node->ValueNumber());
}

// The target goes through MapLabel: by default the copy jumps to the same label as the original,
// and a maker with a label map redirects it. A null expression stays null.
GoCvm* GoMakerBase::Clone(GoJumpCvm* node) {
    return RegisterClone(node, new GoJumpCvm(node->Operation(), MapLabel(node->Target()), Copy(node->Expression())));
}

// Uses the same mapping as jumps and switches, so a copied label and the copied branches to it
// agree whichever is copied first.
GoCvm* GoMakerBase::CloneLabel(GoLabelCvm* node) { return MapLabel(node); }

GoCvm* GoMakerBase::Clone(GoPhiCvm*) {
    GoInternalError("GoMaker::Clone(GoPhiCvm const *)", "Can't clone");
    return nullptr;
}

GoCvm* GoMakerBase::Clone(GoQMarkCvm* node) {
    return new GoQMarkCvm(node->Type(), Copy(node->Op1()), Copy(node->Op2()), node->Info());
}

// A plain return is the only operation of this class that is copied; the inline cloner overrides
// this to turn returns into jumps.
GoCvm* GoMakerBase::CloneRootConcrete(GoRootConcreteCvm* node) {
    if (node->Operation() != kReturn) {
        GoInternalError("GoMakerBase::Clone(GoRootConcreteCvm *)", "Can't clone");
        return nullptr;
    }
    return RegisterClone(node, new GoRootConcreteCvm(kReturn));
}

// Accepts value returns and expression statements; any other operation is an internal error.
GoCvm* GoMakerBase::CloneRootExprConcrete(GoRootExprConcreteCvm* node) {
    if (node->Operation() != kReturnValue && node->Operation() != kExpressionStatement) {
        GoInternalError("GoMakerBase::Clone(GoRootExprConcreteCvm *)", "Can't clone");
        return nullptr;
    }
    return RegisterClone(node, new GoRootExprConcreteCvm(node->Operation(), Copy(node->Expression())));
}

GoCvm* GoMakerBase::CloneSwitch(GoSwitchCvm* node) {
    auto* copy = new GoSwitchCvm(MapLabel(node->Table().DefaultLabel()), Copy(node->Expression()));
    // Cases are added again in their insertion order with unchanged values; only their labels are
    // mapped. The switch is registered once its table is complete.
    for (GoCaseLabel* c = node->Table().FirstInserted(); c != nullptr; c = c->NextCase())
        copy->AddCase(c->Value(), MapLabel(c->Label()));
    return RegisterClone(node, copy);
}

GoCvm* GoMakerBase::Clone(GoSymbolCvm* node) { return new GoSymbolCvm(node->Symbol(), node->Type(), node->ValueNumber()); }

GoCvm* GoMakerBase::CloneSyncConcrete(GoSyncConcreteCvm* node) {
    DiStatement* statement = CloneStatement(node->Statement());
    // Without a statement there is nothing for the sync to mark, so no node is made and the caller
    // gets null.
    if (statement == nullptr)
        return nullptr;
    return RegisterClone(node, new GoSyncConcreteCvm(statement, inlineCall_));
}

GoCvm* GoMakerBase::CloneSyncInlineCall(GoSyncInlineCallCvm* node) {
    DiStatement* statement = CloneStatement(node->Statement());
    if (statement == nullptr)
        return nullptr;
    return RegisterClone(node, new GoSyncInlineCallCvm(statement, inlineCall_));
}

// There is no first operand to copy: the call's target is described by the index, class and
// offset, which are passed on unchanged.
GoCvm* GoMakerBase::Clone(GoVCallCvm* node) {
    return new GoVCallCvm(node->VcallIndex(), node->VcallClass(), node->VcallOffset(), node->Signature(), node->Type(),
                          Copy(node->Op2()), node->AliasKey(), CloneCallPoint(node->CallInfo()), inlineCall_);
}

// The copy addresses the very same variable; makers that need separate variables for each copy
// override this.
GoCvm* GoMakerBase::Clone(GoVarAddrCvm* node) {
    return new GoVarAddrCvm(node->Operation(), node->Variable(), node->Type(), node->ValueNumber());
}

// By default a copied root is returned untouched and is not placed in a block; overriding makers
// attach it here.
GoRootCvm* GoMakerBase::RegisterClone(GoRootCvm*, GoRootCvm* copy) { return copy; }

// A set inline context supplies the copy, otherwise a free-standing clone is made; CloneStatement
// follows the same rule for statements.
DiCallPoint* GoMakerBase::CloneCallPoint(DiCallPoint* old) {
    if (old == nullptr)
        return nullptr;
    return statementCloner_ != nullptr ? statementCloner_->CallPointCloneFor(old) : DiCloneCallPointForInline(old);
}

DiStatement* GoMakerBase::CloneStatement(DiStatement* old) {
    if (old == nullptr)
        return nullptr;
    return statementCloner_ != nullptr ? statementCloner_->StatementCloneFor(old) : DiCloneStatementForInline(old);
}

GoEnterCvm* GoMakerBase::MakeEnter(std::uint32_t value) { return new GoEnterCvm(context_, value); }

GoVarAddrCvm* GoMakerBase::MakeVarAddr(int operation, quillc::PaSymbol* symbol, quillc::PaType* type) {
    if (symbol == nullptr || symbol->AsVariableSymbol() == nullptr)
        return nullptr;
    return new GoVarAddrCvm(operation, context_->Variables().CreateVariable(symbol, 0), type);
}

GoVarAddrCvm* GoMakerBase::MakeVarAddrForVar(int operation, GoVar* variable, quillc::PaType* type) {
    return new GoVarAddrCvm(operation, variable, type);
}

// The type is unwrapped before the node is built, as in MakeStore and MakeCall, so that loads,
// stores and call results of one type agree. A load has no second operand.
GoIndExprConcreteCvm* GoMakerBase::MakeLoad(quillc::PaType* type, GoExprCvm* address, GoScope* scope) {
    return new GoIndExprConcreteCvm(kLoad, PaUnwrapSingleMemberType(type), address, nullptr, scope);
}

GoIndExprConcreteCvm* GoMakerBase::MakeStore(quillc::PaType* type, GoExprCvm* address, GoExprCvm* value,
                                             GoScope* scope) {
    return new GoIndExprConcreteCvm(kStore, PaUnwrapSingleMemberType(type), address, value, scope);
}

GoFCallCvm* GoMakerBase::MakeCall(quillc::PaType* signature, quillc::PaType* type, GoExprCvm* callee,
                                  GoExprCvm* arguments, GoScope* scope, DiCallPoint* callPoint,
                                  GoSyncInlineCallCvm* inlineCall) {
    return new GoFCallCvm(signature, PaUnwrapSingleMemberType(type), callee, arguments, scope, callPoint, inlineCall);
}

// The first test wins and covers the named operations and the range 62 to 71, so 65 gives a
// GoBitConcreteCvm. The second relies on the bit increments and decrements being numbered
// consecutively.
GoBitCvm* GoMakerBase::CreateBit(int operation, quillc::PaType* type, int offset, int width, GoExprCvm* first,
                                 GoExprCvm* second, GoScope* scope) {
    if (operation == kBitAssign || operation == kBitRead || (operation >= 62 && operation <= 71) ||
        operation == kSignExtend || operation == kBitExtract)
        return new GoBitConcreteCvm(operation, type, offset, width, first, second, scope);
    if (operation >= kBitPostIncrement && operation <= kBitPreDecrement)
        return new GoBitIncDecCvm(operation, type, offset, width, first, second, scope);
    GoInternalError("GoCvm::Create", "Illegal CVM");
    return nullptr;
}

// The constant takes its representation from the type, so `type` must not be null; the value is
// then assigned as a signed 64-bit number.
GoConstCvm* GoMakerBase::MakeInt(std::int64_t value, quillc::PaType* type) {
    SsValue v(type->SsType());
    v.AssignSigned64(value);
    return new GoConstCvm(v, type);
}

// The driver is created while the base is being initialized, so Context() returns it as soon as
// the maker exists.
GoSimpleMaker::GoSimpleMaker(quillc::PaFunctionSymbol* function) : GoMakerBase(new GoFunctionOptimizer(function)) {}

namespace {

// Reports the internal error under the caller's name and yields the null that the refusing
// overrides return.
GoCvm* Refuse(const char* module) {
    GoInternalError(module, "Can't clone");
    return nullptr;
}

}  // namespace

// The base rule would hand back the original label itself, since MapLabel is the identity in this
// maker. Jumps are not refused and keep their original target.
GoCvm* GoSimpleMaker::CloneLabel(GoLabelCvm*) { return Refuse("GoSimpleMaker::CloneLabel(GoLabel *)"); }
GoCvm* GoSimpleMaker::CloneRootConcrete(GoRootConcreteCvm*) {
    return Refuse("GoSimpleMaker::CloneRootConcrete(GoRootConcreteCvm *)");
}
GoCvm* GoSimpleMaker::CloneRootExprConcrete(GoRootExprConcreteCvm*) {
    return Refuse("GoSimpleMaker::CloneRootExprConcrete(GoRootExprConcreteCvm *)");
}
// Refused as a whole, although the base rule could rebuild the table, because its cases would
// still lead to the original labels.
GoCvm* GoSimpleMaker::CloneSwitch(GoSwitchCvm*) { return Refuse("GoSimpleMaker::CloneSwitch(GoSwitchCvm *)"); }
// Refusing here also keeps CloneStatement from being called for a sync, so no debug statement is
// duplicated by this maker.
GoCvm* GoSimpleMaker::CloneSyncConcrete(GoSyncConcreteCvm*) {
    return Refuse("GoSimpleMaker::CloneSyncConcrete(GoSyncConcreteCvm *)");
}
GoCvm* GoSimpleMaker::CloneSyncInlineCall(GoSyncInlineCallCvm*) {
    return Refuse("GoSimpleMaker::CloneSyncInlineCall(GoSyncInlineCallCvm *)");
}
