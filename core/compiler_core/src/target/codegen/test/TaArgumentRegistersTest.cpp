/*
 * Checks which registers or stack places a function's arguments get in the small and the large
 * model. Each row of the table gives a list of argument shapes; Assign turns it into one class
 * number per argument, and Places spells these as register names so that the result can be
 * compared as text. Arguments are placed from left to right, and what the earlier ones take
 * decides what is left for the later ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiler_core/src/target/codegen/TaArgumentRegisters.h"

namespace {

using TaArgumentRegisters::Shape;

// Register names of the grammar's fixed-register classes, as the generated code names them.
std::string ClassName(int c) {
    // The two computed ranges run in opposite directions: 9 to 20 fall from R15 to R4, while 22 to
    // 27 rise from RR4 to RR14. Class 10 is 15 - 1, so R14; class 23 is 4 + 2, so RR6.
    switch (c) {
        case TaArgumentRegisters::kOnStack: return "stack";
        case 7: return "RR2";
        case 21: return "R1";
        case 29: return "R12-R15";
        case 30: return "R8-R11";
        default:
            if (c >= 9 && c <= 20) return "R" + std::to_string(15 - (c - 9));
            if (c >= 22 && c <= 27) return "RR" + std::to_string(4 + 2 * (c - 22));
            return "class " + std::to_string(c);
    }
}

// The second field goes with the size: 2 for one byte, 4 for two and 6 for anything else.
Shape Scalar(std::uint32_t size) { return Shape{false, size == 1 ? 2 : size == 2 ? 4 : 6, size}; }

std::string Places(const std::vector<Shape>& arguments, bool large) {
    std::string text;
    // A blank goes before each name but the first, and an empty argument list gives an empty
    // string.
    for (int c : TaArgumentRegisters::Assign(arguments, large)) text += (text.empty() ? "" : " ") + ClassName(c);
    return text;
}

std::vector<Shape> Repeat(std::uint32_t size, int count) { return std::vector<Shape>(count, Scalar(size)); }

TEST(TaArgumentRegisters, SignaturesPlaceArgumentsInOrder) {
    const Shape structure{true, 52, 3};
    const Shape bigStruct{true, 52, 8};
    const Shape unionArg{true, 53, 2};
    const Shape genericPointer{false, 48, 3};
    const Shape nearPointer{false, 12, 2};
    // Pairs start at an even register: in "char, int, long" the char takes R15, R14 is skipped,
    // the int gets RR12 and the long R8-R11. Once R4 is taken, the small model sends two chars to
    // the stack before one gets R1, while the large model gives R1 to the next char at once.
    const struct {
        const char* what;
        std::vector<Shape> arguments;
        bool large;
        const char* places;
    } cases[] = {
        {"char, int, long", {Scalar(1), Scalar(2), Scalar(4)}, false, "R15 RR12 R8-R11"},
        {"long, long, long", {Scalar(4), Scalar(4), Scalar(4)}, false, "R12-R15 R8-R11 stack"},
        {"int, long", {Scalar(2), Scalar(4)}, false, "RR14 R8-R11"},
        {"char, char, long", {Scalar(1), Scalar(1), Scalar(4)}, true, "R15 R14 R8-R11"},
        {"16 chars, small model", Repeat(1, 16), false,
         "R15 R14 R13 R12 R11 R10 R9 R8 R7 R6 R5 R4 stack stack R1 stack"},
        {"14 chars, large model", Repeat(1, 14), true, "R15 R14 R13 R12 R11 R10 R9 R8 R7 R6 R5 R4 R1 stack"},
        {"8 ints, small model", Repeat(2, 8), false, "RR14 RR12 RR10 RR8 RR6 RR4 RR2 stack"},
        {"8 ints, large model", Repeat(2, 8), true, "RR14 RR12 RR10 RR8 RR6 RR4 stack stack"},
        {"aggregates and generic pointers reserve nothing",
         {structure, Scalar(1), bigStruct, unionArg, genericPointer, Scalar(2)}, false,
         "stack R15 stack stack stack RR12"},
        {"a near pointer is a pair", {nearPointer, Scalar(1)}, false, "RR14 R13"},
        {"three-byte scalar and odd sizes", {Shape{false, 5, 3}, Shape{false, 7, 8}, Scalar(1)}, false,
         "stack stack R15"},
        // A char after six ints still finds R1; R0 is the frame pointer.
        {"six ints then chars", {Scalar(2), Scalar(2), Scalar(2), Scalar(2), Scalar(2), Scalar(2), Scalar(1), Scalar(1),
                                 Scalar(1), Scalar(1)}, false,
         "RR14 RR12 RR10 RR8 RR6 RR4 stack stack R1 stack"},
        {"longs after a char", {Scalar(1), Scalar(4), Scalar(4)}, true, "R15 R8-R11 stack"},
        {"no arguments", {}, false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Places(c.arguments, c.large), c.places) << c.what;
}

}  // namespace
