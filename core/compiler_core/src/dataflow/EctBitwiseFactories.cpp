// The rules of AND, inclusive OR and exclusive OR: masks that keep every bit an operand can have
// disappear, constant parts are kept disjoint, and masked pieces of one value merge.
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace EctValueNumberFactory {
namespace {

using V = EctValueConstants;

// An operator node (a op c) with a constant right operand.
bool IsWithConst(const Ptr& x, int op) { return IsOp(x, op) && HasConstRight(x); }
// (UCast(x, n) << s) with s constant; `count` is n.
bool IsShiftedZeroExtension(const Ptr& l, int& count) {
    // The shift amount must be a constant. The inner cast is checked next, and its bit count is
    // handed out through `count`.
    if (!IsOp(l, V::kLsl) || !HasConstRight(l)) return false;
    const Ptr u = l->GetLeft();
    // The extension must truly widen: n is not zero and is less than the cast's own width, so the
    // bits from n upwards are known to be zero.
    return IsOp(u, V::kUCast) && ValidCount(u->GetRight(), count) && count != 0 &&
           static_cast<unsigned>(count) < static_cast<unsigned>(Width(u));
}

class And : public BinaryFactory {
public:
    // The order is settled first, since the steps after it and the rules of Simplify look for a
    // constant in r.
    void Canonicalize(int&, int w, Ptr& l, Ptr& r) const override {
        CanonicalOrder(l, r);
        Reassociate(V::kAnd, w, l, r);
        TruncateConstant(w, r);
        int n = 0;
        // Only bits s to s + n - 1 of the shifted value can be set, so the mask drops the rest.
        // With n = 8, s = 4 and c = 0xFFFF, 0xFF << 4 is 0xFF0 and the mask becomes 0x0FF0.
        if (IsConst(r) && IsShiftedZeroExtension(l, n))
            r = FoldConstants(V::kAnd, w, r, FoldConstants(V::kLsl, w, EctValueNumberPtr::Mask(n), l->GetRight()));
    }

    // An answer that is not null is the finished value. A null answer leaves the node described by
    // op, l and r, which the rules may have rewritten on the way.
    Ptr Simplify(int& op, int w, Ptr& l, Ptr& r) const override {
        if (l.IsSame(r)) return l;
        if (Is(r, 0)) return Int(0);
        if (IsOp(r, V::kInv) && r->GetLeft().IsSame(l)) return Int(0);
        if (IsOp(l, V::kInv) && l->GetLeft().IsSame(r)) return Int(0);
        // AND distributes over both operators, which moves the constant outwards: (a | 0x0F) &
        // 0x3C becomes (a & 0x3C) | 0x0C. The copy in `inner` is needed because l is overwritten
        // before the inner constant is read.
        if ((IsWithConst(l, V::kIor) || IsWithConst(l, V::kXor)) && IsConst(r) && Width(l) == w) {
            const Ptr inner = l;
            op = inner->GetOperator();
            l = Make(V::kAnd, inner->GetLeft(), r);
            r = FoldConstants(V::kAnd, w, inner->GetRight(), r);
            return Ptr();
        }
        int n = 0;
        // Extending a w-bit value from w bits changes nothing at this width. There is no return
        // here, so the rules below see the bare operand.
        if (IsOp(l, V::kUCast) && ValidCount(l->GetRight(), n) && n == w && Width(l->GetLeft()) == w) l = l->GetLeft();
        // Zero and sign extension from n bits alter only bits n and up. When the mask lies wholly
        // within the low n bits, the cast cannot be seen: it goes for n = 8 and a mask of 0x7F,
        // but stays for 0x1FF.
        if ((IsOp(l, V::kUCast) || IsOp(l, V::kSCast)) && IsConst(r) && ValidCount(l->GetRight(), n) && n != 0 &&
            Make(V::kAnd, EctValueNumberPtr::Mask(n), r).IsSame(r)) {
            l = l->GetLeft();
            return Ptr();
        }
        // (UCast(x, n) >> s) & c as (x >> s) & (c & mask(n)) holds only when x has no bit at or
        // above n; for a wider x the extension kept fewer bits than the new form would.
        if (IsOp(l, V::kLsr) && HasConstRight(l) && IsConst(r)) {
            const Ptr u = l->GetLeft();
            if (IsOp(u, V::kUCast) && ValidCount(u->GetRight(), n) && n != 0 &&
                static_cast<unsigned>(n) < static_cast<unsigned>(Width(u)) && Width(u->GetLeft()) <= n) {
                const Ptr s = l->GetRight();
                l = Make(V::kLsr, u->GetLeft(), s);
                r = Make(V::kAnd, r, EctValueNumberPtr::Mask(n));
                return Ptr();
            }
        }
        // Here the cast is wider than w and keeps exactly w bits. A left shift moves bits upwards
        // only, so nothing above bit w - 1 can reach the result and the cast may go.
        if (IsConst(r) && IsShiftedZeroExtension(l, n) && n == w) {
            const Ptr inner = l;
            l = Make(V::kLsl, inner->GetLeft()->GetLeft(), inner->GetRight());
            return Ptr();
        }
        if (Low(r) >= Width(l) && Width(l) == w) return l;
        // x >> n has zeros in its top n bits, so a mask of exactly the remaining low bits changes
        // nothing: for 32 bits and n = 24, that mask is 0xFF.
        if (IsOp(l, V::kLsr) && HasConstRight(l) && ValidCount(l->GetRight(), n) && n != 0 && Low(r) == Width(l) - n &&
            Width(l) == w)
            return l;
        // If c >> s is zero, c keeps only bits below s, where the left shift has put zeros. With s
        // = 8 and c = 0xF0 the result is 0.
        if (IsConst(r) && IsOp(l, V::kLsl) && HasConstRight(l) && Is(FoldConstants(V::kLsr, w, r, l->GetRight()), 0))
            return Int(0);
        if (IsOp(l, V::kUCast) && Width(l) == w && ValidCount(l->GetRight(), n) && n > 0 && Low(r) >= n) return l;
        // The mask is distributed over an OR that the constant rule above did not take. The
        // operands are copied first because l and r are both overwritten.
        if (IsConst(r) && IsOp(l, V::kIor)) {
            const Ptr a = l->GetLeft();
            const Ptr b = l->GetRight();
            const Ptr c = r;
            op = V::kIor;
            // A mask of all w bits does no more than cut an operand to the width, so operands of
            // another width are truncated instead of masked.
            if ((Width(a) != w || Width(b) != w) && Low(c) == w) {
                l = EctValueNumber::Truncate(a, w);
                r = EctValueNumber::Truncate(b, w);
            } else {
                l = Make(V::kAnd, a, c);
                r = Make(V::kAnd, b, c);
            }
            return Ptr();
        }
        return Ptr();
    }
};

class Ior : public BinaryFactory {
public:
    void Canonicalize(int&, int w, Ptr& l, Ptr& r) const override {
        CanonicalOrder(l, r);
        // Simplify merges a masked piece on the left into an OR on the right. If l is an OR that
        // already holds a piece of the same value b, the sides are swapped into that shape before
        // reassociation.
        if (IsWithConst(r, V::kAnd) && IsOp(l, V::kIor)) {
            const Ptr b = r->GetLeft();
            const Ptr p = l->GetLeft();
            const Ptr q = l->GetRight();
            if ((IsWithConst(p, V::kAnd) && p->GetLeft().IsSame(b)) ||
                (IsWithConst(q, V::kAnd) && q->GetLeft().IsSame(b)))
                std::swap(l, r);
        }
        Reassociate(V::kIor, w, l, r);
        TruncateConstant(w, r);
    }

    Ptr Simplify(int& op, int w, Ptr& l, Ptr& r) const override {
        if (l.IsSame(r)) return l;
        if (Is(r, 0)) return l;
        // Every bit that a & c1 could set is already set by c2, so a no longer matters: (a & 0x0F)
        // | 0xFF is 0xFF.
        if (IsWithConst(l, V::kAnd) && IsConst(r) && (Value(l->GetRight()) & Value(r)) == Value(l->GetRight()))
            return r;
        // Bits that r sets anyway are taken out of the inner constant, which leaves the two
        // disjoint: (a & 0x3C) | 0x0F becomes (a & 0x30) | 0x0F. The rules below go on with the
        // new l.
        if ((IsWithConst(l, V::kAnd) || IsWithConst(l, V::kXor)) && IsConst(r) &&
            (Value(l->GetRight()) & Value(r)) != 0)
            l = Sized(l->GetOperator(), w, l->GetLeft(), Const(Value(l->GetRight()) & ~Value(r)));
        // Two pieces of one value become one piece under the joined mask: (a & 0x0F) | (a & 0xF0)
        // is a & 0xFF.
        if (IsWithConst(l, V::kAnd) && IsWithConst(r, V::kAnd) && l->GetLeft().IsSame(r->GetLeft())) {
            const Ptr a = l->GetLeft();
            const Ptr mask = FoldConstants(V::kIor, w, l->GetRight(), r->GetRight());
            op = V::kAnd;
            l = a;
            r = mask;
            return Ptr();
        }
        if (IsWithConst(l, V::kAnd) && IsOp(r, V::kIor)) {
            const Ptr a = l->GetLeft();
            const Ptr p = r->GetLeft();
            const Ptr q = r->GetRight();
            // The same merge one level down: (a & c1) | ((a & c2) | rest) becomes (a & (c1 | c2))
            // | rest, whichever side of the inner OR holds the piece.
            const auto piece = [&](const Ptr& x) { return IsWithConst(x, V::kAnd) && x->GetLeft().IsSame(a); };
            if (piece(p) || piece(q)) {
                const Ptr& merged = piece(p) ? p : q;
                const Ptr rest = piece(p) ? q : p;
                l = Make(V::kAnd, a, FoldConstants(V::kIor, w, l->GetRight(), merged->GetRight()));
                r = rest;
                return Ptr();
            }
        }
        if (IsWithConst(l, V::kAnd) && IsWithConst(r, V::kAnd)) {
            Ptr p = l->GetLeft();
            Ptr q = r->GetLeft();
            const Ptr c1 = l->GetRight();
            const Ptr c2 = r->GetRight();
            if (IsOp(p, V::kLsl) && IsOp(q, V::kLsl) && p->GetRight().IsSame(q->GetRight()) && IsConst(p->GetRight())) {
                // After the swap, q is the side with the extension and p the shift of the plain
                // value. The masks need no swap, as they are only joined.
                if (IsOp(p->GetLeft(), V::kUCast) && p->GetLeft()->GetLeft().IsSame(q->GetLeft())) std::swap(p, q);
                int n = 0;
                const Ptr qu = q->GetLeft();
                // p is the n-bit shift of the same value that q shifts after extending it to w
                // bits. Its bits are the low n bits of q, so q under the joined mask gives both
                // pieces.
                if (IsOp(qu, V::kUCast) && qu->GetLeft().IsSame(p->GetLeft()) && ValidCount(qu->GetRight(), n) &&
                    n > 0 && Width(q) == w && Width(p) == n) {
                    op = V::kAnd;
                    l = q;
                    r = Const(Value(c1) | Value(c2));
                    return Ptr();
                }
            }
        }
        return Ptr();
    }
};

class Xor : public BinaryFactory {
public:
    void Canonicalize(int&, int w, Ptr& l, Ptr& r) const override {
        CanonicalOrder(l, r);
        Reassociate(V::kXor, w, l, r);
        TruncateConstant(w, r);
    }

    Ptr Simplify(int& op, int w, Ptr& l, Ptr& r) const override {
        if (l.IsSame(r)) return Int(0);
        if (Is(r, 0)) return l;
        // Bits in c1 are known ones, so XOR turns them into constants, and the remaining bits of
        // c2 flip a. With c1 = 0x0F and c2 = 0x3C this gives ((a ^ 0x30) & ~0x0F) | 0x03.
        if (IsWithConst(l, V::kIor) && IsConst(r)) {
            const std::uint64_t c1 = Value(l->GetRight());
            const std::uint64_t c2 = Value(r);
            op = V::kIor;
            l = Sized(V::kAnd, w, Sized(V::kXor, w, l->GetLeft(), Const(~c1 & c2)), Const(~c1));
            r = Const(c1 & ~c2);
            return Ptr();
        }
        if (IsWithConst(l, V::kAnd) && IsConst(r)) {
            const std::uint64_t c1 = Value(l->GetRight());
            const std::uint64_t c2 = Value(r);
            // Without a common bit, XOR and OR give the same result. Changing the operator is
            // enough, and the operands stay.
            if ((c1 & c2) == 0) {
                op = V::kIor;
                return Ptr();
            }
            // The part of c2 outside c1 meets zeros and can be joined by OR: (a & 0x0F) ^ 0x3C
            // becomes ((a & 0x0F) ^ 0x0C) | 0x30. When c2 lies within c1, the XOR stays as it is.
            if ((~c1 & c2) != 0) {
                op = V::kIor;
                l = Sized(V::kXor, w, l, Const(c1 & c2));
                r = Const(~c1 & c2);
                return Ptr();
            }
        }
        return Ptr();
    }
};

}  // namespace

// The factory is built at the first call, and every caller shares that one object.
const BinaryFactory& AndFactory() {
    static const And factory;
    return factory;
}
const BinaryFactory& IorFactory() {
    static const Ior factory;
    return factory;
}
const BinaryFactory& XorFactory() {
    static const Xor factory;
    return factory;
}

}  // namespace EctValueNumberFactory
