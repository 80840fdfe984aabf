#include "core/compiler_core/src/target/codegen/TBeCallingConvention.h"

#include <vector>

#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TaArgumentRegisters.h"

namespace {

// Stack slots are bytes, a value sits at the start of its slot, and a result of up to four
// bytes is the generic convention's register result (the SAM8 decides that itself, below).
constexpr std::uint32_t kStackUnit = 1;
constexpr std::uint32_t kLargestRegisterResult = 4;
constexpr bool kNoPadding = true;

}  // namespace

TBeCallingConvention::TBeCallingConvention(const BeTypeServices& types)
    : BeCallingConvention(types, kStackUnit, kLargestRegisterResult, kNoPadding) {}

// The one place that decides where a structure result goes. The caller's result area is an
// automatic variable of its frame, and the frame lies in the memory of automatic variables: the
// register file in the small code model, external data in the large one. A `__near` pointer
// cannot reach the register file, so the hidden pointer points into that memory, as the
// address of a parameter or of any automatic variable does; the callee copies the result
// there through it.
const quillc::PaType* TBeCallingConvention::InResultMemory(const quillc::PaType* type) const {
    return Types().InAutomaticMemory(type);
}

const quillc::PaType* TBeCallingConvention::HiddenResultType(const quillc::PaType* returnType, std::int64_t) {
    // The type's code decides: a structure with a scalar's code comes back as that scalar.
    if (returnType == nullptr || Types().IsVoid(returnType) || !Types().HasAggregateCode(returnType))
        return nullptr;
    return Types().PointerTo(InResultMemory(returnType));
}

void TBeCallingConvention::AssignArguments(const quillc::PaFunctionType*, BeArgumentLayout& layout) {
    std::vector<TaArgumentRegisters::Shape> shapes;
    for (int number = 0; number < layout.Count(); ++number) {
        const CgFunctionArgument* argument = layout.Argument(number);
        const quillc::PaType* type = argument != nullptr ? argument->Type() : nullptr;
        TaArgumentRegisters::Shape shape;
        // The type services number types in their own order, so the generic pointer is known
        // by its three-byte value. Its storage is four bytes, which would take a register
        // quad, but no argument register holds three bytes: it travels on the stack in its
        // four-byte slot, as every argument that fits no register does. A structure with a
        // scalar's code travels as that scalar.
        shape.aggregate = type == nullptr || Types().HasAggregateCode(type);
        shape.size = static_cast<std::uint32_t>(std::max<std::int64_t>(Types().Size(type), 0));
        if (!shape.aggregate && Types().IsPointer(type)) shape.size = Types().BitSize(type) / 8;
        shapes.push_back(shape);
    }
    const std::vector<int> classes = TaArgumentRegisters::Assign(shapes, TaGlobalState::Instance().codeModel != 0);
    for (int number = 0; number < layout.Count(); ++number)
        if (classes[number] != TaArgumentRegisters::kOnStack)
            layout.Argument(number)->SetRegister(classes[number]);
}
