/*
 * Builds row programs and call-frame information from raw blocks by creating the target first,
 * then feeding it the instructions, and reports malformed input through one function that throws.
 */
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/check/GeAssert.h"

void OgCfiFail(const std::string& text) {
    GeInternalError(text.c_str());
    throw OgCfiFormatError(text);
}

void OgCfiRawBlock::BuildProgram(OgCallFrameInfoData& program, const OgCfiNamesPtr& names, std::uint32_t caf,
                                 std::int32_t daf) const {
    program = OgCallFrameInfoData(names);
    Interpret(program, caf, names, daf);
}

std::unique_ptr<OgCallFrameInfo> OgCfiRawBlock::MakeCallFrameInfo(const OgCfiSegmentResolver& resolver) const {
    if (!common)
        OgCfiFail("OgCfiRawBlock::MakeCallFrameInfo - block without common");
    OgCfiSegmentRef segment;
    if (segmentPlusOne != 0) {
        // The stored value is the index plus one, so 3 means index 2 and 0 is left to mean no
        // segment. The name is fetched only when the resolver gives the number 0.
        const std::uint32_t index = segmentPlusOne - 1;
        segment.number = resolver.SegmentNumber(index);
        if (segment.number == 0)
            segment.name = resolver.FunctionName(index);
    }
    auto info = std::make_unique<OgCallFrameInfo>(common, length, segment);
    Interpret(*info, common->CodeAlign(), common->GetNames(), common->DataAlign());
    if (wholeSegment) {
        info->MarkWholeSegment();
    } else {
        for (const OgCfiRangeLabel& label : labels)
            info->AddRange(label);
    }
    return info;
}
