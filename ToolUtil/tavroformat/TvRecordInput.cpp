/*
 * Takes record fields from a source that only moves forward. The field functions ask Read for an
 * exact number of bytes and turn a false answer into TvFormatError, while lengths and counts given
 * by the file are first compared with Remaining. TvBufferInput is the source for bytes already in
 * memory.
 */
#include "ToolUtil/tavroformat/TvRecordInput.h"

#include <cstring>

#include "ToolUtil/tavroformat/TvFields.h"

bool TvBufferInput::Read(std::uint8_t* bytes, std::size_t count) {
    // at_ never passes the size, so this subtraction cannot wrap, whereas at_ + count could.
    if (count > bytes_.size() - at_) {
        // A failed read uses up the input: afterwards Remaining is 0 and Peek answers -1.
        at_ = bytes_.size();
        return false;
    }
    if (count) std::memcpy(bytes, bytes_.data() + at_, count);
    at_ += count;
    return true;
}

namespace TvRead {

namespace {

[[noreturn]] void Truncated() { throw TvFormatError("Record ends before its fields"); }

}  // namespace

std::uint8_t Byte(TvRecordInput& in) {
    std::uint8_t byte;
    if (!in.Read(&byte, 1)) Truncated();
    return byte;
}

std::uint16_t U16(TvRecordInput& in) {
    std::uint8_t b[2];
    if (!in.Read(b, 2)) Truncated();
    return TvGet16(b);
}

std::uint32_t U32(TvRecordInput& in) {
    std::uint8_t b[4];
    if (!in.Read(b, 4)) Truncated();
    return TvGet32(b);
}

std::uint64_t ULeb(TvRecordInput& in) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        const std::uint8_t byte = Byte(in);
        // The tenth byte has room for bit 63 only. A continuation bit here ends the loop and
        // throws as well.
        if (shift == 63 && (byte & 0x7E)) break;  // bits beyond the 64th
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
    throw TvFormatError("LEB128 number longer than 64 bits");
}

std::vector<std::uint8_t> Bytes(TvRecordInput& in, std::uint64_t count) {
    if (!TvLengthFits(count, in.Remaining()))
        throw TvFormatError("Record length " + std::to_string(count) + " beyond the end of the file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (!in.Read(bytes.data(), bytes.size())) Truncated();
    return bytes;
}

void Skip(TvRecordInput& in, std::uint64_t count) {
    if (!TvLengthFits(count, in.Remaining()))
        throw TvFormatError("Record length " + std::to_string(count) + " beyond the end of the file");
    std::uint8_t scratch[256];
    // The interface has no seek, so skipped bytes are read and discarded: 600 go as 256, 256 and
    // 88.
    while (count) {
        const std::size_t step = count < sizeof scratch ? static_cast<std::size_t>(count) : sizeof scratch;
        if (!in.Read(scratch, step)) Truncated();
        count -= step;
    }
}

void CheckCount(TvRecordInput& in, std::uint64_t count, std::uint64_t itemSize, const char* what) {
    // With 39 bytes left, 9 items of 4 bytes pass and 10 are refused.
    if (!TvItemsFit(count, itemSize, in.Remaining()))
        throw TvFormatError(std::string(what) + " count " + std::to_string(count) + " beyond the end of the file");
}

}  // namespace TvRead
