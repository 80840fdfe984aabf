#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One erasable flash block of a "functions" loader's description.
struct FlashBlock {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

// One flash loader a session runs before the application is loaded, from the session's command
// line or a description file.
struct FlashLoaderDescription {
    static constexpr std::uint32_t kStandalone = 0;  // runs to its end on its input file
    static constexpr std::uint32_t kFunctions = 1;   // driven call by call through theFlashParams

    std::uint32_t kind = kStandalone;
    std::string programPath;  // or the path of a description file (holds ".xml")
    std::string arguments;    // one argument per line
    std::string macroPath;    // empty when none
    bool hasRange = false;
    std::string segmentName;
    std::uint32_t rangeStart = 0, rangeEnd = 0;  // inclusive
    std::uint32_t pageSize = 0;
    std::uint8_t filler = 0xFF;
    bool checks = true;
    std::vector<FlashBlock> blocks;
};

// Reads a range text ("CODE 0x1000 1FFF": a segment word, then the first and last address in
// hexadecimal) into the description; an empty text leaves it without a range. Each block text
// ("4 0x400": a decimal count and a hexadecimal size) appends that many blocks, laid end to
// end from the range start across all texts. False when a text cannot be read, a number is
// negative or beyond 32 bits, a block size is 0, or the blocks run past the address space;
// the description then has no range and no new blocks.
bool ParseFlashRange(FlashLoaderDescription& description, const std::string& range,
                     const std::vector<std::string>* blockTexts = nullptr);
