/*
 * Provides the generic answers that hold when a target overrides nothing. The header's per-class
 * segment queries all lead to SetSegment, so overriding that one method answers them together,
 * while InitializerSegment needs an override of its own. The factories pair each class of variable
 * with its generic generator and hand ownership to the caller through unique_ptr.
 */
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/BeVariableGenerators.h"
#include "core/compiler_core/src/backend/BeVariablesBasicType.h"

// InitializerSegmentOf evaluates SetSegment before it calls this, so a target that overrides
// neither reports the SetSegment error first. The null result only matters where InternalError
// returns.
BeVariablesTargetDependent::Segment* BeVariablesTargetDependent::InitializerSegment(Segment*) {
    MsConsole::Instance().InternalError("BeVariablesTargetDependent - InitializerSegment", "Must override this method");
    return nullptr;
}

BeVariablesTargetDependent::Segment* BeVariablesTargetDependent::SetSegment(const quillc::PaVariableSymbol&) {
    MsConsole::Instance().InternalError("BeVariablesTargetDependent - SetSegment", "Must override this method");
    return nullptr;
}

std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewUninitializedGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment, BeVariables& context) {
    return std::make_unique<BeUninitializedVariableGenerator>(variable, pragmaState, alignment, context);
}

std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewZeroedGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment, BeVariables& context) {
    return std::make_unique<BeZeroedVariableGenerator>(variable, pragmaState, alignment, context);
}

// Takes an address where the relocatable classes take an alignment. Both are std::uint32_t, so the
// compiler will not notice if an override or a caller mixes them up.
std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewAbsoluteUninitializedGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t address, BeVariables& context) {
    return std::make_unique<BeAbsoluteUninitializedGenerator>(variable, pragmaState, address, context);
}

std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewInitializedGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment, BeVariables& context) {
    return std::make_unique<BeInitializedVariableGenerator>(variable, pragmaState, alignment, context);
}

std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewConstantGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t alignment, BeVariables& context) {
    return std::make_unique<BeConstantGenerator>(variable, pragmaState, alignment, context);
}

std::unique_ptr<BeVariableGenerator> BeVariablesTargetDependent::NewAbsoluteConstantGenerator(
    const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t address, BeVariables& context) {
    return std::make_unique<BeAbsoluteConstantGenerator>(variable, pragmaState, address, context);
}

// Passing *this lets the emitter ask the overridden directives of the actual target. The emitter
// keeps references to the output, the target and the part, so all three must outlive it. The
// combine argument stays at its default of true, so consecutive items may share a line.
std::unique_ptr<BeVariablesBasicType> BeVariablesTargetDependent::NewBasicTypeEmitter(OgOutput& output,
                                                                                      const std::string& linePrefix,
                                                                                      bool lowFirst,
                                                                                      OgSegmentPart& part) const {
    return std::make_unique<BeVariablesBasicType>(output, linePrefix, lowFirst, *this, part);
}
