// The rules of shifts and extensions, and the width operations: chains of extensions, shifts and
// masks collapse into a mask of a shifted value, so the same bits of one value get one value
// number however they were taken apart or put together.
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace EctValueNumberFactory {
namespace {

using V = EctValueConstants;
using Mask = EctValueNumberPtr;

Ptr Ext(int width, int bits, const Ptr& x) { return EctValueNumber::Extend(width, bits, false, x); }
bool IsLogicalWithConst(const Ptr& x) {
    return (IsOp(x, V::kAnd) || IsOp(x, V::kIor) || IsOp(x, V::kXor)) && HasConstRight(x);
}
// The bits a right-shifted value a can have: those of its zero extension's operand, else its width.
int KeptBits(const Ptr& a) {
    int n = 0;
    // A 32-bit UCast(v, 8) can only have bits 0 to 7, so the answer is 8 and not 32.
    if (IsOp(a, V::kUCast) && ValidCount(a->GetRight(), n) && n > 0 && Width(a) > n) return n;
    return Width(a);
}

// One class serves the three shifts, and op_ selects the rules; the arithmetic shift gets only the
// merging of counts and the zero count. Simplify either returns a finished value, or returns an
// empty pointer after possibly rewriting op, l and r in place, and the caller goes on with those.
// A caller must therefore look at op again after an empty result.
class Shift : public BinaryFactory {
public:
    explicit Shift(int op) : op_(op) {}
    void Canonicalize(int&, int, Ptr& l, Ptr& r) const override {
        if (IsOp(l, op_)) {
            const Ptr inner = l;
            // (x << 3) << 4 becomes x << 7. The counts need not be constants, as their sum is
            // itself a value.
            r = Make(V::kAdd, inner->GetRight(), r);
            l = inner->GetLeft();
        }
    }
    Ptr Simplify(int& op, int w, Ptr& l, Ptr& r) const override {
        if (Is(r, 0)) return l;
        switch (op_) {
        case V::kLsl: return SimplifyLeft(op, w, l, r);
        case V::kLsr: return SimplifyRight(op, w, l, r);
        default: return Ptr();
        }
    }

private:
    static Ptr SimplifyLeft(int& op, int w, Ptr& l, Ptr& r) {
        int n = 0;
        // UCast(v >> t, n) << s as (UCast(v, n) >> t) << s holds only when v has no bit at or
        // above n: for a wider v the extension kept bits the new form would drop.
        if (IsOp(l, V::kUCast) && ValidCount(l->GetRight(), n) && n > 0 && IsConst(r)) {
            // With v 8 bits wide, n = 8 and t = 3, UCast(v >> 3, 8) becomes UCast(v, 8) >> 3. That
            // puts a right shift directly under the left one, where the mask rule below can join
            // them.
            const Ptr u = l->GetLeft();
            if (IsOp(u, V::kLsr) && HasConstRight(u) && Width(u->GetLeft()) <= n)
                l = Make(V::kLsr, Ext(Width(l), n, u->GetLeft()), u->GetRight());
        }
        // A shift moves each bit on its own, so it can go inside a logical operator: (a & 0x0F) <<
        // 4 becomes (a << 4) & 0xF0. The logical operator ends up outermost, and op changes to it.
        if (IsConst(r) && IsLogicalWithConst(l)) {
            const Ptr inner = l;
            const Ptr shifted = FoldConstants(V::kLsl, w, inner->GetRight(), r);
            Ptr a = inner->GetLeft();
            op = inner->GetOperator();
            // A narrower operand is widened first, so that bits shifted past its own width are
            // kept up to w.
            if (static_cast<unsigned>(Width(a)) < static_cast<unsigned>(w)) a = Ext(w, Width(a), a);
            l = Make(V::kLsl, a, r);
            r = shifted;
            return Ptr();
        }
        if (IsOp(l, V::kLsr) && HasConstRight(l) && IsConst(r)) {
            const Ptr a = l->GetLeft();
            const Ptr t = l->GetRight();
            const Ptr s = r;
            // The mask holds the bits that survive both shifts, so one net shift is enough. For a
            // 32-bit a, (a >> 8) << 4 has the mask 0x0FFFFFF0 and becomes (a >> 4) & 0x0FFFFFF0;
            // with equal counts of 8 it is a & 0xFFFFFF00.
            r = Mask::Mask(KeptBits(a)).Lsr(t).Lsl(s).And(Mask::Mask(w));
            if (Value(t) > Value(s))
                l = Make(V::kLsr, a, Const(Value(t) - Value(s)));
            else if (Value(t) == Value(s))
                l = a;
            else
                l = Make(V::kLsl, a, Const(Value(s) - Value(t)));
            op = V::kAnd;
            return Ptr();
        }
        return Ptr();
    }

    static Ptr SimplifyRight(int& op, int w, Ptr& l, Ptr& r) {
        if (IsConst(r) && IsOp(l, V::kLsl) && HasConstRight(l)) {
            const Ptr a = l->GetLeft();
            const Ptr t = l->GetRight();
            const Ptr s = r;
            // The mirror case. The AND between the shifts drops bits pushed past w before the
            // right shift can bring them back: for a 32-bit a, (a << 8) >> 4 becomes (a << 4) &
            // 0x0FFFFFF0.
            const Ptr k = Mask::Mask(KeptBits(a)).Lsl(t).And(Mask::Mask(w)).Lsr(s).And(Mask::Mask(w));
            if (Value(t) == Value(s)) return Make(V::kAnd, a, k);
            if (Value(t) > Value(s)) return Make(V::kAnd, Make(V::kLsl, a, Const(Value(t) - Value(s))), k);
            return Make(V::kAnd, Make(V::kLsr, a, Const(Value(s) - Value(t))), k);
        }
        bool overflow = false;
        // A count that reaches the width leaves no bits: a 32-bit value shifted by 32 is 0. An
        // operand of width 0 is left out of this rule.
        if (IsConst(r) && r->ToInt(overflow) > 0 && Width(l) > 0 && Width(l) <= r->ToInt(overflow)) return Int(0);
        int n = 0;
        int count = 0;
        // A zero extension has no bits at or above n, so UCast(v, 8) >> 8 is 0 although the
        // extended value is wider.
        if (IsOp(l, V::kUCast) && ValidCount(l->GetRight(), n) && n >= 0 && ValidCount(r, count) && count >= 0 &&
            count >= n)
            return Int(0);
        // Unlike the left shift, this also distributes when neither operand is constant: (a & b)
        // >> 4 becomes (a >> 4) & (b >> 4).
        if (IsConst(r) && (IsOp(l, V::kAnd) || IsOp(l, V::kIor) || IsOp(l, V::kXor))) {
            const Ptr inner = l;
            Ptr a = inner->GetLeft();
            Ptr b = inner->GetRight();
            op = inner->GetOperator();
            // Only the operands of an AND are widened, and only those that are not constants.
            if (op == V::kAnd) {
                if (!IsConst(a) && static_cast<unsigned>(Width(a)) < static_cast<unsigned>(w)) a = Ext(w, Width(a), a);
                if (!IsConst(b) && static_cast<unsigned>(Width(b)) < static_cast<unsigned>(w)) b = Ext(w, Width(b), b);
            }
            const Ptr s = r;
            l = Make(V::kLsr, a, s);
            r = Make(V::kLsr, b, s);
            return Ptr();
        }
        return Ptr();
    }

    int op_;
};

class UCast : public BinaryFactory {
public:
    void Canonicalize(int&, int, Ptr&, Ptr&) const override {}
    Ptr Simplify(int&, int w, Ptr& l, Ptr& r) const override {
        // Here r is a bit count, not a second value. Extending again from the same count to the
        // same width changes nothing.
        if (IsOp(l, V::kUCast) && Width(l) == w && l->GetRight().IsSame(r)) return l;
        return Ptr();
    }
};

class SCast : public BinaryFactory {
public:
    void Canonicalize(int&, int, Ptr&, Ptr&) const override {}
    // Sign-extending from all w bits of a value already w wide gives the value back.
    Ptr Simplify(int&, int w, Ptr& l, Ptr& r) const override { return Width(l) == w && Is(r, w) ? l : Ptr(); }
};

// Canonicalize, simplify and create once, without folding and without the loop.
Ptr Once(const BinaryFactory& factory, int op, int width, Ptr x, Ptr c) {
    factory.Canonicalize(op, width, x, c);
    if (Ptr simplified = factory.Simplify(op, width, x, c)) return simplified;
    return factory.Create(op, width, x, c);
}

}  // namespace

const BinaryFactory& ShiftFactory(int op) {
    static const Shift left(V::kLsl), right(V::kLsr), arithmetic(V::kAsr);
    // Whatever is neither a left nor a logical right shift gets the arithmetic one.
    return op == V::kLsl ? left : op == V::kLsr ? right : arithmetic;
}
const BinaryFactory& UCastFactory() {
    static const UCast factory;
    return factory;
}
const BinaryFactory& SCastFactory() {
    static const SCast factory;
    return factory;
}

}  // namespace EctValueNumberFactory

using namespace EctValueNumberFactory;

// Gives a value of the given width that holds the low bits of the operand, filled above with zeros
// or with copies of the sign bit. The cases run from cheapest to most general, and a cast node is
// made only when no other form fits.
EctValueNumberPtr EctValueNumber::Extend(int width, int bits, bool isSigned, const EctValueNumberPtr& value) {
    Ptr x = value;
    if (IsConst(x)) {
        // The mask trims the sign fill to the width: 0x80 extended from 8 bits to 16 gives 0xFF80.
        // Unsigned, 0x1FF cut to 8 bits gives 0xFF.
        if (isSigned)
            return FoldConstants(kAnd, width, FoldConstants(kSCast, width, x, Int(bits)),
                                 EctValueNumberPtr::Mask(width));
        return FoldConstants(kAnd, width, x, EctValueNumberPtr::Mask(bits));
    }
    int m = 0;
    if (isSigned) {
        if (Width(x) == bits && width == bits) return x;
        if (IsOp(x, kSCast) && Width(x) == width && ValidCount(x->GetRight(), m) && m == bits) return x;
        // A sign extension reads only the low bits, and the zero extension under it left those
        // alone, so it can start from the inner value.
        if (IsOp(x, kUCast) && Width(x) == width && ValidCount(x->GetRight(), m) && m == bits) x = x->GetLeft();
        return Once(SCastFactory(), kSCast, width, x, Int(bits));
    }
    if (Width(x) == bits && width == bits) return x;
    // Without a change of width, a zero extension is just a mask: x & 0xFF for 8 bits.
    if (Width(x) == width) return Make(kAnd, x, EctValueNumberPtr::Mask(bits));
    if (IsOp(x, kAnd) && HasConstRight(x)) {
        const Ptr z = x->GetLeft();
        // Sees through an AND made narrower than its operand, as Truncate makes them. With z 64
        // bits wide and x the 32-bit z & 0xFFF, extending 8 bits to 64 gives z & 0xFF directly on
        // z. The limits ensure that z supplies every bit of the result.
        if (Width(x) <= Width(z) && static_cast<unsigned>(bits) <= static_cast<unsigned>(Width(x)) &&
            static_cast<unsigned>(width) <= static_cast<unsigned>(Width(z))) {
            int op = kAnd;
            Ptr c = FoldConstants(kAnd, width, x->GetRight(), EctValueNumberPtr::Mask(bits));
            Ptr y = z;
            const BinaryFactory& factory = AndFactory();
            factory.Canonicalize(op, width, y, c);
            if (Ptr simplified = factory.Simplify(op, width, y, c)) return simplified;
            // Simplify may have changed the operator, and then the AND factory no longer fits.
            if (op == kAnd) return factory.Create(op, width, y, c);
            return CreateSized(op, width, y, c);
        }
    }
    if (IsOp(x, kAnd) || IsOp(x, kIor) || IsOp(x, kXor)) {
        // The extension moves inside and the constant is cut to the same bits: x | 0x1FF taken
        // from 8 bits becomes the extended x | 0xFF.
        if (HasConstRight(x))
            return Make(x->GetOperator(), Ext(width, bits, x->GetLeft()),
                        FoldConstants(kAnd, width, EctValueNumberPtr::Mask(bits), x->GetRight()));
    }
    return Once(UCastFactory(), kUCast, width, x, Int(bits));
}

EctValueNumberPtr EctValueNumber::Truncate(const EctValueNumberPtr& value, int bits) {
    Ptr x = value;
    if (IsOp(x, kAnd) && Low(x->GetRight()) >= bits) x = x->GetLeft();
    int m = 0;
    // Undoes an extension from exactly this width: a 32-bit value extended to 64 and cut back to
    // 32 is itself under a 32-bit mask.
    if (IsOp(x, kUCast) && Width(x->GetLeft()) == bits && ValidCount(x->GetRight(), m) && m == bits)
        return Make(kAnd, x->GetLeft(), EctValueNumberPtr::Mask(bits));
    // Bits below m are the source's own, whichever way the cast filled the rest, so the cast drops
    // out: a 16-bit value extended to 32 and cut to 8 is cut directly. The recursion peels stacked
    // casts.
    if ((IsOp(x, kSCast) || IsOp(x, kUCast)) && ValidCount(x->GetRight(), m) &&
        static_cast<std::uint8_t>(bits) <= static_cast<std::uint8_t>(m) &&
        static_cast<unsigned>(bits) < static_cast<unsigned>(Width(x)))
        return Truncate(x->GetLeft(), bits);
    // The construction loop of an AND of the width, creating at once what simplification does
    // not turn into another operator.
    int op = kAnd;
    Ptr l = x;
    Ptr r = EctValueNumberPtr::Mask(bits);
    for (;;) {
        // The factory is fetched anew each round because op may have changed, while l and r carry
        // their rewritten forms along.
        const BinaryFactory& factory = GetFactory(op);
        if (Ptr folded = factory.Fold(op, bits, l, r)) return folded;
        const int op0 = op;
        factory.Canonicalize(op, bits, l, r);
        // A new operator starts over, so that its own folding gets a chance before anything is
        // simplified or created.
        if (op != op0) continue;
        if (Ptr simplified = factory.Simplify(op, bits, l, r)) return simplified;
        if (op == op0) return factory.Create(op, bits, l, r);
    }
}
