#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_core/src/output/OgFrameTable.h"
#include "core/compiler_core/src/output/OgVariableLocation.h"

namespace quillc {
class PaSymbol;
}
class DiBlock;
class DiSourcePosition;
class DiStatement;
class OgAsmLabel;
class OgAsmLineRecord;
class OgCallFrameInfo;
class OgListingHeader;
class OgSegmentPart;
class OgStatementInfo;

// Where a variable lives from an offset of its segment part on.
struct OgVariableLive {
    std::uint32_t offset = 0;
    OgVariableLocation location;
};

// What a label table says about a symbol when it hands it to an output: the name part and the
// program symbol the label was made for, and the label's flags.
struct OgSymbolInfo {
    std::string namePart;
    const quillc::PaSymbol* symbol = nullptr;
    std::uint8_t flags = 0;
};

// One output of a compilation. The output generator replays each finished module into every
// output in one fixed order: BeginModule, DeclareSegment for each declared segment name,
// DeclareExtern for each numbered external, EndExterns, DefineSymbol for each local label,
// EndSymbols, ExpectInstructionBytes, the contents of every segment part (the segment begin,
// then its source lines, blocks, statements, labels, instructions, calls and call-frame
// information), EndModule.
// An output that needs no part of this sequence leaves that operation empty.
class OgOutputFilter {
public:
    virtual ~OgOutputFilter() = default;

    virtual void BeginModule(const std::string& moduleName, bool programModule) = 0;
    virtual void EndModule(bool lastModule, bool hasEntry, OgAsmLabel* entryLabel, std::int32_t entryOffset) = 0;
    virtual std::uint16_t Checksum() { return 0; }
    virtual void SetHeader(const OgListingHeader& header, bool noErrors) = 0;
    // `part` is null for a declared name that no part of the module has.
    virtual void DeclareSegment(OgSegmentPart* part, bool last) = 0;
    virtual void DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo& info) = 0;
    virtual void EndExterns() {}
    // `part` is null for a label with an absolute value.
    virtual void DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo& info,
                              bool isPublic) = 0;
    virtual void EndSymbols() {}
    // How many bytes of instruction records the segment parts' AddInstruction will hand over, so
    // that an output can make room for them at once.
    virtual void ExpectInstructionBytes(std::size_t) {}
    // The begin operations answer false when the output wants nothing more of the part.
    virtual bool BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t zero,
                                         std::uint8_t placement, bool root, bool excluded) = 0;
    virtual bool BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool excluded) = 0;
    virtual bool BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset, bool root,
                                    bool excluded) = 0;
    virtual void ListSourceTo(const DiSourcePosition& position) = 0;
    virtual void BeginBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) = 0;
    virtual void EndBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) = 0;
    virtual void AddStatement(const DiStatement& statement) = 0;
    virtual void AddSourceLine(const OgStatementInfo& info) = 0;
    virtual void SetOffset(std::uint32_t offset) = 0;
    virtual void DefineLabelHere(OgAsmLabel& label) = 0;
    virtual void AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) = 0;
    virtual void AddCall(OgAsmLabel& caller, const OgFrameTable& callerFrames, OgAsmLabel* callee,
                         const OgFrameTable& calleeFrames) = 0;
    virtual void WriteCallFrameInfo(const OgCallFrameInfo& info) = 0;
    // A variable of the block begun last that lives in the stack frame, at an offset from the
    // canonical frame address.
    virtual void DefineFrameVariable(const quillc::PaSymbol&, std::int32_t) {}
    // A variable of the block begun last whose location changes over the code: each stretch from
    // an offset of the current segment part on, in rising order.
    virtual void DefineVariable(const quillc::PaSymbol&, const std::vector<OgVariableLive>&) {}
    virtual void MapBlockValue(std::uint32_t, std::uint32_t) {}
};
