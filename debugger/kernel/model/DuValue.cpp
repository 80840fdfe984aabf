/*
 * Converts between 64-bit integers and value bytes, least significant byte first.
 */
#include "debugger/kernel/model/DuValue.h"

using namespace dbginfo;

DuValue DuValue::FromInteger(const PaType* type, std::uint64_t size, std::uint64_t value) {
    DuValue result;
    result.type = type;
    result.bytes.resize(size);
    // Bytes past the eighth are zero, even for a negative number.
    for (std::uint64_t i = 0; i < size; ++i) result.bytes[i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    return result;
}

std::int64_t DuValue::AsInteger(bool isSigned) const {
    std::uint64_t value = 0;
    const std::size_t count = bytes.size() < 8 ? bytes.size() : 8;
    for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    // The single byte 0xFE becomes -2; eight bytes are left out because a shift by 64 is
    // undefined.
    if (isSigned && count > 0 && count < 8 && (bytes[count - 1] & 0x80)) value |= ~std::uint64_t(0) << (8 * count);
    return static_cast<std::int64_t>(value);
}
