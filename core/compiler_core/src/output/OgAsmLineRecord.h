#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One assembler line on its way to the object module: the line's text, whether it came from
// the user's inline assembler or from the compiler, and what the assembler made of it.
//
// The items are what the built-in assembler hands back for the line when it generates: the
// line's object records (the bytes the object writer copies into the segment part, a record
// tag before each run of code bytes or linker expression) with their byte count (the bytes the
// line places in memory), and its list-file text.
struct OgAsmLineItem {
    std::uint32_t byteCount = 0;
    std::vector<std::uint8_t> bytes;
    std::string text;
};

class OgAsmLineRecord {
public:
    OgAsmLineRecord() = default;
    OgAsmLineRecord(bool userLine, std::string text) : userFlag_(userLine ? 1 : 0), text_(std::move(text)) {}

    std::uint8_t UserFlag() const { return userFlag_; }  // nonzero: a line of the user's inline assembler
    bool IsUserLine() const { return userFlag_ != 0; }
    const std::string& Text() const { return text_; }
    const std::vector<OgAsmLineItem>& Items() const { return items_; }

    // Drops an item with no bytes to place and no text; a text that starts with the control
    // byte 2 (the assembler's mark of a list line) is kept without it.
    void Append(std::uint32_t byteCount, std::vector<std::uint8_t> bytes, std::string text);

    // For a writer that hands many lines over one after another through one record: Reuse makes
    // the record the next line's, without items, and AppendRecords adds one item of records
    // (as Append with no text does), both keeping the record's buffers for the line after.
    void Reuse(bool userLine, std::string_view text);
    void AppendRecords(std::uint32_t byteCount, const std::uint8_t* begin, const std::uint8_t* end);

private:
    std::uint8_t userFlag_ = 0;
    std::string text_;
    std::vector<OgAsmLineItem> items_;
    std::vector<std::uint8_t> spareBytes_;  // the bytes buffer of the item Reuse dropped
};
