/*
 * Maps a variable to the segment it is placed in and to the objects that write it out. The segment
 * queries share one path: MemoryOf reduces the variable's type to a memory code, and TaSegmentFor
 * turns that code and a placement into a segment. The factory methods build a new object on each
 * call and hand its ownership to the caller. Nothing is kept between calls here, so the methods
 * need no particular order.
 */
#include "core/compiler_core/src/target/support/TBeVariablesTargetDependent.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/support/TBeInitializedVariableGenerator.h"
#include "core/compiler_core/src/target/support/TBeVariablesBasicType.h"
#include "core/compiler_core/src/target/support/TBeZeroedVariableGenerator.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

using quillc::PaVariableSymbol;

namespace {

// No memory code of the target: its objects lie in NEAR_A.
constexpr std::uint32_t kNoMemory = 255;

}  // namespace

// A missing type and a type without a memory attribute both give 255, so the callers here need no
// null check of their own.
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

// A constant at a fixed address asks for the same placement as an uninitialized variable at one,
// so for equal memory codes both queries pass identical arguments.
TBeVariablesTargetDependent::Segment* TBeVariablesTargetDependent::AbsoluteConstantSegment(
    const PaVariableSymbol& variable) {
    return TaSegmentFor(MemoryOf(variable), TaPlacement::kAbsolute);
}

// Differs from InitializedSegment only in the placement: that one answers for the variable itself,
// this one for its initial values.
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

std::unique_ptr<BeVariableGenerator> TBeVariablesTargetDependent::NewInitializedGenerator(
    const PaVariableSymbol& variable, const void*, std::uint32_t alignment, BeVariables& context) {
    return std::make_unique<TBeInitializedVariableGenerator>(variable, alignment, context);
}

std::unique_ptr<BeVariableGenerator> TBeVariablesTargetDependent::NewConstantGenerator(
    const PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment, BeVariables& context) {
    // The memory code alone decides, so a constant whose type has no memory attribute gives 255
    // and takes the initialized path below.
    if (MemoryOf(variable) == TaMemoryCode::kConst)
        return std::make_unique<BeConstantGenerator>(variable, pragmaState, alignment, context);
    return std::make_unique<TBeInitializedVariableGenerator>(variable, alignment, context);
}

std::unique_ptr<BeVariablesBasicType> TBeVariablesTargetDependent::NewBasicTypeEmitter(OgOutput& output,
                                                                                       const std::string& linePrefix,
                                                                                       bool lowFirst,
                                                                                       OgSegmentPart& part) const {
    // Passing this object as the target lets the writer fetch its directives from here: a
    // three-byte value goes out under DP, a four-byte one under DD.
    return std::make_unique<TBeVariablesBasicType>(output, linePrefix, lowFirst, *this, part);
}
