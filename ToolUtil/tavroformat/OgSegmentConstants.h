#pragma once
#include <cstdint>
#include <ostream>

// The segment memory types 0-16 that segments and memory accesses carry, their names (the words
// the assembler accepts as segment types and the printers write) and their object-format code
// bytes, which are a fixed permutation of the numbers.
//
// The compiler-side table (types 0-14, 15 "BIT", 16 "REGISTER") is the one the object-format writer
// defines; summaries that end the names at 15 "REGISTER" leave out "BIT".
struct OgSegmentConstants {
    static constexpr std::int32_t kTypeCount = 17;
    static constexpr std::int32_t kData = 3;  // the default data space

    // The name of a memory type, or nullptr after reporting
    // "OgSegmentConstants::AsmName - Unknown segment type: <n>" as an internal error.
    static const char* AsmName(std::int32_t memoryType);
    static std::ostream& PrintAsmName(std::ostream& out, std::int32_t memoryType);

    // The code byte of a memory type; -1 for a number outside 0-16.
    static std::int32_t KindCode(std::int32_t memoryType);
    // The memory type whose code byte is `code`; 0 when no type has that code.
    static std::int32_t TypeOfKindCode(std::uint8_t code);
};

// The address space whose object-format code byte equals the low eight bits of a segment-type
// number, or 0 when there is none. The assembler's call-frame directives turn segment kinds into
// address spaces with it.
std::int32_t address_space_of_segment_type(std::int32_t segmentType);
