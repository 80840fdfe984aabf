#pragma once
#include <cstdint>
#include <vector>

namespace quillc {
class PaType;
}

// The SAM8 calling convention's choice of argument registers. Scalars of one, two and four
// bytes travel in the working registers from R15 downwards, in the fixed-register classes of
// the instruction-selection grammar; aggregates, generic (three-byte) pointers and every
// argument that finds no register go on the stack. The frame pointer is never an argument
// register: R0 with the small code model, RR2 (R2, R3) with the large one.
namespace TaArgumentRegisters {

// What the choice reads of one argument.
struct Shape {
    bool aggregate = false;
    std::int32_t basicType = 0;  // the type code; 48 is the generic pointer
    std::uint32_t size = 0;
};

inline constexpr int kOnStack = -1;

// The grammar's register class of each argument, or kOnStack; `largeCodeModel` as the
// `--code_model` option sets it.
std::vector<int> Assign(const std::vector<Shape>& arguments, bool largeCodeModel);

// The shape of an argument of a front-end type.
Shape ShapeOf(const quillc::PaType& type);

// A result of this type comes back through a hidden pointer to a result area in `__near`
// memory: the aggregates, whatever their size. Scalars of every size come back in registers.
bool ReturnsByReference(const quillc::PaType& result);

}  // namespace TaArgumentRegisters
