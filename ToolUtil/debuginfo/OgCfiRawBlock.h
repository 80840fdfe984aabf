#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiSegmentRef.h"

// Turns the segment index of a call-frame data record into a segment reference: the module's
// segment number for the index, or, where that is 0, the name the index stands for.
class OgCfiSegmentResolver {
public:
    virtual ~OgCfiSegmentResolver() = default;
    virtual std::uint32_t SegmentNumber(std::uint32_t index) const = 0;
    virtual std::string FunctionName(std::uint32_t index) const = 0;
};

// The call-frame information of one code block as read from a file and not yet interpreted:
// its common, its length, its segment and ranges, and its instructions (DWARF call-frame
// instructions with the object format's extensions). The object-format reader and the ELF
// .debug_frame reader both produce it, so that both formats end in one model.
class OgCfiRawBlock {
public:
    OgCallFrameInfo::CommonPtr common;  // null for the initial rules of a common
    std::uint32_t length = 0;
    std::uint32_t segmentPlusOne = 0;  // 0: no segment
    bool wholeSegment = false;
    // The 2- and 4-byte operands of advance_loc2 and advance_loc4 are little-endian.
    bool littleEndian = false;
    // The offsets of def_cfa and def_cfa_offset are factored by the data alignment (the object
    // format's blocks); DWARF's are not.
    bool factoredOffsets = true;
    std::vector<OgCfiRangeLabel> labels;
    std::vector<std::uint8_t> instructions;

    // Feeds the instructions as row operations to the target; `names` resolves resource and
    // frame operands, `caf` and `daf` are the alignment factors. Malformed instructions raise
    // OgCfiFormatError after the report; the target keeps what it received before.
    void Interpret(OgCallFrameInfoBuilder& target, std::uint32_t caf, const OgCfiNamesPtr& names,
                   std::int32_t daf) const;
    // Interprets into a fresh row program over `names` (the initial rules of commons).
    void BuildProgram(OgCallFrameInfoData& program, const OgCfiNamesPtr& names, std::uint32_t caf,
                      std::int32_t daf) const;
    // The block's call-frame information, interpreted with its common's factors.
    std::unique_ptr<OgCallFrameInfo> MakeCallFrameInfo(const OgCfiSegmentResolver& resolver) const;
};
