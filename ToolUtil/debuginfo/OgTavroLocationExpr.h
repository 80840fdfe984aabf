#pragma once
#include <cstdint>
#include <ostream>

// Diagnostic listing of the object format's location byte code (big-endian operands, the
// format's memory-type bytes and frame operation), one operation per line with its offset.
class OgTavroLocationExpr {
public:
    // An operation the format does not have is the internal error "OgTavroLocationExpr::Dump -
    // Unknown operation: <opcode>" and ends the listing; so does an operand cut off by the end.
    static void Dump(const std::uint8_t* begin, const std::uint8_t* end, std::ostream& out);
};
