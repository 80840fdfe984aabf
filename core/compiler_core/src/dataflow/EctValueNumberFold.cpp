/*
 * Computes operator results on constant value numbers, so that an operation with known operands
 * becomes a constant and not a node. An empty result means "not folded", and the construction loop
 * then goes on to canonical form and simplification. Arithmetic wraps modulo 2^64 in unsigned
 * form; the helpers handle the shift counts and signed quotients for which C++ defines no result.
 */
#include <algorithm>
#include <cstdint>

#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace EctValueNumberFactory {
namespace {

using U = std::uint64_t;
using S = std::int64_t;
using V = EctValueConstants;

// The low `bits` bits with bit bits - 1 repeated above; all 64 bits for 0 or 64 and more.
S SignExtend(U value, int bits) {
    if (bits <= 0 || bits >= 64) return static_cast<S>(value);
    // Flipping the sign bit and subtracting it again repeats it upwards: for 8 bits, 0xF0 becomes
    // 0x70, and 0x70 - 0x80 is -16.
    const U sign = U{1} << (bits - 1);
    const U low = value & ((sign << 1) - 1);
    return static_cast<S>((low ^ sign) - sign);
}
U ShiftLeft(U value, U count) { return count >= 64 ? 0 : value << count; }
U ShiftRight(U value, U count) { return count >= 64 ? 0 : value >> count; }
// A count of 63 already leaves nothing but copies of the sign bit, so larger counts stop there.
S ShiftRightSigned(S value, U count) { return value >> (count >= 64 ? 63 : count); }
// INT64_MIN / -1 does not fit in 64 bits; the wrapped result is INT64_MIN itself.
S Quotient(S a, S b) { return a == INT64_MIN && b == -1 ? a : a / b; }
S Remainder(S a, S b) { return b == -1 ? 0 : a % b; }

}  // namespace

// Constants are 64-bit unsigned values; the signed operators read their operands sign-extended
// from the width. Results are not truncated to the width: that is the business of whoever
// stores the value.
Ptr FoldConstants(int op, int width, const Ptr& left, const Ptr& right) {
    if (!IsConst(left)) return Ptr();
    const U l = Value(left);
    switch (op) {
    case V::kNot: return Int(l == 0 ? 1 : 0);
    case V::kInv: return Const(~l);
    case V::kNeg: return Const(U{0} - l);
    default: break;
    }
    if (!IsConst(right)) return Ptr();
    const U r = Value(right);
    switch (op) {
    // For r = 8 the mask is 0xFF. For r = 64 ShiftLeft gives 0, and 0 - 1 sets every bit, so the
    // value stays whole.
    case V::kUCast: return Const(l & (ShiftLeft(1, r) - 1));
    case V::kSCast: return Const(static_cast<U>(SignExtend(l, static_cast<int>(static_cast<std::uint32_t>(r)))));
    case V::kMul: return Const(l * r);
    case V::kDiv: return r == 0 ? Ptr() : Const(l / r);
    case V::kMod: return r == 0 ? Ptr() : Const(l % r);
    case V::kSDiv: return r == 0 ? Ptr() : Const(static_cast<U>(Quotient(SignExtend(l, width), SignExtend(r, width))));
    case V::kSMod: return r == 0 ? Ptr() : Const(static_cast<U>(Remainder(SignExtend(l, width), SignExtend(r, width))));
    case V::kAdd: return Const(l + r);
    case V::kSub: return Const(l - r);
    case V::kLsl: return Const(ShiftLeft(l, r));
    case V::kLsr: return Const(ShiftRight(l, r));
    case V::kAsr: return Const(static_cast<U>(ShiftRightSigned(SignExtend(l, width), r)));
    // The order comparisons are unsigned: all ones is greater than 1, not less.
    case V::kGt: return Int(l > r);
    case V::kGe: return Int(l >= r);
    case V::kLt: return Int(l < r);
    case V::kLe: return Int(l <= r);
    case V::kEq: return Int(l == r);
    case V::kNe: return Int(l != r);
    case V::kAnd: return Const(l & r);
    case V::kXor: return Const(l ^ r);
    case V::kIor: return Const(l | r);
    default: return Ptr();
    }
}

// Width matters here: negating 0x80 at width 8 gives 0x80, where FoldConstants gives
// 0xFFFFFFFFFFFFFF80.
Ptr FoldSignExtended(int op, int width, const Ptr& operand) {
    if (!IsConst(operand)) return Ptr();
    const U v = static_cast<U>(SignExtend(Value(operand), width));
    switch (op) {
    case V::kNeg: return Const(U{0} - v);
    case V::kInv: return Const(~v);
    case V::kNot: return Int(v == 0 ? 1 : 0);
    default: return Ptr();
    }
}

int BinaryFactory::ResultWidth(const Ptr& left, const Ptr& right) { return std::max(Width(left), Width(right)); }

void BinaryFactory::TruncateConstant(int width, Ptr& operand) {
    if (width != 0 && IsConst(operand))
        operand = FoldConstants(V::kAnd, width, operand, EctValueNumberPtr::Mask(width));
}

}  // namespace EctValueNumberFactory
