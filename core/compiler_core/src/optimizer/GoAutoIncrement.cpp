/*
 * Folds a statement v = v + c into nearby reads of v in the same basic block, for targets that
 * want automatic increments. Run visits the blocks through the dominator tree, and ProcessBlock
 * hands their statements to Examine, which picks one of three rewrites: earlier uses, the next
 * use, or the use of a copy. These searches only add to records_ and mark loads in claimed_; Apply
 * changes the tree once the block has been searched. The effects cached by EffectOf rely on that
 * order.
 */
#include "core/compiler_core/src/optimizer/GoAutoIncrement.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;
using Range = GoAutoIncrement::Range;
using Effect = GoAutoIncrement::Effect;

// Answers 0 for a missing type or one that is not a data type. RangeOf refuses such a size, so an
// access of unknown extent counts as an unknown read or write.
std::int64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? static_cast<std::int64_t>(data->Size()) : 0;
}

// A variable only this function's own statements can read or write: an automatic one (or a
// temporary) whose address is never taken, of a type that is not volatile.
bool IsPrivate(const GoVar* variable) {
    if (variable == nullptr || variable->AddressTaken()) return false;
    const quillc::PaDataType* data = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
    if (data == nullptr || data->IsVolatile()) return false;
    const quillc::PaDataSymbol* symbol = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    return symbol == nullptr || !symbol->HasStaticStorage();
}

// The range an address names when it is a variable's own address, at a constant offset or not.
bool RangeOf(GoExprCvm* address, std::int64_t size, Range& range) {
    std::int64_t offset = 0;
    if (address != nullptr && address->Operation() == C::kAddOffset && address->Op2() != nullptr &&
        address->Op2()->AsConst() != nullptr) {
        // The offset is taken as a signed 32-bit number, so a constant 0xFFFFFFFC means -4. Only
        // one offset level is looked through: a 2-byte load at s + 4 gives the range {s, 4, 2}.
        offset = static_cast<std::int32_t>(address->Op2()->AsConst()->Value());
        address = address->Op1();
    }
    GoVarAddrCvm* var = address != nullptr ? address->AsVarAddr() : nullptr;
    if (var == nullptr || var->Variable() == nullptr || size <= 0) return false;
    range = {var->Variable(), offset, size};
    return true;
}

// These tests rely on the numeric order of the operation constants. A constant added inside one of
// the ranges becomes an update, and an update placed outside them is missed by Collect.
bool IsUpdate(int operation) {
    return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
           operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
           operation == C::kPointerAddAssign || operation == C::kPointerSubtractAssign ||
           (operation >= C::kBitPostIncrement && operation <= C::kBitXorAssign) || operation == C::kBitAssign;
}

void Collect(GoExprCvm* e, Effect& effect) {
    if (e == nullptr) return;
    const int op = e->Operation();
    if (op == C::kLoad) {
        Range range;
        // A direct load of a variable is recorded without descending to its address node, which
        // would otherwise be taken below as an address used as a value and count as a write of the
        // whole variable.
        if (RangeOf(e->Op1(), SizeOf(e->Type()), range)) {
            effect.reads.push_back(range);
            effect.loads.emplace_back(e, range);
            if (e->Op1()->Operation() == C::kAddOffset) Collect(e->Op1()->Op2(), effect);
            return;
        }
        effect.unknownRead = true;
        Collect(e->Op1(), effect);
        return;
    }
    if (op == C::kStore) {
        Range range;
        if (RangeOf(e->Op1(), SizeOf(e->Type()), range))
            effect.writes.push_back(range);
        else {
            effect.unknownWrite = true;
            Collect(e->Op1(), effect);
        }
        Collect(e->Op2(), effect);
        return;
    }
    // Calls, steps and compound assignments have effects that are not worked out as ranges here,
    // so they make the whole statement a barrier; the operands are still collected.
    if (e->AsCall() != nullptr || e->AsIncDec() != nullptr || e->AsDependent() != nullptr || IsUpdate(op))
        effect.barrier = true;
    if (GoVarAddrCvm* address = e->AsVarAddr()) {
        // An address used as a value: the whole variable may be read and written through it.
        const Range whole{address->Variable(), 0, SizeOf(address->Variable()->Type())};
        effect.reads.push_back(whole);
        effect.writes.push_back(whole);
        return;
    }
    Collect(e->Op1(), effect);
    Collect(e->Op2(), effect);
}

// Does not ask about unknownWrite: the callers pass ranges of private variables, whose address is
// never taken, so a store through a pointer cannot reach them. A barrier does count as a write.
bool WritesOver(const Effect& effect, const Range& x) {
    if (effect.barrier) return true;
    for (const Range& w : effect.writes)
        if (w.Overlaps(x)) return true;
    return false;
}

bool ReadsOverlapping(const Effect& effect, const Range& x) {
    if (effect.barrier) return true;
    for (const Range& r : effect.reads)
        if (r.Overlaps(x)) return true;
    return false;
}

bool ReadsExactly(const Effect& effect, const Range& x) {
    for (const Range& r : effect.reads)
        if (r == x) return true;
    return false;
}

// The one load of the statement that reads x; none when several do, or one reads only part.
GoExprCvm* SingleRangeUse(const Effect& effect, const Range& x) {
    GoExprCvm* found = nullptr;
    for (const Range& r : effect.reads) {
        if (!r.Overlaps(x)) continue;
        if (found != nullptr || !(r == x)) return nullptr;
        for (const auto& [load, range] : effect.loads)
            if (range == x) found = load;
        // A read of exactly x that has no load behind it comes from an address used as a value, so
        // there is nothing to rewrite.
        if (found == nullptr) return nullptr;
    }
    return found;
}

// The constant step of `v + c` or `v` at offset `c`: c as a signed value of its type.
bool StepOf(GoExprCvm* value, std::int32_t& step) {
    GoConstCvm* constant = value->Op2() != nullptr ? value->Op2()->AsConst() : nullptr;
    quillc::PaIntegerType* type =
        constant != nullptr && constant->Type() != nullptr ? constant->Type()->Underlying()->AsIntegerType() : nullptr;
    if (type == nullptr || type->BitCount() > 32) return false;
    const unsigned bits = type->BitCount();
    std::int64_t v = constant->Value();
    if (bits < 32) {
        // Sign-extends a narrow constant by hand: for 8 bits, 0xFF has its top bit set and becomes
        // 255 - 256 = -1, while 0x7F stays 127.
        v &= (std::int64_t{1} << bits) - 1;
        if ((v & (std::int64_t{1} << (bits - 1))) != 0) v -= std::int64_t{1} << bits;
    } else {
        v = static_cast<std::int32_t>(constant->Value());
    }
    step = static_cast<std::int32_t>(v);
    return true;
}

// v + c or v at offset c, with v read by the statement's only load.
GoExprCvm* IncrementShape(GoExprCvm* store) {
    GoExprCvm* value = store->Op2();
    // Only the shape is tested here. Which variable the load reads is left to Examine, which tells
    // v = v + c from v = w + c by the recorded reads.
    if (value == nullptr || (value->Operation() != C::kAdd && value->Operation() != C::kAddOffset)) return nullptr;
    if (value->Op2() == nullptr || value->Op2()->AsConst() == nullptr || value->Op1() == nullptr ||
        value->Op1()->Operation() != C::kLoad)
        return nullptr;
    return value;
}

// The constant added directly to the loaded value, or 0 if there is none: *(v + 4) gives 4 and a
// plain *v gives 0.
std::int32_t UseOffset(GoExprCvm* load) {
    GoExprCvm* parent = load->Parent() != nullptr ? load->Parent()->AsExpr() : nullptr;
    if (parent == nullptr || parent->Operation() != C::kAddOffset || parent->Op2() == nullptr ||
        parent->Op2()->AsConst() == nullptr)
        return 0;
    return static_cast<std::int32_t>(parent->Op2()->AsConst()->Value());
}

bool IsPointer(const quillc::PaType* type) { return type != nullptr && type->Underlying()->AsPointerType() != nullptr; }

}  // namespace

bool GoAutoIncrement::Run(GoFunctionOptimizer& function, const GoTargetControl& target) {
    GoCtrlFlow* flow = function.Flow();
    if (function.Level() < 3 || flow == nullptr || flow->DominatorTree() == nullptr || !target.WantsAutoIncrements())
        return false;
    GoAutoIncrement pass(function, target);
    for (GoBlockTree* node = flow->DominatorTree()->FirstLeaf(); node != nullptr; node = node->NextPostOrder())
        pass.ProcessBlock(static_cast<GoBasicBlock*>(node->Item()));
    return pass.changed_;
}

// Each statement's effect is worked out once and then found by linear search. A reference from
// here is for immediate use; the loops below finish with it before asking about another statement.
const Effect& GoAutoIncrement::EffectOf(GoRootCvm* root) {
    for (const auto& [statement, effect] : effects_)
        if (statement == root) return effect;
    Effect effect;
    const int op = root->Operation();
    if (op == C::kExpressionStatement || op == C::kJumpIfTrue || op == C::kSwitch || op == C::kReturnValue)
        Collect(root->Op1(), effect);
    else if (root->AsAsm() != nullptr)
        effect.barrier = true;
    effects_.emplace_back(root, std::move(effect));
    return effects_.back().second;
}

bool GoAutoIncrement::Asks(GoExprCvm* use, int operation, std::int64_t amount, std::int64_t displacement) const {
    return target_.CanAutoIncrement(GoCvmAdapter(use), GoOperationToBe(operation), amount, displacement,
                                    function_.Function());
}

void GoAutoIncrement::ProcessBlock(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    // Every record is found on the block as it stands, then applied.
    for (GoRootCvm* root = list.Last(); root != nullptr && root->AsLabel() == nullptr;
         root = root->Previous(list.Head()))
        Examine(block, root);
    for (const Record& record : records_) Apply(record);
    if (!records_.empty()) changed_ = true;
    // Apply deletes statements and loads, so the claims and cached effects that point to them are
    // cleared before the next block.
    records_.clear();
    claimed_.clear();
    effects_.clear();
}

void GoAutoIncrement::Examine(GoBasicBlock* block, GoRootCvm* statement) {
    GoRootExprCvm* root = statement->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = root != nullptr ? root->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore) return;
    // EffectOf may grow the table: copy what is needed.
    const Effect effect = EffectOf(statement);
    if (effect.barrier || effect.unknownRead || effect.unknownWrite || effect.writes.size() != 1) return;
    const Range x = effect.writes.front();
    if (!IsPrivate(x.variable) || x.offset != 0 || x.size != SizeOf(x.variable->Type())) return;
    GoExprCvm* value = IncrementShape(store);
    if (value == nullptr) return;
    if (effect.reads.size() == 1 && effect.reads.front() == x) {
        std::int32_t step = 0;
        if (!StepOf(value, step)) return;
        // Earlier uses are tried first; the next use is searched only when they cannot take over
        // the whole step.
        if (!EarlierUses(statement, x, step)) NextUse(statement, x, step);
        return;
    }
    if (effect.reads.size() == 1 && IsPrivate(effect.reads.front().variable))
        CopiedValue(block, statement, x, effect.reads.front());
}

// Tries to spread the step over the reads of x that come before the increment, as post-increments
// from each use's offset to the next one's. With uses *v and *(v + 4) and v = v + 8, the first
// read advances by 4 - 0 = 4 and the second by 8 - 4 = 4, which makes the step of 8. On failure it
// returns false and leaves no record.
bool GoAutoIncrement::EarlierUses(GoRootCvm* increment, const Range& x, std::int32_t step) {
    GoCvmList& list = increment->Owner()->Statements();
    std::vector<Use> uses;
    for (GoRootCvm* m = increment->Previous(list.Head()); m != nullptr && m->AsLabel() == nullptr;
         m = m->Previous(list.Head())) {
        if (m->AsSync() != nullptr) continue;
        if (m->Operation() != C::kExpressionStatement) break;
        const Effect& effect = EffectOf(m);
        // A statement that stops the walk only limits how far back uses are gathered; those
        // already found still count.
        if (WritesOver(effect, x)) break;
        if (!ReadsExactly(effect, x)) continue;
        GoExprCvm* load = SingleRangeUse(effect, x);
        if (load == nullptr) break;
        if (claimed_.count(load) == 0) uses.insert(uses.begin(), Use{load, m});
    }
    std::int32_t d = 0;
    for (std::size_t i = 0; i < uses.size();) {
        const std::int32_t o = UseOffset(uses[i].load);
        const std::int32_t n = i + 1 < uses.size() ? UseOffset(uses[i + 1].load) : step;
        // A use whose successor has the same offset makes no step. While nothing has been advanced
        // it can stay untouched and is dropped from the list; later it must stay in, because Apply
        // has to take d off its offset.
        if (n == o) {
            if (d == 0)
                uses.erase(uses.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
            continue;
        }
        const std::int32_t a = n - o;
        if (!Asks(uses[i].load, a > 0 ? C::kPostIncrement : C::kPostDecrement, a, d)) return false;
        d += a;
        ++i;
    }
    // The amounts add up to step less the first kept offset, so this holds only if that offset is
    // 0. With a single use *(v + 4) and a step of 8, d ends at 4 and the rewrite is refused. A
    // step of 0 with no uses passes, and the increment is just removed.
    if (d != step) return false;
    Record record;
    record.increment = increment;
    record.step = step;
    record.kind = Kind::kEarlierUses;
    record.uses = uses;
    for (const Use& use : uses) claimed_.insert(use.load);
    records_.push_back(record);
    return true;
}

// Moves the whole step forward into the first later read of x, which becomes a compound assignment
// and so yields the advanced value: v = v + 4; ... *v turns into *(v += 4). A statement that
// writes x on the way ends the search.
void GoAutoIncrement::NextUse(GoRootCvm* increment, const Range& x, std::int32_t step) {
    GoCvmList& list = increment->Owner()->Statements();
    for (GoRootCvm* s = increment->Next(list.Head()); s != nullptr; s = s->Next(list.Head())) {
        const int op = s->Operation();
        if (op != C::kJumpIfTrue && op != C::kSwitch && op != C::kReturnValue && op != C::kExpressionStatement) {
            if (s->AsAsm() != nullptr) return;
            continue;
        }
        const Effect& effect = EffectOf(s);
        if (WritesOver(effect, x)) return;
        if (!ReadsExactly(effect, x)) continue;
        GoExprCvm* load = SingleRangeUse(effect, x);
        if (load != nullptr && claimed_.count(load) == 0 &&
            Asks(load, IsPointer(load->Type()) ? C::kPointerAddAssign : C::kAddAssign, step, 0)) {
            Record record;
            record.increment = increment;
            record.step = step;
            record.kind = Kind::kNextUse;
            record.uses.push_back({load, s});
            claimed_.insert(load);
            records_.push_back(record);
        }
        // The search ends at the first exact read, taken or not: moving the step beyond it would
        // leave that read with the old value.
        return;
    }
}

// w = v; v = w + c; ... read of w: the read becomes v++ when w is read nowhere else after it.
void GoAutoIncrement::CopiedValue(GoBasicBlock* block, GoRootCvm* increment, const Range& x, const Range& y) {
    GoCvmList& list = block->Statements();
    GoExprCvm* incrementStore = increment->Op1();
    GoExprCvm* loaded = incrementStore->Op2()->Op1();
    GoRootCvm* copy = nullptr;
    for (GoRootCvm* m = increment->Previous(list.Head()); m != nullptr; m = m->Previous(list.Head())) {
        if (m->AsLabel() != nullptr) return;
        if (m->AsSync() != nullptr) continue;
        if (m->Operation() != C::kExpressionStatement) return;
        const Effect& effect = EffectOf(m);
        if (!effect.barrier && !effect.unknownRead && !effect.unknownWrite && effect.reads.size() == 1 &&
            effect.reads.front() == x && effect.writes.size() == 1 && effect.writes.front() == y) {
            copy = m;
            break;
        }
        if (ReadsOverlapping(effect, x) || ReadsOverlapping(effect, y) || WritesOver(effect, x) ||
            WritesOver(effect, y))
            return;
    }
    if (copy == nullptr) return;
    GoExprCvm* copyStore = copy->Op1();
    if (copyStore == nullptr || copyStore->Operation() != C::kStore || !copyStore->Op1()->IsSame(loaded->Op1(), true))
        return;
    GoExprCvm* copied = copyStore->Op2();
    if (copied == nullptr || copied->Operation() != C::kLoad || !copied->Op1()->IsSame(incrementStore->Op1(), true))
        return;
    GoRootCvm* useStatement = nullptr;
    for (GoRootCvm* s = increment->Next(list.Head()); s != nullptr; s = s->Next(list.Head())) {
        if (s->AsAsm() != nullptr) return;
        const Effect& effect = EffectOf(s);
        // The step will happen at the use of w, so up to and including that statement nothing may
        // write either variable or read v, which would still hold the old value.
        if (WritesOver(effect, x) || WritesOver(effect, y) || ReadsOverlapping(effect, x)) return;
        if (ReadsOverlapping(effect, y)) {
            useStatement = s;
            break;
        }
    }
    if (useStatement == nullptr) return;
    GoExprCvm* load = SingleRangeUse(EffectOf(useStatement), y);
    std::int32_t step = 0;
    // The copy goes, so w must hold nothing anyone reads after its one use: no other read in the
    // block after it and none beyond the block. And the use reads w itself, at no offset: a
    // step at a use of another offset would advance v by the step less that offset.
    if (load == nullptr || UseOffset(load) != 0 || !StepOf(incrementStore->Op2(), step) || claimed_.count(load) != 0)
        return;
    for (GoRootCvm* s = useStatement->Next(list.Head()); s != nullptr; s = s->Next(list.Head()))
        if (ReadsOverlapping(EffectOf(s), y)) return;
    if (!function_.Liveness().IsDeadOut(block, y.variable)) return;
    if (!Asks(load, step >= 1 ? C::kPostIncrement : C::kPostDecrement, step, 0)) return;
    Record record;
    record.increment = increment;
    record.copy = copy;
    record.step = step;
    record.kind = Kind::kCopiedValue;
    record.uses.push_back({load, useStatement});
    claimed_.insert(load);
    // The copy's own read of v is deleted with it: it can serve no other record.
    claimed_.insert(copied);
    records_.push_back(record);
}

// Carries out one record. In the loop d is the amount the variable has been advanced by the uses
// handled so far, and n - o is what the current use adds.
void GoAutoIncrement::Apply(const Record& record) {
    GoSimpleMaker& maker = function_.Maker();
    GoExprCvm* incrementAddress = record.increment->Op1()->Op1();
    std::int32_t d = 0;
    for (std::size_t i = 0; i < record.uses.size(); ++i) {
        GoExprCvm* p = record.uses[i].load;
        // The read of w is pointed at v with a copy of the increment's address, so the step built
        // below lands on v.
        if (record.kind == Kind::kCopiedValue)
            delete p->Op1()->ReplaceBy(static_cast<GoExprCvm*>(incrementAddress->Accept(maker)));
        const std::int32_t o = UseOffset(p);
        const std::int32_t n = i + 1 < record.uses.size() ? UseOffset(record.uses[i + 1].load) : record.step;
        quillc::PaType* type = p->Type();
        GoExprCvm* k = nullptr;
        if (record.kind == Kind::kNextUse) {
            auto* address = static_cast<GoExprCvm*>(p->Op1()->Detach());
            if (IsPointer(type)) {
                quillc::PaPointerType* pointer = type->Underlying()->AsPointerType();
                quillc::PaType* offsetType =
                    pointer->Index() != nullptr ? static_cast<quillc::PaType*>(pointer->Index()) : type;
                k = new GoIndExprConcreteCvm(C::kPointerAddAssign, type, address,
                                             GoMakerBase::MakeInt(record.step, offsetType), nullptr);
            } else {
                k = new GoIndExprConcreteCvm(C::kAddAssign, type, address, GoMakerBase::MakeInt(record.step, type),
                                             nullptr);
            }
        } else if (n == o) {
            k = static_cast<GoExprCvm*>(p->Accept(maker));
        } else {
            auto* address = static_cast<GoExprCvm*>(p->Op1()->Detach());
            k = new GoIncDecCvm(o < n ? C::kPostIncrement : C::kPostDecrement, type, address, n - o, nullptr);
        }
        delete p->ReplaceBy(k);
        GoExprCvm* parent = k->Parent() != nullptr ? k->Parent()->AsExpr() : nullptr;
        if (parent != nullptr && parent->Operation() == C::kAddOffset && parent->Op2() != nullptr &&
            parent->Op2()->AsConst() != nullptr) {
            GoConstCvm* constant = parent->Op2()->AsConst();
            const auto offset = static_cast<std::int32_t>(constant->Value());
            // The variable already stands d further on, so the offset shrinks by d. At the second
            // of two uses with offsets 0 and 4, d is 4 and nothing is left to add, so the addition
            // is dropped and its type goes to the new node. For a next use d is 0 and a nonzero
            // offset keeps its value.
            if (offset == d) {
                k->Detach();
                k->SetType(parent->Type());
                delete parent->ReplaceBy(k);
            } else {
                delete constant->ReplaceBy(GoMakerBase::MakeInt(offset - d, constant->Type()));
            }
        }
        d += n - o;
    }
    GoCvmList& list = record.increment->Owner()->Statements();
    // The uses now do the step, so a separate increment left in place would advance the variable
    // twice.
    list.Remove(record.increment);
    delete record.increment;
    if (record.copy != nullptr) {
        list.Remove(record.copy);
        delete record.copy;
    }
}
