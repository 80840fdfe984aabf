#pragma once
#include "ToolUtil/ssvalue/SsFloatType.h"

// The target's float (and double): IEEE single as the tool kit's runtime routines compute it, so
// that a constant the compiler folds has the bits the program would have computed. Finite values
// go through the compiler's software floating point (target/softfloat): rounded to nearest with
// ties to even, denormal operands counted as zeros of their sign, a result below the normal range
// flushed to the zero of its sign; zero results have IEEE's signs. Infinities, NaNs and division
// by zero keep the IEEE rules of the value type, whose status flags every result carries for the
// diagnostics.
class TaFloatType : public SsFloatType {
public:
    TaFloatType();

    void AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    // From integers of up to 32 bits by the software floating point; other sources as the value
    // type converts them.
    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;

    // C's relations: a NaN makes each false but inequality, which it makes true.
    bool Equal(const SsWord* a, const SsWord* b) const override;
    bool NotEqual(const SsWord* a, const SsWord* b) const override;
    bool Less(const SsWord* a, const SsWord* b) const override;
    bool LessEqual(const SsWord* a, const SsWord* b) const override;
    bool Greater(const SsWord* a, const SsWord* b) const override;
    bool GreaterEqual(const SsWord* a, const SsWord* b) const override;

private:
    enum class Operation { kAdd, kSubtract, kMultiply, kDivide };
    void Arithmetic(Operation operation, SsWord* v, const SsWord* w, const SsAbstractType* wType) const;
    // The relation of op (0 <, 1 >, 2 <=, 3 >=, 4 ==), false with a NaN.
    bool Relation(const SsWord* a, const SsWord* b, int op) const;
};
