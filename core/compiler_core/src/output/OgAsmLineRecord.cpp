/*
 * Collects the assembler's results for a line as items, and recycles one byte buffer between lines
 * to spare allocations.
 */
#include "core/compiler_core/src/output/OgAsmLineRecord.h"

void OgAsmLineRecord::Append(std::uint32_t byteCount, std::vector<std::uint8_t> bytes, std::string text) {
    if (byteCount == 0 && text.empty() && bytes.empty()) return;
    // The mark goes after the emptiness test, so a text of the mark alone still leaves an item,
    // with empty text.
    if (!text.empty() && text[0] == '\x02') text.erase(0, 1);
    items_.push_back({byteCount, std::move(bytes), std::move(text)});
}

void OgAsmLineRecord::Reuse(bool userLine, std::string_view text) {
    userFlag_ = userLine ? 1 : 0;
    text_.assign(text);
    // Only the first item's buffer is saved, and only when it is larger than the spare one.
    if (!items_.empty() && items_.front().bytes.capacity() > spareBytes_.capacity())
        spareBytes_ = std::move(items_.front().bytes);
    items_.clear();
}

void OgAsmLineRecord::AppendRecords(std::uint32_t byteCount, const std::uint8_t* begin, const std::uint8_t* end) {
    if (byteCount == 0 && begin == end) return;
    spareBytes_.assign(begin, end);
    items_.push_back({byteCount, std::move(spareBytes_), std::string()});
    // A moved-from vector has unspecified contents; this makes it empty again.
    spareBytes_.clear();
}
