/*
 * Works out for one loop which blocks it spans, which edges leave it, what it writes and how often
 * it runs. Analyze() clears the earlier results and then fills them step by step: blocks first,
 * then exits, then writes, then the trip count, each step reading what the earlier ones stored.
 * The count comes out as an exact number, as an upper bound, or as an expression to compute ahead
 * of the loop, with a guard where entry is not proved. Value ranges back these results, drawn from
 * the scan's induction table, the parent loop's results and the test ahead of the loop. Nodes
 * built or held here go to GoLoopTempList when they are dropped, unless a caller has taken them.
 */
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"

#include <algorithm>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopScan.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

bool IsWrite(GoExprCvm* node) { return GoIsWriteNode(node); }

// The continuation condition of a comparison in the forms the counts know: less (35) and
// greater or equal (36) with the operands swapped where needed, equal (38), not equal (39).
bool Normalize(int op, bool negate, int& normalized, bool& swapped) {
    // Indexed by the operation's distance from kGreater, so the table depends on the six
    // comparison constants being consecutive in the order greater, less, greater or equal, less or
    // equal, equal, not equal. Negating less reads entry 1, which is greater or equal.
    static const int negation[] = {C::kLessEqual, C::kGreaterEqual, C::kLess, C::kGreater, C::kNotEqual, C::kEqual};
    if (op < C::kGreater || op > C::kNotEqual) return false;
    if (negate) op = negation[op - C::kGreater];
    swapped = false;
    switch (op) {
    // a > b becomes b < a, and the caller must then exchange the operands. A loop that goes on
    // while i <= 9 comes out as 9 >= i with swapped set, so the constant becomes the left operand.
    case C::kGreater: normalized = C::kLess, swapped = true; return true;
    case C::kLessEqual: normalized = C::kGreaterEqual, swapped = true; return true;
    default: normalized = op; return true;
    }
}

}  // namespace

GoLoopInfo::GoLoopInfo(GoFunctionOptimizer& function, GoLoop* loop, GoLoopInfo* parent)
    : function_(function), loop_(loop), parent_(parent) {}

// A counter or comparison that nobody took is still owned here and goes to the list with the count
// nodes.
GoLoopInfo::~GoLoopInfo() {
    if (counter_ != nullptr) GoLoopTempList::Push(counter_);
    if (counterCompare_ != nullptr) GoLoopTempList::Push(counterCompare_);
    ReleaseCount();
}

void GoLoopInfo::ReleaseCount() {
    // The transformations may still name nodes of the clones' sources; the list frees them when
    // the loop optimizer is done.
    if (countExpression_ != nullptr) GoLoopTempList::Push(countExpression_);
    if (entryGuard_ != nullptr) GoLoopTempList::Push(entryGuard_);
    // Cleared so that a later call, from Analyze() or the destructor, cannot push the same node a
    // second time.
    countExpression_ = nullptr;
    entryGuard_ = nullptr;
}

// Hands out a copy made by the function's maker, so the original stays here and can be cloned
// again. Null means that no count expression is known, even where an exact count may be.
GoExprCvm* GoLoopInfo::CloneCount() const {
    if (countExpression_ == nullptr || exitCount_ != 1) return nullptr;
    return static_cast<GoExprCvm*>(countExpression_->Accept(function_.Maker()));
}

// Null also when FindCountExpression proved that the loop is entered and built no guard. A caller
// therefore cannot take a null guard to mean that the count is missing.
GoExprCvm* GoLoopInfo::CloneGuard() const {
    return entryGuard_ != nullptr ? static_cast<GoExprCvm*>(entryGuard_->Accept(function_.Maker())) : nullptr;
}

// A form without retyping passes. A retyped one passes only when the last value that goes on is
// known in the variable's own type and the form can still express it there.
bool GoLoopInfo::LimitFitsConversion(const GoLoopScanInfo& form) const {
    if (!form.IsRetyped()) return true;
    return inductionLimit_.has_value() && form.ValueAt(*inductionLimit_).has_value();
}

// Takes over both nodes in either case. Once a counter is held, a new pair is dropped if the held
// counter or the new one has an integer type; a new pair replaces the old one only when neither
// has.
void GoLoopInfo::SetCounter(GoExprCvm* counter, GoExprCvm* compare) {
    const auto isInteger = [](GoExprCvm* e) { return e != nullptr && GoIntegerRange(e->Type()).has_value(); };
    if (counter_ != nullptr && (isInteger(counter_) || isInteger(counter))) {
        GoLoopTempList::Push(counter);
        GoLoopTempList::Push(compare);
        return;
    }
    if (counter_ != nullptr) GoLoopTempList::Push(counter_);
    if (counterCompare_ != nullptr) GoLoopTempList::Push(counterCompare_);
    counter_ = counter;
    counterCompare_ = compare;
}

// Ownership moves to the caller. Clearing the member keeps the destructor from pushing a node that
// is by then in use elsewhere.
GoExprCvm* GoLoopInfo::TakeCounter() {
    GoExprCvm* counter = counter_;
    counter_ = nullptr;
    return counter;
}

GoExprCvm* GoLoopInfo::TakeCounterCompare() {
    GoExprCvm* compare = counterCompare_;
    counterCompare_ = nullptr;
    return compare;
}

GoBasicBlock* GoLoopInfo::Header() const { return loop_ != nullptr ? loop_->Header() : nullptr; }

// Blocks of nested loops count as members too. A null block counts as outside, since CollectBlocks
// inserts none.
bool GoLoopInfo::Contains(const GoBasicBlock* block) const { return members_.count(block) != 0; }

bool GoLoopInfo::IsInnermost() const { return loop_ != nullptr && loop_->FirstChild() == nullptr; }

// Can be run again after the loop has changed, as it resets what the steps below compute. It
// leaves analysis_ alone, and that pointer decides whether FindTripCount asks the scan or matches
// the statements itself.
void GoLoopInfo::Analyze() {
    blocks_.clear();
    members_.clear();
    analyzable_ = true;
    exitCount_ = 0;
    exitBlock_ = nullptr;
    exitTargets_.clear();
    exitBranch_ = nullptr;
    exitOnTrue_ = false;
    written_.clear();
    unresolvedWrites_ = hasCalls_ = false;
    induction_ = nullptr;
    update_ = nullptr;
    step_ = 0;
    entered_ = false;
    exactCount_.reset();
    maxCount_.reset();
    initialExpression_ = nullptr;
    exitOperation_ = exitSide_ = 0;
    initialValue_ = firstTested_ = 0;
    exitBound_ = nullptr;
    ReleaseCount();
    countType_ = nullptr;
    countVariable_ = nullptr;
    steppedVariable_ = nullptr;
    entryValue_ = nullptr;
    testedForm_.reset();
    limitValue_.reset();
    inductionLimit_.reset();
    CollectBlocks();
    // Needs members_ to tell an edge that leaves from one that stays.
    CollectExits();
    CollectWrites();
    // Comes after the writes because IsInvariant answers from written_ and the call and pointer
    // flags. With inline assembly or a dependent node in the loop, no count is attempted.
    if (analyzable_) FindTripCount();
    if (analyzable_ && induction_ == nullptr && countVariable_ == nullptr) FindSteppedVariable();
}

// Keeps the layout order and takes in the blocks of nested loops. A block without a dominator node
// is left out, since the later steps ask the blocks for dominance.
void GoLoopInfo::CollectBlocks() {
    GoCtrlFlow* flow = function_.Flow();
    for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        if (block->Loop() != nullptr && loop_->IsAncestorOf(block->Loop()) && block->DominatorNode() != nullptr) {
            blocks_.push_back(block);
            members_.insert(block);
        }
    }
}

// Counts edges, not blocks: a block with two successors outside adds two, so exitCount_ == 1 means
// one single edge out. Where several of the loop's own blocks leave, exitBlock_ ends as the last
// of them in layout order.
void GoLoopInfo::CollectExits() {
    for (GoBasicBlock* block : blocks_) {
        bool leaves = false;
        GoSuccessorIterator successors(block);
        while (GoBasicBlock* successor = successors.Next()) {
            if (Contains(successor)) continue;
            ++exitCount_;
            exitTargets_.push_back(successor);
            leaves = true;
        }
        // An exit of this loop's own blocks wins over one of a nested loop.
        if (leaves && (exitBlock_ == nullptr || block->Loop() == loop_ || exitBlock_->Loop() != loop_))
            exitBlock_ = block;
    }
}

// Answers true when the variable is dead on entry to each exit target, so that its final value is
// not read behind the loop. A loop with no exit edges gets false.
bool GoLoopInfo::IsInExitSet(const GoVar* variable) const {
    if (exitTargets_.empty()) return false;
    GoLiveness& liveness = function_.Liveness();
    for (GoBasicBlock* target : exitTargets_) {
        if (!liveness.IsDeadIn(target, variable)) return false;
    }
    return true;
}

bool GoLoopInfo::IsPrivate(const GoVar* variable) const { return GoIsPrivateVariable(variable); }

// A write whose address cannot be traced to a variable is kept only as a flag, which makes
// IsModified answer true for the variables that are not private.
void GoLoopInfo::NoteWrite(GoExprCvm* address) {
    if (GoVar* variable = GoReachingDef::AddressedVariable(address)) {
        written_.insert(variable);
        return;
    }
    unresolvedWrites_ = true;
}

// Looks at each node of each statement, as a write can sit deep inside an expression. A call adds
// nothing to written_ but sets hasCalls_. Assembly and dependent nodes make the loop unanalyzable,
// yet the walk goes on to the end.
void GoLoopInfo::CollectWrites() {
    for (GoBasicBlock* block : blocks_) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            if (root->AsAsm() != nullptr) analyzable_ = false;
            GoForEachNode(root, [&](GoExprCvm* node) {
                if (node->AsDependent() != nullptr) analyzable_ = false;
                if (node->AsCall() != nullptr) hasCalls_ = true;
                if (IsWrite(node)) NoteWrite(node->Op1());
            });
        }
    }
}

// False is the strong answer, that nothing in the loop can change the variable. True may only mean
// that this could not be ruled out.
bool GoLoopInfo::IsModified(const GoVar* variable) const {
    if (written_.count(variable) != 0) return true;
    // Nothing but the function's own statements can reach a private variable; anything else a
    // call or a store through a pointer may change.
    return !IsPrivate(variable) && (hasCalls_ || unresolvedWrites_);
}

// Walks down the expression and accepts only the operations it lists, so an operation added
// elsewhere counts as varying until it is named here. A true answer is used to compute the
// expression ahead of the loop, so it must also be harmless when the loop body never runs.
bool GoLoopInfo::IsInvariant(GoExprCvm* expression) const {
    if (expression == nullptr || !analyzable_) return false;
    // A symbol or variable address is a leaf: the address stays the same even where the loop
    // writes the variable behind it.
    if (expression->AsConst() != nullptr || expression->AsSymbol() != nullptr || expression->AsVarAddr() != nullptr)
        return true;
    if (expression->AsCall() != nullptr || expression->AsDependent() != nullptr || IsWrite(expression) ||
        expression->AsQMark() != nullptr || expression->AsBit() != nullptr)
        return false;
    const int op = expression->Operation();
    switch (op) {
    case C::kLoad: {
        // A volatile read may give another value each time and must happen as often as the program
        // says, so it cannot be moved.
        if (GoIsVolatileAccess(expression)) return false;
        GoExprCvm* address = expression->Op1();
        // An array read as a value is its address.
        if (expression->Type() != nullptr && expression->Type()->AsArrayType() != nullptr) return IsInvariant(address);
        // A read of a known variable depends only on whether the loop may write that variable.
        if (GoVar* variable = GoReachingDef::AddressedVariable(address)) return !IsModified(variable);
        // A read through a pointer may hit anything that is not private. It stays fixed only in a
        // loop without calls or untraced writes whose written variables are all private. A loop
        // that writes just a private i may read *p; one that also writes a global may not, since p
        // may point to it.
        if (hasCalls_ || unresolvedWrites_) return false;
        for (const GoVar* variable : written_) {
            if (!IsPrivate(variable)) return false;
        }
        // Unchanged memory is not enough, the address must stay the same too: p[i] is refused when
        // the loop steps i.
        return IsInvariant(address);
    }
    case C::kDivide:
    case C::kRemainder: {
        // Computed ahead of a loop that may not run, a division must not be one by zero.
        GoConstCvm* divisor = expression->Op2() != nullptr ? expression->Op2()->AsConst() : nullptr;
        // A divisor with no known integer value is treated like zero. So x / 4 can be invariant
        // while x / n is not, even when n does not change in the loop.
        if (divisor == nullptr || GoIntegerValue(divisor).value_or(0) == 0) return false;
        return IsInvariant(expression->Op1());
    }
    case C::kNegate:
    case C::kComplement:
    case C::kAdd:
    case C::kSubtract:
    case C::kMultiply:
    case C::kShiftRight:
    case C::kShiftLeft:
    case C::kAnd:
    case C::kOr:
    case C::kXor:
    case C::kConvert:
    case C::kGreater:
    case C::kLess:
    case C::kGreaterEqual:
    case C::kLessEqual:
    case C::kEqual:
    case C::kNotEqual:
    case C::kAddOffset:
    case C::kSubtractOffset:
    case C::kSignExtend:
    case C::kLogicalNot:
        // The unary operations of this list have no second operand.
        return IsInvariant(expression->Op1()) && (expression->Op2() == nullptr || IsInvariant(expression->Op2()));
    default: return false;
    }
}

// For a switch, one label outside the loop is enough, the default label included. A jump without a
// target counts as staying, as do statements that are neither jump nor switch.
bool GoLoopInfo::BranchLeavesLoop(GoRootCvm* root) const {
    if (GoJumpCvm* jump = root->AsJump()) {
        GoLabelCvm* target = jump->Target();
        return target != nullptr && !Contains(target->Owner());
    }
    if (GoSwitchCvm* selection = root->AsSwitch()) {
        GoSwitchTable& table = selection->Table();
        if (table.DefaultLabel() != nullptr && !Contains(table.DefaultLabel()->Owner())) return true;
        for (GoCaseLabel* entry = table.FirstInserted(); entry != nullptr; entry = entry->NextCase()) {
            if (!Contains(entry->Label()->Owner())) return true;
        }
    }
    return false;
}

// Goes backward over the jumps that end the block. A goto that stays in the loop is passed over,
// since a conditional jump may stand before it: "if (c) goto out; goto head" leaves by the first
// of the two. The first conditional jump or switch met decides, and another kind of statement ends
// the search with false.
bool GoLoopInfo::BlockLeavesLoop(GoBasicBlock* block) const {
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Last(); root != nullptr; root = root->Previous(list.Head())) {
        if (root->AsJump(C::kGoto) != nullptr) {
            if (BranchLeavesLoop(root)) return true;
            continue;
        }
        if (root->AsJump(C::kJumpIfTrue) != nullptr || root->AsSwitch() != nullptr) return BranchLeavesLoop(root);
        return false;
    }
    return false;
}

// The recognition used without a scan table. The tested operand must be a read of one private
// integer variable, at most inside one conversion. FindUpdate then has to find its single step and
// tells whether the test sees the variable before or after it.
bool GoLoopInfo::FindInduction(GoExprCvm* tested, GoVar*& variable, std::int64_t& offset) {
    const quillc::PaIntegerType* compared = tested->Type() != nullptr ? tested->Type()->AsIntegerType() : nullptr;
    GoExprCvm* load = tested;
    if (load->Operation() == C::kConvert && load->Op1() != nullptr) load = load->Op1();
    if (compared == nullptr || load->Operation() != C::kLoad || load->Op1() == nullptr) return false;
    GoVarAddrCvm* address = load->Op1()->AsVarAddr();
    GoVar* candidate = address != nullptr ? address->Variable() : nullptr;
    const quillc::PaIntegerType* own = load->Type() != nullptr ? load->Type()->AsIntegerType() : nullptr;
    // A read narrower than the variable, such as the low byte of an int, would not follow the
    // value that is stepped.
    if (candidate == nullptr || own == nullptr || !IsPrivate(candidate) || !GoSameSize(load->Type(), candidate->Type()))
        return false;
    // The comparison must see every value of the variable as it is.
    if (!GoIntegerRangeContains(tested->Type(), load->Type())) return false;
    if (!FindUpdate(candidate, offset)) return false;
    variable = candidate;
    return true;
}

// Sets update_ and step_ only on success. The offset is what the update has already added when the
// exit test reads the variable: the step when the update runs first, zero when the test does.
bool GoLoopInfo::FindUpdate(GoVar* candidate, std::int64_t& offset) {
    // Exactly one statement of the loop writes the variable: v = v + c, once in every round.
    GoRootCvm* update = nullptr;
    int writes = 0;
    for (GoBasicBlock* block : blocks_) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoForEachNode(root, [&](GoExprCvm* node) {
                // Counts writing nodes, not statements, so two writes in one statement also rule
                // the variable out.
                if (IsWrite(node) && GoReachingDef::AddressedVariable(node->Op1()) == candidate) {
                    ++writes;
                    update = root;
                }
            });
        }
    }
    std::int64_t step = 0;
    // A step of zero would never bring the variable nearer to its bound.
    if (writes != 1 || !GoMatchStep(update, candidate, step) || step == 0) return false;
    GoBasicBlock* updateBlock = update->Owner();
    // An update inside a nested loop could run several times in one round of this one.
    if (updateBlock->Loop() != loop_) return false;
    // The update must dominate each block that jumps back to the header, or some rounds could go
    // by without the step.
    GoPredecessorIterator predecessors(Header());
    while (GoBasicBlock* latch = predecessors.Next()) {
        if (Contains(latch) && !updateBlock->Dominates(latch)) return false;
    }
    // The update and the exit test must have a fixed order. If neither block dominates the other,
    // the tested value would depend on the path taken.
    if (updateBlock->Dominates(exitBlock_))
        offset = step;
    else if (exitBlock_->Dominates(updateBlock))
        offset = 0;
    else
        return false;
    update_ = update;
    step_ = step;
    return true;
}

// The scan must name this very loop. A variable stepped by an outer or nested loop is no induction
// here.
bool GoLoopInfo::IsInductionOf(GoExprCvm* expression, GoLoopScanInfo& form) const {
    return analysis_ != nullptr && expression != nullptr && analysis_->AnalyzeExpression(expression, form) == loop_;
}

// Takes the variable from the scan's record, then checks it against the statements with
// FindUpdate, so that both must agree. The first value is optional: initial stays empty when it is
// no constant, and the call still succeeds.
bool GoLoopInfo::FindScannedInduction(GoExprCvm* tested, GoVar*& variable, std::int64_t& offset,
                                      std::optional<std::int64_t>& initial) {
    GoLoopScanInfo form;
    GoExprCvm* operand = tested;
    // A comparison in a wider type that holds every value of the variable sees its values.
    if (tested->Operation() == C::kConvert && tested->Op1() != nullptr && tested->Op1()->Operation() == C::kLoad &&
        GoIntegerRangeContains(tested->Type(), tested->Op1()->Type()))
        operand = tested->Op1();
    if (!IsInductionOf(operand, form)) return false;
    GoInductionStep* record = form.Variable();
    GoVar* candidate = record->Phi()->Variable();
    // Only the variable plus a constant is taken, at the variable's full size, with a recorded
    // step and in a comparison type that holds all its values. A scaled form would make the tested
    // value move by another amount than the step.
    if (!form.IsLinear() || form.HasScale() || !record->StepSeen() || candidate == nullptr ||
        !GoIntegerRange(candidate->Type()) || !GoSameSize(form.FormType(), candidate->Type()) ||
        !GoIntegerRangeContains(tested->Type(), operand->Type()))
        return false;
    std::int64_t updateOffset = 0;
    if (!FindUpdate(candidate, updateOffset)) return false;
    // The test sees the variable as the round began, or after its update.
    const std::int64_t formOffset = form.StepOfVariable(form.Offset());
    // FindUpdate has already stored its step. When the scan disagrees with it about step or
    // offset, both members are cleared again so that a refused candidate leaves no trace.
    if (step_ != record->Step() || formOffset != updateOffset) {
        update_ = nullptr;
        step_ = 0;
        return false;
    }
    offset = formOffset;
    variable = candidate;
    GoRootExprCvm* statement =
        record->Definition() != nullptr ? record->Definition()->AsRootExpr(C::kExpressionStatement) : nullptr;
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    testedForm_ = form;
    // The store that gives the variable its first value ahead of the loop. Without one entryValue_
    // stays null, and FindTripCount then derives no count.
    if (store != nullptr && store->Operation() == C::kStore && store->Op2() != nullptr) {
        entryValue_ = store->Op2();
        initial = GoIntegerValue(store->Op2()->AsConst());
        // The ranges of a first value that is no constant serve while the test sees it as it is.
        if (!initial && offset == 0 && !form.IsRetyped()) initialExpression_ = store->Op2();
    }
    return true;
}

// Gives inclusive bounds for the expression's value. It falls back to the type's full range, and
// is empty only where the type itself has no range. With noRefinement set, the test ahead of the
// loop is not used for this expression, which is how the operands of an addition, subtraction or
// mask are asked.
std::optional<GoLoopInfo::Range> GoLoopInfo::ValueRange(GoExprCvm* expression, const quillc::PaType* type,
                                                        bool noRefinement) const {
    const auto full = GoScalarRange(type);
    if (!full || expression == nullptr) return full;
    // A result outside the type is refused, because the value could have wrapped. In an unsigned
    // byte, [200, 250] plus [10, 10] gives [210, 260], beyond 255, so the sum is not used.
    const auto inside = [&](const Range& range) {
        return range.first >= full->first && range.second <= full->second && range.first <= range.second;
    };
    std::optional<Range> result;
    switch (expression->Operation()) {
    case C::kAdd:
    case C::kSubtract:
    case C::kAnd: {
        const auto a = ValueRange(expression->Op1(), type, true);
        const auto b = ValueRange(expression->Op2(), type, true);
        if (!a || !b) break;
        Range range;
        if (expression->Operation() == C::kAdd) {
            range = {a->first + b->first, a->second + b->second};
        } else if (expression->Operation() == C::kSubtract) {
            // The smallest difference takes the largest subtrahend: [5, 10] minus [1, 3] gives [2,
            // 9].
            range = {a->first - b->second, a->second - b->first};
        } else {
            // The bits a range leaves free are those below the highest bit its bounds differ in.
            if (a->first < 0 || b->first < 0) break;
            // Both ranges are non-negative here, so their bounds can be read as plain bit
            // patterns. The mask grows from the lowest bit until the bounds agree above it: 4
            // (100) and 6 (110) agree above two bits, so [4, 6] gives mask 3 in 2 steps. The step
            // count serves to compare the two masks' lengths.
            const auto freeMask = [](const Range& r, int& steps) {
                std::uint64_t mask = 0;
                steps = 0;
                while ((static_cast<std::uint64_t>(r.first) & ~mask) !=
                       (static_cast<std::uint64_t>(r.second) & ~mask)) {
                    mask = (mask << 1) | 1;
                    ++steps;
                }
                return mask;
            };
            int kA = 0, kB = 0;
            const std::uint64_t mA = freeMask(*a, kA), mB = freeMask(*b, kB);
            const auto minA = static_cast<std::uint64_t>(a->first), maxA = static_cast<std::uint64_t>(a->second);
            const auto minB = static_cast<std::uint64_t>(b->first), maxB = static_cast<std::uint64_t>(b->second);
            const std::uint64_t low = (minA & minB) & ~(mA & mB);
            // Built by zones: where both operands are fixed, their bits are combined; where only
            // one is free, the fixed bits of the other may survive; where both are free, a bit may
            // be set. For [0, 255] and the constant 15, the first mask is 255 and the second 0,
            // and high becomes 15.
            std::uint64_t high = 0;
            if (kA == kB)
                high = (maxA & maxB) | mA;
            else if (kA < kB)
                high = ((maxA & maxB) & ~mB) | ((maxA & ~mA) & mB) | mA;
            else
                high = ((maxA & maxB) & ~mA) | ((maxB & ~mB) & mA) | mB;
            // Never more than either operand allows.
            high = std::min({high, maxA, maxB});
            range = {static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)};
        }
        // Returned at once, without the narrowing by the test ahead of the loop that the other
        // cases may still get.
        if (inside(range)) return range;
        break;
    }
    case C::kConvert: {
        GoExprCvm* operand = expression->Op1();
        // A conversion keeps the value only where source and target type overlap. An int known as
        // [0, 100] stays [0, 100] as an unsigned byte, while [0, 300] tells nothing about the
        // converted value.
        const auto from = operand != nullptr ? GoIntegerRange(operand->Type()) : std::nullopt;
        if (!from || !GoIntegerRange(type)) break;
        const auto range = ValueRange(operand, operand->Type(), noRefinement);
        const Range common{std::max(from->first, full->first), std::min(from->second, full->second)};
        if (range && range->first >= common.first && range->second <= common.second) result = range;
        break;
    }
    case C::kConstant: {
        const auto value = GoIntegerValue(expression->AsConst());
        if (value && inside({*value, *value})) return Range{*value, *value};
        break;
    }
    case C::kLoad: {
        // Without the scan nothing is known about a variable's definitions here, but the test
        // ahead of the loop may still narrow the result below.
        if (analysis_ == nullptr) break;
        GoLoopScanInfo form;
        // First as an induction variable of this loop or of one around it, whose range follows
        // from first value, step and round count.
        GoLoop* loop = analysis_->AnalyzeExpression(expression, form);
        if (loop != nullptr && loop->IsAncestorOf(loop_) && form.IsLinear()) {
            result = InductionRange(form, expression->Owner(), type);
            break;
        }
        // Otherwise as a variable that does not change in a loop around this point: the range of
        // the value its defining statement stores then holds for the read as well.
        GoBlockTree* defining = analysis_->InvariantLoop(expression);
        GoRootCvm* definition = analysis_->InvarianceEntry(expression);
        GoRootExprCvm* statement = definition != nullptr ? definition->AsRootExpr(C::kExpressionStatement) : nullptr;
        GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
        if (defining != nullptr && defining->IsAncestorOf(loop_) && store != nullptr &&
            store->Operation() == C::kStore && store->Op2() != nullptr)
            result = ValueRange(store->Op2(), type, true);
        break;
    }
    default: break;
    }
    // The test ahead of the loop narrows what the expression's own shape allows: a widened
    // byte is tested as the wider value before the bit facts narrow the test.
    if (!noRefinement) {
        // Both facts hold at once, so their overlap is taken: [0, 255] from a widened byte and "at
        // least 1" from the test give [1, 255]. If they do not overlap, the test is ignored.
        if (auto refined = Refine(expression, type)) {
            const Range known = result ? *result : *full;
            const Range both{std::max(known.first, refined->first), std::min(known.second, refined->second)};
            if (both.first <= both.second) return both;
        }
    }
    return result ? result : full;
}

// Looks for a conditional jump ahead of the loop that compares this same expression with a
// constant, and turns the outcome that leads into the loop into a range. It gives nothing when the
// blocks do not have that shape.
std::optional<GoLoopInfo::Range> GoLoopInfo::Refine(GoExprCvm* expression, const quillc::PaType* type) const {
    GoBasicBlock* header = Header();
    const auto full = GoScalarRange(type);
    if (header == nullptr || !full) return std::nullopt;
    GoBasicBlock* outside = nullptr;
    int outsideCount = 0;
    GoPredecessorIterator predecessors(header);
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (Contains(predecessor)) continue;
        outside = predecessor;
        ++outsideCount;
    }
    // With several ways into the loop, a test on one of them says nothing about the others.
    if (outsideCount != 1) return std::nullopt;
    // The label that the test must jump to for its outcome to lead into the loop: the header's, or
    // the pre-header's when one stands between.
    GoLabelCvm* label = header->LeadingLabel();
    GoBasicBlock* tested = outside;
    // Through a pre-header that only leads on, to the test ahead of it.
    if (outside->Successors() == 1 && outside->Index() != 0) {
        GoPredecessorIterator up(outside);
        tested = up.Next();
        label = outside->LeadingLabel();
    }
    if (tested == nullptr || label == nullptr) return std::nullopt;
    GoCvmList& list = tested->Statements();
    // The tested block must end in a conditional jump followed by a goto, so that both outcomes
    // have a visible target.
    GoRootCvm* last = list.Last();
    GoJumpCvm* other = last != nullptr ? last->AsJump(C::kGoto) : nullptr;
    GoRootCvm* before = other != nullptr && last != list.Head() ? last->RawPrevious() : nullptr;
    GoJumpCvm* branch = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
    GoCmpCvm* condition =
        branch != nullptr && branch->Expression() != nullptr ? branch->Expression()->AsCmp() : nullptr;
    if (condition == nullptr || condition->Op1() == nullptr || condition->Op2() == nullptr ||
        !expression->IsSame(condition->Op1(), false))
        return std::nullopt;
    const auto constant = GoIntegerValue(condition->Op2()->AsConst());
    if (!constant) return std::nullopt;
    // Tells which outcome enters the loop: true when the conditional jump leads in, false when the
    // goto after it does. The second case uses the opposite of the condition.
    bool holds = false;
    if (branch->Target() == label)
        holds = true;
    else if (other->Target() != label)
        return std::nullopt;
    const std::int64_t c = *constant;
    Range range = *full;
    const quillc::PaType* compared = condition->Op1()->Type();
    const quillc::PaType* underlying = compared != nullptr ? compared->Underlying() : nullptr;
    const bool isUnsigned =
        underlying != nullptr && underlying->AsIntegerType() != nullptr && !underlying->AsIntegerType()->IsSigned();
    switch (condition->Operation()) {
    // With x < 10, entering on true gives at most 9, and entering on false gives at least 10.
    case C::kLess:
        if (holds)
            range.second = c - 1;
        else
            range.first = c;
        break;
    case C::kGreaterEqual:
        if (holds)
            range.first = c;
        else
            range.second = c - 1;
        break;
    case C::kEqual:
    case C::kNotEqual:
        // Equality cuts off an end of the range only at the lowest value of the type. For an
        // unsigned value, not equal to 0 means at least 1, while not equal to 5 would leave a hole
        // that a pair of bounds cannot express.
        if (c != 0 || !isUnsigned) return std::nullopt;
        if (holds == (condition->Operation() == C::kEqual))
            range = {0, 0};
        else
            range.first = 1;
        break;
    default: return std::nullopt;
    }
    // An impossible outcome, such as an unsigned value below 0 whose upper bound becomes -1, gives
    // no range instead of an empty one.
    if (range.first < full->first || range.second > full->second || range.first > range.second) return std::nullopt;
    return range;
}

// Starts from the range of the variable's first value, stretches it by step times rounds in the
// direction of movement, then maps it through the form's scale and offset. When a needed fact is
// missing or a bound does not fit, the answer is the requested type's full range.
std::optional<GoLoopInfo::Range> GoLoopInfo::InductionRange(const GoLoopScanInfo& form, GoBasicBlock* block,
                                                            const quillc::PaType* type) const {
    const auto full = GoScalarRange(type);
    const GoLoopInfo* owner = this;
    while (owner != nullptr && owner->loop_ != form.Loop()) owner = owner->parent_;
    GoInductionStep* record = form.Variable();
    // The form may belong to a loop around this one, so the walk over the parents has looked for
    // the analysis of that loop. Its greatest trip count is needed to limit how far the variable
    // can move.
    if (!full || owner == nullptr || !owner->HasMaxTripCount() || !form.IsLinear() || record == nullptr ||
        block == nullptr)
        return full;
    quillc::PaType* variableType = form.VariableType();
    const auto variableRange = GoScalarRange(variableType);
    if (!variableRange) return full;
    Range range = *variableRange;
    GoRootExprCvm* statement =
        record->Definition() != nullptr ? record->Definition()->AsRootExpr(C::kExpressionStatement) : nullptr;
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    if (store != nullptr && store->Operation() == C::kStore && store->Op2() != nullptr)
        if (const auto initial = owner->ValueRange(store->Op2(), variableType, false)) range = *initial;
    std::int64_t rounds = static_cast<std::int64_t>(std::min<std::uint64_t>(owner->MaxTripCount(), 1u << 30));
    // Behind the exit test the last round's value is never seen.
    if (owner->exitBlock_ != nullptr && owner->exitBlock_->Dominates(block) && rounds > 0) --rounds;
    // For i from 0 while i < 10 with step 1 there are 10 rounds. A block behind the exit test uses
    // 9 of them and sees [0, 9]; elsewhere the value 10 of the final test is included.
    const std::int64_t step = record->Step();
    if (step >= 0)
        range.second += rounds * step;
    else
        range.first += rounds * step;
    // If the stretched range leaves the variable's type, the variable might wrap, and its bounds
    // would then mean nothing.
    if (range.first < variableRange->first || range.second > variableRange->second) return full;
    // Into the requested type, through the form's scale and offset.
    std::int64_t low = range.first * form.Scale(), high = range.second * form.Scale();
    // A negative scale turns the order round: [0, 9] times -4 gives 0 and -36, which must become
    // [-36, 0].
    if (low > high) std::swap(low, high);
    if (const auto offset = form.NonZeroOffset()) {
        low += *offset;
        high += *offset;
    }
    // The result has to fit both the type the form is computed in and the requested one, or a
    // wrapped value could lie outside it.
    const auto formRange = GoScalarRange(form.FormType());
    if (!formRange || low < formRange->first || high > formRange->second || low < full->first || high > full->second)
        return full;
    return Range{low, high};
}

std::optional<std::int64_t> GoLoopInfo::InitialValueOf(GoVar* variable) const {
    GoExprCvm* value = EntryValueOf(variable);
    if (value == nullptr || value->AsConst() == nullptr) return std::nullopt;
    return GoIntegerValue(value->AsConst());
}

// Finds the value that the last store ahead of the loop gave the variable. The node returned is
// still part of that store, so a caller must clone it before building it into something else.
// Writes by calls or through untraced pointers are not noticed; FindInduction has required a
// private variable by then.
GoExprCvm* GoLoopInfo::EntryValueOf(GoVar* variable) const {
    GoBasicBlock* block = nullptr;
    GoPredecessorIterator predecessors(Header());
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (Contains(predecessor)) continue;
        // With two ways into the loop there may be two first values.
        if (block != nullptr) return nullptr;
        block = predecessor;
    }
    // Back from the loop's entry through blocks that only one block leads to.
    for (int depth = 0; block != nullptr && depth < 64; ++depth) {
        GoCvmList& list = block->Statements();
        // Backward, so that the first write met is the last one performed.
        for (GoRootCvm* root = list.Last(); root != nullptr; root = root->Previous(list.Head())) {
            bool writes = false;
            GoForEachNode(root, [&](GoExprCvm* node) {
                if (IsWrite(node) && GoReachingDef::AddressedVariable(node->Op1()) == variable) writes = true;
            });
            if (!writes) continue;
            GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
            GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
            // Another kind of write does change the variable, but the value it leaves is not at
            // hand as an expression. Searching further back would find an outdated one.
            if (store == nullptr || store->Operation() != C::kStore || store->Op1()->AsVarAddr() == nullptr ||
                store->Op2() == nullptr)
                return nullptr;
            return store->Op2();
        }
        // Where several blocks lead in, the stores on each path would have to agree, and this is
        // not followed up.
        if (!block->HasOnePredecessor()) return nullptr;
        GoPredecessorIterator up(block);
        block = up.Next();
    }
    return nullptr;
}

// Succeeds only for a loop with one exit edge whose test runs in each round. It brings the test
// into the form under which the loop goes on, finds which operand is the induction variable, and
// then counts from constants, from the first value's range, or by an expression evaluated at run
// time.
void GoLoopInfo::FindTripCount() {
    if (exitCount_ != 1 || exitBlock_ == nullptr) return;
    GoPredecessorIterator predecessors(Header());
    while (GoBasicBlock* latch = predecessors.Next()) {
        // The exit test must lie on each path back to the header, or a round could pass without it
        // and the count would be wrong.
        if (Contains(latch) && !exitBlock_->Dominates(latch)) return;
    }
    GoCvmList& list = exitBlock_->Statements();
    GoRootCvm* last = list.Last();
    GoRootCvm* before = last != nullptr && last != list.Head() ? last->RawPrevious() : nullptr;
    GoJumpCvm* branch = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
    if (last == nullptr || last->AsJump(C::kGoto) == nullptr || branch == nullptr) return;
    GoCmpCvm* condition = branch->Expression() != nullptr ? branch->Expression()->AsCmp() : nullptr;
    if (condition == nullptr) return;
    exitBranch_ = branch;
    // When the conditional jump does not leave, the goto after it is the one that does, and the
    // condition as written is the one that continues the loop.
    exitOnTrue_ = BranchLeavesLoop(branch);
    int op = 0;
    bool swapped = false;
    if (!Normalize(condition->Operation(), exitOnTrue_, op, swapped)) return;
    GoExprCvm* left = swapped ? condition->Op2() : condition->Op1();
    GoExprCvm* right = swapped ? condition->Op1() : condition->Op2();
    GoVar* variable = nullptr;
    std::int64_t offset = 0;
    // Which operand of the normalized comparison is the variable: 0 for the left one, 1 for the
    // right. The operation alone does not tell: kLess means variable < bound on side 0 and bound <
    // variable on side 1.
    int side = 0;
    GoConstCvm* bound = nullptr;
    std::optional<std::int64_t> initial;
    // The scan's induction table while it describes the function; the loop's own recognition
    // once a transformation changed it.
    const auto find = [&](GoExprCvm* tested) {
        if (analysis_ != nullptr) return FindScannedInduction(tested, variable, offset, initial);
        if (!FindInduction(tested, variable, offset)) return false;
        initial = InitialValueOf(variable);
        // What the count expression and the ranges need of the first value.
        entryValue_ = offset == 0 ? EntryValueOf(variable) : nullptr;
        return true;
    };
    // A constant bound is tried first, on either side, since it alone can lead to an exact count.
    // The search for the variable comes second in each condition because it stores results as it
    // succeeds.
    if (right->AsConst() != nullptr && find(left)) {
        bound = right->AsConst();
    } else if (left->AsConst() != nullptr && find(right)) {
        bound = left->AsConst();
        side = 1;
    } else if (IsInvariant(right) && find(left)) {
        // A bound known only where the loop runs: counted there.
        FindCountExpression(right, variable, op, 0, left->Type(), condition);
        return;
    } else if (IsInvariant(left) && find(right)) {
        FindCountExpression(left, variable, op, 1, right->Type(), condition);
        return;
    } else {
        return;
    }
    const std::optional<std::int64_t> limit = GoIntegerValue(bound);
    const std::optional<std::pair<std::int64_t, std::int64_t>> range = GoIntegerRange(variable->Type());
    // The first value is no constant, but its range may still prove entry and limit the count. The
    // expression built afterwards keeps what this call has proved.
    if (!initial && limit && range && initialExpression_ != nullptr) {
        CountFromRanges(initialExpression_, variable->Type(), op, side, *limit, range->first, range->second);
        FindCountExpression(bound, variable, op, side, bound->Type(), condition);
        return;
    }
    if (!initial && entryValue_ != nullptr) {
        FindCountExpression(bound, variable, op, side, bound->Type(), condition);
        return;
    }
    if (!initial || !limit || !range) return;
    // The value the first test sees. With i starting at 0 and i = i + 1 ahead of the test, it is
    // 1.
    const std::int64_t first = *initial + offset;
    // A first tested value outside the variable's type would have wrapped, so nothing is recorded.
    if (first < range->first || first > range->second) return;
    induction_ = variable;
    exitOperation_ = op;
    exitSide_ = side;
    initialValue_ = *initial;
    firstTested_ = first;
    exitBound_ = bound;
    entered_ = Holds(op, side, first, *limit);
    exactCount_ = CountFromValues(op, side, first, *limit, step_, range->first, range->second);
    maxCount_ = exactCount_;
    // The last value that goes on, where a count says the loop reaches it.
    if (!exactCount_ || *exactCount_ == 0 || op == C::kEqual) return;
    switch (op) {
    // Going on while i < 10 has 9 as its last possible value. Counting down while 0 < i, which is
    // side 1, has 1.
    case C::kLess: SetLimits(*limit, side == 1 ? 1 : -1, variable); break;
    case C::kGreaterEqual: SetLimits(*limit, 0, variable); break;
    // With not equal, the last value lies one short of the bound, on the side the variable comes
    // from. The count required above has already proved that the steps land on the bound.
    case C::kNotEqual: SetLimits(*limit, step_ >= 0 ? -1 : 1, variable); break;
    default: break;
    }
}

// The fallback when no count was found. It sets steppedVariable_, update_ and step_ and leaves the
// counts alone, so a user learns how the variable moves but not for how long.
void GoLoopInfo::FindSteppedVariable() {
    // Among the variables the loop writes, the one private int (or wider signed integer), written
    // once, as v = v + c in a block of this very loop that every round passes: its values never
    // wrap in a program whose arithmetic does not overflow.
    GoVar* found = nullptr;
    GoRootCvm* foundUpdate = nullptr;
    std::int64_t foundStep = 0;
    for (const GoVar* written : written_) {
        auto* variable = const_cast<GoVar*>(written);
        const quillc::PaType* type = variable->Type() != nullptr ? variable->Type()->Underlying() : nullptr;
        const quillc::PaIntegerType* integer = type != nullptr ? type->AsIntegerType() : nullptr;
        // Unsigned arithmetic may wrap by the rules of the language. A signed type narrower than
        // int is left out too: its sum is formed in int, and storing it back can change the value.
        if (integer == nullptr || !integer->IsSigned() || integer->BitCount() < 16 || !IsPrivate(variable)) continue;
        GoRootCvm* update = nullptr;
        int writes = 0;
        for (GoBasicBlock* block : blocks_) {
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
                GoForEachNode(root, [&](GoExprCvm* node) {
                    if (IsWrite(node) && GoReachingDef::AddressedVariable(node->Op1()) == variable) {
                        ++writes;
                        update = root;
                    }
                });
            }
        }
        std::int64_t step = 0;
        if (writes != 1 || !GoMatchStep(update, variable, step) || step == 0 || update->Owner()->Loop() != loop_)
            continue;
        // As in FindUpdate, a round that could miss the update would break the fixed step.
        bool everyRound = true;
        GoPredecessorIterator predecessors(Header());
        while (GoBasicBlock* latch = predecessors.Next()) {
            if (Contains(latch) && !update->Owner()->Dominates(latch)) everyRound = false;
        }
        if (!everyRound) continue;
        // Two candidates: the strength reduction steps one variable; neither is chosen, as the
        // set's order is no order of the program.
        if (found != nullptr) return;
        found = variable;
        foundUpdate = update;
        foundStep = step;
    }
    if (found == nullptr) return;
    steppedVariable_ = found;
    update_ = foundUpdate;
    step_ = foundStep;
}

// Records the last value that goes on twice: limitValue_ as the comparison sees it, and
// inductionLimit_ as the variable holds it. For i + 3 < 10, value 10 with adjustment -1 gives 9,
// and taking off the offset 3 leaves 6 for i.
void GoLoopInfo::SetLimits(std::int64_t value, std::int64_t adjust, GoVar* variable) {
    // The loop's own recognition compares the variable itself.
    if (testedForm_ && testedForm_->HasScale()) return;
    limitValue_ = value + adjust;
    std::int64_t last = *limitValue_;
    if (testedForm_ && testedForm_->IsLinear()) last -= testedForm_->Offset();
    const auto range = GoIntegerRange(variable->Type());
    // Back in the variable's own type, when it holds the value.
    if (range && last >= range->first && last <= range->second) inductionLimit_ = last;
}

// Builds the round count as the difference of bound and first value for a loop whose numbers are
// known only at run time, and a guard where entry is not certain. Both read the variable itself,
// so they must be evaluated ahead of the loop, while it still holds its first value.
void GoLoopInfo::FindCountExpression(GoExprCvm* bound, GoVar* variable, int op, int side,
                                     const quillc::PaType* compareType, GoCmpCvm* condition) {
    if (entryValue_ == nullptr || entryValue_->AsCall() != nullptr || update_ == nullptr) return;
    // Without the scan, the loop's own recognition takes only the variable as it is, seen before
    // its update.
    if (testedForm_ && (testedForm_->HasScale() || !testedForm_->IsLinear() || testedForm_->NonZeroOffset())) return;
    // With a step of one either way the distance is the count, and no division or rounding is
    // needed.
    if (step_ != 1 && step_ != -1) return;
    const quillc::PaType* underlying = compareType != nullptr ? compareType->Underlying() : nullptr;
    const quillc::PaIntegerType* integer = underlying != nullptr ? underlying->AsIntegerType() : nullptr;
    quillc::PaIntegerType* countType = integer != nullptr ? integer->Unsigned() : nullptr;
    const auto variableRange = GoIntegerRange(variable->Type());
    const auto boundRange = ValueRange(bound, compareType, false);
    const auto initialRange = ValueRange(entryValue_, variable->Type(), false);
    if (countType == nullptr || !variableRange || !boundRange || !initialRange || !GoIntegerRange(countType)) return;
    const auto [vMin, vMax] = *variableRange;
    const auto [bMin, bMax] = *boundRange;
    const auto [iMin, iMax] = *initialRange;
    // The variable must reach the value that ends the loop without wrapping: its type may be
    // narrower than the comparison's.
    int guardOperation = 0;
    bool fromBound = false, plusOne = false;
    bool entered = false;
    std::int64_t maximum = 0;
    if (op == C::kLess && step_ == 1 && side == 0) {
        // Counting up while i < n ends only if i can reach n. An unsigned byte never reaches a
        // bound of 300, so a bound that may exceed the variable's type is refused.
        if (bMax > vMax) return;
        guardOperation = C::kGreater, fromBound = true;
        // Proved when even the smallest bound lies above the largest first value. With i starting
        // at 0 and n in [1, 255], entry is certain and the maximum is 255 - 0 = 255.
        entered = bMin > iMax;
        maximum = bMax - iMin;
    } else if (op == C::kLess && step_ == -1 && side == 1) {
        if (bMin < vMin) return;
        guardOperation = C::kGreater;
        entered = iMin > bMax;
        maximum = iMax - bMin;
    } else if (op == C::kGreaterEqual && step_ == 1 && side == 1) {
        // The inclusive form ends one step past the bound, so the bound must stay strictly below
        // the type's maximum. The descending case below mirrors this with the minimum.
        if (bMax >= vMax) return;
        guardOperation = C::kGreaterEqual, fromBound = true, plusOne = true;
        entered = bMin >= iMax;
        // The bound itself is also visited: from 0 with a bound of at most 9 there are 9 - 0 + 1 =
        // 10 rounds.
        maximum = bMax - iMin + 1;
    } else if (op == C::kGreaterEqual && step_ == -1 && side == 0) {
        if (bMin <= vMin) return;
        guardOperation = C::kGreaterEqual, plusOne = true;
        entered = iMin >= bMax;
        maximum = iMax - bMin + 1;
    } else {
        // Equality, inequality and steps that move away from the bound have no such difference as
        // their count.
        return;
    }
    // The variable's value as the loop begins, and the bound, both in the count type, where the
    // difference of the two is the count whatever their signs.
    GoSimpleMaker& maker = function_.Maker();
    GoRootExprCvm* statement = update_->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    GoVarAddrCvm* address = store != nullptr && store->Op1() != nullptr ? store->Op1()->AsVarAddr() : nullptr;
    if (address == nullptr) return;
    // Makes a new load on a cloned address at each call, as the count and the guard must not share
    // nodes with each other or with the update statement.
    const auto read = [&]() -> GoExprCvm* {
        return GoMakerBase::MakeLoad(variable->Type(), static_cast<GoExprCvm*>(address->Accept(maker)), nullptr);
    };
    // Takes over the node it is given. A constant is rebuilt in the count type and the old node
    // goes to the list; other nodes are wrapped in a conversion unless they already have the type.
    const auto toCount = [&](GoExprCvm* e) -> GoExprCvm* {
        if (GoConstCvm* constant = e->AsConst()) {
            if (const auto value = GoIntegerValue(constant)) {
                GoLoopTempList::Push(e);
                return GoConstEval::MakeIntConstant(*value, countType);
            }
        }
        if (e->Type() != nullptr && e->Type()->Underlying() == countType) return e;
        return new GoExprConcreteCvm(C::kConvert, countType, e, nullptr);
    };
    // The guard has to compare in the loop's own comparison type. In the unsigned count type a
    // negative value would look larger than a positive one.
    const auto inCompare = [&](GoExprCvm* e) -> GoExprCvm* {
        if (e->Type() != nullptr && e->Type()->Underlying() == underlying) return e;
        return new GoExprConcreteCvm(C::kConvert, const_cast<quillc::PaType*>(compareType), e, nullptr);
    };
    // The unsigned subtraction wraps to the right distance. From -5 while i < 3 in 32 bits, low is
    // 2^32 - 5, and 3 minus that wraps to 8 rounds.
    GoExprCvm* high = fromBound ? toCount(static_cast<GoExprCvm*>(bound->Accept(maker))) : toCount(read());
    GoExprCvm* low = fromBound ? toCount(read()) : toCount(static_cast<GoExprCvm*>(bound->Accept(maker)));
    GoExprCvm* count = nullptr;
    // The extra round of an inclusive bound is folded into a constant where there is one: i <= 9
    // gives 10 - i instead of 9 - i + 1. A constant low end is lowered by one for the same effect.
    if (plusOne && high->AsConst() != nullptr) {
        const auto value = GoIntegerValue(high->AsConst());
        GoLoopTempList::Push(high);
        count =
            new GoExprConcreteCvm(C::kSubtract, countType, GoConstEval::MakeIntConstant(*value + 1, countType), low);
    } else if (plusOne && low->AsConst() != nullptr) {
        const auto value = GoIntegerValue(low->AsConst());
        GoLoopTempList::Push(low);
        count =
            new GoExprConcreteCvm(C::kSubtract, countType, high, GoConstEval::MakeIntConstant(*value - 1, countType));
    } else {
        count = new GoExprConcreteCvm(C::kSubtract, countType, high, low);
        if (plusOne)
            count = new GoExprConcreteCvm(C::kAdd, countType, count, GoConstEval::MakeIntConstant(1, countType));
    }
    countExpression_ = count;
    countType_ = countType;
    countVariable_ = variable;
    // The count means nothing when the loop is not entered, because the difference would wrap to a
    // huge number. Code using the count must then test the guard first.
    if (!entered) {
        // In the canonical forms, as the lowering takes them: a > b as b < a.
        GoExprCvm* first = inCompare(read());
        GoExprCvm* limit = static_cast<GoExprCvm*>(bound->Accept(maker));
        // The guard asks whether the upper end lies above the lower one, so the operands follow
        // the same choice as high and low do in the count. For i < n it means n > i and is built
        // as i < n.
        GoExprCvm* left = fromBound ? limit : first;
        GoExprCvm* right = fromBound ? first : limit;
        entryGuard_ = guardOperation == C::kGreater ? new GoCmpCvm(C::kLess, condition->Type(), right, left)
                                                    : new GoCmpCvm(guardOperation, condition->Type(), left, right);
    }
    // CountFromRanges may have run before and proved entry or a limit. Neither is given up here,
    // and an earlier maximum is kept over this one.
    entered_ = entered_ || entered;
    if (maximum >= 0 && !maxCount_) maxCount_ = static_cast<std::uint64_t>(maximum);
    // The last value that goes on is the bound's extreme on the side the variable moves to.
    if (fromBound)
        SetLimits(bMax, plusOne ? 0 : -1, variable);
    else
        SetLimits(bMin, plusOne ? 0 : 1, variable);
}

// Reached only when the test sees the variable before its update, so the range of the first value
// is also the range of the first tested value.
void GoLoopInfo::CountFromRanges(GoExprCvm* initialValue, const quillc::PaType* type, int op, int side,
                                 std::int64_t bound, std::int64_t minimum, std::int64_t maximum) {
    // The first value is not known, only its range: the loop may be known to be entered, and
    // its count to have a bound.
    const auto initial = ValueRange(initialValue, type, false);
    if (!initial) return;
    const auto [low, high] = *initial;
    switch (op) {
    // Entry must hold for the whole range, so the worst end is tested: for variable < bound the
    // highest first value, for bound < variable the lowest.
    case C::kLess: entered_ = side == 0 ? high < bound : bound < low; break;
    case C::kGreaterEqual: entered_ = side == 0 ? low >= bound : bound >= high; break;
    case C::kEqual: entered_ = low == high && low == bound; break;
    // Certain only if the bound lies outside the range, since otherwise one first value could
    // equal it.
    case C::kNotEqual: entered_ = high < bound || bound < low; break;
    default: return;
    }
    if (!entered_ || step_ == 0) return;
    // The count is taken from both ends of the range, and the larger one is the limit. With a
    // first value in [0, 3], bound 10 and step 1, the ends give 10 and 7, so the maximum is 10. If
    // either end has no count, none is recorded.
    const auto first = CountFromValues(op, side, low, bound, step_, minimum, maximum);
    const auto second = CountFromValues(op, side, high, bound, step_, minimum, maximum);
    if (first && second) maxCount_ = std::max(*first, *second);
}

// Knows only the four operations that Normalize produces; side 1 means that the variable, passed
// as a, is the right operand.
bool GoLoopInfo::Holds(int op, int side, std::int64_t a, std::int64_t b) {
    switch (op) {
    case C::kLess: return side == 0 ? a < b : b < a;
    case C::kGreaterEqual: return side == 0 ? a >= b : b >= a;
    case C::kEqual: return a == b;
    case C::kNotEqual: return a != b;
    default: return false;
    }
}

// Counts the rounds from first tested value a, bound b and step d. Zero means that the first test
// already fails, while an empty result means that no count can be given. From 0 while i < 10 with
// step 4, last is 9, the distance 9 and the count 9 / 4 + 1 = 3, for the values 0, 4 and 8.
std::optional<std::uint64_t> GoLoopInfo::CountFromValues(int op, int side, std::int64_t a, std::int64_t b,
                                                         std::int64_t d, std::int64_t minimum, std::int64_t maximum) {
    if (!Holds(op, side, a, b)) return 0;
    if (d == 0) return std::nullopt;
    // The variable equals the bound once, and the step, which is not zero here, moves it away
    // before the next test.
    if (op == C::kEqual) return 1;
    std::int64_t last = 0, distance = 0, remainder = 0;
    if (d > 0) {
        // The step must lead toward the bound. Moving away, the loop would end only by wrapping,
        // if at all.
        const bool accepted =
            (op == C::kLess && side == 0) || (op == C::kGreaterEqual && side == 1) || (op == C::kNotEqual && a < b);
        if (!accepted) return std::nullopt;
        last = op == C::kGreaterEqual ? b : b - 1;
        distance = last - a;
        remainder = distance % d;
        // last - remainder is the last value that goes on, and one more step must still fit the
        // type. An unsigned byte that goes on while i <= 255 with step 1 gives 255 > 254, so it
        // has no count. The comparison is arranged so that the step is not added to a value near
        // the limit.
        if (last - remainder > maximum - d) return std::nullopt;
    } else {
        const bool accepted =
            (op == C::kGreaterEqual && side == 0) || (op == C::kLess && side == 1) || (op == C::kNotEqual && a > b);
        if (!accepted) return std::nullopt;
        last = op == C::kGreaterEqual ? b : b + 1;
        distance = a - last;
        // From here on d is the size of the step, as the check below and the shared code after the
        // branch expect. From 5 down while i > 0, last is 1, the distance 4 and the count 5.
        d = -d;
        remainder = distance % d;
        if (last + remainder < minimum + d) return std::nullopt;
    }
    // With not equal, the steps must land exactly on the bound. From 0 to 10 by 5 the remainder is
    // 4, and 4 + 1 = 5 is accepted with 2 rounds. By 3 the remainder is 0, the variable jumps over
    // 10, and there is no count.
    if (op == C::kNotEqual && remainder + 1 != d) return std::nullopt;
    return static_cast<std::uint64_t>(distance / d + 1);
}
