#pragma once
#include <cstdint>

class TaOp;

// The move and the two-operand operation that the frame and call code needs of the target's
// operation generators, in the forms those generators offer (`gen_move_P04`,
// `TaSupport::BinOp`). Until the generators join the build, these emit the plain forms the
// frame code and the spill code use: loads between registers, and an add or subtract byte by
// byte.
namespace TaOpsLink {
inline constexpr std::int32_t kAdd = 0;
inline constexpr std::int32_t kSub = 1;

void Move(std::int32_t size, TaOp* dst, TaOp* src);
void BinOp(std::int32_t operation, std::int32_t size, TaOp* dst, TaOp* src);
}  // namespace TaOpsLink
