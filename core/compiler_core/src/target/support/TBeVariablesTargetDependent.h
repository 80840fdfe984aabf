#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"

// The SAM8's answers to the variable emitter: its data directives, the segment of each class
// of variable by the variable's memory, its own generators of initialized and zeroed variables
// (which describe `__tinyp` and `__tiny2p` variables to the start-up code and pull in the
// routine that copies or clears each memory) and its writer of initial values. A constant in
// data memory is placed as an initialized variable, copied at start-up; only `__code`
// constants are written where they live.
class TBeVariablesTargetDependent final : public BeVariablesTargetDependent {
public:
    const char* Directive32() const override { return "DD"; }
    const char* Directive24() const override { return "DP"; }

    Segment* UninitializedSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* ZeroedSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* InitializedSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* ConstantSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* AbsoluteUninitializedSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* AbsoluteConstantSegment(const quillc::PaVariableSymbol& variable) override;
    Segment* InitializerSegmentOf(const quillc::PaVariableSymbol& variable) override;

    std::unique_ptr<BeVariableGenerator> NewZeroedGenerator(const quillc::PaVariableSymbol& variable,
                                                            const void* pragmaState, std::uint32_t alignment,
                                                            BeVariables& context) override;
    std::unique_ptr<BeVariableGenerator> NewInitializedGenerator(const quillc::PaVariableSymbol& variable,
                                                                 const void* pragmaState, std::uint32_t alignment,
                                                                 BeVariables& context) override;
    std::unique_ptr<BeVariableGenerator> NewConstantGenerator(const quillc::PaVariableSymbol& variable,
                                                              const void* pragmaState, std::uint32_t alignment,
                                                              BeVariables& context) override;
    std::unique_ptr<BeVariablesBasicType> NewBasicTypeEmitter(OgOutput& output, const std::string& linePrefix,
                                                              bool lowFirst, OgSegmentPart& part) const override;

    // The memory attribute code of the variable's type (the front end's numbering).
    static std::uint32_t MemoryOf(const quillc::PaVariableSymbol& variable);
};
