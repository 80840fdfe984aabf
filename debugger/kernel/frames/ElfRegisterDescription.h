#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"

// The target's registers as the DWARF readers number them, and the names block built from
// them for ELF modules: the resource with global index n is the register with DWARF number n,
// numbers the target does not use are placeholders, and frame 0 is the stack frame on the stack
// pointer.
class ElfRegisterDescription {
public:
    struct Register {
        std::uint32_t size = 0;    // bits
        std::uint32_t number = 0;  // DWARF register number
    };

    std::map<std::string, Register> registers;
    std::int64_t stackPointerNumber = -1;
    std::int32_t stackSegmentType = 0;

    // Built on the first call and shared afterwards. A description with two registers of one
    // number, with a number too large to fill with placeholders, or with a stack pointer that
    // no register has, is refused with std::invalid_argument.
    OgCfiNamesPtr NamesBlock();

    // Register numbers are filled up to here with placeholders; no target numbers beyond.
    static constexpr std::uint32_t kMaxNumber = 4096;

private:
    OgCfiNamesPtr names_;
};
