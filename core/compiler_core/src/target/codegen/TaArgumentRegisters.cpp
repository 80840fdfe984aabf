#include "core/compiler_core/src/target/codegen/TaArgumentRegisters.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace TaArgumentRegisters {
namespace {

using TaResource::R;

// Grammar register classes of the byte registers R15 to R4, of R1, of the pairs RR14 to RR4 and
// of RR2, and of the two argument quads.
constexpr int kFirstByteClass = 9;   // R15; R(15 - k) is class 9 + k up to R4
constexpr int kR1Class = 21;
constexpr int kFirstPairClass = 27;  // RR14; RR(14 - 2k) is class 27 - k down to RR4
constexpr int kRR2Class = 7;
constexpr int kQuadR12Class = 29;    // R12 to R15
constexpr int kQuadR8Class = 30;     // R8 to R11

// The byte resources an argument may take: R15 (0) to R1 (14).
constexpr int kLastArgumentByte = 14;

bool Free(const EctBitSet& used, int first, int count) {
    for (int r = first; r < first + count; ++r)
        if (used.Test(static_cast<std::uint32_t>(r)))
            return false;
    return true;
}

void Take(EctBitSet& used, int first, int count) {
    for (int r = first; r < first + count; ++r)
        used.Set(static_cast<std::uint32_t>(r));
}

int AssignByte(EctBitSet& used) {
    for (int f = 0; f <= kLastArgumentByte; ++f) {
        if (!Free(used, f, 1))
            continue;
        Take(used, f, 1);
        if (f <= 11)
            return kFirstByteClass + f;
        // R3 and R2 are consumed without carrying the argument.
        return f == kLastArgumentByte ? kR1Class : kOnStack;
    }
    return kOnStack;
}

int AssignPair(EctBitSet& used) {
    for (int i = 0; i <= kLastArgumentByte; i += 2) {
        if (!Free(used, i, 2))
            continue;
        Take(used, i, 2);
        if (i <= 10)
            return kFirstPairClass - i / 2;
        // The pair R1, R0 is consumed without carrying the argument.
        return i == 12 ? kRR2Class : kOnStack;
    }
    return kOnStack;
}

int AssignQuad(EctBitSet& used) {
    if (Free(used, 0, 4)) {
        Take(used, 0, 4);
        return kQuadR12Class;
    }
    if (Free(used, 4, 4)) {
        Take(used, 4, 4);
        return kQuadR8Class;
    }
    return kOnStack;
}

}  // namespace

std::vector<int> Assign(const std::vector<Shape>& arguments, bool largeCodeModel) {
    EctBitSet used(TaResource::kCount);
    if (largeCodeModel) {
        used.Set(R(3));
        used.Set(R(2));
    } else {
        used.Set(R(0));
    }
    std::vector<int> classes;
    classes.reserve(arguments.size());
    for (const Shape& argument : arguments) {
        int assigned = kOnStack;
        if (!argument.aggregate && argument.basicType != TaParst::kGeneric) {
            switch (argument.size) {
                case 1: assigned = AssignByte(used); break;
                case 2: assigned = AssignPair(used); break;
                case 4: assigned = AssignQuad(used); break;
                default: break;
            }
        }
        classes.push_back(assigned);
    }
    return classes;
}

Shape ShapeOf(const quillc::PaType& type) {
    Shape shape;
    shape.aggregate = type.AsAggregateType() != nullptr;
    shape.basicType = type.ParstType();
    if (const quillc::PaDataType* data = type.AsDataType())
        shape.size = data->Size();
    return shape;
}

bool ReturnsByReference(const quillc::PaType& result) { return result.AsAggregateType() != nullptr; }

}  // namespace TaArgumentRegisters
