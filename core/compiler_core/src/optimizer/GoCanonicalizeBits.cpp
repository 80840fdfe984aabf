// Bit-field accesses become word accesses: reads extract the field with a mask and a shift,
// writes merge the new field value into the word and store the whole word.

#include "core/compiler_core/src/optimizer/GoCanonicalize.h"
#include "core/compiler_core/src/optimizer/GoCanonicalizeImpl.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"

using quillc::PaType;

namespace {

// For offset 3 and width 5 the field is 31 and the mask 0xF8. Widths and offsets of 64 or more are
// handled apart, because shifting a 64-bit value by 64 is undefined in C++.
std::uint64_t BitFieldMask(int offset, int width) {
    const std::uint64_t field = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    return offset >= 64 ? 0 : field << offset;
}

bool IsSigned(const PaType* type) {
    quillc::PaIntegerType* integer = type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
    return integer != nullptr && integer->IsSigned();
}

// Detaches the operand so that it outlives the node it came from; gives null when the node has no
// such operand.
GoExprCvm* Take(GoExprCvm* node, int position) {
    GoExprCvm* operand = position == 1 ? node->Op1() : node->Op2();
    return operand != nullptr ? static_cast<GoExprCvm*>(operand->Detach()) : nullptr;
}

}  // namespace

GoExprCvm* GoCanonicalizeImpl::Constant(std::uint64_t value, PaType* type) {
    SsValue v(type->SsType());
    // The 64 bits are passed as a low and a high 32-bit half. An inverted mask has bits set above
    // a narrower type's width, so the value is cast to the type before it becomes a node.
    v.AssignInt64(static_cast<SsWord>(value & 0xFFFFFFFFu), static_cast<SsWord>(value >> 32));
    SsValue converted(type->SsType());
    converted.CastAssign(v);
    return new GoConstCvm(converted, type);
}

// Computes (word & mask) >> offset and takes over source, which is the word's address if
// fromMemory is set and the word itself otherwise. With offset 3 and width 5, a word of 0xFA gives
// 0xF8 and then 31; a signed type is extended from bit 4 on, which makes it -1.
GoExprCvm* GoCanonicalizeImpl::ExtractBitField(GoExprCvm* source, PaType* type, int offset, int width,
                                               bool fromMemory) {
    GoExprCvm* word = fromMemory ? Load(type, source) : source;
    GoExprCvm* masked =
        CheckConstant(new GoExprConcreteCvm(kAnd, type, word, Constant(BitFieldMask(offset, width), type)), kAny);
    PaType* countType = quillc::PaShiftCountType() != nullptr ? quillc::PaShiftCountType() : type;
    GoExprCvm* shifted = CheckConstant(
        new GoExprConcreteCvm(kShiftRight, type, masked, GoMakerBase::MakeInt(offset, countType)), kAny);
    if (!IsSigned(type))
        return shifted;
    return CheckConstant(GoMakerBase::CreateBit(kSignExtend, type, 0, width, shifted, nullptr, nullptr), kAny);
}

// Builds (word & ~mask) | ((value << offset) & mask), taking over both the address and the value.
// Masking after the shift drops bits that do not fit and protects the neighbouring fields: 33 put
// into 5 bits at offset 3 gives 0x108, then 0x08, so the field holds 1.
GoExprCvm* GoCanonicalizeImpl::InsertBitField(GoExprCvm* wordAddress, GoExprCvm* value, PaType* type, int offset,
                                              std::uint64_t mask) {
    PaType* countType = quillc::PaShiftCountType() != nullptr ? quillc::PaShiftCountType() : type;
    GoExprCvm* kept = CheckConstant(new GoExprConcreteCvm(kAnd, type, Load(type, wordAddress), Constant(~mask, type)), kAny);
    GoExprCvm* shifted =
        CheckConstant(new GoExprConcreteCvm(kShiftLeft, type, value, GoMakerBase::MakeInt(offset, countType)), kAny);
    GoExprCvm* field = CheckConstant(new GoExprConcreteCvm(kAnd, type, shifted, Constant(mask, type)), kAny);
    return CheckConstant(new GoExprConcreteCvm(kOr, type, kept, field), kAny);
}

// Consumes node. For an operation that writes, the store itself is returned when the value is
// unused; otherwise the store goes into state and the returned expression yields the field's
// value.
GoExprCvm* GoCanonicalizeImpl::BitField(GoExprCvm* node, bool valueUsed, GoCanonicalizeState& state) {
    GoBitCvm* bit = node->AsBit();
    const int op = node->Operation();
    PaType* type = node->Type();
    const int offset = bit->BitOffset();
    const int width = bit->BitWidth();
    const std::uint64_t mask = BitFieldMask(offset, width);
    // The operands are canonicalised first, so the statements they need enter state ahead of the
    // loads and stores added below.
    if (node->Op1() != nullptr)
        Operand(node, 1, true, state);
    if (node->Op2() != nullptr)
        Operand(node, 2, true, state);
    GoExprCvm* a = Take(node, 1);
    GoExprCvm* v = Take(node, 2);
    // Read before the delete, since bit and node are the same object.
    const int increment = op >= kBitPostIncrement && op <= kBitPreDecrement ? bit->Increment() : 0;
    delete node;
    // A field read through a member address reads its word from memory like any other field.
    const bool address = a != nullptr && a->Type() != nullptr && a->Type()->Underlying()->AsPointerType() != nullptr;
    if (op == kBitRead || (op == kBitExtract && address)) {
        // A volatile word is loaded into a temporary first, and the field is then extracted from
        // that temporary instead of from the original address.
        if (GoIsVolatileAddress(a))
            a = LoadIntoTemporary(a, type, state);
        return ExtractBitField(a, type, offset, width, true);
    }
    if (op == kBitExtract)
        return ExtractBitField(a, type, offset, width, false);
    const bool isVolatile = GoIsVolatileAddress(a);
    // Each store gets a copy of the address, so a stays owned here and every path below has to
    // delete it or pass it on.
    auto store = [&](GoExprCvm* value) { return GoMakerBase::MakeStore(type, Copy(a), value, nullptr); };
    if (op == kBitAssign) {
        if (GoConstCvm* c = v->AsConst()) {
            const std::uint64_t fieldMask = mask >> offset;
            SsWord words[2] = {};
            c->Constant().ToValue(&words[0], 0);
            c->Constant().ToValue(&words[1], 1);
            const std::uint64_t value = (static_cast<std::uint64_t>(words[1]) << 32) | words[0];
            const std::uint64_t truncated = value & fieldMask;
            int wordOp = -1;
            std::uint64_t operand = 0;
            // Writing all zeros or all ones needs no merging. For a 5-bit field at offset 3,
            // assigning 0 becomes an AND with ~0xF8, and assigning 31 or -1 becomes an OR with
            // 0xF8, as both truncate to 31.
            if (c->Constant().IsZero()) {
                wordOp = kAnd;
                operand = ~mask;
            } else if (truncated == fieldMask) {
                wordOp = kOr;
                operand = mask;
            }
            if (wordOp >= 0) {
                GoExprCvm* word =
                    CheckConstant(new GoExprConcreteCvm(wordOp, type, Load(type, Copy(a)), Constant(operand, type)), kAny);
                GoExprCvm* s = store(word);
                GoExprCvm* result = nullptr;
                if (valueUsed) {
                    // The result is what the field would read back as, worked out here so that the
                    // word is not loaded again. In a signed 5-bit field 31 has its top bit set, so
                    // the bits above are filled and the result is -1.
                    std::uint64_t shown = truncated;
                    if (IsSigned(type) && width < 64 && ((truncated >> (width - 1)) & 1) != 0)
                        shown |= ~fieldMask;
                    result = Constant(shown, type);
                }
                delete v;
                delete a;
                if (!valueUsed)
                    return s;
                state.PrecedeCurrent(s);
                return result;
            }
        }
        // The word is read once into t0, and the merged word is kept in t1. A used result is
        // extracted from t1, which gives the value as truncated to the field without another read
        // of memory.
        GoVarAddrCvm* t0 = LoadIntoTemporary(Copy(a), type, state);
        GoExprCvm* w = InsertBitField(t0, v, type, offset, mask);
        GoVarAddrCvm* t1 = SaveInTemporary(w, type, state);
        GoExprCvm* s = store(Load(type, Copy(t1)));
        delete a;
        if (!valueUsed) {
            delete t1;
            return s;
        }
        state.PrecedeCurrent(s);
        return ExtractBitField(t1, type, offset, width, true);
    }
    const bool post = op == kBitPostIncrement || op == kBitPostDecrement;
    const bool stepping = op >= kBitPostIncrement && op <= kBitPreDecrement;
    const bool oneBitAdd = (op == kBitAddAssign || op == kBitAddAssign + 1) && width == 1 && v != nullptr &&
                           v->AsConstValue(1) != nullptr && !(isVolatile && valueUsed);
    PaType* countType = quillc::PaShiftCountType() != nullptr ? quillc::PaShiftCountType() : type;
    // Stepping a one-bit field by 1 in either direction flips it: 1 + 1 is 2, whose lowest bit is
    // 0. An XOR with the field's bit therefore does the whole job. A volatile field whose value is
    // used goes to the general form instead, because the branch just below reads the word back
    // from memory after the store.
    if ((stepping && width == 1 && !(isVolatile && valueUsed)) || oneBitAdd) {
        delete v;
        GoExprCvm* flip = GoMakerBase::MakeInt(static_cast<std::int64_t>(1) << offset, type);
        (void)countType;
        if (!valueUsed || !post) {
            GoExprCvm* s = store(CheckConstant(new GoExprConcreteCvm(kXor, type, Load(type, Copy(a)), flip), kAny));
            if (!valueUsed) {
                delete a;
                return s;
            }
            state.PrecedeCurrent(s);
            return ExtractBitField(a, type, offset, width, true);
        }
        // The post forms yield the value from before the flip, so the old word is saved in t0 and
        // the result is extracted from there.
        GoVarAddrCvm* t0 = LoadIntoTemporary(Copy(a), type, state);
        state.PrecedeCurrent(store(CheckConstant(new GoExprConcreteCvm(kXor, type, Load(type, Copy(t0)), flip), kAny)));
        delete a;
        return ExtractBitField(t0, type, offset, width, true);
    }
    if ((op == 69 || op == 70 || op == 71) && v != nullptr && v->AsConst() != nullptr) {
        SsWord low = 0;
        v->AsConst()->Constant().ToValue(&low, 0);
        const std::uint64_t c = low;
        delete v;
        // The constant is shaped so that neighbouring fields stay as they are: for AND the bits
        // outside the field are ones, for OR and XOR they are zeros. With offset 3, width 5 and
        // constant 6, AND uses 0x30 | ~0xF8, while OR and XOR use 0x30.
        const std::uint64_t operand = op == 69 ? ((c << offset) | ~mask) : ((c << offset) & mask);
        const int wordOp = op == 69 ? kAnd : op == 70 ? kOr : kXor;
        GoExprCvm* word = isVolatile ? Load(type, LoadIntoTemporary(Copy(a), type, state)) : Load(type, Copy(a));
        GoExprCvm* s = store(CheckConstant(new GoExprConcreteCvm(wordOp, type, word, Constant(operand, type)), kAny));
        if (!valueUsed) {
            delete a;
            return s;
        }
        state.PrecedeCurrent(s);
        if (width == 1 && op == 70 && c == 1) {
            delete a;
            return GoMakerBase::MakeInt(1, type);
        }
        // ANDing with 0 leaves 0 whatever the field held, so the result is known without
        // extracting it.
        if (width == 1 && op == 69 && c == 0) {
            delete a;
            return GoMakerBase::MakeInt(0, type);
        }
        return ExtractBitField(a, type, offset, width, true);
    }
    // The general form: read the word once, compute the field's new value, merge and store.
    GoVarAddrCvm* t0 = LoadIntoTemporary(Copy(a), type, state);
    // old is taken from t0 and not from memory, so it still gives the previous value after the
    // store. The computations below work on copies of it, which leaves this node free to be the
    // result.
    GoExprCvm* old = ExtractBitField(Copy(t0), type, offset, width, true);
    GoExprCvm* updated = nullptr;
    if (stepping) {
        updated = CheckConstant(new GoExprConcreteCvm(kAdd, type, Copy(old), GoMakerBase::MakeInt(increment, type)), kAny);
    } else {
        const int plain = SimplifyOperator(op);
        // These two operators are computed in the common type of both sides and converted back
        // afterwards, so the right operand is not cut down to the field's type before the
        // operation. Without a common type the field's own type is used.
        if (op == 64 || op == 65) {
            PaType* common = CommonType(v->Type(), type);
            if (common == nullptr)
                common = type;
            GoExprCvm* left = PaSameType(common, type) ? Copy(old)
                                                       : CheckConstant(new GoExprConcreteCvm(kConvert, common, Copy(old), nullptr), kAny);
            GoExprCvm* right = PaSameType(common, v->Type()) ? v : CheckConstant(new GoExprConcreteCvm(kConvert, common, v, nullptr), kAny);
            updated = Expr(new GoExprConcreteCvm(plain, common, left, right), true, state);
            if (!PaSameType(common, type))
                updated = CheckConstant(new GoExprConcreteCvm(kConvert, type, updated, nullptr), kAny);
        } else {
            // Operators 67 and 68 keep the right operand in its own type; for the others handled
            // here it is converted to the field's type.
            if (op != 67 && op != 68 && !PaSameType(v->Type(), type))
                v = ConvertTo(v, type);
            updated = Expr(new GoExprConcreteCvm(plain, type, Copy(old), v), true, state);
        }
    }
    // The merge also makes the arithmetic wrap at the field's width: in an unsigned 5-bit field at
    // offset 3, 31 + 1 gives 32, shifted 0x100, masked 0, so the field becomes 0.
    GoExprCvm* w = InsertBitField(t0, updated, type, offset, mask);
    if (stepping && post) {
        GoExprCvm* s = store(w);
        delete a;
        if (!valueUsed) {
            delete old;
            return s;
        }
        state.PrecedeCurrent(s);
        return old;
    }
    delete old;
    // The pre and compound forms yield the new value. It is extracted from the merged word saved
    // in t1, so it shows the wrapped field, 0 in the case of 31 + 1, and not the untruncated sum.
    GoVarAddrCvm* t1 = SaveInTemporary(w, type, state);
    GoExprCvm* s = store(Load(type, Copy(t1)));
    delete a;
    if (!valueUsed) {
        delete t1;
        return s;
    }
    state.PrecedeCurrent(s);
    return ExtractBitField(t1, type, offset, width, true);
}
