/*
 * Translates memory type numbers to assembler names and to object-format codes, and codes back to
 * types. Two tables indexed by type number hold the data, and IsType guards the lookups by type.
 * Failures differ: an unknown type is an internal error for a name and -1 for a code, while an
 * unknown code gives type 0.
 */
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

#include <array>
#include <string>

#include "ToolUtil/check/GeAssert.h"

namespace {

// The position is the memory type number, so a new type needs an entry at the same index in both
// tables.
constexpr std::array<const char*, OgSegmentConstants::kTypeCount> kNames = {
    "UNTYPED",  "CODE",     "CONST",     "DATA",     "NEARCODE", "NEARCONST",
    "NEARDATA", "FARCODE",  "FARCONST",  "FARDATA",  "HUGECODE", "HUGECONST",
    "HUGEDATA", "XDATA",    "IDATA",     "BIT",      "REGISTER",
};

// Object-format code byte of each memory type, by memory type number.
constexpr std::array<std::int32_t, OgSegmentConstants::kTypeCount> kCodes = {
    0, 1, 7, 2, 16, 13, 12, 14, 10, 8, 15, 11, 9, 3, 4, 5, 6,
};

bool IsType(std::int32_t memoryType) {
    return memoryType >= 0 && memoryType < OgSegmentConstants::kTypeCount;
}

}  // namespace

const char* OgSegmentConstants::AsmName(std::int32_t memoryType) {
    if (IsType(memoryType))
        return kNames[static_cast<std::size_t>(memoryType)];
    GeInternalError(("OgSegmentConstants::AsmName - Unknown segment type: " + std::to_string(memoryType)).c_str());
    // Reached if the error report returns; PrintAsmName then prints nothing.
    return nullptr;
}

std::ostream& OgSegmentConstants::PrintAsmName(std::ostream& out, std::int32_t memoryType) {
    if (const char* name = AsmName(memoryType))
        out << name;
    return out;
}

std::int32_t OgSegmentConstants::KindCode(std::int32_t memoryType) {
    return IsType(memoryType) ? kCodes[static_cast<std::size_t>(memoryType)] : -1;
}

// Searches the code table backwards: code 7 stands at index 2, so it gives type 2. A result of 0
// means either code 0 or an unknown code.
std::int32_t OgSegmentConstants::TypeOfKindCode(std::uint8_t code) {
    for (std::int32_t type = 0; type < kTypeCount; ++type) {
        if (kCodes[static_cast<std::size_t>(type)] == code)
            return type;
    }
    return 0;
}

std::int32_t address_space_of_segment_type(std::int32_t segmentType) {
    // Only the low byte counts, so 0x107 is looked up as code 7.
    return OgSegmentConstants::TypeOfKindCode(static_cast<std::uint8_t>(segmentType & 0xFF));
}
