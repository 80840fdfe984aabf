#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"

// Collects the call-frame information of a module's functions and writes it in the object
// format; the names and common records it needs are written once per collection, before the
// first block record that refers to them. A module's writer starts a new collection for each
// module.
class BackTraceCollection {
public:
    // Appends the records of one function's call-frame information to `bytes`.
    // `functionIndex` is the function's index, or -1 when the block has no function.
    void Write(const OgCallFrameInfo& info, std::int32_t functionIndex, std::vector<std::uint8_t>& bytes);

private:
    OgTavroCfiWriter writer_;
};
