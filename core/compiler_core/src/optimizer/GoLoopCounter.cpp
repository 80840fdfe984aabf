#include "core/compiler_core/src/optimizer/GoLoopCounter.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
    auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    root->SetOwner(owner);
    return root;
}

GoExprCvm* Copy(GoVarAddrCvm* address, GoMakerBase& maker) { return static_cast<GoExprCvm*>(address->Accept(maker)); }

// The narrowest unsigned integer type, from the one counts of `type` are made in down, that
// holds `count`.
quillc::PaIntegerType* CounterType(quillc::PaType* type, std::uint64_t count) {
    quillc::PaIntegerType* integer = type != nullptr ? type->AsIntegerType() : nullptr;
    if (integer == nullptr) return nullptr;
    quillc::PaIntegerType* counter = integer->Unsigned();
    const auto fits = [&](quillc::PaIntegerType* candidate) {
        const auto range = candidate != nullptr ? GoIntegerRange(candidate) : std::nullopt;
        return range && candidate->BitCount() >= 2 && !candidate->IsSigned() && PaIsBoolType(candidate) == false &&
               count <= static_cast<std::uint64_t>(range->second);
    };
    if (!fits(counter)) return nullptr;
    while (counter->NextLesser() != nullptr && fits(counter->NextLesser()->Unsigned()))
        counter = counter->NextLesser()->Unsigned();
    return counter;
}

// The switch that lets the loop test its end on a variable the strength reduction stepped.
constexpr int kPointerCounter = 14;

void RemoveUnreadUpdate(GoLoopInfo& info, GoVar* variable, GoRootCvm* update);

// The one block of the loop that leads back to its header.
GoBasicBlock* SingleLatch(GoLoopInfo& info) {
    GoBasicBlock* latch = nullptr;
    GoPredecessorIterator predecessors(info.Header());
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (!info.Contains(predecessor)) continue;
        if (latch != nullptr && latch != predecessor) return nullptr;
        latch = predecessor;
    }
    return latch;
}

// A header that does nothing but test can hand its test to the latch, which ends in a plain
// jump back: the loop then counts down and branches back in one.
bool MayRotate(GoLoopInfo& info, GoBasicBlock* latch) {
    GoBasicBlock* header = info.Header();
    if (info.ExitBlock() != header || latch == header) return false;
    GoCvmList& list = header->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        const bool step = root->AsSync() != nullptr && root->AsSyncInlineCall() == nullptr;
        if (root->AsLabel() == nullptr && !step && root != info.ExitBranch() && root != list.Last()) return false;
    }
    GoCvmList& latchList = latch->Statements();
    GoRootCvm* last = latchList.Last();
    GoRootCvm* before = last != latchList.Head() ? last->RawPrevious() : nullptr;
    return last->AsJump(GoCvmConstants::kGoto) != nullptr && last->AsJump()->Target() == header->LeadingLabel() &&
           (before == nullptr || before->AsJump(GoCvmConstants::kJumpIfTrue) == nullptr);
}

// The header holds nothing but its label, debug steps and the exit test with its two jumps.
bool TestsOnly(GoLoopInfo& info) {
    GoBasicBlock* header = info.Header();
    if (info.ExitBlock() != header) return false;
    GoCvmList& list = header->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        const bool step = root->AsSync() != nullptr && root->AsSyncInlineCall() == nullptr;
        if (root->AsLabel() == nullptr && !step && root != info.ExitBranch() && root != list.Last()) return false;
    }
    return list.Last()->AsJump(C::kGoto) != nullptr;
}

// Ahead of the loop: [L1: if guard goto L2; goto exit] [L2: goto header], entered through L1.
// Answers L2's jump, before which the code that runs ahead of the loop now goes.
GoRootCvm* AddGuard(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* entry) {
    GoBasicBlock* header = info.Header();
    GoJumpCvm* headerGoto = header->Statements().Last()->AsJump(C::kGoto);
    GoLabelCvm* exit = info.ExitOnTrue() ? info.ExitBranch()->Target() : headerGoto->Target();
    auto* test = new GoLabelCvm();
    auto* inside = new GoLabelCvm();
    GoCvmList guard;
    guard.AddLast(test);
    guard.AddLast(new GoJumpCvm(C::kJumpIfTrue, inside, info.CloneGuard()));
    guard.AddLast(new GoJumpCvm(C::kGoto, exit, nullptr));
    GoCvmList into;
    into.AddLast(inside);
    auto* jump = new GoJumpCvm(C::kGoto, header->LeadingLabel(), nullptr);
    into.AddLast(jump);
    GoCtrlFlow& flow = *function.Flow();
    GoBasicBlock* testBlock = flow.NewBlock(guard, entry->Owner());
    flow.NewBlock(into, testBlock);
    entry->AsJump()->SetTarget(test);
    return jump;
}

}  // namespace

bool GoLoopCounter::Convert(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint) {
    if (insertionPoint == nullptr || !info.IsAnalyzable() || info.ExitBranch() == nullptr) return false;
    // A constant count, else one computed as the loop begins, which needs a bound on its value
    // for the counter's type.
    const bool exact = info.HasExactCount() && info.InductionVariable() != nullptr;
    if (!exact && (!info.HasCountExpression() || info.CountVariable() == nullptr || !info.HasMaxTripCount()))
        return false;
    // A loop not known to be entered is counted for speed only, behind a test of its entry
    // condition that goes straight to its exit; the header must then do nothing but test.
    const bool guarded = !info.Entered();
    if (guarded && (exact || !function.Options().ForSpeed() || info.EntryGuard() == nullptr || !TestsOnly(info)))
        return false;
    // The value of the compared variable after the loop would be lost.
    GoVar* variable = exact ? info.InductionVariable() : info.CountVariable();
    if (SingleLatch(info) == nullptr || !info.IsInExitSet(variable)) return false;

    GoJumpCvm* branch = info.ExitBranch();
    GoCmpCvm* condition = branch->Expression()->AsCmp();
    GoRootCvm* update = info.InductionUpdate();
    if (exact && function.Options().IsPassEnabled(kPointerCounter) && info.HasCounter()) {
        // The variable the strength reduction made ends the loop when it reaches its final value.
        GoExprCvm* counter = info.TakeCounter();
        GoExprCvm* compare = info.TakeCounterCompare();
        const quillc::PaType* underlying = counter->Type() != nullptr ? counter->Type()->Underlying() : nullptr;
        if (const quillc::PaPointerType* pointer = underlying != nullptr ? underlying->AsPointerType() : nullptr) {
            quillc::PaIntegerType* offset = pointer->Index() != nullptr ? pointer->Index()->Unsigned() : nullptr;
            if (offset == nullptr) {
                GoLoopTempList::Push(counter);
                GoLoopTempList::Push(compare);
                return false;
            }
            counter = new GoExprConcreteCvm(C::kConvert, offset, counter, nullptr);
            compare = new GoExprConcreteCvm(C::kConvert, offset, compare, nullptr);
        }
        auto* test = new GoCmpCvm(info.ExitOnTrue() ? C::kEqual : C::kNotEqual, condition->Type(), counter, compare);
        condition->ReplaceBy(test);
        GoLoopTempList::Push(condition);
        RemoveUnreadUpdate(info, variable, update);
        function.MarkFlowStale();
        return true;
    }
    GoBasicBlock* exitBlock = info.ExitBlock();
    GoBasicBlock* latch = SingleLatch(info);
    const bool rotate = latch != nullptr && MayRotate(info, latch);
    // Rotated, the count is tested behind the body, after its decrement; otherwise the
    // decrement goes with the old update, and one ahead of the test counts the test's extra
    // round.
    GoBasicBlock* decrementBlock = rotate ? latch : update->Owner();
    const std::uint64_t extra = !rotate && decrementBlock->Dominates(exitBlock) ? 1 : 0;
    // Counted where the loop begins, the counter's type must hold the largest count.
    const std::uint64_t start = (exact ? info.ExactCount() : info.MaxTripCount()) + extra;
    if (start < extra) return false;
    quillc::PaIntegerType* type = CounterType(exact ? condition->Op1()->Type() : info.CountType(), start);
    if (type == nullptr) return false;
    GoExprCvm* startValue = nullptr;
    if (exact) {
        startValue = GoConstEval::MakeIntConstant(static_cast<std::int64_t>(start), type);
    } else {
        startValue = info.CloneCount();
        if (startValue == nullptr) return false;
        if (extra != 0)
            startValue = new GoExprConcreteCvm(C::kAdd, info.CountType(), startValue,
                                               GoConstEval::MakeIntConstant(1, info.CountType()));
        if (type != info.CountType()) startValue = new GoExprConcreteCvm(C::kConvert, type, startValue, nullptr);
    }

    if (guarded) insertionPoint = AddGuard(info, function, insertionPoint);

    GoSimpleMaker& maker = function.Maker();
    GoVarAddrCvm* counter = maker.MakeTemporary(type);
    quillc::PaType* stored = counter->Variable()->Type();
    GoBasicBlock* preheader = insertionPoint->Owner();
    preheader->Statements().Link(
        insertionPoint, Statement(GoMakerBase::MakeStore(type, Copy(counter, maker), startValue, nullptr), preheader));
    GoCvmList& list = decrementBlock->Statements();
    GoRootCvm* last = list.Last();
    GoRootCvm* before = last != list.Head() ? last->RawPrevious() : nullptr;
    GoRootCvm* place = before != nullptr && before->AsJump(C::kJumpIfTrue) != nullptr ? before : last;
    auto* decrement = new GoExprConcreteCvm(C::kAdd, type, GoMakerBase::MakeLoad(stored, Copy(counter, maker), nullptr),
                                            GoConstEval::MakeIntConstant(-1, type));
    GoRootCvm* decrementRoot =
        Statement(GoMakerBase::MakeStore(type, Copy(counter, maker), decrement, nullptr), decrementBlock);
    list.Link(place, decrementRoot);

    if (rotate) {
        // The header's test passes in the first round: the latch tests and leaves instead.
        GoJumpCvm* headerGoto = exitBlock->Statements().Last()->AsJump(C::kGoto);
        GoLabelCvm* bodyLabel = info.ExitOnTrue() ? headerGoto->Target() : branch->Target();
        GoLabelCvm* exit = info.ExitOnTrue() ? branch->Target() : headerGoto->Target();
        GoJumpCvm* back = latch->Statements().Last()->AsJump(C::kGoto);
        auto* test = new GoCmpCvm(C::kNotEqual, condition->Type(), GoMakerBase::MakeLoad(stored, counter, nullptr),
                                  GoConstEval::MakeIntConstant(0, type));
        auto* again = new GoJumpCvm(C::kJumpIfTrue, back->Target(), test);
        again->SetOwner(latch);
        latch->Statements().Link(back, again);
        back->SetTarget(exit);
        headerGoto->SetTarget(bodyLabel);
        exitBlock->Statements().Remove(branch);
        GoLoopTempList::Push(branch);
        // The steps of the test go with it, so that no step is left without code of its own.
        GoCvmList& headerList = exitBlock->Statements();
        for (GoRootCvm* root = headerList.Head(); root != nullptr;) {
            GoRootCvm* next = root->Next(headerList.Head());
            if (root->AsSync() != nullptr) {
                headerList.Remove(root);
                latch->Statements().Link(decrementRoot, root);
                root->SetOwner(latch);
            }
            root = next;
        }
    } else {
        auto* test =
            new GoCmpCvm(info.ExitOnTrue() ? C::kEqual : C::kNotEqual, condition->Type(),
                         GoMakerBase::MakeLoad(stored, counter, nullptr), GoConstEval::MakeIntConstant(0, type));
        condition->ReplaceBy(test);
        GoLoopTempList::Push(condition);
    }

    RemoveUnreadUpdate(info, variable, update);
    function.MarkFlowStale();
    return true;
}

namespace {

// The old variable stays only where something else in the loop reads it.
void RemoveUnreadUpdate(GoLoopInfo& info, GoVar* variable, GoRootCvm* update) {
    bool read = false;
    for (GoBasicBlock* block : info.Blocks()) {
        GoCvmList& statements = block->Statements();
        for (GoRootCvm* root = statements.Head(); root != nullptr; root = root->Next(statements.Head())) {
            if (root == update) continue;
            GoForEachNode(root, [&](GoExprCvm* node) {
                GoVarAddrCvm* address = node->AsVarAddr();
                if (address != nullptr && address->Variable() == variable) read = true;
            });
        }
    }
    if (!read) {
        update->Owner()->Statements().Remove(update);
        GoLoopTempList::Push(update);
    }
}

}  // namespace
