#pragma once
#include <cstdint>
#include <string>

// The code segment of a call-frame block: by number (non-zero number, empty name), by name
// (number 0, non-empty name), or none.
struct OgCfiSegmentRef {
    std::uint32_t number = 0;
    std::string name;

    bool IsSet() const { return number != 0 || !name.empty(); }
    friend bool operator==(const OgCfiSegmentRef& a, const OgCfiSegmentRef& b) {
        return a.number == b.number && (a.number != 0 || a.name == b.name);
    }
};

// The start of an address range a call-frame block covers, as the object format writes a label:
// a word with the label kind in bits 0-3 and the address space above, and an offset. (The
// kernel's label class lives above this library; these are its two words.)
struct OgCfiRangeLabel {
    std::uint32_t word = 0;
    std::uint32_t offset = 0;

    std::int32_t Kind() const { return static_cast<std::int32_t>(word << 28) >> 28; }
    std::uint32_t Space() const { return word >> 4; }
    friend bool operator==(const OgCfiRangeLabel& a, const OgCfiRangeLabel& b) = default;
};
