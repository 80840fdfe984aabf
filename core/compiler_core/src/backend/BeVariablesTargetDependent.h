#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/compiler_core/src/backend/SegmentRegistry.h"

namespace quillc {
class PaVariableSymbol;
}  // namespace quillc

class BeVariableGenerator;
class BeVariables;
class BeVariablesBasicType;
class OgOutput;
class OgSegmentPart;

// The target's half of the variable emitter: the data directives of its assembler, the segment
// of each class of variable, and the generators that place a variable of each class. The
// generic answers of the segment queries end in an internal error: a target that places
// variables answers them.
class BeVariablesTargetDependent {
public:
    using Segment = SegmentRegistry::Segment;

    virtual ~BeVariablesTargetDependent() = default;

    virtual const char* SpaceDirective() const { return "DS"; }
    virtual const char* StringDirective() const { return "DB"; }
    virtual const char* Directive8() const { return "DB"; }
    virtual const char* Directive16() const { return "DW"; }
    virtual const char* Directive32() const { return "DL"; }
    virtual const char* Directive24() const { return "D24"; }
    // The directive that fills a run of zeros, or none.
    virtual const char* ZeroDirective() const { return nullptr; }

    virtual Segment* UninitializedSegment(const quillc::PaVariableSymbol& variable) { return SetSegment(variable); }
    virtual Segment* ZeroedSegment(const quillc::PaVariableSymbol& variable) { return SetSegment(variable); }
    virtual Segment* InitializedSegment(const quillc::PaVariableSymbol& variable) { return SetSegment(variable); }
    virtual Segment* ConstantSegment(const quillc::PaVariableSymbol& variable) { return SetSegment(variable); }
    virtual Segment* AbsoluteUninitializedSegment(const quillc::PaVariableSymbol& variable) {
        return SetSegment(variable);
    }
    virtual Segment* AbsoluteConstantSegment(const quillc::PaVariableSymbol& variable) { return SetSegment(variable); }
    virtual Segment* InitializerSegment(Segment* dataSegment);
    virtual Segment* InitializerSegmentOf(const quillc::PaVariableSymbol& variable) {
        return InitializerSegment(SetSegment(variable));
    }
    virtual Segment* SetSegment(const quillc::PaVariableSymbol& variable);

    // The generators, each for one variable of its class; `context` is the emitter that asks.
    virtual std::unique_ptr<BeVariableGenerator> NewUninitializedGenerator(const quillc::PaVariableSymbol& variable,
                                                                           const void* pragmaState,
                                                                           std::uint32_t alignment,
                                                                           BeVariables& context);
    virtual std::unique_ptr<BeVariableGenerator> NewZeroedGenerator(const quillc::PaVariableSymbol& variable,
                                                                    const void* pragmaState, std::uint32_t alignment,
                                                                    BeVariables& context);
    virtual std::unique_ptr<BeVariableGenerator> NewAbsoluteUninitializedGenerator(
        const quillc::PaVariableSymbol& variable, const void* pragmaState, std::uint32_t address,
        BeVariables& context);
    virtual std::unique_ptr<BeVariableGenerator> NewInitializedGenerator(const quillc::PaVariableSymbol& variable,
                                                                         const void* pragmaState,
                                                                         std::uint32_t alignment,
                                                                         BeVariables& context);
    virtual std::unique_ptr<BeVariableGenerator> NewConstantGenerator(const quillc::PaVariableSymbol& variable,
                                                                      const void* pragmaState,
                                                                      std::uint32_t alignment, BeVariables& context);
    virtual std::unique_ptr<BeVariableGenerator> NewAbsoluteConstantGenerator(const quillc::PaVariableSymbol& variable,
                                                                              const void* pragmaState,
                                                                              std::uint32_t address,
                                                                              BeVariables& context);

    // The writer of data lines into `part`; `lowFirst` is the settings' byte order.
    virtual std::unique_ptr<BeVariablesBasicType> NewBasicTypeEmitter(OgOutput& output, const std::string& linePrefix,
                                                                      bool lowFirst, OgSegmentPart& part) const;
};
