#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Target condition codes: a relation with its signedness. 100 equal, 101 not equal, 102/103
// signed/unsigned less, 104/105 less or equal, 106/107 greater, 108/109 greater or equal;
// 110-113 less, greater, less or equal, greater or equal of the float and pointer types (7, 8),
// which branch on the unsigned conditions.
class TaCond {
public:
    static constexpr std::uint32_t kEqual = 100;
    static constexpr std::uint32_t kNotEqual = 101;
    static constexpr std::uint32_t kSignedLess = 102;
    static constexpr std::uint32_t kUnsignedLess = 103;
    static constexpr std::uint32_t kSignedLessEqual = 104;
    static constexpr std::uint32_t kUnsignedLessEqual = 105;
    static constexpr std::uint32_t kSignedGreater = 106;
    static constexpr std::uint32_t kUnsignedGreater = 107;
    static constexpr std::uint32_t kSignedGreaterEqual = 108;
    static constexpr std::uint32_t kUnsignedGreaterEqual = 109;
    static constexpr std::uint32_t kFirst = 100;
    static constexpr std::uint32_t kLast = 113;

    // The code of a comparison node (less than, greater or equal, equal, not equal).
    static std::uint32_t GetType(const CgCvm& node);
    // Emits the conditional jump to the label that is taken when the code's relation holds.
    static void GenerateCondJump(std::uint32_t code, TaOp* label);
    // The JR condition of a code, or 0 for a code outside 100-113.
    static std::int32_t JumpCondition(std::uint32_t code);
};

// The code that holds with the operands exchanged; 0 outside 100-113.
std::uint32_t TaFlipCondition(std::uint32_t code);
// The code of the negated relation; 0 outside 100-113.
std::uint32_t TaInvertCondition(std::uint32_t code);

// Compares two 2- or 4-byte operands (already of that size) and jumps to the label exactly when
// the relation of a code 100-109 holds; control falls through otherwise.
void gen_compare_jump_P03(std::uint32_t code, std::int32_t size, TaOp* first, TaOp* second, TaOp* label);
