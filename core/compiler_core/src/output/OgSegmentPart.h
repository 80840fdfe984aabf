#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"

class OgAsmLabel;
class OgModuleFunctions;
class OgModuleLabels;
class OgOutputFilter;
class OgVariableLocations;

// A segment part as the output generator handles it at module end: a contiguous piece of one
// named segment, numbered, arranged, published into the module's tables, checked by the
// built-in assembler and replayed into every output. Code generation fills parts through the
// object writer's own operations; the output generator needs only these.
class OgSegmentPart {
public:
    // Segment memory types the output generator itself names.
    static constexpr std::uint8_t kData = 3;
    // Placements of a normal part.
    static constexpr std::uint8_t kKeepWithNext = 0;
    static constexpr std::uint8_t kAlignSorted = 1;
    static constexpr std::uint8_t kPlain = 2;

    virtual ~OgSegmentPart() = default;

    virtual const std::string& Name() const = 0;
    virtual std::uint8_t SegmentType() const = 0;
    // -1 until the output generator numbers the parts (from 1) at module end.
    virtual std::int32_t Index() const = 0;
    virtual void SetIndex(std::int32_t index) = 0;
    // Bytes of the part, from the sizes its lines were given.
    virtual std::uint32_t Size() const = 0;
    // 0 ordinary; 1 its public labels are weak; 2 they may be defined in several modules.
    virtual std::uint8_t WeakKind() const = 0;
    bool IsWeak() const { return WeakKind() != 0; }
    // False for a normal part that must stay before the next part of its segment.
    virtual bool IsFreestanding() const = 0;
    virtual bool HasStatements() const = 0;
    virtual DiSourceRange SourceRange(OgModuleLabels& labels) = 0;
    virtual std::string FirstLabelName(OgModuleLabels& labels) = 0;

    // Filling the part: a label at the next line's offset plus `delta`; a line of the compiler
    // with the bytes it was given; a line of the user's inline assembler, sized by the
    // built-in assembler (answered).
    virtual void DefineLabel(OgAsmLabel* label, std::int32_t delta) = 0;
    virtual void AddLine(const std::string& text, std::uint32_t size) = 0;
    virtual std::uint32_t AddInlineAsmLine(const std::string& text) = 0;

    // Defines its labels, enters its variable locations, and hands its functions, calls and
    // inline-assembler functions to the function table.
    virtual void Publish(OgModuleLabels& labels, OgVariableLocations& locations, OgModuleFunctions& functions) = 0;
    // Lets the built-in assembler size every line; a size that differs from the one the line
    // was given is reported.
    virtual void VerifyAndAssemble() = 0;
    // Calls the output's segment begin of the part's kind; answers the output's answer.
    virtual bool BeginInFilter(OgOutputFilter& filter) = 0;
    // Replays the part into an output: its segment begin, then its contents.
    virtual void Emit(OgOutputFilter& filter, OgModuleLabels& labels) = 0;
};
