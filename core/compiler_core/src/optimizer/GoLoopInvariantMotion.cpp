/*
 * Takes out of a loop work that gives the same result in each round and puts it in the block of an
 * insertion point that the caller supplies. The blocks that run in each round are collected first,
 * and three rewrites share that list: counted accumulations, then whole assignments, then
 * subexpressions. A statement that has left the loop thus offers nothing to later steps. Each
 * rewrite marks the flow stale, and replaced expressions without further use go to GoLoopTempList.
 */
#include "core/compiler_core/src/optimizer/GoLoopInvariantMotion.h"

#include <algorithm>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

bool IsComparison(int op) { return op >= C::kGreater && op <= C::kNotEqual; }

// The same value: the same value number, or the same shape where value numbering gave none.
bool SameValue(GoExprCvm* a, GoExprCvm* b) {
    if (a->ValueNumber() != nullptr && b->ValueNumber() != nullptr) return a->ValueNumber() == b->ValueNumber();
    return a->IsSame(b, true);
}

// Searches the whole tree for the variable's address node, so a load, a store and a bare address
// count alike.
bool NamesVariable(GoExprCvm* expression, const GoVar* variable) {
    if (GoVarAddrCvm* address = expression->AsVarAddr()) return address->Variable() == variable;
    return (expression->Op1() != nullptr && NamesVariable(expression->Op1(), variable)) ||
           (expression->Op2() != nullptr && NamesVariable(expression->Op2(), variable));
}

GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
    auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    root->SetOwner(owner);
    return root;
}

// Puts `replacement` where `node` stands; `node` is left detached.
void Replace(GoExprCvm* node, GoExprCvm* replacement) { node->ReplaceBy(replacement); }

GoExprCvm* LoadOf(GoVarAddrCvm* address, GoMakerBase& maker) {
    return GoMakerBase::MakeLoad(address->Variable()->Type(), static_cast<GoExprCvm*>(address->Accept(maker)), nullptr);
}

}  // namespace

bool GoLoopInvariantMotion::Run(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint) {
    // PreheaderJump answers null, for instance, when several outside blocks enter the loop; no
    // single place then leads into it, so nothing moves.
    if (insertionPoint == nullptr || !info.IsAnalyzable()) return false;
    GoLoopInvariantMotion pass(info, function, insertionPoint);
    return pass.Optimize();
}

GoLoopInvariantMotion::GoLoopInvariantMotion(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint)
    : info_(info), function_(function), insertionPoint_(insertionPoint) {}

// False for blocks of a nested loop: a statement there can run several times a round, which this
// loop's trip count does not reflect.
bool GoLoopInvariantMotion::OwnBlock(const GoBasicBlock* block) const { return block->Loop() == info_.Loop(); }

bool GoLoopInvariantMotion::Optimize() {
    CollectPerIterationBlocks();
    bool loopGone = false;
    bool changed = FoldAccumulations(loopGone);
    if (loopGone) return true;
    changed |= MoveAssignments();
    changed |= HoistInvariants();
    return changed;
}

// The blocks that run once in every round: the header, and when the loop is known to run its
// body or its header never leaves it, the blocks on the dominator path from the latches up to
// the header behind the last block that may leave.
void GoLoopInvariantMotion::CollectPerIterationBlocks() {
    GoBasicBlock* header = info_.Header();
    // If the header may leave at the first test and the loop is not known to be entered, the body
    // may never run, and only the header qualifies.
    if (info_.Entered() || !info_.BlockLeavesLoop(header)) {
        GoBasicBlock* common = nullptr;
        GoPredecessorIterator predecessors(header);
        while (GoBasicBlock* latch = predecessors.Next()) {
            if (!info_.Contains(latch)) continue;
            // With several latches a round may end in any of them, so only a block that dominates
            // them all runs in each round.
            common = common == nullptr ? latch : GoBasicBlock::CommonDominator(common, latch);
        }
        for (GoBasicBlock* block = common; block != nullptr && block != header && info_.Contains(block);
             block = block->ImmediateDominator()) {
            // The walk goes upward, so the blocks collected so far lie behind this one and are
            // skipped when it leaves. With header, A, B, D in dominator order and B leaving, D is
            // dropped and B, A and the header remain.
            if (info_.BlockLeavesLoop(block)) perIteration_.clear();
            perIteration_.push_back(block);
        }
    }
    perIteration_.push_back(header);
}

// Counts address nodes, not statements. With v = v + 2 as `except` and v < n as the exit test,
// both counts are 1, which tells the caller that only the test needs v.
int GoLoopInvariantMotion::UsesElsewhere(const GoVar* variable, GoRootCvm* except, int& inExitTest) const {
    int uses = 0;
    inExitTest = 0;
    for (GoBasicBlock* block : info_.Blocks()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            if (root == except) continue;
            GoForEachNode(root, [&](GoExprCvm* node) {
                GoVarAddrCvm* address = node->AsVarAddr();
                if (address == nullptr || address->Variable() != variable) return;
                ++uses;
                if (root == info_.ExitBranch()) ++inExitTest;
            });
        }
    }
    return uses;
}

// Unlinks the statement before linking it elsewhere, then corrects its owner by hand. A caller
// walking the list must fetch the next statement beforehand.
void GoLoopInvariantMotion::MoveAhead(GoRootCvm* root) {
    GoBasicBlock* from = root->Owner();
    GoBasicBlock* to = insertionPoint_->Owner();
    from->Statements().Remove(root);
    to->Statements().Link(insertionPoint_, root);
    root->SetOwner(to);
}

bool GoLoopInvariantMotion::FoldAccumulations(bool& loopGone) {
    // Without an exit in the header the count of the statements' rounds is not the loop's.
    if (!info_.HasExactCount() || !info_.BlockLeavesLoop(info_.Header())) return false;
    std::vector<Accumulation> now, removable;
    bool blocked = false;
    for (GoBasicBlock* block : perIteration_) {
        if (!OwnBlock(block)) continue;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
            GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
            if (store == nullptr || store->Operation() != C::kStore) continue;
            GoVarAddrCvm* target = GoDirectVariable(store);
            GoExprCvm* value = store->Op2();
            // Integers only: repeated addition equals one multiplication in wrapping arithmetic,
            // while floating point could round differently. The equal sizes rule out a store that
            // narrows the sum between rounds.
            if (target == nullptr || !GoIsPrivateVariable(target->Variable()) || value == nullptr ||
                value->Type() == nullptr || value->Type()->AsIntegerType() == nullptr ||
                !GoSameSize(value->Type(), store->Type()))
                continue;
            GoVar* variable = target->Variable();
            const auto reads = [&](GoExprCvm* node) {
                return node != nullptr && node->Operation() == C::kLoad && GoDirectVariable(node) != nullptr &&
                       GoDirectVariable(node)->Variable() == variable;
            };
            GoExprCvm* operand = nullptr;
            // v - w accumulates but w - v does not: two rounds of it give v back. Subtraction is
            // therefore accepted only with v on the left.
            if ((value->Operation() == C::kAdd || value->Operation() == C::kSubtract) && reads(value->Op1()))
                operand = value->Op2();
            else if (value->Operation() == C::kAdd && reads(value->Op2()))
                operand = value->Op1();
            if (operand == nullptr || !info_.IsInvariant(operand) || NamesVariable(operand, variable)) continue;
            int inExitTest = 0;
            const int uses = UsesElsewhere(variable, root, inExitTest);
            // With no other use, v matters only after the loop and can be folded at once. If just
            // the exit test reads it, folding has to wait until the test can go too.
            if (uses == 0)
                now.push_back({root, operand, false});
            else if (uses == inExitTest)
                removable.push_back({root, operand, true});
            else
                blocked = true;
        }
    }
    bool changed = false;
    for (const Accumulation& accumulation : now) changed |= FoldAccumulation(accumulation);
    if (removable.empty() || blocked) return false;
    // The whole loop goes when nothing else happens in it.
    for (GoBasicBlock* block : info_.Blocks()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            if (root == info_.ExitBranch()) continue;
            const bool isRemovable =
                std::any_of(removable.begin(), removable.end(), [&](const Accumulation& a) { return a.root == root; });
            const int op = root->Operation();
            // Folded statements from `now` have already left these blocks. Another conditional
            // jump, switch, expression, return or assembler statement means the loop still does
            // something.
            if (!isRemovable && (op == C::kJumpIfTrue || op == C::kSwitch || op == C::kExpressionStatement ||
                                 op == C::kReturnValue || op == C::kAsm))
                return changed;
        }
    }
    for (const Accumulation& accumulation : removable) {
        if (!FoldAccumulation(accumulation)) return changed;
    }
    GoJumpCvm* branch = info_.ExitBranch();
    GoExprCvm* condition = branch->Expression();
    // The constant makes the branch leave at its first test: 1 if it leaves on true, 0 otherwise.
    // Loop records may still name the old condition, so its deletion waits.
    GoExprCvm* decided = GoConstEval::MakeIntConstant(info_.ExitOnTrue() ? 1 : 0, condition->Type());
    Replace(condition, decided);
    GoLoopTempList::Push(condition);
    function_.MarkFlowStale();
    loopGone = true;
    return true;
}

bool GoLoopInvariantMotion::FoldAccumulation(const Accumulation& accumulation) {
    GoExprCvm* operand = accumulation.operand;
    GoExprCvm* value = operand->Parent()->AsExpr();
    quillc::PaType* type = Plain(operand->Type());
    if (type == nullptr || type->AsIntegerType() == nullptr) return false;
    // When the loop goes on 10 times, a statement in the body runs 10 times but one in the exit
    // test's block runs 11 times, so v = v + 3 there becomes v = v + 3 * 11.
    std::uint64_t count = info_.ExactCount();
    // The block of the exit test runs once more than the loop goes on.
    if (accumulation.root->Owner()->Dominates(info_.ExitBlock())) ++count;
    GoConstCvm* constant = operand->AsConst();
    // Only with v as the left operand may the addition become a subtraction. For a 32-bit unsigned
    // v, adding 0xFFFFFFFF over 10 rounds gives v - 10, which needs no product.
    if (value->Operation() == C::kAdd && value->Op2() == operand && constant != nullptr &&
        !type->AsIntegerType()->IsSigned() && GoConstEval::IsAllOnes(constant)) {
        // Adding all ones is subtracting one.
        value->SetOperation(C::kSubtract);
        Replace(operand, GoConstEval::MakeIntConstant(static_cast<std::int64_t>(count), type));
        GoLoopTempList::Push(operand);
    } else {
        // The parent is read before the cut, while the operand still has one. The product returns
        // to the same slot, so v - w over 10 rounds becomes v - w * 10.
        GoCvm* parent = operand->Parent();
        int position = 0;
        operand->Cut(position);
        auto* product = new GoExprConcreteCvm(C::kMultiply, type, operand,
                                              GoConstEval::MakeIntConstant(static_cast<std::int64_t>(count), type));
        product->PasteInto(parent, position);
    }
    MoveAhead(accumulation.root);
    function_.MarkFlowStale();
    return true;
}

bool GoLoopInvariantMotion::MoveAssignments() {
    bool changed = false;
    for (GoBasicBlock* block : perIteration_) {
        if (!OwnBlock(block)) continue;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr;) {
            GoRootCvm* next = root->Next(list.Head());
            GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
            GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
            GoVarAddrCvm* target =
                store != nullptr && store->Operation() == C::kStore ? GoDirectVariable(store) : nullptr;
            int inExitTest = 0;
            // Stores count as uses too: with x = 1 and x = 2 in the loop, each sees the other and
            // neither moves, so the last one still decides the value.
            if (target != nullptr && GoIsPrivateVariable(target->Variable()) && !GoIsVolatileAccess(store) &&
                info_.IsInvariant(store->Op2()) && !NamesVariable(store->Op2(), target->Variable()) &&
                UsesElsewhere(target->Variable(), root, inExitTest) == 0) {
                MoveAhead(root);
                changed = true;
            }
            root = next;
        }
    }
    if (changed) function_.MarkFlowStale();
    return changed;
}

// Constants, addresses of variables and symbols, plain reads of a variable and conversions that
// cost nothing are not worth a temporary.
bool GoLoopInvariantMotion::IsNontrivial(GoExprCvm* expression) const {
    if (expression->AsConst() != nullptr || expression->AsSymbol() != nullptr || expression->AsVarAddr() != nullptr)
        return false;
    switch (expression->Operation()) {
    case C::kLoad:
        if (expression->Type() != nullptr && expression->Type()->AsArrayType() != nullptr)
            return IsNontrivial(expression->Op1());
        return GoReachingDef::AddressedVariable(expression->Op1()) == nullptr;
    case C::kConvert: return IsNontrivial(expression->Op1());
    // A constant offset from a variable's address stays cheap, while an offset computed at run
    // time makes the sum worth keeping.
    case C::kAddOffset: return IsNontrivial(expression->Op1()) || expression->Op2()->AsConst() == nullptr;
    default: return true;
    }
}

// Takes the largest invariant subtree and does not look inside it, so candidates never overlap and
// replacing one cannot detach another.
void GoLoopInvariantMotion::CollectInvariants(GoExprCvm* expression, std::vector<GoExprCvm*>& candidates) {
    if (expression == nullptr) return;
    const int op = expression->Operation();
    // A comparison or store is passed over as a whole but its operands are still searched, so a *
    // b < c * d with all four invariant gives two candidates.
    if (op != C::kStore && !IsComparison(op) && info_.IsInvariant(expression)) {
        if (IsNontrivial(expression)) candidates.push_back(expression);
        return;
    }
    CollectInvariants(expression->Op1(), candidates);
    CollectInvariants(expression->Op2(), candidates);
}

bool GoLoopInvariantMotion::HoistInvariants() {
    std::vector<GoExprCvm*> candidates;
    // Blocks of nested loops are accepted here, unlike in the other two steps: however often an
    // invariant expression runs in a round, its value is the same.
    for (GoBasicBlock* block : perIteration_) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            const int op = root->Operation();
            if (op != C::kJumpIfTrue && op != C::kSwitch && op != C::kExpressionStatement) continue;
            CollectInvariants(root->AsRootExpr()->Expression(), candidates);
        }
    }
    // Optimizing for size, a temporary pays only where it serves two computations.
    std::vector<GoExprCvm*> chosen;
    for (GoExprCvm* candidate : candidates) {
        // The count includes the candidate itself, so 2 means one other equal computation. With a
        // * b twice and c * d once, c * d is chosen only when optimizing for speed.
        const auto same = std::count_if(candidates.begin(), candidates.end(),
                                        [&](GoExprCvm* other) { return SameValue(candidate, other); });
        if (function_.Options().ForSpeed() || same >= 2) chosen.push_back(candidate);
    }
    GoBasicBlock* preheader = insertionPoint_->Owner();
    GoSimpleMaker& maker = function_.Maker();
    for (GoExprCvm* candidate : chosen) {
        auto found = std::find_if(temporaries_.begin(), temporaries_.end(),
                                  [&](const Temporary& t) { return SameValue(t.value, candidate); });
        // A value that already has a temporary is read from it, and this duplicate, now in no
        // tree, goes to the list for later deletion.
        if (found != temporaries_.end()) {
            Replace(candidate, LoadOf(found->address, maker));
            GoLoopTempList::Push(candidate);
            continue;
        }
        quillc::PaType* type = Plain(candidate->Type());
        GoVarAddrCvm* temporary = maker.MakeTemporary(type);
        // Replacing comes first because it frees the candidate to become the operand of the new
        // store. It lives on there, so it is not pushed to the list, and `temporaries_` can still
        // compare against it.
        Replace(candidate, LoadOf(temporary, maker));
        temporaries_.push_back({candidate, temporary});
        preheader->Statements().Link(insertionPoint_,
                                     Statement(GoMakerBase::MakeStore(type, temporary, candidate, nullptr), preheader));
    }
    if (!chosen.empty()) function_.MarkFlowStale();
    return !chosen.empty();
}
