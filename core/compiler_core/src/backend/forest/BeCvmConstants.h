#pragma once
#include <cstdint>

// The back end's numbering of code-generator operations. The target's rule tables are keyed
// on these numbers, so they never change; the optimizer's own numbering is mapped onto them.
class BeCvmConstants {
public:
    enum Kind : std::int32_t {
        kLabel = 0,
        kIntrinsic = 1,
        kArgumentEnd = 2,
        kCall = 3,
        kVirtualCall = 4,
        kJump = 5,
        kJumpIfTrue = 6,
        kJumpIfFalse = 7,
        kSwitch = 8,
        kEnter = 9,
        kNoSuccessor = 10,
        kCast = 33,
        kConst = 38,
        kObjectAddress = 39,
        // The optimizer's bit-field assignment maps onto 40 and its read onto 41; the target's
        // grammar agrees (40 takes an address and a value, 41 only an address).
        kBitStore = 40,
        kBitLoad = 41,
        kVariableAddress = 42,
        kArgument = 43,
        kLongArgument = 44,
        // 45 hands op1 over as the function's value; 10 (above) is the return itself.
        kReturn = 45,
        kExpressionStatement = 46,
        kLoad = 47,
        kStore = 48,
        kIncDecFirst = 49,
        kIncDecLast = 52,
        kMoveLong = 53,
        kAddOffset = 56,
        kBitTest = 58,
        kAsm = 59,
        kSequence = 60,
        kQMark = 61,
        kIndirectAddress = 62,
        kStoreAlternate = 63,
        kIndirectAddressAlternate = 64,
        kInitAuto = 66,
        kAnyOperation = 89,
    };

    // Plain operator nodes: unary and binary operations without a memory access.
    static bool IsPlainOperator(std::int32_t kind) {
        return (kind >= 11 && kind <= 17) || kind == 23 || kind == 24 || (kind >= 27 && kind <= 29) ||
               (kind >= 34 && kind <= 37) || kind == 56 || kind == 57 || kind == 60;
    }
    // Operators with a memory access, made as indirection nodes.
    static bool IsIndirection(std::int32_t kind) {
        return (kind >= 18 && kind <= 22) || kind == 25 || kind == 26 || (kind >= 30 && kind <= 32) ||
               kind == kLoad || kind == 54 || kind == 55 || kind == kIndirectAddress ||
               kind == kIndirectAddressAlternate;
    }
    static bool IsComparison(std::int32_t kind) { return kind >= 34 && kind <= 37; }
    static bool IsIncDec(std::int32_t kind) { return kind >= kIncDecFirst && kind <= kIncDecLast; }
};
