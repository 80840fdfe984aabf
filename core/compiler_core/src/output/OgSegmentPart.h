#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "core/compiler_core/src/output/OgFrameTable.h"

namespace quillc {
class PaSymbol;
class PaInlineAsmStatementInfo;
}  // namespace quillc
class DiStep;
class OgAsmLabel;
class OgCallFrameInfo;
class OgModuleFunctions;
class OgModuleLabels;
class OgOutputFilter;
class OgVariableLocation;
class OgVariableLocations;

// A segment part: one contiguous piece of one named segment, the unit in which the code
// generator places code and data into the object module. Its contents are assembler lines,
// each with the bytes it occupies; everything attached to a position in the line sequence
// (labels, origins, statements, calls, call-frame information) is kept with the number of lines
// before it. Only when the module is written are the lines assembled by the built-in assembler,
// which gives each line's machine code and checks the size given here.
//
// To add a line means: append it with its size, advance the location by the size, and raise
// the part's size to the location when the location exceeds it.
//
// At module end the output generator numbers the parts, arranges them, publishes them into the
// module's tables, lets the built-in assembler check them and replays them into every output.
class OgSegmentPart : public OgSegmentConstants {
public:
    // Placements of a normal part.
    static constexpr std::uint8_t kKeepWithNext = 0;
    static constexpr std::uint8_t kAlignSorted = 1;
    static constexpr std::uint8_t kPlain = 2;

    virtual ~OgSegmentPart() = default;

    // The compiler list file counts the part's bytes in its " Others " total instead of listing
    // the part.
    virtual void SetExcluded() = 0;
    // The next line is placed at `offset` in the part; a generated "\tORG " line records it.
    virtual void Org(std::uint32_t offset) = 0;
    // The label stands at the offset of the next line plus `delta`.
    virtual void DefineLabel(OgAsmLabel* label, std::int32_t delta) = 0;
    // A generated line with empty text that carries a value for the code generator.
    virtual void AddValueLine(std::int32_t value, std::uint32_t size) = 0;
    virtual void AddLine(const std::string& text, std::uint32_t size) = 0;
    // A line of the user's inline assembler, sized by the assembler; answers the size.
    virtual std::uint32_t AddInlineAsmLine(const std::string& text) = 0;
    virtual std::uint32_t AddInlineAsmStatement(const quillc::PaInlineAsmStatementInfo& statement) = 0;
    // The size the assembler gives a generated line; the part is not changed.
    virtual std::uint32_t MeasureLine(const std::string& text) = 0;
    // A debug step at the next line; all steps of one piece of code share an outline number.
    virtual void AddStatement(DiStep* step, std::int32_t outline) = 0;
    virtual void AddFlowEdge(DiStep* from, DiStep* to) = 0;
    virtual void AddExit(DiStep* step) = 0;
    virtual void AddMark(std::int32_t value) = 0;
    virtual void SetPrimaryOutline(std::int32_t outline) = 0;
    // A generated "\tREQUIRE " line for the label, at most once per label and part.
    virtual void Require(OgAsmLabel* label) = 0;
    // Where a variable lives from the next line on; only while a function is open.
    virtual void AddVariableLocation(const quillc::PaSymbol* variable, std::int32_t value,
                                     const OgVariableLocation& location, std::int32_t value2) = 0;
    // A value for the debug block that follows; a null key is ignored, a second value replaces
    // the first.
    virtual void SetKeyValue(const void* key, std::int32_t value) = 0;
    // Opens the function of `label` and defines the label at the next line plus `delta`.
    virtual void BeginFunction(OgAsmLabel* label, std::int32_t value, const OgFrameTable& argumentFrame,
                               const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0, bool bit1,
                               bool bit2, std::int32_t delta) = 0;
    virtual void BeginFunctionOf(const quillc::PaSymbol* symbol, std::int32_t value, const OgFrameTable& argumentFrame,
                                 const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0, bool bit1,
                                 bool bit2, std::int32_t delta) = 0;
    // A call of the open function, at the next line.
    virtual void AddCall(const OgFrameTable& callerFrame, OgAsmLabel* callee, const OgFrameTable& calleeFrame) = 0;
    virtual void AddCallTo(const OgFrameTable& callerFrame, const quillc::PaSymbol* callee,
                           const OgFrameTable& calleeFrame) = 0;
    virtual void AddIndirectCall(const OgFrameTable& callerFrame, const OgFrameTable& calleeFrame) = 0;
    // Call-frame information at an offset of the part; the labels of a condition are marked
    // referenced.
    virtual void AddCallFrameInfo(std::uint32_t offset, const OgCallFrameInfo& info) = 0;
    // A variable of the part's function that lives in its stack frame, at an offset from the
    // canonical frame address; the debug records describe it where the function's block begins.
    virtual void AddFrameVariable(const void*, std::int32_t) {}
    virtual void AddCallFramePicker(std::uint32_t offset, const OgCallFrameInfo& info) = 0;
    virtual void AddCallFrameCondition(std::uint32_t offset, const std::vector<OgAsmLabel*>& labels,
                                       const OgCallFrameInfo& info) = 0;
    virtual std::uint32_t Size() const = 0;
    virtual const std::string& Name() const = 0;
    virtual std::int32_t SegmentType() const = 0;
    // The part's number in the module (1, 2, …), given when the module ends; -1 before.
    virtual std::int32_t Index() const = 0;

    // Module end, in the output generator's order.
    virtual void SetIndex(std::int32_t index) = 0;
    // 0 ordinary; 1 its public labels are weak; 2 they may be defined in several modules.
    virtual std::uint8_t WeakKind() const = 0;
    bool IsWeak() const { return WeakKind() != 0; }
    // False for a normal part that must stay before the next part of its segment.
    virtual bool IsFreestanding() const = 0;
    virtual bool HasStatements() const = 0;
    virtual DiSourceRange SourceRange(OgModuleLabels& labels) = 0;
    virtual std::string FirstLabelName(OgModuleLabels& labels) = 0;
    // The source range of the first program symbol whose label the part defines (a function's
    // declaration), or the none range: where an error of a part without statements is shown.
    virtual DiSourceRange DefinedSymbolRange(OgModuleLabels&) { return DiSourceRange(); }
    // Defines its labels, enters its variable locations, and hands its functions, calls and
    // inline-assembler functions to the function table.
    virtual void Publish(OgModuleLabels& labels, OgVariableLocations& locations, OgModuleFunctions& functions) = 0;
    // Lets the built-in assembler size every line; a size that differs from the one the line
    // was given is reported.
    virtual void VerifyAndAssemble() = 0;
    // The bytes of the object records the assembler made of the lines (none before
    // VerifyAndAssemble): what a replay hands the outputs' AddInstruction.
    virtual std::size_t AssembledBytes() const { return 0; }
    // Calls the output's segment begin of the part's kind; answers the output's answer.
    virtual bool BeginInFilter(OgOutputFilter& filter) = 0;
    // Replays the part into an output: its segment begin, then its contents.
    virtual void Emit(OgOutputFilter& filter, OgModuleLabels& labels) = 0;
};
