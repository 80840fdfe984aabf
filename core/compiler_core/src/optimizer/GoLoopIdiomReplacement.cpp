/*
 * Replaces an innermost loop that copies one array variable into another, element by element, with
 * a single assignment of the whole array, provided the target registered a fitting block move
 * idiom. The entry point filters out unsuitable loops. Replace then finds the latch, sorts every
 * statement of the loop into `candidate_` or refuses, proves that the rounds cover both arrays
 * exactly, and asks the registered idioms. The function is changed only after the last of these
 * tests, so a refusal leaves the loop as it was.
 */
#include "core/compiler_core/src/optimizer/GoLoopIdiomReplacement.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopIdiomDescriptor.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// 0 stands for a missing type or one that is not a data type; WholeObject refuses an element size
// of 0.
std::uint64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

// Pointers count as scalars here; an element of aggregate type does not, which keeps such copies
// out.
bool IsScalar(const quillc::PaType* type) {
    const quillc::PaType* underlying = type != nullptr ? type->Underlying() : nullptr;
    return underlying != nullptr && (underlying->AsScalarType() != nullptr || underlying->AsPointerType() != nullptr);
}

// The jump of a block that goes to `label`: its closing goto, or the conditional jump before.
GoJumpCvm* JumpTo(GoBasicBlock* block, GoLabelCvm* label) {
    GoCvmList& list = block->Statements();
    GoRootCvm* last = list.Last();
    if (last == nullptr) return nullptr;
    if (GoJumpCvm* jump = last->AsJump(); jump != nullptr && jump->Target() == label) return jump;
    // A block may end in a conditional jump followed by a goto, and either of the two can be the
    // back edge.
    GoRootCvm* before = last != list.Head() ? last->RawPrevious() : nullptr;
    GoJumpCvm* branch = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
    return branch != nullptr && branch->Target() == label ? branch : nullptr;
}

}  // namespace

// The exact count is needed to work out how many bytes the loop covers, and the single exit gives
// the rewritten back edge one place to go. The registry is asked first, so a target without idioms
// costs no further work.
bool GoLoopIdiomReplacement::ReplaceLoopIdiom(GoLoopInfo& info, GoFunctionOptimizer& function) {
    if (!GoMain::Instance().TargetControlRecord().loopIdioms.Any() || info.Analysis() == nullptr ||
        !info.IsAnalyzable() || !info.IsInnermost() || info.ExitCount() != 1 || !info.HasExactCount() ||
        info.ExitBranch() == nullptr)
        return false;
    GoLoopIdiomReplacement replacement(info, function);
    return replacement.Replace();
}

// Also true when the address has no induction form at all. For 4-byte elements a step of 4 passes
// and 8 does not; a step of -4 becomes a huge unsigned number and differs too, so loops that run
// downwards are refused.
bool GoLoopIdiomReplacement::InductionStepDiffers(GoExprCvm* address, std::uint64_t elementSize) const {
    GoLoopScanInfo form;
    if (!info_.IsInductionOf(address, form)) return true;
    return static_cast<std::uint64_t>(form.ExpressionStep()) != elementSize;
}

// Answers the address node of the array variable when `address` visits each of its elements once
// in rising order, else null. `type` is set to the array's type only on success.
GoExprCvm* GoLoopIdiomReplacement::WholeObject(GoExprCvm* address, std::uint64_t rounds, quillc::PaType*& type) const {
    // The element address: an array, read as its address, plus an offset that steps.
    if (address == nullptr || address->Operation() != C::kAddOffset || address->Op1() == nullptr) return nullptr;
    GoExprCvm* base = address->Op1();
    // A single conversion around the array's load is looked through, not a chain of them.
    if (base->Operation() == C::kConvert && base->Op1() != nullptr) base = base->Op1();
    const quillc::PaType* baseType = base->Type() != nullptr ? base->Type()->Underlying() : nullptr;
    GoExprCvm* object = base->Op1();
    if (base->Operation() != C::kLoad || baseType == nullptr || baseType->AsArrayType() == nullptr ||
        object == nullptr || GoReachingDef::AddressedVariable(object) == nullptr || object->AsVarAddr() == nullptr)
        return nullptr;
    GoLoopScanInfo form;
    const std::uint64_t elementSize =
        SizeOf(address->Type() != nullptr && address->Type()->Underlying()->AsPointerType()
                   ? address->Type()->Underlying()->AsPointerType()->Ref()
                   : nullptr);
    // The offset is in bytes, so it must grow by exactly one element size each round, without gaps
    // or overlap.
    if (elementSize == 0 || !info_.IsInductionOf(address->Op2(), form) || !form.IsLinear() ||
        static_cast<std::uint64_t>(form.ExpressionStep()) != elementSize)
        return nullptr;
    // From the first element, the rounds cover the whole object.
    const auto first = form.ValueAt(info_.InitialValue());
    // An array of ten 4-byte elements has 40 bytes: 10 rounds from offset 0 give 10 * 4 = 40 and
    // pass, while 9 rounds, or a start at offset 4, would leave elements that the loop never wrote
    // but a whole assignment would.
    if (!first || *first != 0 || rounds * elementSize != SizeOf(baseType)) return nullptr;
    type = base->Type();
    return object;
}

bool GoLoopIdiomReplacement::ClassifyStore(GoRootCvm* root, GoExprCvm* store) {
    GoExprCvm* target = store->Op1();
    GoExprCvm* value = store->Op2();
    // Volatile accesses have to happen once per element, so they cannot be merged into one.
    if (target == nullptr || value == nullptr || GoIsVolatileAccess(store)) return false;
    if (GoVarAddrCvm* variable = target->AsVarAddr()) {
        // The loop's own counting: a variable whose value no exit needs, stepped or invariant.
        GoLoopScanInfo form;
        // After the rewrite this update runs once instead of once a round, so the variable ends
        // with another value than before. That is allowed only when nothing outside can see it.
        if (!GoIsPrivateVariable(variable->Variable()) || !info_.IsInExitSet(variable->Variable()) ||
            (!info_.IsInductionOf(value, form) && !info_.IsInvariant(value)))
            return false;
        updates_.push_back(root);
        return true;
    }
    // The one memory operation: element by element from one object into another.
    if (candidate_.workRoot != nullptr || !IsScalar(store->Type()) || value->Operation() != C::kLoad ||
        GoIsVolatileAccess(value) || !IsScalar(value->Type()))
        return false;
    candidate_.kind = kLoopIdiomCopy;
    candidate_.workRoot = root;
    candidate_.elementType = store->Type();
    candidate_.sourceType = value->Type();
    candidate_.destination = target;
    candidate_.source = value->Op1();
    // Set when either address moves by anything but one element a round; Replace then gives up.
    candidate_.stepFlag = InductionStepDiffers(target, SizeOf(store->Type())) ||
                          InductionStepDiffers(value->Op1(), SizeOf(value->Type()));
    return true;
}

// Works as a list of what is allowed: a statement that is not recognised here makes the whole loop
// unfit, since the body will run only once.
bool GoLoopIdiomReplacement::ClassifyStatement(GoRootCvm* root, GoBasicBlock* block) {
    if (root->AsLabel() != nullptr || root->AsJump(C::kGoto) != nullptr) return true;
    if (root->AsSync() != nullptr) return root->AsSyncInlineCall() == nullptr;
    if (GoJumpCvm* branch = root->AsJump(C::kJumpIfTrue)) {
        // The exit test, in the one block that leaves the loop.
        if (info_.BranchLeavesLoop(branch) || info_.BlockLeavesLoop(block)) {
            if (candidate_.exitBlock != nullptr && candidate_.exitBlock != block) return false;
            candidate_.exitBlock = block;
            return branch == info_.ExitBranch();
        }
        // A branch that stays inside the loop could skip the copy in some rounds.
        return false;
    }
    GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore) return false;
    bool plain = true;
    // Calls and writes nested in the operands would also run once instead of every round, so the
    // store must be the statement's only effect.
    GoForEachNode(root, [&](GoExprCvm* node) {
        if (node->AsCall() != nullptr || node->AsDependent() != nullptr || (node != store && GoIsWriteNode(node)))
            plain = false;
    });
    return plain && ClassifyStore(root, store);
}

bool GoLoopIdiomReplacement::Replace() {
    GoBasicBlock* header = info_.Header();
    GoPredecessorIterator predecessors(header);
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (!info_.Contains(predecessor)) continue;
        // With two blocks leading back, redirecting one jump would not end the loop.
        if (candidate_.latchBlock != nullptr) return false;
        candidate_.latchBlock = predecessor;
    }
    // Must run before the tests below, as it fills in the exit block, the work statement and the
    // step flag.
    for (GoBasicBlock* block : info_.Blocks()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
            if (!ClassifyStatement(root, block)) return false;
    }
    if (candidate_.exitBlock == nullptr || candidate_.latchBlock == nullptr || candidate_.workRoot == nullptr ||
        candidate_.stepFlag)
        return false;
    // Behind the exit test the operation runs once a round; before it once more.
    GoBasicBlock* workBlock = candidate_.workRoot->Owner();
    // A test at the top with a count of 10 gives 10 rounds to a body behind it. Work ahead of the
    // test, or in the same block, runs once more: a count of 9 gives 10 rounds.
    const bool behindTest = candidate_.exitBlock != workBlock && candidate_.exitBlock->Dominates(workBlock);
    if (!behindTest && !info_.Entered()) return false;
    const std::uint64_t rounds = info_.ExactCount() + (behindTest ? 0 : 1);
    candidate_.count = rounds;
    quillc::PaType* destinationType = nullptr;
    quillc::PaType* sourceType = nullptr;
    GoExprCvm* destination = WholeObject(candidate_.destination, rounds, destinationType);
    GoExprCvm* source = WholeObject(candidate_.source, rounds, sourceType);
    // Both arrays must be different variables of equal size, with elements of equal size, so that
    // one assignment moves the same bytes as the rounds did.
    if (destination == nullptr || source == nullptr || SizeOf(destinationType) != SizeOf(sourceType) ||
        GoReachingDef::AddressedVariable(destination) == GoReachingDef::AddressedVariable(source) ||
        SizeOf(candidate_.elementType) != SizeOf(candidate_.sourceType))
        return false;
    GoLoopIdiomQuery query;
    query.kind = candidate_.kind;
    // The anchor search starts at the whole store, the step search at its destination address and
    // the tail search at the first leaf of the exit condition. The variant stays at its defaults,
    // so descriptors with a variant do not match.
    query.nodeB = candidate_.workRoot->AsRootExpr()->Expression();
    query.nodeA = candidate_.destination;
    GoCvm* firstLeaf = info_.ExitBranch()->Expression()->FirstLeaf();
    query.tailStart = firstLeaf != nullptr ? firstLeaf->AsExpr() : nullptr;
    query.firstOperand = candidate_.elementType;
    query.secondOperand = candidate_.sourceType;
    // The constant is the size in bytes, not the number of rounds, so a descriptor's bound limits
    // how large a block it takes.
    query.constant = static_cast<std::int64_t>(SizeOf(destinationType));
    GoLoopIdiomMatch match;
    if (!GoMain::Instance().TargetControlRecord().loopIdioms.Match(query, match) ||
        match.routine != kLoopIdiomBlockMove)
        return false;
    GoJumpCvm* exit = info_.ExitBranch();
    GoLabelCvm* exitTarget = exit->Target();
    // When the branch leads on into the loop, the way out is the goto behind it.
    if (!info_.ExitOnTrue()) {
        GoRootCvm* next = exit->Next(candidate_.exitBlock->Statements().Head());
        GoJumpCvm* other = next != nullptr ? next->AsJump(C::kGoto) : nullptr;
        exitTarget = other != nullptr ? other->Target() : nullptr;
    }
    GoJumpCvm* back = JumpTo(candidate_.latchBlock, header->LeadingLabel());
    // The last point of refusal; from here on the function is changed.
    if (exitTarget == nullptr || back == nullptr) return false;
    // The whole object at once, in place of its elements one by one.
    GoSimpleMaker& maker = function_.Maker();
    // The addresses are copied because the originals belong to the old store, which is taken out
    // of the tree below.
    auto* copyDestination = static_cast<GoExprCvm*>(destination->Accept(maker));
    auto* copySource = static_cast<GoExprCvm*>(source->Accept(maker));
    GoExprCvm* oldStore = query.nodeB;
    GoExprCvm* move = GoMakerBase::MakeStore(destinationType, copyDestination,
                                             GoMakerBase::MakeLoad(sourceType, copySource, nullptr), nullptr);
    GoLoopTempList::Push(oldStore->ReplaceBy(move));
    // The body runs once: the back edge goes where the loop's exit leads.
    back->SetTarget(exitTarget);
    // For ten elements, the header's test passes at the start, the body assigns the whole array
    // and steps its variable once, and the latch then jumps to the exit instead of the header.
    return true;
}
