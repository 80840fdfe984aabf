/*
 * Simplifies conditional branches in a function's flow graph by merging tests that share a target
 * and by turning a test that just picks 0 or 1 into a stored value. Each block is first classified
 * as a flag block or a test block, in maps keyed by block index, and tests are normalised to "not
 * equal" where possible. Adjacent bit tests of one word are then merged into one masked compare,
 * chains of tests into and/or trees, and flag diamonds into stores. The records mirror the jumps,
 * so a step that retargets a jump must also update or erase its record. Rewritten conditions are
 * built as new trees before the old ones are deleted.
 */
#include "core/compiler_core/src/optimizer/GoBranchCombiner.h"

#include <cstdint>
#include <vector>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoExprEffects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace {

using C = GoCvmConstants;

// Null when the block is empty or ends in something other than an unconditional jump.
GoJumpCvm* ClosingGoto(GoBasicBlock* block) {
    GoRootCvm* last = block->Statements().Last();
    return last != nullptr ? last->AsJump(C::kGoto) : nullptr;
}

// A two-way block ends in a jump-if-true followed by a goto: the first carries the taken target,
// the second the target for a false condition. Null for a block of any other shape.
GoJumpCvm* Conditional(GoBasicBlock* block) {
    GoJumpCvm* last = ClosingGoto(block);
    GoRootCvm* before = last != nullptr ? last->Previous(block->Statements().Head()) : nullptr;
    return before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
}

// Accepts null, so the results of Conditional and ClosingGoto can be passed in unchecked.
GoBasicBlock* TargetBlock(GoJumpCvm* jump) {
    GoLabelCvm* label = jump != nullptr ? jump->Target() : nullptr;
    return label != nullptr ? label->Owner() : nullptr;
}

quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    return type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
}

// The width in bits of an integer type the masks below can hold; 0 for any other.
unsigned WidthOf(const quillc::PaType* type) {
    quillc::PaIntegerType* integer = IntegerOf(type);
    const unsigned bits = integer != nullptr ? integer->BitCount() : 0;
    return bits <= 32 ? bits : 0;
}

// A shift by 32 is undefined for a 32-bit operand, so full width is answered separately. Ones(4)
// is 0xF and Ones(0) is 0.
std::uint32_t Ones(unsigned width) { return width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1; }

// The position of the only set bit of `value` within `width` bits, or -1.
int SingleBit(std::uint32_t value, unsigned width) {
    // Clearing the lowest set bit leaves 0 just when there was one bit: 8 & 7 is 0, giving
    // position 3, while 12 & 11 is 8, giving -1.
    value &= Ones(width);
    return value != 0 && (value & (value - 1)) == 0 ? GoLog2(value) : -1;
}

// Constants wider than 32 bits are refused too, so callers can use the 32-bit Value() without
// losing bits.
GoConstCvm* IntegerConstant(GoExprCvm* e) {
    GoConstCvm* constant = e != nullptr ? e->AsConst() : nullptr;
    return constant != nullptr && WidthOf(constant->Type()) != 0 ? constant : nullptr;
}

quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

// The original tree stays where it is, and the caller owns the copy.
GoExprCvm* Clone(GoExprCvm* e, GoMaker& maker) { return static_cast<GoExprCvm*>(e->Accept(maker)); }

// Calls f on a node before its operands, and on nothing for a null tree.
template <class F>
void Visit(GoExprCvm* e, F&& f) {
    if (e == nullptr) return;
    f(e);
    Visit(e->Op1(), f);
    Visit(e->Op2(), f);
}

// An address that needs no pointer to be valid: a variable's, possibly at a constant offset.
bool IsPlainAddress(GoExprCvm* address) {
    if (address == nullptr) return false;
    // One constant offset is stripped; an offset on top of another offset does not count as plain.
    if (address->Operation() == C::kAddOffset && IntegerConstant(address->Op2()) != nullptr) address = address->Op1();
    return address != nullptr && (address->AsVarAddr(C::kAutoAddress) != nullptr || address->AsSymbol() != nullptr);
}

// The condition is a comparison of a tested value against 0: `X != 0`.
GoCmpCvm* NotZeroTest(GoJumpCvm* test) {
    GoCmpCvm* cmp =
        test != nullptr && test->Expression() != nullptr ? test->Expression()->AsCmp(C::kNotEqual) : nullptr;
    GoConstCvm* zero = cmp != nullptr ? IntegerConstant(cmp->Op2()) : nullptr;
    return zero != nullptr && zero->Constant().IsZero() ? cmp : nullptr;
}

// The old condition is deleted here, so whatever is still needed from it must be read or detached
// before the call, and pointers to the old comparison are dead afterwards.
void ReplaceCondition(GoJumpCvm* test, GoExprCvm* condition) {
    GoCvm* old = test->Expression()->ReplaceBy(condition);
    delete old;
}

}  // namespace

// Above level 2 sync statements do not stop a block from counting as a flag block or a pure test.
GoBranchCombiner::GoBranchCombiner(GoFunctionOptimizer& function)
    : function_(function), boolType_(quillc::PaAllTypesEDG::Create(fe::BoolType())), skipSyncs_(function.Level() > 2) {}

bool GoBranchCombiner::Run(GoFunctionOptimizer& function) {
    if (function.Flow() == nullptr || function.Level() < 1) return false;
    GoBranchCombiner pass(function);
    return pass.boolType_ != nullptr && pass.RunOnce();
}

// The steps depend on their order. The map of tests is filled and filtered first, and a true
// result from CombineTests ends the run before MaterializeFlags.
bool GoBranchCombiner::RunOnce() {
    ClassifyBlocks();
    // Threading jumps past flag assignments waits for boolean variables: this front end stores
    // no bool values and tests none, so no and-tree or or-tree of bool loads reaches a test.
    DropNonConstantTests();
    // Bit tests are merged before tests are combined, because TestedLoad follows one operand down
    // to one load and gives up on an and/or of two conditions.
    MergeAdjacentBitTests();
    if (CombineTests()) return true;
    MaterializeFlags();
    return changed_;
}

// Marks the flow graph stale and leaves changed_, which RunOnce returns, untouched.
void GoBranchCombiner::Changed() { function_.MarkFlowStale(); }

// The pointer leads into the map and dies when that record is erased. Null stands for no block or
// a block without a recorded test.
GoBranchCombiner::TestRecord* GoBranchCombiner::Test(GoBasicBlock* block) {
    auto it = block != nullptr ? tests_.find(block->Index()) : tests_.end();
    return it != tests_.end() ? &it->second : nullptr;
}

const GoBranchCombiner::FlagRecord* GoBranchCombiner::Flag(GoBasicBlock* block) {
    auto it = block != nullptr ? flags_.find(block->Index()) : flags_.end();
    return it != flags_.end() ? &it->second : nullptr;
}

// A block gets at most one kind of record: a conditional jump makes RecordFlagBlock fail, and only
// then is the block looked at as a test.
void GoBranchCombiner::ClassifyBlocks() {
    for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        if (!RecordFlagBlock(block)) RecordTest(block);
    }
}

// Accepts a block that does nothing except store a constant 0 or 1 into an automatic variable.
// Labels and gotos are ignored; a second store or any other statement disqualifies it.
bool GoBranchCombiner::RecordFlagBlock(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    FlagRecord record;
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        if (root->AsLabel() != nullptr || root->AsJump(C::kGoto) != nullptr) continue;
        if (root->AsSync() != nullptr) {
            if (skipSyncs_) continue;
            return false;
        }
        GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
        if (statement == nullptr || record.store != nullptr) return false;
        GoExprCvm* store = statement->Expression();
        GoVarAddrCvm* address = store != nullptr && store->Operation() == C::kStore && store->Op1() != nullptr
                                    ? store->Op1()->AsVarAddr(C::kAutoAddress)
                                    : nullptr;
        GoConstCvm* value = address != nullptr ? IntegerConstant(store->Op2()) : nullptr;
        if (value == nullptr || !(value->Constant().IsZero() || GoConstEval::IsOne(value))) return false;
        record.variable = address->Variable();
        record.value = value->Constant().IsZero() ? 0 : 1;
        record.store = store;
    }
    // A block without a store is recorded as well, with a null variable; FlagDiamond relies on
    // that null to turn it away.
    flags_.emplace(block->Index(), record);
    return true;
}

// Rewrites the comparison and its targets into a common form before recording them, so later steps
// have fewer shapes to match.
void GoBranchCombiner::RecordTest(GoBasicBlock* block) {
    GoJumpCvm* jump = Conditional(block);
    GoJumpCvm* closing = ClosingGoto(block);
    GoCmpCvm* cmp = jump != nullptr && jump->Expression() != nullptr ? jump->Expression()->AsCmp() : nullptr;
    if (cmp == nullptr) return;
    if (GoConstCvm* constant = IntegerConstant(cmp->Op2())) {
        // Swapping the two targets compensates for inverting the condition, so each input still
        // reaches the same block.
        auto exchange = [&] {
            GoLabelCvm* target = jump->Target();
            jump->SetTarget(closing->Target());
            closing->SetTarget(target);
            Changed();
        };
        // "X == K goes to T, else E" becomes "X != K goes to E, else T".
        if (cmp->Operation() == C::kEqual) {
            exchange();
            cmp->Negate();
        }
        // For a bool, b != 1 means b == 0, so with the targets swapped it can be written as b !=
        // 0, the form NotZeroTest looks for.
        if (GoConstEval::IsOne(constant) && PaIsBoolType(constant->Type()) && cmp->Operation() == C::kNotEqual) {
            exchange();
            cmp->ToggleNegated();
            constant->ReplaceBy(GoMakerBase::MakeInt(0, constant->Type()));
            delete constant;
        }
        // A sum or product of 0/1 values tested against 0 is turned into a bool or/and: (a & 1) +
        // (b & 1) != 0 becomes an or of the two bits compared with 0.
        GoExprCvm* left = cmp->Op1();
        if (!PaIsBoolType(left->Type()) && (left->Operation() == C::kAdd || left->Operation() == C::kMultiply)) {
            if (GoExprCvm* value = TestAsBoolean(jump, false)) {
                const std::uint8_t mark = cmp->Negated();
                ReplaceCondition(
                    jump, new GoCmpCvm(C::kNotEqual, boolType_, value, GoMakerBase::MakeInt(0, boolType_), mark));
                Changed();
            }
        }
        // ReplaceCondition may have deleted the comparison, so it is fetched again from the jump.
        cmp = jump->Expression()->AsCmp();
    }
    // The record is filled in after the target exchanges above, so thenBlock and elseBlock match
    // the jumps as they now stand.
    TestRecord record;
    record.block = block;
    record.test = jump;
    record.thenBlock = TargetBlock(jump);
    record.elseBlock = TargetBlock(closing);
    record.nonConstant = cmp->Op2() == nullptr || cmp->Op2()->AsConst() == nullptr;
    // The single-bit shape: a bool, or (x & 2^k) != K with k above 0 and K 0 or 2^k.
    if (PaIsBoolType(cmp->Type())) {
        record.singleBit = true;
    } else if (cmp->Operation() == C::kNotEqual && cmp->Op1()->Operation() == C::kAnd) {
        GoConstCvm* mask = IntegerConstant(cmp->Op1()->Op2());
        GoConstCvm* expected = IntegerConstant(cmp->Op2());
        const unsigned width = WidthOf(cmp->Op1()->Type());
        const int bit = mask != nullptr && width != 0 ? SingleBit(mask->Value(), width) : -1;
        // Such a masked value can be just 0 or 2^k, which lets the test be inverted by comparing
        // with the other value: the opposite of (x & 8) != 8 is (x & 8) != 0.
        record.singleBit =
            bit > 0 && expected != nullptr &&
            (expected->Constant().IsZero() || (expected->Value() & Ones(width)) == (mask->Value() & Ones(width)));
    }
    // A pure block has nothing before its jump that would be lost if control went round it; one
    // that does real work first cannot be absorbed into its predecessor.
    GoCvmList& list = block->Statements();
    record.pure = true;
    for (GoRootCvm* root = jump->Previous(list.Head()); root != nullptr; root = root->Previous(list.Head())) {
        if (root->AsLabel() != nullptr || root->AsEnter() != nullptr || (skipSyncs_ && root->AsSync() != nullptr))
            continue;
        record.pure = false;
        break;
    }
    tests_.emplace(block->Index(), record);
}

// Removing these records also makes Test() answer null for their blocks, so merging and combining
// stop there. The bit masks and the "!= 0" form both need a constant on the right.
void GoBranchCombiner::DropNonConstantTests() {
    for (auto it = tests_.begin(); it != tests_.end();) it = it->second.nonConstant ? tests_.erase(it) : std::next(it);
}

// Answers whether a value that is not typed bool can still be just 0 or 1. As a side effect it
// notes which variables are loaded, for the final check in CombineTests.
bool GoBranchCombiner::IsBooleanValued(GoExprCvm* e) {
    switch (e->Operation()) {
    case C::kShiftRight: {
        GoConstCvm* count = IntegerConstant(e->Op2());
        if (count == nullptr) return false;
        const std::uint32_t k = count->Value();
        GoExprCvm* operand = e->Op1();
        quillc::PaIntegerType* type = IntegerOf(operand->Type());
        // An unsigned word shifted right by its width less one keeps just its top bit: a 32-bit
        // value >> 31 is 0 or 1.
        if (type != nullptr && !type->IsSigned() && type->BitCount() == k + 1) return true;
        GoConstCvm* mask = operand->Operation() == C::kAnd ? IntegerConstant(operand->Op2()) : nullptr;
        const unsigned width = WidthOf(operand->Type());
        // The sign bit of a signed word shifts in as ones: not a value of 0 or 1.
        return mask != nullptr && k < width && (mask->Value() & Ones(width)) == (std::uint32_t{1} << k) &&
               !(type != nullptr && type->IsSigned() && k + 1 == width);
    }
    case C::kAnd: {
        GoConstCvm* mask = IntegerConstant(e->Op2());
        return mask != nullptr && GoConstEval::IsOne(mask);
    }
    case C::kLoad: {
        const quillc::PaScalarType* scalar = e->Type() != nullptr ? e->Type()->Underlying()->AsScalarType() : nullptr;
        // A one-bit load qualifies by its type. Any other load of an automatic variable without a
        // symbol is noted as read and still answered with false.
        if (scalar != nullptr && scalar->BitCount() == 1) return true;
        GoVarAddrCvm* address = e->Op1() != nullptr ? e->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
        if (address != nullptr && address->Variable() != nullptr && address->Variable()->Symbol() == nullptr)
            readVariables_.insert(address->Variable()->Index());
        return false;
    }
    default: return false;
    }
}

bool GoBranchCombiner::IsZeroOne(GoExprCvm* e) { return PaIsBoolType(e->Type()) || IsBooleanValued(e); }

// Wraps e itself rather than a copy, so the result takes over the tree passed in.
GoExprCvm* GoBranchCombiner::AsBool(GoExprCvm* e) {
    return PaIsBoolType(e->Type()) ? e : new GoExprConcreteCvm(C::kConvert, boolType_, e, nullptr);
}

// The operand forms below are those whose truth is the truth of the combined operands. The
// and, exclusive or, sum and product of two values are so only for values of 0 and 1 (x & 2
// and y & 4 are both true while their and is 0; two set top bits sum to 0), a complement only
// of a bool (~x of a word is true for x == 0 and for most other x), and a conversion only
// when it keeps every bit (a narrowed 0x100 is 0).
GoExprCvm* GoBranchCombiner::ToBoolean(GoExprCvm* e, bool arithmetic) {
    GoMaker& maker = function_.Maker();
    // Builds a bool node from both operands' boolean forms, or nothing at all: when the second
    // operand has no such form, the first one's new tree is deleted.
    auto pair = [&](int operation, bool withArithmetic) -> GoExprCvm* {
        GoExprCvm* a = ToBoolean(e->Op1(), withArithmetic);
        GoExprCvm* b = a != nullptr ? ToBoolean(e->Op2(), withArithmetic) : nullptr;
        if (b == nullptr) {
            delete a;
            return nullptr;
        }
        return new GoExprConcreteCvm(operation, boolType_, a, b);
    };
    // Judged on the original operands, before any conversion, since the rules for and, exclusive
    // or, sum and product hold for 0/1 values alone.
    const bool zeroOnes = e->Op1() != nullptr && e->Op2() != nullptr && IsZeroOne(e->Op1()) && IsZeroOne(e->Op2());
    switch (e->Operation()) {
    case C::kComplement: {
        if (!PaIsBoolType(e->Type())) return nullptr;
        GoExprCvm* operand = ToBoolean(e->Op1(), false);
        return operand != nullptr ? new GoExprConcreteCvm(C::kComplement, boolType_, operand, nullptr) : nullptr;
    }
    // 1 + 1 is 2, which is as true as 1 or 1, so the or keeps the truth of the sum though not its
    // value.
    case C::kAdd: return arithmetic && zeroOnes ? pair(C::kOr, true) : nullptr;
    case C::kMultiply: return arithmetic && zeroOnes ? pair(C::kAnd, true) : nullptr;
    // An or of words is nonzero exactly when one of them is, so no 0/1 check is needed here.
    case C::kOr: return pair(C::kOr, false);
    case C::kXor: return zeroOnes ? pair(C::kXor, false) : nullptr;
    case C::kAnd: {
        GoConstCvm* mask = IntegerConstant(e->Op2());
        if (mask != nullptr && GoConstEval::IsOne(mask)) return AsBool(Clone(e, maker));
        const unsigned width = WidthOf(e->Type());
        const int bit = mask != nullptr && width != 0 ? SingleBit(mask->Value(), width) : -1;
        // Moves the tested bit down to position 0 before the conversion: x & 8 becomes (x & 8) >>
        // 3, which is 0 or 1.
        if (bit > 0) {
            quillc::PaType* countType = quillc::PaShiftCountType() != nullptr ? quillc::PaShiftCountType() : e->Type();
            auto* shifted =
                new GoExprConcreteCvm(C::kShiftRight, e->Type(), Clone(e, maker), GoMakerBase::MakeInt(bit, countType));
            return AsBool(shifted);
        }
        return zeroOnes ? pair(C::kAnd, false) : nullptr;
    }
    case C::kConvert: {
        if (PaIsBoolType(e->Type())) return Clone(e, maker);
        const quillc::PaScalarType* to = e->Type() != nullptr ? e->Type()->Underlying()->AsScalarType() : nullptr;
        GoExprCvm* operand = e->Op1();
        const quillc::PaScalarType* from =
            operand->Type() != nullptr ? operand->Type()->Underlying()->AsScalarType() : nullptr;
        const bool keepsBits = to != nullptr && from != nullptr && IntegerOf(to) != nullptr &&
                               (IntegerOf(from) != nullptr || from->AsPointerType() != nullptr) &&
                               to->BitCount() >= from->BitCount();
        return keepsBits ? ToBoolean(operand, false) : nullptr;
    }
    default: return IsBooleanValued(e) ? AsBool(Clone(e, maker)) : nullptr;
    }
}

// Returns a new bool tree that is true when the test jumps, or when it does not if negate is set.
// Null means that the test is not "X != 0" or X has no boolean form. The test itself is left
// alone, so a caller may drop the result.
GoExprCvm* GoBranchCombiner::TestAsBoolean(GoJumpCvm* test, bool negate) {
    GoCmpCvm* cmp = NotZeroTest(test);
    GoExprCvm* value = cmp != nullptr ? ToBoolean(cmp->Op1(), true) : nullptr;
    if (value != nullptr && negate) value = new GoExprConcreteCvm(C::kComplement, boolType_, value, nullptr);
    return value;
}

namespace {

// The load a bit test reads, through shifts and masks by constants, conversions and sign
// extensions.
GoExprCvm* TestedLoad(GoCmpCvm* cmp) {
    GoExprCvm* e = cmp->Op1();
    while (e != nullptr) {
        switch (e->Operation()) {
        case C::kShiftRight:
        case C::kAnd:
            if (IntegerConstant(e->Op2()) == nullptr) return nullptr;
            e = e->Op1();
            break;
        case C::kConvert:
        case C::kSignExtend: e = e->Op1(); break;
        // A load with an effect of its own is refused, since merging two tests leaves one load
        // where there were two.
        case C::kLoad: return GoHasEffect(e) ? nullptr : e;
        default: return nullptr;
        }
    }
    return nullptr;
}

// valid stays false until the walk from the load has reached the comparison, so every early return
// reads as a refusal.
struct BitMask {
    std::uint32_t mask = 0;
    std::uint32_t value = 0;
    bool valid = false;
};

// Which bits of the loaded word the test compares, and with which values, in the word's terms.
BitMask BitTestMask(GoExprCvm* load, GoCmpCvm* cmp, bool negate) {
    BitMask result;
    const unsigned width = WidthOf(load->Type());
    GoConstCvm* constant = IntegerConstant(cmp->Op2());
    if (width == 0 || constant == nullptr) return result;
    std::uint32_t mask = Ones(width), allowed = Ones(width);
    std::uint32_t value = constant->Value();
    // For a single-bit test, "not (x & 2) != 0" is the same as (x & 2) != 2. Complementing the
    // constant gives that value once it is cut down to the mask.
    if (negate) value = ~value & Ones(WidthOf(constant->Type()));
    value &= Ones(width);
    unsigned shift = 0;
    // Climbs from the load to the comparison, carrying mask and value back to the word's own bit
    // positions. For ((x >> 4) & 1) != 1 on 32 bits, the shift turns value 1 into 0x10 and the and
    // turns mask 1 into 0x10, so the test becomes (x & 0x10) != 0x10.
    for (GoCvm* node = load->AsExpr()->Parent(); node != cmp; node = node->AsExpr()->Parent()) {
        GoExprCvm* e = node != nullptr ? node->AsExpr() : nullptr;
        if (e == nullptr) return result;
        switch (e->Operation()) {
        case C::kShiftRight: {
            const std::uint32_t f = IntegerConstant(e->Op2())->Value();
            if (f >= width) return result;
            shift += f;
            value = (value << f) & Ones(width);
            allowed >>= f;
            break;
        }
        case C::kAnd: {
            if (shift >= 32) return result;
            // Shifted in 64 bits so that mask bits pushed past bit 31 are still seen, and refused
            // by the check below.
            const std::uint64_t g = std::uint64_t{IntegerConstant(e->Op2())->Value()} << shift;
            if ((g & ~std::uint64_t{allowed}) != 0) return result;
            mask = static_cast<std::uint32_t>(g);
            allowed &= mask;
            break;
        }
        case C::kConvert: {
            if (PaIsBoolType(e->Type())) {
                allowed &= 1;
                // A conversion to bool leaves one bit, which sits at the shift gathered so far in
                // the loaded word.
                mask = std::uint32_t{1} << shift;
            } else {
                const unsigned to = WidthOf(e->Type());
                if (to == 0 || to > width) return result;
                allowed &= Ones(to);
            }
            break;
        }
        case C::kSignExtend: {
            const GoBitCvm* bit = e->AsBit();
            const unsigned w = bit != nullptr ? static_cast<unsigned>(bit->BitWidth()) : 0;
            std::uint32_t s = Ones(w);
            // The sign-extended field must lie wholly within the bits still allowed.
            if (w == 0 || (s & ~allowed) != 0) return result;
            s <<= shift;
            mask &= s;
            value &= s;
            break;
        }
        default: return result;
        }
    }
    result.mask = mask;
    result.value = value & mask;
    result.valid = true;
    return result;
}

}  // namespace

void GoBranchCombiner::MergeAdjacentBitTests() {
    // Repeats on one record while merges succeed, because the merged test inherits the second
    // test's exit and may now lead to a further bit test.
    for (auto it = tests_.begin(); it != tests_.end(); ++it) {
        for (bool merged = true; merged;) {
            merged = false;
            TestRecord& r = it->second;
            if (r.test->Expression()->Operation() != C::kNotEqual) break;
            // The first test will bypass this block, so it must be pure. Excluding r itself guards
            // against a test that loops back to its own block.
            auto pureNotEqual = [&](GoBasicBlock* block) -> TestRecord* {
                TestRecord* o = Test(block);
                return o != nullptr && o != &r && o->pure && o->test->Expression()->Operation() == C::kNotEqual
                           ? o
                           : nullptr;
            };
            if (TestRecord* e = pureNotEqual(r.elseBlock)) {
                // Both tests jump to one block when they differ from their constants. With
                // separate masks, (x & 1) != 0 or (x & 2) != 0 is the same as (x & 3) != 0.
                if (e->thenBlock == r.thenBlock)
                    merged = MergeBitTests(r, *e, false, false);
                else if (e->singleBit && e->elseBlock == r.thenBlock)
                    merged = MergeBitTests(r, *e, false, true);
            }
            if (!merged && r.singleBit) {
                // The second test lies on the taken side here, so the first has to be inverted,
                // which is possible for a single-bit test.
                if (TestRecord* t = pureNotEqual(r.thenBlock)) {
                    if (t->thenBlock == r.elseBlock)
                        merged = MergeBitTests(r, *t, true, false);
                    else if (t->singleBit && t->elseBlock == r.elseBlock)
                        merged = MergeBitTests(r, *t, true, true);
                }
            }
        }
    }
}

// Joins o into r as one compare of the same word. With negateFirst, (x & 2) != 0 leading to (x &
// 4) != 0 gives masks 2 and 4 and values 2 and 0: (x & 6) != 2 goes to r's old else block, and the
// rest to o's remaining exit.
bool GoBranchCombiner::MergeBitTests(TestRecord& r, TestRecord& o, bool negateFirst, bool negateSecond) {
    GoCmpCvm* first = r.test->Expression()->AsCmp();
    GoCmpCvm* second = o.test->Expression()->AsCmp();
    GoExprCvm* load1 = TestedLoad(first);
    GoExprCvm* load2 = TestedLoad(second);
    if (load1 == nullptr || load2 == nullptr) return false;
    const unsigned width = WidthOf(load1->Type());
    // Both loads must have the same width and the same address, since one of them will stand for
    // both.
    if (width == 0 || width != WidthOf(load2->Type()) || !load1->Op1()->IsSame(load2->Op1(), true)) return false;
    const BitMask m1 = BitTestMask(load1, first, negateFirst);
    const BitMask m2 = BitTestMask(load2, second, negateSecond);
    // Overlapping masks are refused: the two tests could expect different values of one bit, which
    // a single constant cannot express.
    if (!m1.valid || !m2.valid || (m1.mask & m2.mask) != 0) return false;
    quillc::PaType* type = Plain(load1->Type());
    // The load is reused in the new condition, so it has to leave the old one before that is
    // deleted.
    load1->Detach();
    auto* masked = new GoExprConcreteCvm(C::kAnd, type, load1, GoMakerBase::MakeInt(m1.mask | m2.mask, type));
    ReplaceCondition(r.test, new GoCmpCvm(C::kNotEqual, type, masked, GoMakerBase::MakeInt(m1.value | m2.value, type),
                                          first->Negated()));
    GoJumpCvm* closing = ClosingGoto(r.block);
    // Must come before the closing goto is retargeted, because the inverted test takes over that
    // goto's old target.
    if (negateFirst) r.test->SetTarget(closing->Target());
    closing->SetTarget((negateSecond ? o.thenBlock : o.elseBlock)->LeadingLabel());
    r.thenBlock = TargetBlock(r.test);
    r.elseBlock = TargetBlock(closing);
    r.singleBit = r.singleBit && o.singleBit;
    // Erasing o leaves r and the caller's iterator valid, since an ordered map keeps its other
    // entries in place; o must not be used after this.
    if (o.block->PredecessorCount() == 0) tests_.erase(o.block->Index());
    Changed();
    return true;
}

// Both arms of the test store the opposite constants into one variable and go on to one
// block: the test chooses a value, nothing else.
bool GoBranchCombiner::FlagDiamond(const TestRecord& r, const FlagRecord*& then, const FlagRecord*& otherwise) {
    then = Flag(r.thenBlock);
    otherwise = Flag(r.elseBlock);
    if (then == nullptr || otherwise == nullptr || r.thenBlock == r.elseBlock) return false;
    // Values that add up to 1 mean one arm stores 0 and the other 1.
    if (then->variable == nullptr || then->variable != otherwise->variable || then->value + otherwise->value != 1)
        return false;
    if (!then->store->Type()->Equals(*otherwise->store->Type())) return false;
    GoJumpCvm* a = ClosingGoto(r.thenBlock);
    GoJumpCvm* b = ClosingGoto(r.elseBlock);
    return a != nullptr && b != nullptr && a->Target() == b->Target();
}

// Takes over value and puts it in place of the constant in the existing store, converting it first
// when the types differ.
void GoBranchCombiner::StoreTestValue(const FlagRecord& flag, GoExprCvm* value) {
    if (!value->Type()->Equals(*flag.store->Type()))
        value = new GoExprConcreteCvm(C::kConvert, flag.store->Type(), value, nullptr);
    GoCvm* old = flag.store->Op2()->ReplaceBy(value);
    delete old;
}

// Folds diamonds into stores and chains of tests into one condition. The result is true when a
// variable that received such a store was also noted as read by a test, not whenever something
// changed.
bool GoBranchCombiner::CombineTests() {
    // Classification may already have noted reads through TestAsBoolean; they are dropped so that
    // the sets cover this walk alone.
    readVariables_.clear();
    materialized_.clear();
    for (auto it = tests_.begin(); it != tests_.end();) {
        TestRecord& r = it->second;
        GoBasicBlock* b = r.block;
        const FlagRecord* t = nullptr;
        const FlagRecord* e = nullptr;
        if (FlagDiamond(r, t, e) && r.thenBlock->PredecessorCount() == 1 && r.elseBlock->PredecessorCount() == 1) {
            // The value is what the then arm would store: the condition itself if that arm stores
            // 1, its complement if it stores 0.
            if (GoExprCvm* value = TestAsBoolean(r.test, t->value == 0)) {
                StoreTestValue(*e, value);
                GoBasicBlock* thenBlock = r.thenBlock;
                GoBasicBlock* elseBlock = r.elseBlock;
                b->Statements().Remove(r.test);
                delete r.test;
                // With the test gone, the block falls through its goto into the else arm, which
                // now holds the store. The then arm is turned into a loop on itself, so it no
                // longer leads to the join.
                ClosingGoto(thenBlock)->SetTarget(thenBlock->LeadingLabel());
                // The variable is read before the flag records are erased, because t and e point
                // into that map.
                materialized_.insert(t->variable->Index());
                flags_.erase(thenBlock->Index());
                flags_.erase(elseBlock->Index());
                it = tests_.erase(it);
                changed_ = true;
                Changed();
                continue;
            }
        }
        GoBasicBlock* next = nullptr;
        // Second test on the taken side: its block is reached when the first holds, so sharing the
        // first's else block makes an and. The second is negated when its taken exit is the shared
        // one.
        if (TestRecord* s = Test(r.thenBlock); s != nullptr && s->pure) {
            if (s->thenBlock == r.elseBlock)
                next = CombineChain(r, *s, C::kAnd, true);
            else if (s->elseBlock == r.elseBlock)
                next = CombineChain(r, *s, C::kAnd, false);
        }
        if (next == nullptr) {
            // Second test on the other side: it runs when the first fails, so sharing the first's
            // then block makes an or, negated when the shared exit is its else block.
            if (TestRecord* s = Test(r.elseBlock); s != nullptr && s->pure) {
                if (s->elseBlock == r.thenBlock)
                    next = CombineChain(r, *s, C::kOr, true);
                else if (s->thenBlock == r.thenBlock)
                    next = CombineChain(r, *s, C::kOr, false);
            }
        }
        if (next != nullptr) {
            // Goes on from the block CombineChain names, which may lie earlier in the map than the
            // one just handled.
            it = tests_.find(next->Index());
            if (it == tests_.end()) it = tests_.upper_bound(b->Index());
            continue;
        }
        ++it;
    }
    for (std::uint32_t variable : materialized_) {
        if (readVariables_.count(variable) != 0) return true;
    }
    return false;
}

GoBasicBlock* GoBranchCombiner::CombineChain(TestRecord& r, TestRecord& s, int operation, bool negateSecond) {
    GoBasicBlock* b = r.block;
    // Another way into the second block would still need its test, so it must have a single
    // predecessor.
    if (s.block == b || s.block->PredecessorCount() != 1) return nullptr;
    GoExprCvm* first = TestAsBoolean(r.test, false);
    GoExprCvm* second = first != nullptr ? TestAsBoolean(s.test, negateSecond) : nullptr;
    // The second condition is evaluated whichever way the first went: it may read only what the
    // first reads through pointers, and must do nothing that could be seen.
    bool covered = second != nullptr && !GoHasEffect(second);
    if (covered) {
        std::vector<GoExprCvm*> addresses;
        Visit(first, [&](GoExprCvm* node) {
            if (node->Operation() == C::kLoad) addresses.push_back(node->Op1());
        });
        // Bit reads need the same cover as loads. A second test reading through a pointer that the
        // first does not load from keeps its own branch, as the first may be what guards that
        // read.
        Visit(second, [&](GoExprCvm* node) {
            const bool read = node->Operation() == C::kLoad || node->Operation() == C::kBitRead;
            if (!read || IsPlainAddress(node->Op1())) return;
            bool found = false;
            for (GoExprCvm* address : addresses) found = found || address->IsSame(node->Op1(), true);
            covered = covered && found;
        });
    }
    if (!covered) {
        // Neither tree has been attached to anything yet, and second may be null here.
        delete first;
        delete second;
        return nullptr;
    }
    auto* combined = new GoExprConcreteCvm(operation, boolType_, first, second);
    GoJumpCvm* closing = ClosingGoto(b);
    // For an and, the goto already leads to the shared exit and the taken target moves to the
    // second's other exit; for an or it is the reverse.
    if (operation == C::kAnd) {
        r.test->SetTarget((negateSecond ? s.elseBlock : s.thenBlock)->LeadingLabel());
        r.thenBlock = TargetBlock(r.test);
    } else {
        closing->SetTarget((negateSecond ? s.thenBlock : s.elseBlock)->LeadingLabel());
        r.elseBlock = TargetBlock(closing);
    }
    const std::uint8_t mark = r.test->Expression()->AsCmp()->Negated();
    ReplaceCondition(r.test, new GoCmpCvm(C::kNotEqual, boolType_, combined, GoMakerBase::MakeInt(0, boolType_), mark));
    // The steps of the second test go along with its condition.
    GoCvmList& from = s.block->Statements();
    GoCvmList& to = b->Statements();
    for (GoRootCvm* root = from.Head(); root != nullptr && root != s.test;) {
        // Fetched before the move, since a sync taken out of the list no longer leads to its old
        // neighbour.
        GoRootCvm* next = root->Next(from.Head());
        if (root->AsSync() != nullptr) {
            from.Remove(root);
            to.Link(r.test, root);
            root->SetOwner(b);
        }
        root = next;
    }
    // The absorbed block is left looping on itself, so its old successors lose an edge.
    ClosingGoto(s.block)->SetTarget(s.block->LeadingLabel());
    from.Remove(s.test);
    delete s.test;
    // s refers to the erased record from here on and must not be used.
    tests_.erase(s.block->Index());
    changed_ = true;
    Changed();
    // The new, larger condition may now fit the test above it, so a lone predecessor with a test
    // is handed back for another try. That is how a chain such as a && b && c folds step by step.
    if (b->PredecessorCount() == 1) {
        GoPredecessorIterator predecessors(b);
        GoBasicBlock* only = predecessors.Next();
        if (Test(only) != nullptr) return only;
    }
    return b;
}

// Handles diamonds in which just one arm needs to be private to the test; the other may have
// further predecessors, and its constant store stays as it is for them.
void GoBranchCombiner::MaterializeFlags() {
    for (auto it = tests_.begin(); it != tests_.end();) {
        TestRecord& r = it->second;
        const FlagRecord* t = nullptr;
        const FlagRecord* e = nullptr;
        if (!FlagDiamond(r, t, e)) {
            ++it;
            continue;
        }
        GoBasicBlock* b = r.block;
        GoBasicBlock* thenBlock = r.thenBlock;
        GoBasicBlock* elseBlock = r.elseBlock;
        bool done = false;
        if (thenBlock->PredecessorCount() == 1) {
            if (GoExprCvm* value = TestAsBoolean(r.test, t->value == 0)) {
                StoreTestValue(*t, value);
                // The then arm now stores the computed value for both outcomes, so the goto is
                // sent there in place of the else arm.
                ClosingGoto(b)->SetTarget(thenBlock->LeadingLabel());
                done = true;
            }
        }
        if (!done && elseBlock->PredecessorCount() == 1) {
            // Seen from the else arm, a stored 1 means the variable is the opposite of the
            // condition. The block's goto already leads here, so no jump changes.
            if (GoExprCvm* value = TestAsBoolean(r.test, e->value == 1)) {
                StoreTestValue(*e, value);
                done = true;
            }
        }
        if (done) {
            b->Statements().Remove(r.test);
            delete r.test;
            Changed();
        }
        // Both records go even when no rewrite was possible, so a later test sharing either arm
        // will not match as a diamond.
        flags_.erase(thenBlock->Index());
        flags_.erase(elseBlock->Index());
        it = tests_.erase(it);
    }
}
