/*
 * Splits an innermost counted loop in two where a compare of its induction variable with a
 * constant changes its outcome. Peel first checks the loop's form and gathers its numbers into a
 * Shape, from which alone SplitAt works out the rounds, the start value and the new bound. Only
 * then does Peel clone the blocks, lead the loop's exit through a new entry block into the copy,
 * and overwrite the old bound and both inner tests with constants. The clones must be taken before
 * the bound is overwritten, since the copy keeps the old one.
 */
#include "core/compiler_core/src/optimizer/GoLoopPeeler.h"

#include <vector>

#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// A loop the peeler looks at has few blocks: it copies all of them.
constexpr std::size_t kMostBlocks = 5;

// The copy of the loop runs after the loop, never beside it, so it shares every variable with
// it: a temporary set before the loop and read inside stays one.
class GoSharedPeelMaker final : public GoPeelMaker {
public:
    GoSharedPeelMaker(GoFunctionOptimizer* context, GoLabelCvm* exit) : GoPeelMaker(context, exit, exit, nullptr) {}
    GoCvm* Clone(GoVarAddrCvm* node) override {
        // The new node names the same variable instead of a fresh one, so values carry over from
        // the loop into its copy.
        return new GoVarAddrCvm(node->Operation(), node->Variable(), node->Type());
    }
};

int BlockStatementSize(GoBasicBlock* block) {
    int size = 0;
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        if (root->Operation() == C::kExpressionStatement) size += root->NodeCount();
    }
    return size;
}

// The statements a copy may hold: labels, jumps, expression statements and debug steps.
bool Copyable(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        const bool jump = root->AsJump(C::kGoto) != nullptr || root->AsJump(C::kJumpIfTrue) != nullptr;
        if (root->AsLabel() == nullptr && !jump && root->AsRootExpr(C::kExpressionStatement) == nullptr &&
            root->AsSync() == nullptr)
            return false;
    }
    return true;
}

// The conditional jump a block ends in before its closing goto.
GoJumpCvm* ClosingBranch(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    GoRootCvm* last = list.Last();
    // A block with a single statement has nothing before its goto, so the look backwards needs at
    // least two statements.
    if (last == nullptr || last == list.Head() || last->AsJump(C::kGoto) == nullptr) return nullptr;
    return last->RawPrevious()->AsJump(C::kJumpIfTrue);
}

// The jump itself stays and only its condition becomes a constant 1 or 0 of the same type, so the
// block keeps both successors until the test is folded.
void Decide(GoJumpCvm* branch, bool outcome) {
    GoExprCvm* condition = branch->Expression();
    condition->ReplaceBy(GoConstEval::MakeIntConstant(outcome ? 1 : 0, condition->Type()));
    GoLoopTempList::Push(condition);
}

}  // namespace

bool GoLoopPeeler::Outcome(int op, std::int64_t value, std::int64_t constant) {
    switch (op) {
    case C::kLess: return value < constant;
    case C::kGreaterEqual: return value >= constant;
    case C::kEqual: return value == constant;
    case C::kNotEqual: return value != constant;
    default: return false;
    }
}

std::optional<GoLoopPeeler::Split> GoLoopPeeler::SplitAt(const Shape& shape) {
    const std::int64_t s = shape.step;
    const std::uint64_t n = shape.count;
    const std::int64_t k = shape.innerConstant;
    // Two loops of at least one round each need two rounds, and a step of zero would never change
    // the outcome.
    if (n < 2 || s == 0) return std::nullopt;
    // The values of the loop stay inside the type (the count says so): no sum below wraps.
    const std::int64_t first = shape.initial + shape.innerOffset;
    const auto at = [&](std::uint64_t round) { return first + static_cast<std::int64_t>(round) * s; };
    std::uint64_t rounds = 0;
    switch (shape.innerOperation) {
    case C::kLess:
    case C::kGreaterEqual:
        // value < constant changes at most once on values that only grow or only fall.
        if (s > 0) {
            // A growing value that starts at or above the constant never falls below it again.
            // Otherwise the division rounds up: from 0 by 3 with constant 10 it gives (10 + 2) / 3
            // = 4 rounds, for 0, 3, 6 and 9.
            if (first >= k) return std::nullopt;
            rounds = static_cast<std::uint64_t>((k - first + s - 1) / s);
        } else {
            // A falling value counts the rounds still at or above the constant, the one on it
            // included: from 9 by -1 with constant 5 that is (9 - 5) / 1 + 1 = 5.
            if (first < k) return std::nullopt;
            rounds = static_cast<std::uint64_t>((first - k) / -s + 1);
        }
        break;
    case C::kEqual:
    case C::kNotEqual:
        // Equality holds in one round at most: the first or the last may stand apart.
        if (first == k)
            rounds = 1;
        else if (at(n - 1) == k)
            rounds = n - 1;
        else
            return std::nullopt;
        break;
    default: return std::nullopt;
    }
    // Both loops need a round of their own. An inner i < 10 in a loop of just 10 rounds from 0
    // gives rounds = 10, above n - 1 = 9, and there is no split.
    if (rounds < 1 || rounds > n - 1) return std::nullopt;

    Split split;
    split.firstRounds = rounds;
    // For i from 0 to 99 by 1 and an inner i < 10, ten rounds run first and the copy starts at 0 +
    // 10 * 1 = 10.
    split.value = shape.initial + static_cast<std::int64_t>(rounds) * s;
    split.firstOutcome = Outcome(shape.innerOperation, first, k);
    split.secondOutcome = Outcome(shape.innerOperation, at(rounds), k);
    // The bound that ends the first loop after `rounds` tests that pass: the value its test
    // sees then for a test that fails on reaching the bound, the one before for a test that
    // holds on it.
    const std::int64_t reached = shape.exitFirst + static_cast<std::int64_t>(rounds) * s;
    // For i < 100 from 0, split after 10 rounds, the new bound is 10. A falling i >= 0 from 99,
    // split after 90 rounds, reaches 9, and the inclusive test needs 9 + 1 = 10 as its bound.
    const bool inclusive = shape.exitOperation == C::kGreaterEqual;
    split.bound = inclusive ? reached - s : reached;
    if (split.bound < shape.boundMinimum || split.bound > shape.boundMaximum) return std::nullopt;
    // Both loops are counted again from their own first value and bound. A count that cannot be
    // made is an empty optional, which differs from every number, so it refuses the split just as
    // a wrong count does.
    const auto before = GoLoopInfo::CountFromValues(shape.exitOperation, shape.exitSide, shape.exitFirst, split.bound,
                                                    s, shape.minimum, shape.maximum);
    const auto after = GoLoopInfo::CountFromValues(shape.exitOperation, shape.exitSide, reached, shape.exitBound, s,
                                                   shape.minimum, shape.maximum);
    if (before != rounds || after != n - rounds) return std::nullopt;
    return split;
}

bool GoLoopPeeler::Peel(GoLoopInfo& info, GoFunctionOptimizer& function) {
    GoBasicBlock* header = info.Header();
    GoVar* variable = info.InductionVariable();
    GoRootCvm* update = info.InductionUpdate();
    // The exit must sit in the header and be the only one, because the copy is entered through
    // this single jump.
    if (!info.IsAnalyzable() || !info.IsInnermost() || !info.HasExactCount() || !info.Entered() ||
        info.ExitCount() != 1 || info.ExitBlock() != header || info.ExitBranch() == nullptr || variable == nullptr ||
        update == nullptr || info.ExitBound() == nullptr || function.Flow() == nullptr)
        return false;
    const std::vector<GoBasicBlock*> blocks = info.Blocks();
    if (blocks.size() > kMostBlocks) return false;
    GoBasicBlock* condition = nullptr;
    // Besides the header just one block may branch, and it has to hold the inner test. It may
    // neither leave the loop nor jump back to the header itself, and blocks with more than two
    // successors are refused.
    for (GoBasicBlock* block : blocks) {
        if (!Copyable(block)) return false;
        const int successors = block->Successors();
        if (successors > 2) return false;
        if (successors < 2 || block == header) continue;
        if (info.BlockLeavesLoop(block) || condition != nullptr) return false;
        GoSuccessorIterator next(block);
        while (GoBasicBlock* successor = next.Next()) {
            if (successor == header) return false;
        }
        condition = block;
    }
    GoJumpCvm* branch = condition != nullptr ? ClosingBranch(condition) : nullptr;
    GoCmpCvm* test = branch != nullptr && branch->Expression() != nullptr ? branch->Expression()->AsCmp() : nullptr;
    // The variable has to stand on the left and the constant on the right; a mirrored compare is
    // left alone.
    if (test == nullptr || test->Op2()->AsConst() == nullptr || !GoIsWholeRead(test->Op1(), variable)) return false;
    const auto constant = GoIntegerValue(test->Op2()->AsConst());
    const auto range = GoIntegerRange(variable->Type());
    const auto boundRange = GoIntegerRange(info.ExitBound()->Type());
    if (!constant || !range || !boundRange) return false;

    Shape shape;
    GoBasicBlock* updateBlock = update->Owner();
    // The test closes its block, so an update in that block or a dominating one has already run
    // and the test sees the value one step ahead. With i from 0, ++i and then i < 10, the tested
    // values begin at 1 and the first loop gets 9 rounds. If neither block dominates the other,
    // the offset is unknown.
    if (updateBlock == condition || updateBlock->Dominates(condition))
        shape.innerOffset = info.Step();
    else if (!condition->Dominates(updateBlock))
        return false;
    shape.exitOperation = info.ExitOperation();
    shape.exitSide = info.ExitSide();
    shape.exitFirst = info.FirstTested();
    shape.exitBound = GoIntegerValue(info.ExitBound()).value_or(0);
    shape.initial = info.InitialValue();
    shape.step = info.Step();
    shape.count = info.ExactCount();
    shape.minimum = range->first;
    shape.maximum = range->second;
    shape.boundMinimum = boundRange->first;
    shape.boundMaximum = boundRange->second;
    shape.innerOperation = test->Operation();
    shape.innerConstant = *constant;
    const std::optional<Split> split = SplitAt(shape);
    if (!split) return false;
    const bool forSpeed = function.Options().ForSpeed();
    if (BlockStatementSize(header) + BlockStatementSize(condition) >
        GoMain::Instance().TargetControlRecord().LoopSizeLimit(forSpeed))
        return false;

    // The jump that leaves the loop: it enters the copy instead, whose own leaves for good.
    GoJumpCvm* exit = info.ExitOnTrue() ? info.ExitBranch() : header->Statements().Last()->AsJump(C::kGoto);
    GoLabelCvm* headerLabel = header->LeadingLabel();
    if (exit == nullptr || headerLabel == nullptr) return false;
    // The maker takes the old target here, before the exit is turned towards the copy; read later,
    // it would send the copy back to its own entry.
    GoSharedPeelMaker maker(&function, exit->Target());
    GoCtrlFlow& flow = *function.Flow();
    GoBasicBlock* after = blocks.back();
    GoJumpCvm* copiedBranch = nullptr;
    // The copied inline-call markers still open, innermost last. A continuation marker closes the
    // innermost, and the maker goes back to the one around it or to none.
    std::vector<GoSyncInlineCallCvm*> regions;
    for (GoBasicBlock* block : blocks) {
        GoCvmList copy;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoCvm* cloned = root->Accept(maker);
            GoRootCvm* copied = cloned != nullptr ? cloned->RootCvm() : nullptr;
            if (copied == nullptr) continue;
            copy.AddLast(copied);
            if (root == branch) copiedBranch = copied->AsJump();
            if (GoSyncInlineCallCvm* region = copied->AsSyncInlineCall()) {
                regions.push_back(region);
                maker.SetInlineCall(region);
            } else if (GoSyncCvm* sync = copied->AsSync()) {
                if (sync->Statement() != nullptr && sync->Statement()->IsContinuation() && !regions.empty()) {
                    regions.pop_back();
                    maker.SetInlineCall(regions.empty() ? nullptr : regions.back());
                }
            }
        }
        // Each new block is the anchor for the next, which keeps the copies in the order of the
        // originals.
        after = flow.NewBlock(copy, after);
    }
    // The copy begins with the variable at the split value.
    GoRootExprCvm* updateStatement = update->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = updateStatement != nullptr ? updateStatement->Expression() : nullptr;
    GoVarAddrCvm* address = store != nullptr ? GoDirectVariable(store) : nullptr;
    if (copiedBranch == nullptr || address == nullptr) {
        GoInternalError("GoLoopPeeler::Peel", "copy without its inner test");
        return false;
    }
    GoCvmList entry;
    auto* entryLabel = new GoLabelCvm();
    entry.AddLast(entryLabel);
    auto* start = GoMakerBase::MakeStore(store->Type(), static_cast<GoExprCvm*>(address->Accept(function.Maker())),
                                         GoConstEval::MakeIntConstant(split->value, store->Type()),
                                         static_cast<GoIndExprCvm*>(store)->AliasKey());
    entry.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, start));
    // The jump goes to the copied header, so the copy tests its exit condition before its first
    // round.
    entry.AddLast(new GoJumpCvm(C::kGoto, maker.MapLabel(headerLabel), nullptr));
    flow.NewBlock(entry, after);
    exit->SetTarget(entryLabel);

    // The copy already holds its own clone of the bound, so this replacement shortens the first
    // loop only.
    GoConstCvm* bound = info.ExitBound();
    bound->ReplaceBy(GoConstEval::MakeIntConstant(split->bound, bound->Type()));
    GoLoopTempList::Push(bound);
    Decide(branch, split->firstOutcome);
    Decide(copiedBranch, split->secondOutcome);
    function.MarkFlowStale();
    return true;
}
