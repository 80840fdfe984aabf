/*
 * Reads the parameter block that statement programs share, derives the fixed advance used by one
 * of their opcodes, and compares blocks by value. Parse returns a block that the caller must take
 * over, as the reading context does by putting it into a counted handle.
 */
#include "debugger/kernel/tavrostatements/OgTavroStatementInfoCommon.h"

#include <memory>
#include <tuple>

#include "debugger/kernel/tavro/TvPayload.h"
#include "debugger/kernel/tavro/TvInternalError.h"

// The id must already be consumed. The block stays in a unique_ptr until the end, so an exception
// on the way frees it.
OgTavroStatementInfoCommon* OgTavroStatementInfoCommon::Parse(TvRecordReader& cursor) {
    auto block = std::make_unique<OgTavroStatementInfoCommon>();
    block->version = cursor.Byte();
    if (block->version != 1) TvFatal("Cannot read statement info in format version other than 1");
    block->codeFactor = static_cast<std::uint16_t>(cursor.ULeb());
    block->lineBase = static_cast<std::int16_t>(cursor.SLeb());
    block->lineRange = static_cast<std::uint16_t>(cursor.ULeb());
    block->startColumnBase = static_cast<std::int16_t>(cursor.SLeb());
    block->startColumnRange = static_cast<std::uint16_t>(cursor.ULeb());
    block->endColumnBase = static_cast<std::int16_t>(cursor.SLeb());
    block->endColumnRange = static_cast<std::uint16_t>(cursor.ULeb());
    // Special opcodes divide by the three ranges.
    if (!block->lineRange || !block->startColumnRange || !block->endColumnRange) {
        throw TvFormatError("Statement information COMMON block with an empty range");
    }
    block->opcodeBase = cursor.Byte();
    // The opcode base also says how many length bytes follow, 14 for a base of 14.
    block->standardLengths = cursor.Bytes(block->opcodeBase, "the standard opcode lengths");
    return block.release();
}

// With the defaults this is 65535 - 14 * 256 = 61951, divided by 5, 17 and 41 with truncation:
// 12390, 728, 17.
std::uint32_t OgTavroStatementInfoCommon::DefaultMaxAdvance() {
    const OgTavroStatementInfoCommon defaults;
    return ((0xFFFFu - defaults.opcodeBase * 256u) / defaults.lineRange) / defaults.startColumnRange /
           defaults.endColumnRange;
}

namespace {
// Both comparisons go through this list, so equality and order agree; a new parameter has to be
// added here to count in either. The tuple holds references into the block.
auto Fields(const OgTavroStatementInfoCommon& c) {
    return std::tie(c.version, c.codeFactor, c.lineBase, c.lineRange, c.startColumnBase, c.startColumnRange,
                    c.endColumnBase, c.endColumnRange, c.opcodeBase, c.standardLengths);
}
}  // namespace

bool OgTavroStatementInfoCommon::operator==(const OgTavroStatementInfoCommon& other) const {
    return Fields(*this) == Fields(other);
}

bool OgTavroStatementInfoCommon::operator<(const OgTavroStatementInfoCommon& other) const {
    return Fields(*this) < Fields(other);
}
