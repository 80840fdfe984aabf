#pragma once
#include <cstdint>

// The SAM8 register file as the register allocator sees it: 30 registers (bytes, pairs,
// four-byte registers and two three-byte registers only the allocator knows) and 34 classes
// of them, with the two class matrices derived from the registers' byte masks.

struct register_entry {
    register_entry* low_half;   // the less significant half; null for a byte register
    register_entry* high_half;  // the more significant half; null for a byte register
    std::uint32_t* mask;        // the bytes the register occupies: byte register k is bit k
    std::int32_t score;         // scratch of the colouring
};

namespace sam8regs {

constexpr int kRegisterCount = 30;
constexpr int kClassCount = 34;
constexpr int kMaskWords = 1;

// Register numbers: 0-15 are R15 down to R0, 16-23 the pairs RR14 down to RR0, 24-27 the
// four-byte registers R12-R15, R8-R11, R4-R7, R0-R3, 28 RR14 with R12 and 29 RR10 with R8.
constexpr int Byte(int n) { return 15 - n; }           // Rn
constexpr int Pair(int n) { return 16 + (14 - n) / 2; }  // RRn, n even
constexpr int Quad(int n) { return 24 + (12 - n) / 4; }  // Rn-R(n+3), n a multiple of 4

// The tables of the grammar descriptor; writable where the allocator's set-up and colouring
// write them (class arrays and sizes, scores).
register_entry* RegisterTree();
register_entry*** ClassRegisters();
std::int16_t* ClassSizes();
const std::int16_t* ClassConflicts();
const std::int16_t* ClassIntersections();
const std::int16_t* ClassBases();
const std::int16_t* ClassBytes();

// Number of a register entry.
int NumberOf(const register_entry* entry);
// The class that holds exactly this register and no other, or -1.
int SingleClassOf(int reg);
// Restores the class arrays and sizes to the full register file (reserved registers are
// removed from them for the rest of a compilation).
void ResetClasses();

}  // namespace sam8regs
