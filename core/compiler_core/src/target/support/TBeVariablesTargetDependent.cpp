#include "core/compiler_core/src/target/support/TBeVariablesTargetDependent.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/support/TBeZeroedVariableGenerator.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

using quillc::PaVariableSymbol;

namespace {

// No memory code of the target: its objects lie in NEAR_A.
constexpr std::uint32_t kNoMemory = 255;

}  // namespace

std::uint32_t TBeVariablesTargetDependent::MemoryOf(const PaVariableSymbol& variable) {
    const quillc::PaType* type = variable.Type();
    return type != nullptr && type->HasMemoryAttribute() ? type->MemoryAttribute() : kNoMemory;
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::UninitializedSegment(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kNoInit);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::ZeroedSegment(const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kZeroed);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::InitializedSegment(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kInitialized);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::ConstantSegment(const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kNone);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::AbsoluteUninitializedSegment(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kAbsolute);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::AbsoluteConstantSegment(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kAbsolute);
}

TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::InitializerSegmentOf(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kInitValues);
}

std::unique_ptr<BeVariableGenerator> TBeVariablesTargetDependent::NewZeroedGenerator(const PaVariableSymbol& variable,
                                                                                     const void* pragmaState,
                                                                                     std::uint32_t alignment,
                                                                                     BeVariables& context) {
    return std::make_unique<TBeZeroedVariableGenerator>(variable, pragmaState, alignment, context);
}
