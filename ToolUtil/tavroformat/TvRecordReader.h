#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvFields.h"
#include "ToolUtil/tavroformat/TvFormatError.h"

// Reads the fields of object-format records from bytes in memory: tags, 16- and 32-bit numbers
// (most significant byte first), LEB128 numbers, index numbers, counted strings and byte runs,
// lengths and counts. Every length and count that a file gives is checked here, against the
// bytes that remain, before anything is allocated, copied or skipped by it; a read past the end
// throws TvFormatError with the offset where it was tried. The readers of the linker, the
// librarian and the debugger take their fields from it and keep only what they make of them.
//
// Offsets are positions in the whole buffer, so that a reader of one record body still reports
// where in the file a fault lies. The texts name what was being read: "<what> runs past the end
// of <scope>" for a count, "<what> is longer than the bytes that remain" for a run of bytes whose
// length the file gave, and the reader's own text for a field cut short.
class TvRecordReader {
public:
    // Reads data[at, end). `scope` names what the bytes are ("the module"); `truncated` is the
    // text for a field cut short.
    TvRecordReader(const std::uint8_t* data, std::size_t at, std::size_t end, const char* scope = "the module",
                   const char* truncated = "a record runs past the end of the module")
        : data_(data), at_(at), end_(end), scope_(scope), truncated_(truncated) {}
    explicit TvRecordReader(const std::vector<std::uint8_t>& bytes, std::size_t at = 0)
        : TvRecordReader(bytes.data(), at, bytes.size()) {}
    TvRecordReader(const std::vector<std::uint8_t>& bytes, const char* scope, const char* truncated)
        : TvRecordReader(bytes.data(), 0, bytes.size(), scope, truncated) {}

    std::size_t Position() const { return at_; }
    std::size_t End() const { return end_; }
    std::size_t Remaining() const { return end_ - at_; }
    bool AtEnd() const { return at_ >= end_; }
    // The buffer read from, for a check value over bytes already read.
    const std::uint8_t* Data() const { return data_; }

    // Throws unless `count` bytes remain.
    void Need(std::uint64_t count, const char* what) const {
        if (!TvLengthFits(count, Remaining())) Fail(std::string(what) + " runs past the end of " + scope_);
    }
    // Throws unless `count` items of at least `itemSize` bytes each can remain.
    void NeedItems(std::uint64_t count, std::uint64_t itemSize, const char* what) const {
        if (!TvItemsFit(count, itemSize, Remaining())) Fail(std::string(what) + " runs past the end of " + scope_);
    }

    std::uint8_t Byte() {
        Field(1);
        return data_[at_++];
    }
    std::uint16_t U16() {
        Field(2);
        const std::uint16_t value = TvGet16(data_ + at_);
        at_ += 2;
        return value;
    }
    std::uint32_t U32() {
        Field(4);
        const std::uint32_t value = TvGet32(data_ + at_);
        at_ += 4;
        return value;
    }
    // LEB128 numbers; bits beyond the 64th are dropped, so a long run of continuation bytes from
    // a damaged file never shifts past the width of the result.
    std::uint64_t ULeb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = Byte();
            if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    std::int64_t SLeb() {
        std::uint64_t value = 0;
        unsigned shift = 0;
        std::uint8_t byte = 0;
        do {
            byte = Byte();
            if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            shift += 7;
        } while (byte & 0x80);
        if (shift < 64 && (byte & 0x40)) value |= ~std::uint64_t{0} << shift;
        return static_cast<std::int64_t>(value);
    }
    // An index number: ULEB128 in a module of format version 10 (`leb`), else two bytes. One
    // that does not fit 32 bits is malformed.
    std::uint32_t Num(bool leb);

    // `count` bytes whose length the file gave: copied, skipped, or taken as text.
    std::vector<std::uint8_t> Bytes(std::uint64_t count, const char* what);
    void Skip(std::uint64_t count, const char* what);
    std::string Text(std::uint64_t length, const char* what);
    // Counted strings: the length in a byte, two bytes, four bytes or a ULEB128 number.
    std::string S8(const char* what) { return Text(Byte(), what); }
    std::string S16(const char* what) { return Text(U16(), what); }
    std::string S32(const char* what) { return Text(U32(), what); }
    std::string SLebText(const char* what) { return Text(ULeb(), what); }

private:
    void Field(std::size_t count) const {
        if (!TvLengthFits(count, Remaining())) Fail(truncated_);
    }
    void Take(std::uint64_t count, const char* what) const {
        if (!TvLengthFits(count, Remaining())) Fail(std::string(what) + " is longer than the bytes that remain");
    }
    [[noreturn]] void Fail(const std::string& what) const { throw TvFormatError(what, at_); }

    const std::uint8_t* data_;
    std::size_t at_;
    std::size_t end_;
    const char* scope_;
    const char* truncated_;
};
