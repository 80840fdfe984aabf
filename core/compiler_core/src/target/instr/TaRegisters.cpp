#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace TaResource {
namespace {

using TaResource::R;
using TaResource::RR;

// Bytes of every composite register from the least significant one; -1 ends a shorter list.
// Registers are big-endian: the register with the lowest name holds the most significant byte.
constexpr std::int32_t kBytes[14][4] = {
    {R(15), R(14), -1, -1}, {R(13), R(12), -1, -1}, {R(11), R(10), -1, -1}, {R(9), R(8), -1, -1},
    {R(7), R(6), -1, -1},   {R(5), R(4), -1, -1},   {R(3), R(2), -1, -1},   {R(1), R(0), -1, -1},
    {R(15), R(14), R(13), R(12)}, {R(11), R(10), R(9), R(8)}, {R(7), R(6), R(5), R(4)}, {R(3), R(2), R(1), R(0)},
    // The three-byte groups keep their own order: byte 0 is R12 (R8), bytes 1 and 2 the pair.
    {R(12), R(15), R(14), -1}, {R(8), R(11), R(10), -1},
};

constexpr std::int32_t kWords[14][2] = {
    {RR(14), -1}, {RR(12), -1}, {RR(10), -1}, {RR(8), -1}, {RR(6), -1}, {RR(4), -1}, {RR(2), -1}, {RR(0), -1},
    {RR(14), RR(12)}, {RR(10), RR(8)}, {RR(6), RR(4)}, {RR(2), RR(0)}, {RR(14), RR(12)}, {RR(10), RR(8)},
};

constexpr const char* kNames[kFirstQuad] = {"R15", "R14", "R13", "R12", "R11", "R10", "R9", "R8",
                                            "R7",  "R6",  "R5",  "R4",  "R3",  "R2",  "R1", "R0",
                                            "RR14", "RR12", "RR10", "RR8", "RR6", "RR4", "RR2", "RR0"};

}  // namespace

std::int32_t ByteOf(std::int32_t reg, int index) {
    if (IsByte(reg)) return reg;
    if (!IsComposite(reg) || index < 0 || index > 3) return -1;
    return kBytes[reg - kFirstPair][index];
}

std::int32_t WordOf(std::int32_t reg, int index) {
    if (!IsComposite(reg) || index < 0 || index > 1) return -1;
    return kWords[reg - kFirstPair][index];
}

int ByteCount(std::int32_t reg) {
    if (IsByte(reg)) return 1;
    if (!IsComposite(reg)) return 0;
    int n = 0;
    while (n < 4 && kBytes[reg - kFirstPair][n] >= 0) ++n;
    return n;
}

const char* Name(std::int32_t reg) { return reg >= 0 && reg < kFirstQuad ? kNames[reg] : nullptr; }

}  // namespace TaResource

namespace {

// The byte registers of each composite register as bits of a set's first word: every
// instruction's resource sets are expanded, each time an operand is added to them.
struct ByteMasks {
    std::uint32_t of[TaResource::kLastRegister + 1] = {};
    constexpr ByteMasks() {
        for (std::int32_t reg = TaResource::kFirstPair; reg <= TaResource::kLastRegister; ++reg)
            for (int i = 0; i < 4; ++i) {
                const std::int32_t byte = reg - TaResource::kFirstPair < 14 ? TaResource::kBytes[reg - TaResource::kFirstPair][i] : -1;
                if (byte >= 0) of[reg] |= 1u << byte;
            }
    }
};
constexpr ByteMasks kByteMasks;
constexpr std::uint32_t kCompositeBits = ((1u << (TaResource::kLastRegister + 1)) - 1) & ~((1u << TaResource::kFirstPair) - 1);
static_assert(TaResource::kLastRegister < EctBitSet::kBitsPerWord, "the registers lie in a set's first word");

}  // namespace

void TaExpandRegisterPairs(EctBitSet& set) {
    if (set.WordCount() == 0) return;
    EctBitSet::Word* words = set.GrowWords(set.WordCount());
    std::uint32_t composites = words[0] & kCompositeBits;
    if (composites == 0) return;
    std::uint32_t bytes = 0;
    for (; composites != 0; composites &= composites - 1) bytes |= kByteMasks.of[__builtin_ctz(composites)];
    words[0] = (words[0] & ~kCompositeBits) | bytes;
}
