/*
 * Pins the register numbering, the byte masks and the class tables to literal values, so that a
 * reordered or changed table entry shows at once. The tests only read the shared tables and do not
 * call ResetClasses first, so they expect the full register file to be in place.
 */
#include <gtest/gtest.h>

#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

namespace {

using namespace sam8regs;

// Row a, column b of a flat matrix; the order matters, as the pair and byte cases below show.
int Conflict(int a, int b) { return ClassConflicts()[a * kClassCount + b]; }
int Intersection(int a, int b) { return ClassIntersections()[a * kClassCount + b]; }

TEST(Sam8Registers, RegistersAreTheirHalves) {
    const register_entry* r = RegisterTree();
    EXPECT_EQ(*r[Byte(15)].mask, 0x1u);
    EXPECT_EQ(*r[Byte(0)].mask, 0x8000u);
    EXPECT_EQ(r[Pair(14)].low_half, &r[Byte(15)]);
    EXPECT_EQ(r[Pair(14)].high_half, &r[Byte(14)]);
    EXPECT_EQ(r[Quad(12)].low_half, &r[Pair(14)]);
    EXPECT_EQ(r[Quad(12)].high_half, &r[Pair(12)]);
    // R15, R14 and R12 are registers 0, 1 and 3, hence bits 1 + 2 + 8 = 0x0b; entry 29 is the same
    // pattern four registers on.
    EXPECT_EQ(*r[28].mask, 0x0bu);
    EXPECT_EQ(*r[29].mask, 0xb0u);
    EXPECT_EQ(r[29].high_half, &r[Byte(8)]);
    EXPECT_EQ(*r[Quad(0)].mask, 0xf000u);
}

TEST(Sam8Registers, ClassesAndTheirMatrices) {
    const int sizes[kClassCount] = {13, 6, 3, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1,
                                    1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1, 1};
    for (int c = 0; c < kClassCount; ++c) EXPECT_EQ(ClassSizes()[c], sizes[c]) << c;
    EXPECT_EQ(NumberOf(ClassRegisters()[0][0]), Byte(15));
    EXPECT_EQ(NumberOf(ClassRegisters()[0][12]), Byte(1));
    EXPECT_EQ(NumberOf(ClassRegisters()[22][0]), Pair(4));
    EXPECT_EQ(NumberOf(ClassRegisters()[27][0]), Pair(14));
    EXPECT_EQ(ClassBytes()[3], 100);
    EXPECT_EQ(ClassBytes()[8], 3);
    EXPECT_EQ(ClassBases()[33], 8);
    EXPECT_EQ(ClassBases()[21], 0);

    EXPECT_EQ(Conflict(1, 0), 2);  // a pair blocks two bytes
    EXPECT_EQ(Conflict(0, 1), 1);  // a byte blocks one pair
    EXPECT_EQ(Conflict(2, 0), 4);
    EXPECT_EQ(Conflict(2, 1), 2);
    EXPECT_EQ(Conflict(8, 0), 3);
    EXPECT_EQ(Conflict(8, 1), 2);
    EXPECT_EQ(Conflict(3, 0), 0);  // R0 is in no general class
    EXPECT_EQ(Intersection(1, 28), 1);
    // Classes 1 and 28 both have six registers, and the answer names the row's class.
    EXPECT_EQ(Intersection(28, 1), 28);
    EXPECT_EQ(Intersection(9, 0), 9);
    EXPECT_EQ(Intersection(0, 9), 9);
    // -1 stands for classes without a common register.
    EXPECT_EQ(Intersection(3, 0), -1);
    EXPECT_EQ(SingleClassOf(Byte(0)), 3);
    EXPECT_EQ(SingleClassOf(Pair(14)), 27);
    EXPECT_EQ(SingleClassOf(Quad(0)), -1);
}

}  // namespace
