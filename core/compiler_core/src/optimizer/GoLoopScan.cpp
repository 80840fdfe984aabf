/*
 * Finds, for variable reads inside loops, how far out their value stays the same and whether it
 * moves in step with a loop-header phi. GoLoopAnalysis makes the two result tables and lets one
 * GoLoopScan fill them. The scan's constructor first collects the phis' blocks and the irregularly
 * written variables, as the walk needs both complete from its first block on. During the walk
 * EnterBlock keeps the current loop, header phis register and update their steps, and a read
 * builds on what is known of the definition that reaches it.
 */
#include "core/compiler_core/src/optimizer/GoLoopScan.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoDefiningLoopMap.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoInductionTable.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// The root of the loop tree stands for the whole function and has no parent, so its first block is
// no loop header.
bool IsHeader(GoBasicBlock* block) {
    GoLoop* loop = block->Loop();
    return loop != nullptr && loop->Parent() != nullptr && loop->Header() == block;
}

const quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    if (type == nullptr) return nullptr;
    if (const quillc::PaIntegerType* integer = type->AsIntegerType()) return integer;
    const quillc::PaType* underlying = type->Underlying();
    return underlying != nullptr ? underlying->AsIntegerType() : nullptr;
}

}  // namespace

GoLoopAnalysis::GoLoopAnalysis() = default;

GoLoopAnalysis::~GoLoopAnalysis() = default;

void GoLoopAnalysis::Build(GoFunctionOptimizer& function) {
    // The old table was made from the old map, so it is dropped before the map is replaced.
    inductions_.reset();
    GoCtrlFlow* flow = function.Flow();
    loops_ = std::make_unique<GoDefiningLoopMap>(flow != nullptr ? flow->LoopTree() : nullptr);
    inductions_ = std::make_unique<GoInductionTable>(*loops_);
    // Without control flow or a loop tree both tables still exist, so the accessors have something
    // to refer to.
    if (flow == nullptr || flow->LoopTree() == nullptr) return;
    GoLoopScan scan(function, *loops_, *inductions_);
    scan.Run();
}

GoBlockTree* GoLoopAnalysis::InvariantLoop(GoExprCvm* node) const { return loops_->DefiningLoop(node); }

GoRootCvm* GoLoopAnalysis::InvarianceEntry(GoExprCvm* node) const { return loops_->Definition(node); }

GoLoop* GoLoopAnalysis::AnalyzeExpression(GoExprCvm* expression, GoLoopScanInfo& form) const {
    // The classification works on a fresh form, and the caller's stays untouched when it fails.
    GoLoopScanInfo fresh;
    if (!inductions_->Classify(expression, fresh)) return nullptr;
    form = fresh;
    return form.Loop();
}

GoLoopScan::GoLoopScan(GoFunctionOptimizer& function, GoDefiningLoopMap& loops, GoInductionTable& inductions)
    : GoReachingDef(function), loops_(loops), inductions_(inductions), outermost_(function.Flow()->LoopTree()) {
    GoCtrlFlow* flow = function.Flow();
    for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        if (block->DominatorNode() == nullptr) continue;
        for (GoPhiCvm* phi : Liveness().Phis(block)) phiBlocks_[phi] = block;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
            GoExprCvm* top = statement != nullptr ? statement->Expression() : nullptr;
            GoForEachNode(root, [&](GoExprCvm* node) {
                if (!GoIsWriteNode(node)) return;
                // A whole store of the statement itself is a definition the walk follows.
                if (node == top && node->Operation() == C::kStore && GoDirectVariable(node) != nullptr &&
                    node->Op1()->AsVarAddr() != nullptr)
                    return;
                // In x = (y = 3) the store to y is nested, so y drops out for the whole function,
                // while x may still take part.
                if (GoVar* variable = AddressedVariable(node->Op1())) irregular_.insert(variable);
            });
        }
    }
}

bool GoLoopScan::IsScalarType(const quillc::PaType* type) { return GoScalarRange(type).has_value(); }

bool GoLoopScan::TakesPart(const GoVar* variable) const {
    return variable != nullptr && variable->IsNumbered() && GoIsPrivateVariable(variable) &&
           irregular_.count(variable) == 0;
}

void GoLoopScan::EnterBlock(GoBasicBlock* block) { current_ = block->Loop(); }

GoBlockTree* GoLoopScan::OutermostLoopBelow(GoBlockTree* loop) const {
    if (loop == nullptr || current_ == nullptr) return nullptr;
    GoBlockTree* common = GoBlockTree::CommonAncestor(current_, loop);
    // Nothing lies between when the current loop is `loop` itself or encloses it. Otherwise the
    // climb stops just below the common ancestor: for a read in L2 inside L1, a value defined at
    // function level gives L1.
    if (common == current_) return nullptr;
    GoBlockTree* node = current_;
    while (node != nullptr && node->Parent() != common) node = node->Parent();
    return node;
}

GoBlockTree* GoLoopScan::LoopOf(GoRootCvm* definition) const {
    // With a null definition no statement or phi set the value, so it counts as the function's
    // own. A phi that is not in the map gives null, from which no invariance follows.
    if (definition == nullptr) return outermost_;
    if (GoPhiCvm* phi = definition->AsPhi()) {
        auto found = phiBlocks_.find(phi);
        return found != phiBlocks_.end() ? found->second->Loop() : nullptr;
    }
    GoBasicBlock* block = definition->Owner();
    return block != nullptr ? block->Loop() : nullptr;
}

GoExprCvm* GoLoopScan::StoredValue(GoRootCvm* definition) {
    GoRootExprCvm* statement = definition != nullptr ? definition->AsRootExpr(C::kExpressionStatement) : nullptr;
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore || GoDirectVariable(store) == nullptr) return nullptr;
    return store->Op2();
}

bool GoLoopScan::ClassifyStored(GoExprCvm* value, GoLoopScanInfo& form) const {
    // A conversion to a type no wider than its operand keeps the value modulo its own width, and
    // the form's arithmetic is modulo the type's width: the form of the operand, retyped.
    GoExprCvm* operand = value;
    // Conversions that narrow or keep the width are stepped over, while a widening one stops the
    // search. For a 32-bit i, the 8-bit conversion of i + 1 takes the form of i + 1, retyped to 8
    // bits.
    while (operand != nullptr && operand->Operation() == C::kConvert && operand->Op1() != nullptr) {
        const quillc::PaIntegerType* to = IntegerOf(operand->Type());
        const quillc::PaIntegerType* from = IntegerOf(operand->Op1()->Type());
        if (to == nullptr || from == nullptr || to->BitCount() > from->BitCount()) break;
        operand = operand->Op1();
    }
    if (operand == value) return inductions_.Classify(value, form);
    GoLoopScanInfo inner;
    if (!inductions_.Classify(operand, inner)) return false;
    inner.Retype(value->Type());
    form = inner;
    return true;
}

void GoLoopScan::VisitRoot(GoRootCvm* root, GoBasicBlock* block) {
    if (GoPhiCvm* phi = root->AsPhi()) {
        VisitPhi(phi, block);
        return;
    }
    GoForEachNode(root, [&](GoExprCvm* node) {
        if (node->Operation() == C::kLoad) VisitLoad(node);
    });
}

void GoLoopScan::VisitPhi(GoPhiCvm* phi, GoBasicBlock* block) {
    GoVar* variable = phi->Variable();
    if (!IsHeader(block) || variable == nullptr || !IsScalarType(variable->Type()) || !TakesPart(variable)) return;
    // An ambiguous definition is handled like a missing one: on a back edge it has no stored
    // value, and the induction is invalidated.
    GoRootCvm* definition = IsAmbiguous(variable) ? nullptr : CurrentDefinition(variable);
    GoLoop* loop = block->Loop();
    // `block` holds the phi, while current_ is the loop of the block last entered; whether the
    // phi's loop encloses it tells a back edge from an entry edge.
    if (current_ != nullptr && loop->IsAncestorOf(current_)) {
        // A back edge. Met before every entry edge, the phi keeps no initial definition.
        if (inductions_.Lookup(phi) == nullptr) inductions_.RegisterPhi(phi, nullptr, block);
        GoLoopScanInfo form;
        GoExprCvm* value = StoredValue(definition);
        if (value != nullptr && ClassifyStored(value, form))
            inductions_.UpdateStep(phi, form);
        else
            inductions_.Invalidate(phi);
        return;
    }
    if (!Liveness().IsDeadIn(block, variable)) inductions_.RegisterPhi(phi, definition, block);
}

void GoLoopScan::VisitLoad(GoExprCvm* load) {
    GoVar* variable = AddressedVariable(load->Op1());
    if (variable == nullptr || !TakesPart(variable) || IsAmbiguous(variable)) return;
    GoRootCvm* definition = CurrentDefinition(variable);
    GoBlockTree* invariantOut = OutermostLoopBelow(LoopOf(definition));
    if (GoExprCvm* value = StoredValue(definition)) {
        GoBlockTree* valueLoop = loops_.DefiningLoop(value);
        GoBlockTree* inner = invariantOut != nullptr ? invariantOut : current_;
        // The stored value may stay the same further out than the statement that stores it: for t
        // = a inside a loop that never writes a, a read of t is invariant as far out as a itself.
        if (valueLoop != nullptr && inner != nullptr && valueLoop->IsAncestorOf(inner)) invariantOut = valueLoop;
    }
    if (invariantOut != nullptr) loops_.RecordRead(load, invariantOut, definition);
    // Invariance is recorded for partial reads too, but a form is given only to whole reads of
    // scalar type.
    if (definition == nullptr || !IsScalarType(load->Type()) || GoDirectVariable(load) == nullptr ||
        load->Op1()->AsVarAddr() == nullptr)
        return;
    if (GoPhiCvm* phi = definition->AsPhi()) {
        GoInductionStep* step = inductions_.Lookup(phi);
        // Past the loop the variable has its final value and no longer moves, so the read must lie
        // inside the phi's loop.
        if (step != nullptr && step->Loop() != nullptr && current_ != nullptr && step->Loop()->IsAncestorOf(current_))
            inductions_.SetForm(load, GoLoopScanInfo(step));
        return;
    }
    // A variable set from an induction expression takes over its form: after j = i * 4 a read of j
    // in the loop is 4 * i.
    GoLoopScanInfo form;
    GoExprCvm* value = StoredValue(definition);
    if (value != nullptr && ClassifyStored(value, form) && form.Loop() != nullptr && current_ != nullptr &&
        form.Loop()->IsAncestorOf(current_))
        inductions_.SetForm(load, form);
}
