#pragma once
#include <cstdint>
#include <vector>

namespace dbginfo { class PaType; }

// A value of the program as the kernel holds it: its debug type and its value bytes, as many as
// the type is long. Value bytes are the processor's representation of target bytes
// (CopyValueToBuffer); integers the model makes itself (enumerators, constants) are stored least
// significant byte first.
struct DuValue {
    const dbginfo::PaType* type = nullptr;
    std::vector<std::uint8_t> bytes;

    // `size` bytes of a 64-bit integer, cut to size.
    static DuValue FromInteger(const dbginfo::PaType* type, std::uint64_t size, std::uint64_t value);
    // The bytes as a little-endian integer, sign-extended from the top byte when `isSigned`.
    std::int64_t AsInteger(bool isSigned) const;
};
