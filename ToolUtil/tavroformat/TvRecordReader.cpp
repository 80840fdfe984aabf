/*
 * Holds the reads that check a whole run of bytes before at_ moves, so a refused length leaves the
 * position unchanged and the error reports it.
 */
#include "ToolUtil/tavroformat/TvRecordReader.h"

std::uint32_t TvRecordReader::Num(bool leb) {
    if (!leb) return U16();
    // Kept because ULeb moves at_ past the number, and the error should point to its first byte.
    const std::size_t at = at_;
    const std::uint64_t value = ULeb();
    if (value > 0xFFFFFFFFu) throw TvFormatError("an index number does not fit in 32 bits", at);
    return static_cast<std::uint32_t>(value);
}

std::vector<std::uint8_t> TvRecordReader::Bytes(std::uint64_t count, const char* what) {
    Take(count, what);
    std::vector<std::uint8_t> bytes(data_ + at_, data_ + at_ + count);
    at_ += static_cast<std::size_t>(count);
    return bytes;
}

void TvRecordReader::Skip(std::uint64_t count, const char* what) {
    Take(count, what);
    at_ += static_cast<std::size_t>(count);
}

std::string TvRecordReader::Text(std::uint64_t length, const char* what) {
    Take(length, what);
    std::string text(reinterpret_cast<const char*>(data_ + at_), static_cast<std::size_t>(length));
    at_ += static_cast<std::size_t>(length);
    return text;
}
