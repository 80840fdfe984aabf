#include "core/compiler_core/src/optimizer/GoTailRecursion.h"

#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"

namespace {

using C = GoCvmConstants;

// The automatic variable whose value `expression` loads, when the variable may stand for the
// call's result: a scalar that nothing else can see change. A static or global variable never
// qualifies: its store is observable after the return and must not be skipped.
GoVar* LoadedVariable(GoExprCvm* expression) {
    if (expression == nullptr || expression->Operation() != C::kLoad) return nullptr;
    GoVarAddrCvm* address = expression->Op1() != nullptr ? expression->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
    if (address == nullptr) return nullptr;
    quillc::PaPointerType* pointer = address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    quillc::PaType* target = pointer != nullptr ? pointer->Ref() : nullptr;
    quillc::PaDataType* data = target != nullptr ? target->AsDataType() : nullptr;
    if (data == nullptr || target->AsScalarType() == nullptr || data->IsVolatile()) return nullptr;
    return address->Variable();
}

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
    auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    root->SetOwner(owner);
    return root;
}

}  // namespace

bool GoTailRecursion::Run(GoFunctionOptimizer& function) {
    if (function.Flow() == nullptr) return false;
    GoTailRecursion pass(function);
    return pass.Scan();
}

bool GoTailRecursion::Scan() {
    GoCtrlFlow& flow = *function_.Flow();
    // The predecessors of the exit block, collected first: replacing a call redirects a jump
    // and changes the exit block's reference ring.
    std::vector<GoBasicBlock*> returns;
    GoPredecessorIterator it(flow.ExitBlock());
    while (GoBasicBlock* block = it.Next()) returns.push_back(block);
    for (GoBasicBlock* block : returns) ScanBlock(block, nullptr);
    if (start_ == nullptr) return false;
    SplitEntryBlock();
    function_.MarkFlowStale();
    return true;
}

void GoTailRecursion::ScanBlock(GoBasicBlock* block, GoVar* tracked) {
    if (!visited_.insert(block->Index()).second) return;
    WalkBack(block, tracked);
}

void GoTailRecursion::ScanPredecessors(GoBasicBlock* block, GoVar* tracked) {
    std::vector<GoBasicBlock*> predecessors;
    GoPredecessorIterator it(block);
    while (GoBasicBlock* predecessor = it.Next()) predecessors.push_back(predecessor);
    for (GoBasicBlock* predecessor : predecessors) {
        if (visited_.insert(predecessor->Index()).second) WalkBack(predecessor, tracked);
    }
}

void GoTailRecursion::WalkBack(GoBasicBlock* block, GoVar* tracked) {
    GoCvmList& list = block->Statements();
    GoRootCvm* last = list.Last();
    // Only a block that goes on unconditionally carries the value along: a conditional jump or
    // a switch before the end decides elsewhere.
    if (last == nullptr || last->AsJump(C::kGoto) == nullptr || last == list.Head()) return;
    for (GoRootCvm* root = last->RawPrevious();; root = root->RawPrevious()) {
        switch (root->Operation()) {
        case C::kSync: break;
        case C::kReturnValue: {
            GoVar* returned = LoadedVariable(root->AsRootExpr()->Expression());
            if (returned == nullptr || tracked != nullptr) return;
            tracked = returned;
            break;
        }
        case C::kExpressionStatement: {
            GoExprCvm* expression = root->AsRootExpr()->Expression();
            if (tracked == nullptr) {
                if (GoCallCvm* call = expression != nullptr ? expression->AsCall(C::kCall) : nullptr)
                    ReplaceCall(root, call);
                return;
            }
            if (expression == nullptr || expression->Operation() != C::kStore) return;
            GoVarAddrCvm* address =
                expression->Op1() != nullptr ? expression->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
            if (address == nullptr || address->Variable() != tracked) return;
            // A store of part of the variable is no copy of the value.
            quillc::PaDataType* stored = expression->Type() != nullptr ? expression->Type()->AsDataType() : nullptr;
            quillc::PaDataType* whole = tracked->Type() != nullptr ? tracked->Type()->AsDataType() : nullptr;
            if (stored == nullptr || whole == nullptr || stored->Size() != whole->Size()) return;
            GoExprCvm* value = expression->Op2();
            if (GoCallCvm* call = value != nullptr ? value->AsCall(C::kCall) : nullptr) {
                ReplaceCall(root, call);
                return;
            }
            tracked = LoadedVariable(value);
            if (tracked == nullptr) return;
            break;
        }
        case C::kLabel:
            if (root == list.Head()) ScanPredecessors(block, tracked);
            return;
        default: return;
        }
        if (root == list.Head()) return;
    }
}

bool GoTailRecursion::MayReplace(GoCallCvm* call) {
    GoSymbolCvm* callee = call->Op1() != nullptr ? call->Op1()->AsSymbol() : nullptr;
    quillc::PaFunctionSymbol* self = function_.Function();
    if (callee == nullptr || self == nullptr || callee->Symbol() == nullptr ||
        callee->Symbol()->AsFunctionSymbol() != self)
        return false;
    // Variable arguments stay where the first call put them, and a definition without prototype
    // converts what it receives at its entry: a jump behind the entry would see neither again.
    quillc::PaFunctionType* type = self->Type() != nullptr ? self->Type()->AsFunctionType() : nullptr;
    if (type == nullptr || type->IsVarArgs() || !type->IsPrototyped() || type->IsInterrupt() || type->IsTrap() ||
        type->IsTask())
        return false;
    // A local whose address got out may still be in use by the call: its frame must stay.
    if (!addressesChecked_) {
        addressesChecked_ = true;
        for (GoVarConcrete* variable : function_.Variables().All()) {
            if (variable->AddressTaken()) addressesEscape_ = true;
        }
        for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr && !addressesEscape_;
             block = block->LayoutNext()) {
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
                GoCvm* first = root->FirstLeaf();
                GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr;
                for (; node != nullptr; node = node->NextInEvaluationOrder()) {
                    GoVarAddrCvm* address = node->AsVarAddr(C::kAutoAddress);
                    if (address == nullptr) continue;
                    GoCvm* parent = address->Parent();
                    const bool direct = parent != nullptr && parent->Op1() == address &&
                                        (parent->Operation() == C::kLoad || parent->Operation() == C::kStore);
                    if (!direct) addressesEscape_ = true;
                }
            }
        }
    }
    if (addressesEscape_) return false;
    std::size_t count = 0;
    // A cell holds its value first and the rest of the list second.
    for (GoExprCvm* cell = call->Op2(); cell != nullptr && cell->Operation() == C::kArgument; cell = cell->Op2())
        ++count;
    return count == function_.Parameters().size();
}

void GoTailRecursion::ReplaceCall(GoRootCvm* root, GoCallCvm* call) {
    if (!MayReplace(call)) return;
    if (start_ == nullptr) start_ = new GoLabelCvm();
    GoBasicBlock* block = root->Owner();
    GoCvmList& list = block->Statements();
    GoSimpleMaker& maker = function_.Maker();
    const std::vector<quillc::PaVariableSymbol*>& parameters = function_.Parameters();
    std::vector<GoVarAddrCvm*> temporaries;
    std::size_t i = 0;
    // Every argument is evaluated before any parameter changes: the arguments read them.
    for (GoExprCvm* cell = call->Op2(); cell != nullptr && cell->Operation() == C::kArgument; cell = cell->Op2(), ++i) {
        quillc::PaType* type = Plain(parameters[i]->Type());
        auto* value = static_cast<GoExprCvm*>(cell->Op1()->Accept(maker));
        if (value->Type() == nullptr || !Plain(value->Type())->Equals(*type))
            value = new GoExprConcreteCvm(C::kConvert, type, value, nullptr);
        GoVarAddrCvm* temporary = maker.MakeTemporary(type);
        temporaries.push_back(temporary);
        list.Link(root, Statement(GoMakerBase::MakeStore(type, temporary, value, nullptr), block));
    }
    for (std::size_t k = temporaries.size(); k-- > 0;) {
        quillc::PaVariableSymbol* parameter = parameters[k];
        quillc::PaType* type = Plain(parameter->Type());
        GoVarAddrCvm* temporary = temporaries[k];
        auto* load = GoMakerBase::MakeLoad(temporary->Variable()->Type(),
                                           static_cast<GoExprCvm*>(temporary->Accept(maker)), nullptr);
        GoVarAddrCvm* address = maker.MakeVarAddr(C::kAutoAddress, parameter, parameter->Type()->PointerTo());
        list.Link(root, Statement(GoMakerBase::MakeStore(type, address, load, nullptr), block));
    }
    GoRootCvm* last = list.Last();
    for (GoRootCvm* r = root; r != last;) {
        GoRootCvm* next = r->RawNext();
        if (r->AsSync() == nullptr) {
            list.Remove(r);
            delete r;
        }
        r = next;
    }
    last->AsJump(C::kGoto)->SetTarget(start_);
}

void GoTailRecursion::SplitEntryBlock() {
    GoCtrlFlow& flow = *function_.Flow();
    GoBasicBlock* entry = flow.FirstBlock();
    GoCvmList& list = entry->Statements();
    // The function's entry stays where it is, and with it the step of the function's beginning:
    // the jump back must neither enter the function again nor show its first line again.
    GoRootCvm* keep = list.Head();
    GoRootCvm* next = keep->Next(list.Head());
    GoSyncCvm* sync = next != nullptr ? next->AsSync() : nullptr;
    if (sync != nullptr && sync->Statement() != nullptr && sync->Statement()->Kind() == kDiFuncBegin) keep = next;
    GoCvmList moved;
    moved.AddLast(start_);
    while (GoRootCvm* root = keep->Next(list.Head())) {
        list.Remove(root);
        moved.AddLast(root);
    }
    auto* jump = new GoJumpCvm(C::kGoto, start_, nullptr);
    jump->SetOwner(entry);
    list.AddLast(jump);
    flow.NewBlock(moved, entry);
}
