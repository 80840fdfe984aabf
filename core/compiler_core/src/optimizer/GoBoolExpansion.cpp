/*
 * Turns boolean values into control flow where the target asks for it. Run keeps a stack of blocks
 * and scans each one's statements: conditional jumps go to Branch, which splits or simplifies
 * their tests, and other statements go to Store. A boolean store becomes a diamond of two blocks
 * that store 1 and 0, while a boolean widened inside a larger value becomes a diamond that sets
 * one bit or moves into a temporary. New tests and temporaries are scanned again, so one rewrite
 * feeds the next. If anything changed, the function's flow is marked stale at the end.
 */
#include "core/compiler_core/src/optimizer/GoBoolExpansion.h"

#include <algorithm>
#include <vector>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapterQuery.h"
#include "core/compiler_core/src/optimizer/GoExprEffects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

namespace {

using C = GoCvmConstants;

// The result 0 stands for a type this pass does not handle: none at all, no integer, or more than
// 32 bits.
unsigned WidthOf(const quillc::PaType* type) {
    quillc::PaIntegerType* integer = type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
    const unsigned bits = integer != nullptr ? integer->BitCount() : 0;
    return bits <= 32 ? bits : 0;
}

// A shift by the full 32 bits is undefined, hence the separate case; a width of 8 gives 255.
std::uint32_t Ones(unsigned width) { return width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1; }

GoConstCvm* IntegerConstant(GoExprCvm* e) {
    GoConstCvm* constant = e != nullptr ? e->AsConst() : nullptr;
    return constant != nullptr && WidthOf(constant->Type()) != 0 ? constant : nullptr;
}

GoExprCvm* Clone(GoExprCvm* e, GoMaker& maker) { return static_cast<GoExprCvm*>(e->Accept(maker)); }

GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
    auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    root->SetOwner(owner);
    return root;
}

// Whether the expression calls or writes: an access of volatile memory alone changes nothing
// that an ordinary read could see.
bool Writes(GoExprCvm* e) {
    if (e == nullptr) return false;
    if (e->AsCall() != nullptr) return true;
    if (e->Operation() != C::kLoad && e->Operation() != C::kBitRead && GoHasEffect(e) && e->Op1() != nullptr &&
        !GoHasEffect(e->Op1()) && !GoHasEffect(e->Op2()))
        return true;
    return Writes(e->Op1()) || Writes(e->Op2());
}

// The old node is deleted here, so callers first detach whatever part of it they want to keep.
void Replace(GoExprCvm* node, GoExprCvm* by) { delete node->ReplaceBy(by); }

// The conversions of booleans into integers in `e`, in evaluation order.
void CollectWidenedBooleans(GoExprCvm* e, std::vector<GoExprCvm*>& found) {
    if (e == nullptr) return;
    CollectWidenedBooleans(e->Op1(), found);
    CollectWidenedBooleans(e->Op2(), found);
    GoExprCvm* b = e->Op1();
    // A boolean that is merely loaded is left out. This also keeps a value that Widened has moved
    // into a temporary from being found again on the next scan.
    if (e->Operation() == C::kConvert && !PaIsBoolType(e->Type()) && WidthOf(e->Type()) != 0 && b != nullptr &&
        PaIsBoolType(b->Type()) && b->Operation() != C::kLoad)
        found.push_back(e);
}

// The bit k that a widened boolean `c` sets in `*a = (*a & ~(1 << k)) | (c << k)`, or -1.
int InsertedBit(GoExprCvm* store, GoExprCvm* c) {
    // For an 8-bit `*a = (*a & 0xF7) | (c << 3)`, the shift gives k = 3, and the complement of the
    // mask within 8 bits is 8, which is 1 << 3, so the answer is 3. Without a shift, k is 0.
    GoExprCvm* x = c;
    int k = 0;
    GoExprCvm* parent = c->Parent() != nullptr ? c->Parent()->AsExpr() : nullptr;
    if (parent != nullptr && parent->Operation() == C::kShiftLeft && parent->Op1() == c) {
        GoConstCvm* count = IntegerConstant(parent->Op2());
        if (count == nullptr) return -1;
        k = static_cast<int>(count->Value());
        x = parent;
    }
    GoExprCvm* orNode = x->Parent() != nullptr ? x->Parent()->AsExpr() : nullptr;
    // The or must be the whole stored value with the boolean on its right; the masked load is
    // looked for on the left only.
    if (orNode == nullptr || orNode != store->Op2() || orNode->Operation() != C::kOr || orNode->Op2() != x) return -1;
    GoExprCvm* kept = orNode->Op1();
    GoConstCvm* mask = kept->Operation() == C::kAnd ? IntegerConstant(kept->Op2()) : nullptr;
    GoExprCvm* old = kept->Op1();
    const unsigned width = WidthOf(orNode->Type());
    if (mask == nullptr || width == 0 || k < 0 || static_cast<unsigned>(k) >= width || old->Operation() != C::kLoad)
        return -1;
    // The word read must be the word written, otherwise the statement is no update of a single
    // bit.
    if (!old->Op1()->IsSame(store->Op1(), true)) return -1;
    // Complementing a 32-bit value also sets the bits above the type's width, so they are cut off
    // before the comparison.
    return (~mask->Value() & Ones(width)) == (std::uint32_t{1} << k) ? k : -1;
}

}  // namespace

bool GoBoolExpansion::Run(GoFunctionOptimizer& function, const GoTargetControl& target) {
    if (function.Flow() == nullptr || function.Level() < 1) return false;
    GoCvmAdapterBoolQuery query(&function);
    GoBoolExpansion pass(function, target, query);
    for (GoBasicBlock* block = function.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext())
        pass.work_.push_back(block);
    while (!pass.work_.empty()) {
        GoBasicBlock* block = pass.work_.back();
        pass.work_.pop_back();
        GoCvmList& list = block->Statements();
        // Each restart follows a rewrite that removed what it matched, so the scans end.
        for (GoRootCvm* root = list.Head(); root != nullptr;) {
            // A rewrite that asks for a restart may have deleted `root`, so the scan goes back to
            // the head. The restart also lets Branch work on a test that has just been put into
            // this block.
            const bool restart =
                root->AsJump(C::kJumpIfTrue) != nullptr ? pass.Branch(block, root) : pass.Store(block, root);
            root = restart ? list.Head() : root->Next(list.Head());
        }
    }
    if (pass.changed_) function.MarkFlowStale();
    return pass.changed_;
}

void GoBoolExpansion::Push(GoBasicBlock* block) {
    // Only a repeat on top of the stack is caught; a block entered twice is simply scanned twice.
    if (work_.empty() || work_.back() != block) work_.push_back(block);
}

bool GoBoolExpansion::Store(GoBasicBlock* block, GoRootCvm* root) {
    GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    // A returned value is a store into the result: a boolean widened there costs as much.
    GoRootExprCvm* returned = root->AsRootExpr(C::kReturnValue);
    if (returned != nullptr && returned->Expression() != nullptr)
        return Widened(block, root, nullptr, returned->Expression());
    if (store == nullptr || store->Operation() != C::kStore || store->Op1() == nullptr || store->Op2() == nullptr)
        return false;
    GoSimpleMaker& maker = function_.Maker();
    // In a diamond the address is computed after the condition and stands in both branches, so one
    // with an effect is left alone.
    if (GoHasEffect(store->Op1())) return false;
    if (PaIsBoolType(store->Type()) && !GoHasEffect(store->Op2()) &&
        target_.ExpandBooleanValue(GoCvmAdapter(store->Op2()), query_)) {
        quillc::PaType* type = store->Type();
        // SplitDiamond deletes the statement, so both operands are taken out first. `f = x < y`
        // becomes a test of `x < y` with `f = 1` on one side and `f = 0` on the other; one side
        // gets a copy of the address and the other the original.
        auto* value = static_cast<GoExprCvm*>(store->Op2()->Detach());
        auto* address = static_cast<GoExprCvm*>(store->Op1()->Detach());
        GoRootCvm* thenRoot = Statement(
            GoMakerBase::MakeStore(type, Clone(address, maker), GoMakerBase::MakeInt(1, type), nullptr), block);
        GoRootCvm* elseRoot =
            Statement(GoMakerBase::MakeStore(type, address, GoMakerBase::MakeInt(0, type), nullptr), block);
        // The two branches store constants, so only the join block, which takes over the rest of
        // the statements, still has to be scanned.
        Push(SplitDiamond(block, root, thenRoot, elseRoot, value));
        return true;
    }
    return Widened(block, root, store, store->Op2());
}

bool GoBoolExpansion::Widened(GoBasicBlock* block, GoRootCvm* root, GoExprCvm* store, GoExprCvm* value) {
    GoSimpleMaker& maker = function_.Maker();
    // Each rewrite evaluates the boolean before the rest of the statement, so the boolean may
    // do nothing but compute its value, and what comes before it nothing that it could see.
    if (Writes(value)) return false;
    std::vector<GoExprCvm*> widened;
    // Inner conversions come first in this list. Each temporary's store is linked right before the
    // statement, so an inner one is set before an outer boolean reads it.
    CollectWidenedBooleans(value, widened);
    for (GoExprCvm* c : widened) {
        GoExprCvm* b = c->Op1();
        if (GoHasEffect(b) || !target_.ExpandBooleanValue(GoCvmAdapter(b), query_)) continue;
        // A returned value has no store to update, so it always takes the way through a temporary.
        const int k = store != nullptr ? InsertedBit(store, c) : -1;
        if (k >= 0) {
            // The boolean becomes the condition of the diamond and must be out of the tree before
            // the node around it is replaced and deleted.
            b->Detach();
            GoExprCvm* orNode = store->Op2();
            // The stored bit as a constant: 1 << k, shifted already where the statement shifts it.
            GoExprCvm* place = c->Parent() != orNode ? c->Parent()->AsExpr() : c;
            GoExprCvm* bit = GoMakerBase::MakeInt(std::int64_t{1} << k, place->Type());
            Replace(place, bit);
            // The copy has to be made between the two replacements: now the store reads `(*a &
            // mask) | bit`, and after the next one only `*a & mask` is left for the other branch.
            GoRootCvm* thenRoot = Statement(Clone(store, maker), block);
            // Storing 0 into the bit keeps the masked word alone.
            GoExprCvm* kept = static_cast<GoExprCvm*>(orNode->Op1()->Detach());
            Replace(orNode, kept);
            GoRootCvm* elseRoot = Statement(static_cast<GoExprCvm*>(store->Detach()), block);
            Push(SplitDiamond(block, root, thenRoot, elseRoot, b));
            return true;
        }
        GoVarAddrCvm* temporary = maker.MakeTemporary(b->Type());
        quillc::PaType* type = temporary->Variable()->Type();
        // The load gets its own copy of the address node, because the store below takes the
        // original into its tree.
        GoExprCvm* load = GoMakerBase::MakeLoad(type, static_cast<GoExprCvm*>(temporary->Accept(maker)), nullptr);
        // The old node is not deleted here, as it lives on as the value stored into the temporary.
        b->ReplaceBy(load);
        block->Statements().Link(root, Statement(GoMakerBase::MakeStore(type, temporary, b, nullptr), block));
        // The new store stands before the statement being scanned, so this scan has already passed
        // its place. On the next visit Store can turn it into a diamond.
        Push(block);
        changed_ = true;
    }
    return false;
}

bool GoBoolExpansion::Branch(GoBasicBlock* block, GoRootCvm* root) {
    GoJumpCvm* jump = root->AsJump(C::kJumpIfTrue);
    GoCmpCvm* cmp = jump->Expression() != nullptr ? jump->Expression()->AsCmp() : nullptr;
    if (cmp == nullptr || (cmp->Operation() != C::kEqual && cmp->Operation() != C::kNotEqual)) return false;
    GoExprCvm* d = cmp->Op1();
    GoConstCvm* constant = IntegerConstant(cmp->Op2());
    if (constant == nullptr || !PaIsBoolType(d->Type())) return false;
    // Splitting needs the goto that follows the test, since its target is where a failed test
    // continues.
    GoRootCvm* next = root->Next(block->Statements().Head());
    GoJumpCvm* closing = next != nullptr ? next->AsJump(C::kGoto) : nullptr;
    const int op = d->Operation();
    // Each new test keeps the comparison; that holds only for `d != 0`, where each operand's
    // truth is what decides. `(a & b) == 0` would test `a == 0` and then `b == 0` as an and.
    if ((op == C::kAnd || op == C::kOr) && closing != nullptr && cmp->Operation() == C::kNotEqual &&
        constant->Constant().IsZero() && target_.SplitAndOrTest(GoCvmAdapter(d), query_)) {
        GoSimpleMaker& maker = function_.Maker();
        auto* second = static_cast<GoExprCvm*>(d->Op2()->Detach());
        auto* first = static_cast<GoExprCvm*>(d->Op1()->Detach());
        Replace(d, first);
        auto* label = new GoLabelCvm();
        // For `if ((a & b) != 0) goto T; goto F`, the new block tests b with the same two targets,
        // and the first test keeps only a. Both targets must be read before one of the old jumps
        // is redirected below.
        auto* test =
            new GoJumpCvm(C::kJumpIfTrue, jump->Target(),
                          new GoCmpCvm(cmp->Operation(), cmp->Type(), second, Clone(constant, maker), cmp->Negated()));
        auto* otherwise = new GoJumpCvm(C::kGoto, closing->Target(), nullptr);
        GoCvmList roots;
        roots.AddLast(label);
        roots.AddLast(test);
        roots.AddLast(otherwise);
        GoBasicBlock* added = function_.Flow()->NewBlock(roots, block);
        // With an and, a true first operand leads on to the second test and a false one still goes
        // to F. With an or, a true one goes straight to T and a false one leads on.
        if (op == C::kAnd)
            jump->SetTarget(label);
        else
            closing->SetTarget(label);
        // The second operand may be an and or an or itself, so its block is scanned as well; the
        // first operand is seen again through the restart.
        work_.push_back(added);
        changed_ = true;
        return true;
    }
    if (op == C::kComplement) {
        GoExprCvm* x = d->Op1();
        const int inner = x->Operation();
        // `!(a & b) != 0` becomes `(!a | !b) != 0`. The comparison stays `!= 0`, the only form the
        // split above accepts, where negating it would shut that way off.
        if ((inner == C::kAnd || inner == C::kOr) && PaIsBoolType(x->Type()) && PaIsBoolType(x->Op1()->Type()) &&
            PaIsBoolType(x->Op2()->Type())) {
            for (int position : {1, 2}) {
                GoExprCvm* operand = position == 1 ? x->Op1() : x->Op2();
                if (operand->Operation() == C::kComplement) {
                    // An operand that is already complemented just loses its complement, so `!(!a
                    // & b)` becomes `a | !b`.
                    Replace(operand, static_cast<GoExprCvm*>(operand->Op1()->Detach()));
                } else {
                    int at = 0;
                    // `at` takes the operand's position in its parent, so that the complement goes
                    // back into the same slot.
                    operand->Cut(at);
                    (new GoExprConcreteCvm(C::kComplement, operand->Type(), operand, nullptr))->PasteInto(x, at);
                }
            }
            x->SetOperation(inner == C::kAnd ? C::kOr : C::kAnd);
        } else {
            // For any other operand the test is turned round instead: `!x != 0` becomes `x == 0`.
            cmp->Negate();
        }
        Replace(d, static_cast<GoExprCvm*>(x->Detach()));
        changed_ = true;
        return true;
    }
    if (op == C::kConvert && constant->Constant().IsZero()) {
        GoExprCvm* shift = d->Op1();
        GoConstCvm* count = shift->Operation() == C::kShiftRight ? IntegerConstant(shift->Op2()) : nullptr;
        const unsigned width = WidthOf(shift->Type());
        // A count outside the width names no bit of the value, and from 32 on the shift below
        // would be undefined.
        if (count == nullptr || count->Value() >= width) return false;
        // The conversion is taken to keep the lowest bit of the shifted value, so `x >> 3`
        // converted to a boolean is tested as `(x & 8) != 0`, with no shift left. Bit 3 of x is
        // that bit for signed and unsigned shifts alike.
        const std::uint32_t bit = std::uint32_t{1} << count->Value();
        GoExprCvm* x = shift->Op1();
        GoConstCvm* mask = x->Operation() == C::kAnd ? IntegerConstant(x->Op2()) : nullptr;
        // If x is already masked with just this bit, its operand is used, so that the mask is not
        // applied twice.
        if (mask != nullptr && (mask->Value() & Ones(width)) == bit) x = x->Op1();
        quillc::PaType* type = shift->Type();
        // The new nodes hold a computed value rather than a place in memory, so the memory
        // attribute is dropped from their type.
        if (type->HasMemoryAttribute()) type = type->WithoutMemoryAttribute();
        auto* value = static_cast<GoExprCvm*>(x->Detach());
        auto* masked = new GoExprConcreteCvm(C::kAnd, type, value, GoMakerBase::MakeInt(bit, type));
        Replace(cmp, new GoCmpCvm(cmp->Operation(), type, masked, GoMakerBase::MakeInt(0, type)));
        changed_ = true;
        return true;
    }
    return false;
}

GoBasicBlock* GoBoolExpansion::SplitDiamond(GoBasicBlock* block, GoRootCvm* statement, GoRootCvm* thenRoot,
                                            GoRootCvm* elseRoot, GoExprCvm* condition) {
    GoCvmList& list = block->Statements();
    auto* thenLabel = new GoLabelCvm();
    auto* elseLabel = new GoLabelCvm();
    auto* joinLabel = new GoLabelCvm();
    quillc::PaType* type = condition->Type();
    auto* test = new GoJumpCvm(C::kJumpIfTrue, thenLabel,
                               new GoCmpCvm(C::kNotEqual, type, condition, GoMakerBase::MakeInt(0, type)));
    auto* toElse = new GoJumpCvm(C::kGoto, elseLabel, nullptr);
    GoCvmList join;
    join.AddLast(joinLabel);
    // Everything behind the statement moves to the join block, closing jumps included, so the join
    // ends the way the block did before.
    while (GoRootCvm* after = statement->Next(list.Head())) {
        list.Remove(after);
        join.AddLast(after);
    }
    // Both jumps are linked in while the statement still marks the place; only then can it be
    // removed and deleted. The callers have already detached the parts that live on.
    list.Link(statement, test);
    list.Link(statement, toElse);
    test->SetOwner(block);
    toElse->SetOwner(block);
    list.Remove(statement);
    delete statement;
    GoCvmList thenRoots, elseRoots;
    thenRoots.AddLast(thenLabel);
    thenRoots.AddLast(thenRoot);
    thenRoots.AddLast(new GoJumpCvm(C::kGoto, joinLabel, nullptr));
    elseRoots.AddLast(elseLabel);
    elseRoots.AddLast(elseRoot);
    elseRoots.AddLast(new GoJumpCvm(C::kGoto, joinLabel, nullptr));
    GoCtrlFlow& flow = *function_.Flow();
    GoBasicBlock* thenBlock = flow.NewBlock(thenRoots, block);
    GoBasicBlock* elseBlock = flow.NewBlock(elseRoots, thenBlock);
    GoBasicBlock* joinBlock = flow.NewBlock(join, elseBlock);
    changed_ = true;
    // The join block holds the statements that have not been scanned yet, so callers put it on the
    // work list.
    return joinBlock;
}
