/*
 * Appends encoded fields to the end of a caller's buffer. Fixed-width numbers, length prefixes and
 * years pass through TvCheckLimit, and when GeAssert returns after a failed check, the refused
 * field appends nothing. Larger fields are built from the smaller ones, so a limit that could stop
 * one halfway is tested before its first byte goes out. LEB128 numbers have no limit of their own.
 */
#include "ToolUtil/tavroformat/TvPut.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

bool TvCheckLimit(std::uint64_t value, std::uint64_t limit) {
    if (value <= limit)
        return true;
    GeAssert(false, "Object format limit exceeded (value %lu > %lu)",
             static_cast<unsigned long>(value), static_cast<unsigned long>(limit));
    return false;
}

void TvPutByte(std::uint32_t value, TvBuffer& buffer) {
    if (TvCheckLimit(value, 0xFF))
        buffer.push_back(static_cast<std::uint8_t>(value));
}

void TvPut16(std::uint32_t value, TvBuffer& buffer) {
    if (!TvCheckLimit(value, 0xFFFF))
        return;
    buffer.push_back(static_cast<std::uint8_t>(value >> 8));
    buffer.push_back(static_cast<std::uint8_t>(value));
}

void TvPut32(std::uint32_t value, TvBuffer& buffer) {
    // Each half fits 16 bits, so no value is refused: 0x12345678 becomes 12 34 56 78.
    TvPut16(value >> 16, buffer);
    TvPut16(value & 0xFFFF, buffer);
}

void TvPutULeb(std::uint64_t value, TvBuffer& buffer) {
    // The test comes last so that 0 still yields one byte. 300 becomes AC 02: the low seven bits
    // 2C with the continuation bit, then 2.
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        buffer.push_back(byte);
    } while (value != 0);
}

void TvPutSLeb(std::int64_t value, TvBuffer& buffer) {
    for (;;) {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;  // arithmetic shift: the sign is kept
        const bool signBit = (byte & 0x40) != 0;
        // Stops only once the bits left merely repeat bit 6 of this byte, which a decoder extends
        // as the sign. 64 therefore takes C0 00, as 40 alone would read back as -64, while -1
        // takes the single byte 7F.
        if ((value == 0 && !signBit) || (value == -1 && signBit)) {
            buffer.push_back(byte);
            return;
        }
        buffer.push_back(byte | 0x80);
    }
}

// With the flag clear, a value above 0xFFFF is refused and nothing is appended.
void TvPutNumber(std::uint32_t value, std::uint8_t lebFlag, TvBuffer& buffer) {
    if (lebFlag != 0)
        TvPutULeb(value, buffer);
    else
        TvPut16(value, buffer);
}

void TvPutNumber32(std::uint32_t value, std::uint8_t lebFlag, TvBuffer& buffer) {
    if (lebFlag != 0)
        TvPutULeb(value, buffer);
    else
        TvPut32(value, buffer);
}

namespace {

void PutChars(std::string_view text, TvBuffer& buffer) {
    buffer.insert(buffer.end(), text.begin(), text.end());
}

// Local time of a calendar time; all fields zero when it cannot be converted.
std::tm LocalTime(std::time_t time) {
    std::tm fields{};
    if (localtime_r(&time, &fields) == nullptr)
        fields = std::tm{};
    return fields;
}

// tm_mon counts from 0, hence the added 1; tm_year counts from 1900, so 2024 is written as 124.
void PutDateFields(const std::tm& fields, TvBuffer& buffer) {
    TvPutByte(static_cast<std::uint32_t>(fields.tm_mday), buffer);
    TvPutByte(static_cast<std::uint32_t>(fields.tm_mon + 1), buffer);
    TvPutByte(static_cast<std::uint32_t>(fields.tm_year), buffer);
}

}  // namespace

void TvPutString8(std::string_view text, TvBuffer& buffer) {
    // Checked ahead of the prefix, because otherwise TvPutByte would refuse the length and the
    // characters would still follow without it.
    if (!TvCheckLimit(text.size(), 0xFF))
        return;
    TvPutByte(static_cast<std::uint32_t>(text.size()), buffer);
    PutChars(text, buffer);
}

void TvPutString16(std::string_view text, TvBuffer& buffer) {
    if (!TvCheckLimit(text.size(), 0xFFFF))
        return;
    TvPut16(static_cast<std::uint32_t>(text.size()), buffer);
    PutChars(text, buffer);
}

void TvPutString32(std::string_view text, TvBuffer& buffer) {
    if (!TvCheckLimit(text.size(), 0xFFFFFFFFu))
        return;
    TvPut32(static_cast<std::uint32_t>(text.size()), buffer);
    PutChars(text, buffer);
}

void TvPutStringLeb(std::string_view text, TvBuffer& buffer) {
    TvPutULeb(text.size(), buffer);
    PutChars(text, buffer);
}

void TvPutDate(std::time_t time, TvBuffer& buffer) {
    const std::tm fields = LocalTime(time);
    // A year before 1900 is negative and turns into a huge unsigned number, so it is refused just
    // like one after 2155. Testing it first keeps a lone day and month out of the buffer.
    if (TvCheckLimit(static_cast<std::uint32_t>(fields.tm_year), 0xFF))
        PutDateFields(fields, buffer);
}

void TvPutDateTime(std::time_t time, TvBuffer& buffer) {
    const std::tm fields = LocalTime(time);
    if (!TvCheckLimit(static_cast<std::uint32_t>(fields.tm_year), 0xFF))
        return;
    TvPutByte(static_cast<std::uint32_t>(fields.tm_sec), buffer);
    TvPutByte(static_cast<std::uint32_t>(fields.tm_min), buffer);
    TvPutByte(static_cast<std::uint32_t>(fields.tm_hour), buffer);
    PutDateFields(fields, buffer);
}

void TvPutBits(const std::vector<std::uint8_t>& flags, TvBuffer& buffer) {
    std::uint8_t accumulator = 0;
    std::size_t counted = 0;
    for (std::uint8_t flag : flags) {
        // Any nonzero flag counts as one set bit.
        accumulator = static_cast<std::uint8_t>((accumulator << 1) | (flag != 0 ? 1 : 0));
        if (++counted % 8 == 0) {
            buffer.push_back(accumulator);
            accumulator = 0;
        }
    }
    // Moves the leftover flags up to the high bits: 1, 0, 1 gathers as 5 and is written as A0.
    if (counted % 8 != 0)
        buffer.push_back(static_cast<std::uint8_t>(accumulator << (8 - counted % 8)));
}

void TvPutBitVector(const std::vector<std::uint8_t>& flags, TvBuffer& buffer) {
    // Rounds up, so 9 flags take 2 bytes; the byte-sized length allows at most 2040 flags.
    const std::uint64_t packed = (flags.size() + 7) / 8;
    if (!TvCheckLimit(packed, 0xFF))
        return;
    TvPutByte(static_cast<std::uint32_t>(packed), buffer);
    TvPutBits(flags, buffer);
}

void TvPutBitVectorLeb(const std::vector<std::uint8_t>& flags, TvBuffer& buffer) {
    TvPutULeb((flags.size() + 7) / 8, buffer);
    TvPutBits(flags, buffer);
}

void TvPutRegisterLocation(std::uint32_t kindAndNumber, std::uint32_t second, TvBuffer& buffer) {
    // The kind is a signed 3-bit field: a negative kind fails the byte limit.
    std::int32_t kind = static_cast<std::int32_t>(kindAndNumber & 7);
    if (kind > 3)
        kind -= 8;
    // Low bits 4 to 7 have become -4 to -1, which are far above 3 once unsigned. A word of 42
    // passes with kind 2 and number 5.
    if (!TvCheckLimit(static_cast<std::uint32_t>(kind), 3))
        return;
    TvPutByte(static_cast<std::uint32_t>(kind), buffer);
    TvPutULeb(kindAndNumber >> 3, buffer);
    TvPutULeb(second, buffer);
}

void TvPutKindByte(std::int32_t memoryType, TvBuffer& buffer) {
    // KindCode answers -1 for an unknown type, which as an unsigned number fails the byte limit,
    // so no code byte is written.
    TvPutByte(static_cast<std::uint32_t>(OgSegmentConstants::KindCode(memoryType)), buffer);
}

void TvPutSourceRange(const DiSourcePosition& start, const DiSourcePosition& end, TvBuffer& buffer) {
    TvPutULeb(start.Entry(), buffer);
    TvPutULeb(start.Column(), buffer);
    // An end entry below the start's wraps in 32 bits: a distance of -1 is written as 0xFFFFFFFF,
    // in five bytes.
    TvPutULeb(static_cast<std::uint32_t>(end.Entry() - start.Entry()), buffer);
    TvPutULeb(end.Column(), buffer);
}
