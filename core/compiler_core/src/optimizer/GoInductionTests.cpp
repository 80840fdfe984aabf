/*
 * Replaces branch tests of a counted loop's induction variable with 0 or 1 when the values
 * possible at that point all give the same answer. For each block, Fold derives the lowest and
 * highest value from the initial value, the step, the round count and the block's place relative
 * to the exit test and the update. Decide then judges the comparison from those numbers alone, and
 * Fold rewrites the test only if it gets an answer.
 */
#include "core/compiler_core/src/optimizer/GoInductionTests.h"

#include <algorithm>

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"

namespace {

using C = GoCvmConstants;

}  // namespace

std::optional<bool> GoInductionTests::Decide(int op, std::int64_t constant, std::int64_t low, std::int64_t high,
                                             std::int64_t origin, std::int64_t step) {
    const auto never = [&] {
        // The variable only takes values that differ from origin by multiples of step: from 0 by 2
        // it is never 5, since 5 % 2 is 1, even when 5 lies inside the range. Checking for step 0
        // first also avoids a division by zero.
        const bool offLattice = step != 0 && (constant - origin) % step != 0;
        return constant < low || constant > high || offLattice;
    };
    switch (op) {
    case C::kLess:
        if (high < constant) return true;
        if (low >= constant) return false;
        return std::nullopt;
    case C::kGreaterEqual:
        if (low >= constant) return true;
        if (high < constant) return false;
        return std::nullopt;
    case C::kEqual: return never() ? std::optional<bool>(false) : std::nullopt;
    case C::kNotEqual: return never() ? std::optional<bool>(true) : std::nullopt;
    default: return std::nullopt;
    }
}

bool GoInductionTests::Fold(GoLoopInfo& info, GoFunctionOptimizer& function) {
    GoVar* variable = info.InductionVariable();
    GoRootCvm* update = info.InductionUpdate();
    GoBasicBlock* exit = info.ExitBlock();
    // The last value is computed from the round count, so a loop without an exact count, or not
    // known to be entered, is left alone.
    if (!info.IsAnalyzable() || !info.HasExactCount() || !info.Entered() || variable == nullptr || update == nullptr ||
        exit == nullptr)
        return false;
    const std::int64_t step = info.Step();
    const auto count = static_cast<std::int64_t>(info.ExactCount());
    GoBasicBlock* updateBlock = update->Owner();
    bool changed = false;
    for (GoBasicBlock* block : info.Blocks()) {
        if (info.BlockLeavesLoop(block)) continue;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoJumpCvm* branch = root->AsJump(C::kJumpIfTrue);
            GoCmpCvm* test =
                branch != nullptr && branch->Expression() != nullptr ? branch->Expression()->AsCmp() : nullptr;
            if (test == nullptr || test->Op2()->AsConst() == nullptr || !GoIsWholeRead(test->Op1(), variable)) continue;
            const auto constant = GoIntegerValue(test->Op2()->AsConst());
            if (!constant) continue;
            // The rounds that reach the block: those that pass the exit test when the test comes
            // first, else also the last, whose test fails. The variable has stepped when its
            // update came first, and may have when neither comes first on every path.
            const std::int64_t rounds = exit != block && exit->Dominates(block) ? count : count + 1;
            std::int64_t lowOffset = 0, highOffset = 0;
            if (updateBlock == block || updateBlock->Dominates(block))
                lowOffset = highOffset = step;
            else if (!block->Dominates(updateBlock))
                highOffset = step;
            const std::int64_t first = info.InitialValue();
            // A negative step puts the lowest value at the last round, so both ends are computed
            // and then sorted out. From 10 by -2 with 5 rounds, in a block between the exit test
            // and the update, they are 10 and 10 + 4 * -2 = 2; i < 11 then folds to 1, and so does
            // i != 5, which the steps skip.
            const std::int64_t values[] = {first + lowOffset, first + highOffset,
                                           first + (rounds - 1) * step + lowOffset,
                                           first + (rounds - 1) * step + highOffset};
            const std::int64_t low = *std::min_element(std::begin(values), std::end(values));
            const std::int64_t high = *std::max_element(std::begin(values), std::end(values));
            const std::optional<bool> outcome =
                Decide(test->Operation(), *constant, low, high, first, step < 0 ? -step : step);
            if (!outcome) continue;
            test->ReplaceBy(GoConstEval::MakeIntConstant(*outcome ? 1 : 0, test->Type()));
            // The replaced test is handed to the temporary list instead of being deleted here; its
            // root stays in place, so the walk can go on.
            GoLoopTempList::Push(test);
            changed = true;
        }
    }
    // The jumps remain, now with constant conditions; the blocks are not rearranged here, the flow
    // is only marked stale.
    if (changed) function.MarkFlowStale();
    return changed;
}
