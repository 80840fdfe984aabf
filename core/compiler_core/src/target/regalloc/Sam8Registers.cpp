/*
 * Builds the tables that describe the registers and their classes, and hands out pointers into
 * them. Each register has a mask of the bytes it covers, so two registers overlap when their masks
 * share a bit; the class matrices are counted from these masks and from the lists in Specs. The
 * tables are built once, on first use, and then shared, including the scores that the colouring
 * writes into the register entries.
 */
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sam8regs {

namespace {

struct ClassSpec {
    std::vector<int> registers;  // in the order the colouring tries them
    // The class that this one narrows, or its own number: class 22, just Pair(4), has base 1.
    int base;
    int bytes;                   // also the spill weight; 100 for the classes asked for by name
};

// A class's number is its position in this list and indexes every class table, so inserting an
// entry renumbers all that follow.
std::vector<ClassSpec> Specs() {
    // On equal scores the colouring keeps the earlier register, so Byte(15) wins over Byte(14).
    // Bytes 0, 2 and 3 are left out and can be had only through their own classes.
    std::vector<int> bytes = {Byte(15), Byte(14), Byte(13), Byte(12), Byte(11), Byte(10), Byte(9),
                              Byte(8),  Byte(7),  Byte(6),  Byte(5),  Byte(4),  Byte(1)};
    std::vector<int> pairs = {Pair(14), Pair(12), Pair(10), Pair(8), Pair(6), Pair(4)};
    std::vector<ClassSpec> s = {
        {bytes, 0, 1},
        {pairs, 1, 2},
        {{Quad(12), Quad(8), Quad(4)}, 2, 4},
        {{Byte(0)}, 3, 100},
        {{Byte(2)}, 4, 100},
        {{Byte(3)}, 5, 100},
        {{Pair(0)}, 6, 100},
        {{Pair(2)}, 7, 100},
        {{28, 29}, 8, 3},
    };
    for (int r : bytes) s.push_back({{r}, 0, 1});                  // 9-21
    // These run upwards, unlike the pairs list: class 22 is Pair(4) and class 27 is Pair(14).
    for (int n = 4; n <= 14; n += 2) s.push_back({{Pair(n)}, 1, 2});  // 22-27: RR4 .. RR14
    s.push_back({pairs, 1, 2});                                     // 28
    for (int n : {12, 8, 4}) s.push_back({{Quad(n)}, 2, 4});        // 29-31
    s.push_back({{28}, 8, 3});                                      // 32
    s.push_back({{29}, 8, 3});                                      // 33
    return s;
}

// The entries point into masks and registers, and classPointers into classArrays, so a copied
// object would still refer to the old one.
struct Tables {
    std::array<std::uint32_t, kRegisterCount> masks{};
    std::array<register_entry, kRegisterCount> registers{};
    std::array<std::array<register_entry*, kRegisterCount>, kClassCount> classArrays{};
    std::array<register_entry**, kClassCount> classPointers{};
    std::array<std::int16_t, kClassCount> sizes{};
    std::array<std::int16_t, kClassCount * kClassCount> conflicts{};
    std::array<std::int16_t, kClassCount * kClassCount> intersections{};
    std::array<std::int16_t, kClassCount> bases{};
    std::array<std::int16_t, kClassCount> bytes{};

    Tables() {
        for (int r = 0; r < 16; ++r) {
            masks[r] = 1u << r;
            registers[r] = {nullptr, nullptr, &masks[r], 0};
        }
        // Both halves must be filled in already, since their masks are merged by value; hence
        // bytes, then pairs, then the wider registers.
        auto compose = [&](int reg, int low, int high) {
            masks[reg] = masks[low] | masks[high];
            registers[reg] = {&registers[low], &registers[high], &masks[reg], 0};
        };
        // The low half is the odd byte: Pair(4) has Byte(5) low and Byte(4) high, mask 0x30.
        for (int n = 0; n <= 14; n += 2) compose(Pair(n), Byte(n + 1), Byte(n));
        for (int n = 0; n <= 12; n += 4) compose(Quad(n), Pair(n + 2), Pair(n));
        // Register 28 covers bytes 12, 14 and 15, mask 0xD000, and leaves Byte(13) free for
        // another value.
        compose(28, Pair(14), Byte(12));
        compose(29, Pair(10), Byte(8));

        const std::vector<ClassSpec> specs = Specs();
        for (int c = 0; c < kClassCount; ++c) {
            bases[c] = static_cast<std::int16_t>(specs[c].base);
            bytes[c] = static_cast<std::int16_t>(specs[c].bytes);
        }
        for (int a = 0; a < kClassCount; ++a) {
            for (int b = 0; b < kClassCount; ++b) {
                // The most registers of class b that a single register of class a can block. The
                // matrix is not symmetric: a pair blocks two bytes (row 1, column 0 is 2), but a
                // byte blocks one pair (row 0, column 1 is 1).
                int most = 0;
                for (int ra : specs[a].registers) {
                    int overlapping = 0;
                    for (int rb : specs[b].registers) overlapping += (masks[ra] & masks[rb]) != 0;
                    most = std::max(most, overlapping);
                }
                conflicts[a * kClassCount + b] = static_cast<std::int16_t>(most);
                auto within = [&](const std::vector<int>& x, const std::vector<int>& y) {
                    for (int r : x) {
                        bool found = false;
                        for (int q : y) found |= q == r;
                        if (!found) return false;
                    }
                    return true;
                };
                // Compares register numbers, not masks: classes 9 and 0 give 9, while bytes and
                // pairs give -1 although they share storage. For two classes with the same
                // registers the row class is the answer.
                intersections[a * kClassCount + b] = static_cast<std::int16_t>(
                    within(specs[a].registers, specs[b].registers)   ? a
                    : within(specs[b].registers, specs[a].registers) ? b
                                                                     : -1);
            }
        }
        ResetClasses(specs);
    }

    // Restores only the lists and sizes, which callers can change through the pointers they get;
    // the matrices keep their values from construction.
    void ResetClasses(const std::vector<ClassSpec>& specs) {
        for (int c = 0; c < kClassCount; ++c) {
            classArrays[c].fill(nullptr);
            for (std::size_t i = 0; i < specs[c].registers.size(); ++i)
                classArrays[c][i] = &registers[specs[c].registers[i]];
            classPointers[c] = classArrays[c].data();
            sizes[c] = static_cast<std::int16_t>(specs[c].registers.size());
        }
    }
};

Tables& T() {
    static Tables tables;
    return tables;
}

}  // namespace

register_entry* RegisterTree() { return T().registers.data(); }
register_entry*** ClassRegisters() { return T().classPointers.data(); }
std::int16_t* ClassSizes() { return T().sizes.data(); }
const std::int16_t* ClassConflicts() { return T().conflicts.data(); }
const std::int16_t* ClassIntersections() { return T().intersections.data(); }
const std::int16_t* ClassBases() { return T().bases.data(); }
const std::int16_t* ClassBytes() { return T().bytes.data(); }

// The entry must lie in the RegisterTree array, because its number is its distance from the start.
int NumberOf(const register_entry* entry) { return static_cast<int>(entry - T().registers.data()); }

// Finds the one-register class for a register by the current sizes: Byte(4) gives 20, and Quad(0),
// which is in no class, gives -1.
int SingleClassOf(int reg) {
    for (int c = 0; c < kClassCount; ++c)
        if (T().sizes[c] == 1 && NumberOf(T().classArrays[c][0]) == reg) return c;
    return -1;
}

void ResetClasses() { T().ResetClasses(Specs()); }

}  // namespace sam8regs
