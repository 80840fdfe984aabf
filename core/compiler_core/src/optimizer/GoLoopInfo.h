#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"

namespace quillc {
class PaIntegerType;
class PaType;
}
class GoBasicBlock;
class GoCmpCvm;
class GoConstCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoJumpCvm;
class GoLoop;
class GoLoopAnalysis;
class GoRootCvm;
class GoSyncCvm;
class GoVar;

// What the loop transformations know of one loop: its blocks (those of nested loops included),
// its exits, what it writes, which expressions keep their value through it, its basic
// induction variable and how many times its exit test lets it go on.
//
// The trip count counts the times the continuation condition holds: the block of the exit test
// runs once more than that, the blocks behind the test as often.
class GoLoopInfo {
public:
    GoLoopInfo(GoFunctionOptimizer& function, GoLoop* loop, GoLoopInfo* parent);
    GoLoopInfo(const GoLoopInfo&) = delete;
    GoLoopInfo& operator=(const GoLoopInfo&) = delete;
    ~GoLoopInfo();

    // Analyses the loop as it stands; again after a pass changed statements of it (the blocks
    // and their order must be those the control flow was built with).
    void Analyze();
    // The loop scan of the function as it stood when the loop records were made; null once a
    // transformation changed the function, when the loop's own direct recognition of its
    // induction variable stands in for it.
    void SetAnalysis(const GoLoopAnalysis* analysis) { analysis_ = analysis; }
    const GoLoopAnalysis* Analysis() const { return analysis_; }
    // Whether the expression is an induction expression of this very loop, and its form.
    bool IsInductionOf(GoExprCvm* expression, GoLoopScanInfo& form) const;

    // The smallest and largest value an expression can have in the loop, as values of `type`:
    // what its sums, differences, masks, conversions and constants allow, the values induction
    // variables of this or an enclosing loop run through, invariant variables' assigned values,
    // and for the expression tested ahead of the loop (unless `noRefinement`) the outcome of
    // that test. The type's full range when nothing narrower is known; none for a type without
    // integer values.
    using Range = std::pair<std::int64_t, std::int64_t>;
    std::optional<Range> ValueRange(GoExprCvm* expression, const quillc::PaType* type, bool noRefinement) const;
    // The values an induction form runs through at `block` of its loop, as values of `type`.
    std::optional<Range> InductionRange(const GoLoopScanInfo& form, GoBasicBlock* block,
                                        const quillc::PaType* type) const;
    // A variable the strength reduction made and the value it reaches when the loop ends, which
    // the loop counter may test the loop's end on instead of counting down: detached reads of
    // both. A pointer pair replaces one of integers; an integer pair keeps the pair stored.
    void SetCounter(GoExprCvm* counter, GoExprCvm* compare);
    bool HasCounter() const { return counter_ != nullptr; }
    GoExprCvm* TakeCounter();
    GoExprCvm* TakeCounterCompare();

    // Where no constant count is known, a loop of unit steps may be counted where it begins:
    // an expression of the count type that reads the bound and the variable's value on entry
    // (the variable, not the expression its definition assigned, whose operands may change on
    // the way to the loop), valid when the loop is entered, and, when that is not proven, the
    // comparison that must hold for it. The clones belong to the caller; CloneCount answers
    // none for a loop with more than one exit.
    bool HasCountExpression() const { return countExpression_ != nullptr; }
    GoExprCvm* CloneCount() const;
    GoExprCvm* CloneGuard() const;
    GoExprCvm* CountExpression() const { return countExpression_; }
    GoCmpCvm* EntryGuard() const { return entryGuard_; }
    // The unsigned counterpart of the bound's type, in which the counts are given.
    quillc::PaIntegerType* CountType() const { return countType_; }
    // The last value of the compared expression for which the loop goes on, and the same for the
    // variable itself (none when its type cannot hold it).
    std::optional<std::int64_t> LimitValue() const { return limitValue_; }
    std::optional<std::int64_t> InductionLimit() const { return inductionLimit_; }
    // Whether the form's conversion keeps its value at the variable's last value: always without
    // a conversion, never when that value is not known.
    bool LimitFitsConversion(const GoLoopScanInfo& form) const;

    // An upper bound of the trip count, known also where the first value is not.
    bool HasMaxTripCount() const { return maxCount_.has_value(); }
    std::uint64_t MaxTripCount() const { return maxCount_.value_or(0); }

    // The latest synchronisation point of the loops nested in this one; none unless a nested
    // loop's record holds one.
    GoSyncCvm* NestedSync() const { return nestedSync_; }
    void SetNestedSync(GoSyncCvm* sync) { nestedSync_ = sync; }

    GoLoop* Loop() const { return loop_; }
    GoLoopInfo* Parent() const { return parent_; }
    GoBasicBlock* Header() const;
    const std::vector<GoBasicBlock*>& Blocks() const { return blocks_; }
    bool Contains(const GoBasicBlock* block) const;
    bool IsInnermost() const;
    // Whether the loop can be reasoned about at all: no inline assembly, no dependent values.
    bool IsAnalyzable() const { return analyzable_; }

    bool BranchLeavesLoop(GoRootCvm* root) const;
    bool BlockLeavesLoop(GoBasicBlock* block) const;
    int ExitCount() const { return exitCount_; }
    GoBasicBlock* ExitBlock() const { return exitBlock_; }
    // The conditional jump of the exit test and whether it leaves the loop when its condition
    // holds (else its following goto leaves).
    GoJumpCvm* ExitBranch() const { return exitBranch_; }
    bool ExitOnTrue() const { return exitOnTrue_; }
    // Whether the variable's value is needed after no exit of the loop.
    bool IsInExitSet(const GoVar* variable) const;

    // Whether something in the loop may write the variable.
    bool IsModified(const GoVar* variable) const;
    bool HasCalls() const { return hasCalls_; }
    // The expression computes the same value in every iteration, and may be computed ahead of
    // the loop without effects of its own.
    bool IsInvariant(GoExprCvm* expression) const;

    // The basic induction variable the exit test compares, its one update in the loop
    // (v = v + step) and the step.
    GoVar* InductionVariable() const { return induction_; }
    // The variable the count expression reads.
    GoVar* CountVariable() const { return countVariable_; }
    // In a loop without a count, the one signed variable of at least 16 bits that steps by a
    // constant once in every round (InductionUpdate, Step), which the strength reduction may step
    // addresses by.
    GoVar* SteppedVariable() const { return steppedVariable_; }
    GoRootCvm* InductionUpdate() const { return update_; }
    std::int64_t Step() const { return step_; }
    bool Entered() const { return entered_; }
    bool HasExactCount() const { return exactCount_.has_value(); }
    // The exit test as the counts see it: the continuation condition `op` (less, greater or
    // equal, equal, not equal; the bound on the left when `side` is 1), the variable's value
    // ahead of the loop, the value the first test sees and the constant bound it compares.
    int ExitOperation() const { return exitOperation_; }
    int ExitSide() const { return exitSide_; }
    std::int64_t InitialValue() const { return initialValue_; }
    std::int64_t FirstTested() const { return firstTested_; }
    GoConstCvm* ExitBound() const { return exitBound_; }
    std::uint64_t ExactCount() const { return exactCount_.value_or(0); }

    // The trip count of a test of the continuation condition `value op bound` (`bound op value`
    // when `side` is 1) on the values a, a + d, a + 2d, ...: the number of those values for
    // which the condition holds before it first fails. `op` is less (35), greater or equal (36),
    // equal (38) or not equal (39). The values must stay in [minimum, maximum], the range of the
    // variable that steps; none when they would leave it, when the count is unbounded or when
    // a not-equal test would step over its bound.
    static std::optional<std::uint64_t> CountFromValues(int op, int side, std::int64_t a, std::int64_t b,
                                                        std::int64_t d, std::int64_t minimum, std::int64_t maximum);
    // Whether the continuation condition holds for the first value.
    static bool Holds(int op, int side, std::int64_t a, std::int64_t b);

private:
    void CollectBlocks();
    void CollectExits();
    void CollectWrites();
    void NoteWrite(GoExprCvm* address);
    void FindTripCount();
    bool FindInduction(GoExprCvm* tested, GoVar*& variable, std::int64_t& offset);
    bool FindScannedInduction(GoExprCvm* tested, GoVar*& variable, std::int64_t& offset,
                              std::optional<std::int64_t>& initial);
    bool FindUpdate(GoVar* candidate, std::int64_t& offset);
    std::optional<Range> Refine(GoExprCvm* expression, const quillc::PaType* type) const;
    void FindCountExpression(GoExprCvm* bound, GoVar* variable, int op, int side, const quillc::PaType* compareType,
                             GoCmpCvm* condition);
    void SetLimits(std::int64_t value, std::int64_t adjust, GoVar* variable);
    void FindSteppedVariable();
    void ReleaseCount();
    void CountFromRanges(GoExprCvm* initialValue, const quillc::PaType* type, int op, int side, std::int64_t bound,
                         std::int64_t minimum, std::int64_t maximum);
    std::optional<std::int64_t> InitialValueOf(GoVar* variable) const;
    // The value the one definition ahead of the loop stores into the variable.
    GoExprCvm* EntryValueOf(GoVar* variable) const;
    bool IsPrivate(const GoVar* variable) const;

    GoFunctionOptimizer& function_;
    GoLoop* loop_;
    GoLoopInfo* parent_;
    const GoLoopAnalysis* analysis_ = nullptr;
    std::vector<GoBasicBlock*> blocks_;
    std::set<const GoBasicBlock*> members_;
    bool analyzable_ = true;
    int exitCount_ = 0;
    GoBasicBlock* exitBlock_ = nullptr;
    std::vector<GoBasicBlock*> exitTargets_;
    GoJumpCvm* exitBranch_ = nullptr;
    bool exitOnTrue_ = false;
    std::set<const GoVar*> written_;
    bool unresolvedWrites_ = false;
    bool hasCalls_ = false;
    GoVar* induction_ = nullptr;
    GoRootCvm* update_ = nullptr;
    std::int64_t step_ = 0;
    bool entered_ = false;
    std::optional<std::uint64_t> exactCount_;
    std::optional<std::uint64_t> maxCount_;
    GoExprCvm* initialExpression_ = nullptr;
    GoExprCvm* counter_ = nullptr;
    GoExprCvm* counterCompare_ = nullptr;
    int exitOperation_ = 0;
    int exitSide_ = 0;
    std::int64_t initialValue_ = 0;
    std::int64_t firstTested_ = 0;
    GoConstCvm* exitBound_ = nullptr;
    GoSyncCvm* nestedSync_ = nullptr;
    // The value the variable's definition ahead of the loop assigns, and the tested form.
    GoExprCvm* entryValue_ = nullptr;
    GoVar* countVariable_ = nullptr;
    GoVar* steppedVariable_ = nullptr;
    std::optional<GoLoopScanInfo> testedForm_;
    GoExprCvm* countExpression_ = nullptr;
    GoCmpCvm* entryGuard_ = nullptr;
    quillc::PaIntegerType* countType_ = nullptr;
    std::optional<std::int64_t> limitValue_;
    std::optional<std::int64_t> inductionLimit_;
};
