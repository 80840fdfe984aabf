// The rules of the arithmetic operators: constants on the right, one constant term per sum, no
// difference with a constant right operand, products and unsigned quotients by powers of two
// as shifts.
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace EctValueNumberFactory {
namespace {

using V = EctValueConstants;

// True for y + c and y - c, the two shapes from which the rules below pull out a constant.
bool IsSumOrDifferenceWithConstant(const Ptr& x) { return (IsOp(x, V::kAdd) || IsOp(x, V::kSub)) && HasConstRight(x); }
Ptr Neg(const Ptr& x) { return EctValueNumber::Create(V::kNeg, x); }

// Canonicalize rewrites op, l and r in place. Simplify either returns the finished value or an
// empty Ptr, which means that op, l and r, perhaps changed, still describe the result. The other
// classes here follow the same contract.
class Mul : public BinaryFactory {
public:
    void Canonicalize(int& op, int w, Ptr& l, Ptr& r) const override {
        // The order of steps matters: the constant has to be on the right before the later steps
        // look for it there, and it is cut to width w before it is tested for a power of two.
        CanonicalOrder(l, r);
        Reassociate(V::kMul, w, l, r);
        TruncateConstant(w, r);
        // x * 8 becomes x << 3. The -1 stands for an operand that is not constant, on which
        // PowerOfTwo is not called.
        if (const int k = IsConst(r) ? r->PowerOfTwo() : -1; k >= 0) {
            op = V::kLsl;
            r = Int(k);
        }
    }
    Ptr Simplify(int&, int, Ptr& l, Ptr& r) const override {
        if (Is(r, 0)) return r;
        if (Is(r, 1)) return l;
        return Ptr();
    }
};

// Operands are neither exchanged nor regrouped, since a quotient allows neither. With an unsigned
// dividend, x / 8 can become the logical shift x >> 3.
class Div : public BinaryFactory {
public:
    void Canonicalize(int& op, int w, Ptr&, Ptr& r) const override {
        TruncateConstant(w, r);
        if (const int k = IsConst(r) ? r->PowerOfTwo() : -1; k >= 0) {
            op = V::kLsr;
            r = Int(k);
        }
    }
    Ptr Simplify(int&, int, Ptr& l, Ptr& r) const override {
        // 0 / r is 0 unless r is the constant 0: 0 / 0 has no value and stays a quotient.
        if (Is(l, 0) && !Is(r, 0)) return l;
        if (Is(r, 1)) return l;
        return Ptr();
    }
};

// Powers of two do not become shifts here: a right shift rounds down, so -7 shifted by 1 gives -4,
// while a quotient rounded towards zero is -3.
class SDiv : public BinaryFactory {
public:
    void Canonicalize(int&, int w, Ptr& l, Ptr& r) const override {
        TruncateConstant(w, l);
        TruncateConstant(w, r);
    }
    Ptr Simplify(int&, int, Ptr& l, Ptr& r) const override {
        if (Is(l, 0) && !Is(r, 0)) return l;
        if (Is(r, 1)) return l;
        if (Is(r, -1)) return Neg(l);
        return Ptr();
    }
};

class Mod : public BinaryFactory {
public:
    void Canonicalize(int& op, int w, Ptr&, Ptr& r) const override {
        TruncateConstant(w, r);
        // x mod 8 becomes x and 7, because the remainder by a power of two is just the low bits,
        // here three of them.
        if (IsConst(r) && r->PowerOfTwo() >= 0) {
            op = V::kAnd;
            r = Const(Value(r) - 1);
        }
    }
    Ptr Simplify(int&, int, Ptr& l, Ptr& r) const override {
        if ((Is(l, 0) && !Is(r, 0)) || Is(r, 1)) return Int(0);
        return Ptr();
    }
};

// No mask for powers of two: where the remainder takes the sign of the dividend, -3 by 4 leaves
// -3, but -3 and 3 gives 1.
class SMod : public BinaryFactory {
public:
    void Canonicalize(int&, int w, Ptr&, Ptr& r) const override { TruncateConstant(w, r); }
    Ptr Simplify(int&, int, Ptr& l, Ptr& r) const override { return Is(l, 0) && !Is(r, 0) ? Int(0) : Ptr(); }
};

class Add : public BinaryFactory {
public:
    void Canonicalize(int&, int w, Ptr& l, Ptr& r) const override {
        CanonicalOrder(l, r);
        // Joins two constants: (y + 3) + 5 folds 5 + 3 = 8, and (y - 3) + 5 folds 5 - 3 = 2. The
        // outer constant must be the left operand of the fold, or the second case would get the
        // wrong sign.
        if (IsConst(r) && IsSumOrDifferenceWithConstant(l)) {
            const Ptr inner = l;
            r = FoldConstants(inner->GetOperator(), w, r, inner->GetRight());
            l = inner->GetLeft();
        }
        // x + (10 - y) becomes (x - y) + 10, which brings the constant to the right, where the
        // other rules look for it.
        if (IsOp(r, V::kSub) && IsConst(r->GetLeft())) {
            const Ptr inner = r;
            l = Make(V::kSub, l, inner->GetRight());
            r = inner->GetLeft();
        }
        Reassociate(V::kAdd, w, l, r);
        TruncateConstant(w, r);
    }
    Ptr Simplify(int& op, int, Ptr& l, Ptr& r) const override {
        if (Is(r, 0)) return l;
        if (l.IsSame(r)) {
            op = V::kLsl;
            r = Int(1);
            return Ptr();
        }
        // (-a) + r becomes r - a. a is read first because l is overwritten before r is set.
        if (IsOp(l, V::kNeg)) {
            const Ptr a = l->GetLeft();
            op = V::kSub;
            l = r;
            r = a;
            return Ptr();
        }
        if (IsOp(r, V::kNeg)) {
            op = V::kSub;
            r = r->GetLeft();
            return Ptr();
        }
        const bool leftSub = IsOp(l, V::kSub);
        const bool rightSub = IsOp(r, V::kSub);
        if (leftSub && rightSub && l->GetRight().IsSame(r->GetLeft())) {  // (a - b) + (b - c)
            op = V::kSub;
            const Ptr a = l->GetLeft();
            const Ptr c = r->GetRight();
            l = a;
            r = c;
            return Ptr();
        }
        // With 9, 4 and 7: (9 - 4) + (7 - 4) is 8, and so is (9 + 7) - (4 << 1). The three
        // operands are read before l and r change.
        if (leftSub && rightSub && l->GetRight().IsSame(r->GetRight())) {  // (a - b) + (c - b)
            const Ptr a = l->GetLeft();
            const Ptr b = l->GetRight();
            const Ptr c = r->GetLeft();
            l = Make(V::kAdd, a, c);
            r = Make(V::kLsl, b, Int(1));
            op = V::kSub;
            return Ptr();
        }
        if (leftSub && l->GetRight().IsSame(r)) return l->GetLeft();   // (a - b) + b
        if (rightSub && r->GetRight().IsSame(l)) return r->GetLeft();  // a + (b - a)
        // With 9 and 4: 5 + 9 = 14, the same as (9 << 1) - 4.
        if (leftSub && l->GetLeft().IsSame(r)) {                       // (a - b) + a
            const Ptr a = l->GetLeft();
            const Ptr b = l->GetRight();
            r = b;
            l = Make(V::kLsl, a, Int(1));
            op = V::kSub;
            return Ptr();
        }
        if (rightSub && r->GetLeft().IsSame(l)) {  // a + (a - b)
            const Ptr b = r->GetRight();
            l = Make(V::kLsl, l, Int(1));
            r = b;
            op = V::kSub;
            return Ptr();
        }
        return Ptr();
    }
};

// The difference keeps its operands where they are.
class Sub : public BinaryFactory {
public:
    void Canonicalize(int& op, int w, Ptr& l, Ptr& r) const override {
        // (y - 3) - 5 folds 3 + 5 = 8, and (y + 3) - 5 folds 5 - 3 = 2. Both are still differences
        // here; the test for a constant r further down makes them y + -8 and y + -2.
        if (IsConst(r) && IsSumOrDifferenceWithConstant(l)) {
            const Ptr inner = l;
            r = IsOp(inner, V::kSub) ? FoldConstants(V::kAdd, w, inner->GetRight(), r)
                                     : FoldConstants(V::kSub, w, r, inner->GetRight());
            l = inner->GetLeft();
        } else if (IsSumOrDifferenceWithConstant(l) && IsSumOrDifferenceWithConstant(r)) {
            const Ptr a = l;
            const Ptr b = r;
            // The left operand's operator survives. Equal operators subtract the constants,
            // different ones add them: (x + 7) - (y + 3) becomes (x - y) + 4, and (x - 7) - (y +
            // 3) becomes (x - y) - 10.
            op = a->GetOperator();
            l = Make(V::kSub, a->GetLeft(), b->GetLeft());
            r = FoldConstants(a->GetOperator() == b->GetOperator() ? V::kSub : V::kAdd, w, a->GetRight(),
                              b->GetRight());
            // op and the sign of r are final. Going on would reach the test for a constant r and
            // turn (x - y) + 4 into (x - y) + -4.
            return;
        } else if (IsConst(l) && IsSumOrDifferenceWithConstant(r)) {
            const Ptr inner = r;
            // 10 - (y + 3) becomes 7 - y, and 10 - (y - 3) becomes 13 - y.
            l = FoldConstants(IsOp(inner, V::kAdd) ? V::kSub : V::kAdd, w, l, inner->GetRight());
            r = inner->GetLeft();
        }

        // Of the rules in this chain just the first that fits is applied, to l and r as the steps
        // above left them.
        if (IsConst(r)) {
            op = V::kAdd;
            r = Neg(r);
        } else if (IsSumOrDifferenceWithConstant(r)) {
            const Ptr inner = r;
            // x - (y + 3) becomes (x - y) - 3, and x - (y - 3) becomes (x - y) + 3: the minus in
            // front flips the inner operator.
            op = IsOp(inner, V::kAdd) ? V::kSub : V::kAdd;
            l = Make(V::kSub, l, inner->GetLeft());
            r = inner->GetRight();
        } else if (IsSumOrDifferenceWithConstant(l)) {
            const Ptr inner = l;
            // (y + 3) - x becomes (y - x) + 3; the constant keeps its sign, so the inner operator
            // is taken over.
            op = inner->GetOperator();
            l = Make(V::kSub, inner->GetLeft(), r);
            r = inner->GetRight();
        } else if (IsOp(l, V::kAdd)) {
            const Ptr inner = l;
            // (a + b) - x becomes (a - x) + b.
            l = Make(V::kSub, inner->GetLeft(), r);
            r = inner->GetRight();
            op = V::kAdd;
        } else if (IsOp(r, V::kAdd)) {
            const Ptr inner = r;
            // x - (a + b) becomes (x - a) - b, so op stays kSub.
            l = Make(V::kSub, l, inner->GetLeft());
            r = inner->GetRight();
        } else if (IsOp(r, V::kSub)) {
            const Ptr inner = r;
            // x - (a - b) becomes x + (b - a).
            r = Make(V::kSub, inner->GetRight(), inner->GetLeft());
            op = V::kAdd;
        }
        TruncateConstant(w, l);
        TruncateConstant(w, r);
    }
    // These rules read l and r as a difference, so they hold only while op is still kSub;
    // Canonicalize can leave kAdd there.
    Ptr Simplify(int& op, int, Ptr& l, Ptr& r) const override {
        if (l.IsSame(r)) return Int(0);
        if (IsOp(l, V::kNeg)) return Neg(Make(V::kAdd, l->GetLeft(), r));
        if (IsOp(r, V::kNeg)) {
            op = V::kAdd;
            r = r->GetLeft();
            return Ptr();
        }
        if (Is(l, 0)) return Neg(r);
        if (Is(r, 0)) return l;
        return Ptr();
    }
};

}  // namespace

// Each function hands out one shared object, built on the first call. Sharing works because the
// factories have no fields of their own and their methods are const. The classes are local to this
// source, so callers reach them through these functions.
#define ECT_FACTORY(Name, Class)                                                                                       \
    const BinaryFactory& Name() {                                                                                      \
        static const Class factory;                                                                                    \
        return factory;                                                                                                \
    }
ECT_FACTORY(MulFactory, Mul)
ECT_FACTORY(DivFactory, Div)
ECT_FACTORY(ModFactory, Mod)
ECT_FACTORY(SDivFactory, SDiv)
ECT_FACTORY(SModFactory, SMod)
ECT_FACTORY(AddFactory, Add)
ECT_FACTORY(SubFactory, Sub)
#undef ECT_FACTORY

}  // namespace EctValueNumberFactory
