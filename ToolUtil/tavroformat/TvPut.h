#pragma once
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "ToolUtil/general/DiSourcePosition.h"

// The primitive field encodings of Tavro records. Every writer of the object format appends its
// fields to an in-memory record buffer through these functions, so that the width of each field
// is enforced in one place: a value that does not fit is an internal error, never a truncated
// byte. Nothing here reads or rewrites bytes already in a buffer.

using TvBuffer = std::vector<std::uint8_t>;

// Reports "Object format limit exceeded (value %lu > %lu)" when value > limit. Answers whether the
// value fits, for callers whose internal-error handler returns.
bool TvCheckLimit(std::uint64_t value, std::uint64_t limit);

void TvPutByte(std::uint32_t value, TvBuffer& buffer);
void TvPut16(std::uint32_t value, TvBuffer& buffer);  // most significant byte first
void TvPut32(std::uint32_t value, TvBuffer& buffer);  // most significant byte first
void TvPutULeb(std::uint64_t value, TvBuffer& buffer);
void TvPutSLeb(std::int64_t value, TvBuffer& buffer);
// An index number: unsigned LEB128 when the module writes format version 10, else 16 bits.
void TvPutNumber(std::uint32_t value, std::uint8_t lebFlag, TvBuffer& buffer);
// The same with a 32-bit form when the flag is clear.
void TvPutNumber32(std::uint32_t value, std::uint8_t lebFlag, TvBuffer& buffer);

void TvPutString8(std::string_view text, TvBuffer& buffer);
void TvPutString16(std::string_view text, TvBuffer& buffer);
void TvPutString32(std::string_view text, TvBuffer& buffer);
void TvPutStringLeb(std::string_view text, TvBuffer& buffer);

// Day of month, month (1-12) and years since 1900 of the local time; seconds, minutes and hours
// first in the date-and-time form. A time that cannot be converted writes all fields as zero.
void TvPutDate(std::time_t time, TvBuffer& buffer);
void TvPutDateTime(std::time_t time, TvBuffer& buffer);

// Flags packed eight to a byte, the first flag in bit 7, the last byte padded with zero bits.
void TvPutBits(const std::vector<std::uint8_t>& flags, TvBuffer& buffer);
// The packed length as a byte, then the packed flags.
void TvPutBitVector(const std::vector<std::uint8_t>& flags, TvBuffer& buffer);
// The packed length as ULEB128, then the packed flags.
void TvPutBitVectorLeb(const std::vector<std::uint8_t>& flags, TvBuffer& buffer);

// A resource location: a word whose low 3 bits are a signed kind and whose upper 29 bits are a
// number, followed by a second number. Written as the kind byte (0-3) and two LEB128 numbers.
void TvPutRegisterLocation(std::uint32_t kindAndNumber, std::uint32_t second, TvBuffer& buffer);

// The object format's code byte of a segment memory type (0-16).
void TvPutKindByte(std::int32_t memoryType, TvBuffer& buffer);

// A source range: the start's entry and column word, the entry distance to the end, and the end's
// column word, as four LEB128 numbers.
void TvPutSourceRange(const DiSourcePosition& start, const DiSourcePosition& end, TvBuffer& buffer);
