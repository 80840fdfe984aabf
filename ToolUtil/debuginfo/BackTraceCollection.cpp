/*
 * Passes one function's call-frame block to the collection's writer, turning a negative index into
 * an absent function.
 */
#include "ToolUtil/debuginfo/BackTraceCollection.h"

void BackTraceCollection::Write(const OgCallFrameInfo& info, std::int32_t functionIndex,
                                std::vector<std::uint8_t>& bytes) {
    std::optional<std::uint32_t> function;
    // Index 0 is a real function; -1 must stay absent, since the cast would turn it into
    // 4294967295.
    if (functionIndex >= 0)
        function = static_cast<std::uint32_t>(functionIndex);
    writer_.WriteBlock(info, function, bytes);
}
