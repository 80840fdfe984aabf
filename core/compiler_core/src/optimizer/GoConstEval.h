#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsValue.h"

namespace quillc {
class PaType;
}

class GoExprCvm;
class GoConstCvm;
class GoMakerBase;

// Folds operations on constant nodes with the target's arithmetic and answers the value tests
// that the simplifications ask of constants.
class GoConstEval {
public:
    explicit GoConstEval(GoMakerBase* maker) : maker_(maker) {}

    static GoConstCvm* MakeIntConstant(std::int64_t value, quillc::PaType* type);
    static GoConstCvm* MakeConstant(const SsValue& value, quillc::PaType* type);
    GoConstCvm* Negated(GoConstCvm* constant);
    GoConstCvm* Increment(GoConstCvm* constant);
    GoConstCvm* Decrement(GoConstCvm* constant);

    // Unary fold (negation, complement, conversion, sign extension from `bitPosition` bits);
    // a new node, or null when the operand is no constant.
    GoExprCvm* Expression(int operation, quillc::PaType* type, GoExprCvm* operand, int bitPosition);
    // Binary fold; comparisons give a constant of `type` from their truth value.
    GoExprCvm* Expression(int operation, quillc::PaType* type, GoExprCvm* left, GoExprCvm* right);

    static bool IsOne(GoConstCvm* constant);
    static bool IsMinusOne(GoConstCvm* constant);
    static bool IsAllOnes(GoConstCvm* constant);

private:
    GoMakerBase* maker_;
};

int GoLog2(std::uint32_t word);
std::uint16_t GoMaskWidth(std::uint32_t word);

// The two numberings of operations: the optimizer's and the back end's.
int GoOperationToBe(int code);
int GoOperationFromBe(int code);

// Type tests the passes share.
bool PaIsBoolType(const quillc::PaType* type);
bool PaSameType(const quillc::PaType* a, const quillc::PaType* b);
// With the single-field rule on, a structure whose only member has its size and alignment and
// is a scalar stands for that member; otherwise the type itself.
quillc::PaType* PaUnwrapSingleMemberType(quillc::PaType* type);
