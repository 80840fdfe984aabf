#include "debugger/flashloader/FlashLoaderDescription.h"

#include <sstream>

namespace {

// Stream extraction of an unsigned number takes "-1" as its largest value; a negative
// address or size is refused instead.
bool ReadUnsigned(std::istream& in, bool hex, std::uint32_t& value) {
    in >> std::ws;
    if (in.peek() == '-') return false;
    if (hex)
        in >> std::hex;
    else
        in >> std::dec;
    return static_cast<bool>(in >> value);
}

}  // namespace

bool ParseFlashRange(FlashLoaderDescription& description, const std::string& range,
                     const std::vector<std::string>* blockTexts) {
    description.hasRange = false;
    std::string segment;
    std::uint32_t start = description.rangeStart, end = description.rangeEnd;
    if (!range.empty()) {
        std::istringstream in(range);
        if (!(in >> segment) || !ReadUnsigned(in, true, start) || !ReadUnsigned(in, true, end)) return false;
    }
    std::vector<FlashBlock> blocks;
    if (blockTexts) {
        // Bounded by the address space, so a corrupt count cannot ask for billions of blocks.
        std::uint64_t next = start;
        for (const std::string& text : *blockTexts) {
            std::istringstream in(text);
            std::uint32_t count = 0, size = 0;
            if (!ReadUnsigned(in, false, count) || !ReadUnsigned(in, true, size) || size == 0) return false;
            if (next + std::uint64_t{count} * size > (std::uint64_t{1} << 32)) return false;
            for (std::uint32_t i = 0; i < count; ++i, next += size)
                blocks.push_back({static_cast<std::uint32_t>(next), size});
        }
    }
    if (!range.empty()) {
        description.segmentName = segment;
        description.rangeStart = start;
        description.rangeEnd = end;
        description.hasRange = true;
    }
    description.blocks.insert(description.blocks.end(), blocks.begin(), blocks.end());
    return true;
}
