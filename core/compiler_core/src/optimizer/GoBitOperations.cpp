/*
 * Turns shift-and-mask arithmetic on loaded integers into bit-field read and assignment nodes,
 * editing the expression trees in place. Run hands each suitable statement's expression to
 * Recognise, which works top-down and lets Store, Comparison or Read try a node before its
 * operands are searched. All three rest on FactsOf, which traces a value's possible bits back to
 * the load they came from. Its cache is keyed by node address, so Replace empties it after an edit
 * and Statement does so after each statement. A field is formed only once the target has accepted
 * it.
 */
#include "core/compiler_core/src/optimizer/GoBitOperations.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoExprEffects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

namespace {

using C = GoCvmConstants;
using Facts = GoBitOperations::ValueFacts;

// Integer types of at most 32 bits, booleans aside: the types whose bits the pass follows.
quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    if (type == nullptr || PaIsBoolType(type->Underlying())) return nullptr;
    quillc::PaIntegerType* integer = type->Underlying()->AsIntegerType();
    if (integer == nullptr || integer->BitCount() == 0 || integer->BitCount() > 32) return nullptr;
    return integer;
}

// Shifting a 64-bit value by 64 is undefined, so that width is answered apart; a width of 3 gives
// 0b111.
std::uint64_t LowMask(unsigned width) { return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1; }

std::uint64_t TypeMask(const quillc::PaType* type) {
    const quillc::PaIntegerType* integer = IntegerOf(type);
    return integer != nullptr ? LowMask(integer->BitCount()) : ~std::uint64_t{0};
}

int PopCount(std::uint64_t v) { return __builtin_popcountll(v); }
int LowestBit(std::uint64_t v) { return v == 0 ? -1 : __builtin_ctzll(v); }

// A run of one or more adjacent bits: its lowest bit and its width.
bool IsRun(std::uint64_t bits, int& k, int& w) {
    // Shifted down to bit 0, a run shares no bit with its successor. For 0b0110, down is 3 and 3 &
    // 4 is 0, so k is 1 and w is 2; for 0b0101, down is 5 and 5 & 6 leaves 4, so it is refused. k
    // may already be written when the answer is false.
    if (bits == 0) return false;
    k = LowestBit(bits);
    const std::uint64_t down = bits >> k;
    if ((down & (down + 1)) != 0) return false;
    w = PopCount(bits);
    return true;
}

// Cuts the constant to its own type's width, so that an 8-bit -1 comes out as 0xFF. On failure
// value is left as it was.
bool ConstantValue(GoExprCvm* e, std::uint64_t& value) {
    GoConstCvm* c = e != nullptr ? e->AsConst() : nullptr;
    if (c == nullptr || IntegerOf(e->Type()) == nullptr) return false;
    SsWord words[2] = {};
    c->Constant().ToValue(&words[0], 0);
    c->Constant().ToValue(&words[1], 1);
    value = ((static_cast<std::uint64_t>(words[1]) << 32) | words[0]) & TypeMask(e->Type());
    return true;
}

bool IsSignedInteger(const quillc::PaType* type) {
    const quillc::PaIntegerType* integer = IntegerOf(type);
    return integer != nullptr && integer->IsSigned();
}

GoExprCvm* Detached(GoExprCvm* e) { return static_cast<GoExprCvm*>(e->Detach()); }

// Takes over e: the result is e itself or a conversion that holds it.
GoExprCvm* Converted(GoExprCvm* e, quillc::PaType* type) {
    if (PaSameType(e->Type(), type)) return e;
    return new GoExprConcreteCvm(C::kConvert, type, e, nullptr);
}

GoScope* AliasOf(GoExprCvm* access) {
    GoIndExprCvm* ind = access->AsIndExpr();
    return ind != nullptr ? ind->AliasKey() : nullptr;
}

// The bits an and/or chain of constants over the old word keeps and sets: each bit of the word
// is kept, set or cleared.
bool Chain(GoExprCvm* x, GoExprCvm* address, std::uint64_t mask, std::uint64_t& keep, std::uint64_t& set,
           bool (*isOld)(GoExprCvm*, GoExprCvm*)) {
    if (isOld(x, address)) {
        keep = mask;
        set = 0;
        return true;
    }
    // The recursion runs first, so the operations apply from the innermost outwards, and the
    // result reads as (old & keep) | set with keep and set disjoint. For an 8-bit (old & 0xF0) |
    // 0x03, the AND leaves keep 0xF0 and set 0, then the OR leaves keep 0xF0 and set 0x03.
    std::uint64_t c = 0;
    if ((x->Operation() != C::kAnd && x->Operation() != C::kOr) || !ConstantValue(x->Op2(), c) ||
        !Chain(x->Op1(), address, mask, keep, set, isOld))
        return false;
    if (x->Operation() == C::kAnd) {
        keep &= c;
        set &= c;
    } else {
        keep &= ~c;
        set |= c;
    }
    return true;
}

bool SameWordLoad(GoExprCvm* x, GoExprCvm* address) {
    return x != nullptr && x->Operation() == C::kLoad && x->Op1() != nullptr && x->Op1()->IsSame(address, true);
}

}  // namespace

GoBitOperations::GoBitOperations(GoFunctionOptimizer& function, const GoTargetControl& target, bool wideFields)
    : function_(function), target_(target), wideFields_(wideFields) {}

bool GoBitOperations::Run() {
    GoCtrlFlow* flow = function_.Flow();
    if (flow == nullptr) return false;
    for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) Statement(root);
    }
    return changed_;
}

// The facts are dropped after each statement because a later node could be allocated at the
// address of a freed one and inherit its entry.
void GoBitOperations::Statement(GoRootCvm* root) {
    const int op = root->Operation();
    if (op != C::kJumpIfFalse && op != C::kJumpIfTrue && op != C::kSwitch && op != C::kReturnValue &&
        op != C::kExpressionStatement)
        return;
    if (root->Op1() != nullptr) Recognise(root->Op1());
    facts_.clear();
}

// Derives the facts from the operands up. The returned reference points into the cache: later
// insertions leave an unordered_map's elements in place, but Replace clears them, so what is
// needed after a replacement must be copied first. An operation without a rule here, or a shift or
// mask by a variable, ends as any bit of its type with no source.
const Facts& GoBitOperations::FactsOf(GoExprCvm* e) {
    auto found = facts_.find(e);
    if (found != facts_.end()) return found->second;
    Facts f;
    const quillc::PaIntegerType* type = IntegerOf(e->Type());
    const std::uint64_t mask = TypeMask(e->Type());
    std::uint64_t c = 0;
    if (type != nullptr) {
        switch (e->Operation()) {
        case C::kConstant:
            if (ConstantValue(e, c)) f.bits = c;
            break;
        case C::kLoad:
            f.bits = mask;
            f.source = e;
            break;
        case C::kConvert:
            if (IntegerOf(e->Op1()->Type()) != nullptr) {
                f = FactsOf(e->Op1());
                const std::uint64_t from = TypeMask(e->Op1()->Type());
                // A sign-extending widening may set every bit above the operand's.
                if (IsSignedInteger(e->Op1()->Type()) && (f.bits & ((from >> 1) + 1)) != 0) f.bits |= mask & ~from;
                f.bits &= mask;
            }
            break;
        case C::kShiftRight:
            // Bit i of the operand moves down to bit i - c, so offset grows by c: a load shifted
            // right by 5 has the word's bit 5 at its bit 0. In a signed type whose top bit may be
            // set, the c vacated bits may be ones as well.
            if (ConstantValue(e->Op2(), c) && c < 32) {
                f = FactsOf(e->Op1());
                const bool signFill = IsSignedInteger(e->Type()) && (f.bits & ((mask >> 1) + 1)) != 0;
                f.bits = (f.bits & mask) >> c;
                if (signFill) f.bits |= mask & ~(mask >> c);
                f.offset += static_cast<int>(c);
            }
            break;
        case C::kShiftLeft:
            // The mirror case lowers offset, which may turn negative; the users of the facts
            // therefore check the final position against the word.
            if (ConstantValue(e->Op2(), c) && c < 32) {
                f = FactsOf(e->Op1());
                f.bits = (f.bits << c) & mask;
                f.offset -= static_cast<int>(c);
            }
            break;
        case C::kAnd:
            if (ConstantValue(e->Op2(), c)) {
                f = FactsOf(e->Op1());
                f.bits &= c;
            }
            break;
        case C::kSignExtend:
            f = FactsOf(e->Op1());
            f.bits = mask;
            break;
        default: break;
        }
    }
    f.bits &= mask;
    return facts_[e] = f;
}

bool GoBitOperations::IsOldWord(GoExprCvm* x, GoExprCvm* address) const { return SameWordLoad(x, address); }

bool GoBitOperations::Accepts(int operation, int width, GoExprCvm* candidate, const quillc::PaType* field,
                              const quillc::PaType* word, GoExprCvm* address) const {
    return target_.AcceptsBitOperation(GoOperationToBe(operation), width, GoCvmAdapter(candidate), field, word,
                                       GoCvmAdapter(address));
}

// Deletes the old node with whatever still hangs under it, so the parts that live on in
// replacement must be detached beforehand.
GoExprCvm* GoBitOperations::Replace(GoExprCvm* old, GoExprCvm* replacement) {
    delete old->ReplaceBy(replacement);
    facts_.clear();
    changed_ = true;
    return replacement;
}

// Takes the larger tree first: working bottom-up, the shift inside (*p >> 4) & 7 could become a
// field of its own before the mask that narrows it was seen. The search then goes on below the
// node that now stands here, which also reaches the address inside a new bit node.
GoExprCvm* GoBitOperations::Recognise(GoExprCvm* e) {
    if (e == nullptr) return nullptr;
    GoExprCvm* now = e;
    if (e->Operation() == C::kStore)
        now = Store(e);
    else if (e->Operation() == C::kEqual || e->Operation() == C::kNotEqual)
        now = Comparison(e);
    else
        now = Read(e);
    if (now->Op1() != nullptr) Recognise(now->Op1());
    if (now->Op2() != nullptr) Recognise(now->Op2());
    return now;
}

// The value a field of the run from bit k takes from `value`, whose bits outside the run are
// clear: a value shifted into place by at least k is shifted by the difference instead.
GoExprCvm* GoBitOperations::FieldValue(GoExprCvm* value, int k, quillc::PaType* type) {
    // Owns the detached value it is given. With k at 4, y << 4 becomes y, y << 6 becomes y << 2,
    // and a value without such a shift is itself shifted right by 4.
    std::uint64_t c = 0;
    GoExprCvm* shifted = value;
    if (shifted->Operation() == C::kAnd && ConstantValue(shifted->Op2(), c) &&
        shifted->Op1()->Operation() == C::kShiftLeft)
        shifted = shifted->Op1();
    if (shifted->Operation() == C::kShiftLeft && ConstantValue(shifted->Op2(), c) && static_cast<int>(c) >= k) {
        // The count type and y are taken out first, since the delete frees the shift, its count
        // and a mask around it.
        quillc::PaType* countType = shifted->Op2()->Type();
        GoExprCvm* y = Detached(shifted->Op1());
        delete value;
        if (static_cast<int>(c) == k) return Converted(y, type);
        GoExprCvm* count = GoMakerBase::MakeInt(static_cast<std::int64_t>(c) - k, countType);
        return Converted(new GoExprConcreteCvm(C::kShiftLeft, y->Type(), y, count), type);
    }
    if (k == 0) return Converted(value, type);
    quillc::PaType* countType = quillc::PaShiftCountType() != nullptr ? quillc::PaShiftCountType() : value->Type();
    return Converted(new GoExprConcreteCvm(C::kShiftRight, value->Type(), value, GoMakerBase::MakeInt(k, countType)),
                     type);
}

// A whole statement's store of the word it read, with a run of its bits changed.
GoExprCvm* GoBitOperations::Store(GoExprCvm* e) {
    GoExprCvm* address = e->Op1();
    GoExprCvm* value = e->Op2();
    quillc::PaType* type = e->Type();
    // Only a store whose value nothing uses: a bit assignment gives no byte's value.
    GoCvm* statement = e->Parent();
    if (IntegerOf(type) == nullptr || address == nullptr || value == nullptr || statement == nullptr ||
        statement->AsExpr() != nullptr || statement->Operation() != C::kExpressionStatement)
        return e;
    // The bit assignment reads the word once, after its value: an address with an effect, or a
    // value that calls or writes, would be evaluated differently.
    if ((value->Operation() != C::kAnd && value->Operation() != C::kOr) || GoHasEffect(address)) return e;
    const std::uint64_t mask = TypeMask(type);
    std::uint64_t keep = 0, set = 0;
    int k = 0, w = 0;
    // For an 8-bit *p = (*p & 0xCF) | 0x10, keep is 0xCF and set is 0x10. The bits not kept, 0x30,
    // give k 4 and w 2, and the field value is 0x10 >> 4, that is 1. A chain that changes no bit
    // has no run and is left alone.
    if (Chain(value, address, mask, keep, set, &SameWordLoad)) {
        // Constants only: the bits not kept form the field, the set bits among them its value.
        if (!IsRun(mask & ~keep, k, w) || !(wideFields_ || w == 1) ||
            !Accepts(C::kBitAssign, w, e, type, type, address))
            return e;
        GoExprCvm* field = GoMakerBase::MakeInt(static_cast<std::int64_t>((set & ~keep & mask) >> k), type);
        GoExprCvm* bit = GoMakerBase::CreateBit(C::kBitAssign, type, k, w, Detached(address), field, AliasOf(e));
        return Replace(e, bit);
    }
    if (value->Operation() != C::kOr) return e;
    // OR is commutative, so the masked old word may stand on either side.
    for (int order = 0; order < 2; ++order) {
        GoExprCvm* a = order == 0 ? value->Op1() : value->Op2();
        GoExprCvm* b = order == 0 ? value->Op2() : value->Op1();
        // The old word masked, and a value only in the bits the mask clears.
        if (!Chain(a, address, mask, keep, set, &SameWordLoad) || set != 0 || keep == mask) continue;
        if (!IsRun(mask & ~keep, k, w) || !(wideFields_ || w == 1)) continue;
        // A bit of the other side that might fall on a kept bit would be ORed into it, which a
        // field assignment cannot do. In a 32-bit (*p & 0xFFFFFF0F) | ((x & 15) << 4), the other
        // side's possible bits are 0xF0 and miss keep; k and w are 4, and the field value becomes
        // x & 15.
        if ((FactsOf(b).bits & keep) != 0 || GoHasEffect(b)) continue;
        if (!Accepts(C::kBitAssign, w, e, type, type, address)) return e;
        GoExprCvm* field = FieldValue(Detached(b), k, type);
        GoExprCvm* bit = GoMakerBase::CreateBit(C::kBitAssign, type, k, w, Detached(address), field, AliasOf(e));
        return Replace(e, bit);
    }
    return e;
}

// A test of one bit of a loaded word against 0 or against that bit.
GoExprCvm* GoBitOperations::Comparison(GoExprCvm* e) {
    GoExprCvm* tested = e->Op1();
    GoExprCvm* constant = e->Op2();
    std::uint64_t c = 0;
    if (tested == nullptr || !ConstantValue(constant, c) || IntegerOf(tested->Type()) == nullptr) return Read(e);
    const Facts& f = FactsOf(tested);
    // With exactly one possible bit the value is either 0 or that bit, so the comparison depends
    // on nothing else.
    if (f.source == nullptr || PopCount(f.bits) != 1 || tested == f.source) return e;
    const int k = LowestBit(f.bits);
    if (c != 0 && c != f.bits) return e;
    // Maps the value's bit back to the word. For ((*p >> 3) & 4) != 0 the possible bit is number 2
    // and offset is 3, so bit 5 of the word is read.
    const int position = k + f.offset;
    GoExprCvm* load = f.source;
    quillc::PaIntegerType* word = IntegerOf(load->Type());
    if (word == nullptr || position < 0 || position >= static_cast<int>(word->BitCount())) return e;
    quillc::PaType* field = word->Unsigned();
    if (!Accepts(C::kBitRead, 1, e, field, load->Type(), load->Op1())) return e;
    GoExprCvm* bit =
        GoMakerBase::CreateBit(C::kBitRead, field, position, 1, Detached(load->Op1()), nullptr, AliasOf(load));
    // The type is read before the first Replace frees tested together with the load.
    quillc::PaType* type = tested->Type();
    Replace(tested, Converted(bit, type));
    // The field read delivers its bit at position 0, so a comparison against the bit itself, 4 in
    // the example above, becomes one against 1.
    Replace(constant, GoMakerBase::MakeInt(c != 0 ? 1 : 0, type));
    return e;
}

// A run of a loaded word's bits brought down to bit 0: a bit-field read.
GoExprCvm* GoBitOperations::Read(GoExprCvm* e) {
    const int op = e->Operation();
    // Conversions are passed over because Recognise goes on to their operand, where the field
    // itself is found.
    if (IntegerOf(e->Type()) == nullptr || op == C::kConvert || op == C::kLoad) return e;
    const Facts& f = FactsOf(e);
    if (f.source == nullptr) return e;
    GoExprCvm* load = f.source;
    quillc::PaIntegerType* word = IntegerOf(load->Type());
    if (word == nullptr) return e;
    const unsigned size = IntegerOf(e->Type())->BitCount();
    int w = 0, k = 0;
    bool signedField = false;
    if (op == C::kSignExtend) {
        GoBitCvm* extension = e->AsBit();
        const Facts& operand = FactsOf(e->Op1());
        w = extension != nullptr ? extension->BitWidth() : 0;
        if (w <= 0 || (operand.bits & ~LowMask(static_cast<unsigned>(w))) != 0) return e;
        signedField = true;
    } else {
        // The run must start at bit 0, where a field read delivers it, and a run as wide as the
        // type selects nothing. For (*p >> 4) & 7, bits is 7 and offset is 4, which makes a 3-bit
        // read from bit 4.
        if (!IsRun(f.bits, k, w) || k != 0 || static_cast<unsigned>(w) == size || !(wideFields_ || w == 1)) return e;
    }
    const int offset = f.offset;
    // The field must lie inside the loaded word. A signed 32-bit load shifted right by 28 and
    // masked with 0xFF has offset 28 and w 8, which reaches past bit 31, so it is refused.
    if (offset < 0 || offset + w > static_cast<int>(word->BitCount())) return e;
    quillc::PaType* field = signedField ? word->Signed() : word->Unsigned();
    if (!Accepts(C::kBitRead, w, e, field, load->Type(), load->Op1())) return e;
    GoExprCvm* bit =
        GoMakerBase::CreateBit(C::kBitRead, field, offset, w, Detached(load->Op1()), nullptr, AliasOf(load));
    return Replace(e, Converted(bit, e->Type()));
}
