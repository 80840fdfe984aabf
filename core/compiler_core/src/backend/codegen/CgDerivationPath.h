#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// Where a derivation node lies below the derivation of an operand, as one 32-bit number: the
// operand's own node is 1; each step down appends a bit (0 to the left child, 1 to the right),
// from bit 0 upward, and the highest set bit marks the end. Spill records keep such a path so
// that code emission finds the same node in its own derivation.
namespace CgDerivationPath {

// Bit 31 must stay free for the end mark.
inline constexpr int kMaxDepth = 31;

inline std::uint32_t Left(std::uint32_t path, int depth) { return path + (std::uint32_t{1} << depth); }
inline std::uint32_t Right(std::uint32_t path, int depth) { return path | (std::uint32_t{1} << (depth + 1)); }

inline CgDerivation* Follow(CgDerivation* top, std::uint32_t path) {
    while (top && path > 1) {
        top = (path & 1u) ? top->right : top->left;
        path >>= 1;
    }
    return top;
}

}  // namespace CgDerivationPath
