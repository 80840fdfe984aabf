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
// The memory attribute of `__near`.
constexpr std::uint8_t kNearMemory = 38;

}  // namespace

TBeCallingConvention::TBeCallingConvention(const BeTypeServices& types)
    : BeCallingConvention(types, kStackUnit, kLargestRegisterResult, kNoPadding) {}

const quillc::PaType* TBeCallingConvention::InNearMemory(const quillc::PaType* type) const {
    return type->WithMemoryAttribute(kNearMemory);
}

const quillc::PaType* TBeCallingConvention::HiddenResultType(const quillc::PaType* returnType, std::int64_t) {
    // The type's code decides: a structure with a scalar's code comes back as that scalar.
    if (returnType == nullptr || Types().IsVoid(returnType) || !Types().HasAggregateCode(returnType))
        return nullptr;
    return Types().PointerTo(InNearMemory(returnType));
}

void TBeCallingConvention::AssignArguments(const quillc::PaFunctionType*, BeArgumentLayout& layout) {
    std::vector<TaArgumentRegisters::Shape> shapes;
    for (int number = 0; number < layout.Count(); ++number) {
        const CgFunctionArgument* argument = layout.Argument(number);
        const quillc::PaType* type = argument != nullptr ? argument->Type() : nullptr;
        TaArgumentRegisters::Shape shape;
        // The type services number types in their own order, so the generic pointer is known
        // by its three bytes, which keep it on the stack whatever its type. A structure with a
        // scalar's code travels as that scalar.
        shape.aggregate = type == nullptr || Types().HasAggregateCode(type);
        shape.size = static_cast<std::uint32_t>(std::max<std::int64_t>(Types().Size(type), 0));
        shapes.push_back(shape);
    }
    const std::vector<int> classes = TaArgumentRegisters::Assign(shapes, TaGlobalState::Instance().codeModel != 0);
    for (int number = 0; number < layout.Count(); ++number)
        if (classes[number] != TaArgumentRegisters::kOnStack)
            layout.Argument(number)->SetRegister(classes[number]);
}
