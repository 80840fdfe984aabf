#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvFormatError.h"

// Bytes of an object file read from a stream, as the debugger's readers of the old variable
// information take them: the stream form of TvRecordReader, for input that is not all in
// memory. The debug-information model's file reader implements it over its input stream;
// TvBufferInput serves stored record groups and tests. Remaining bounds every length that a
// record gives, so a length field can never make a reader allocate or skip beyond the file.
class TvRecordInput {
public:
    virtual ~TvRecordInput() = default;
    // Exactly `count` bytes; false (with unspecified contents) when the input ends first.
    virtual bool Read(std::uint8_t* bytes, std::size_t count) = 0;
    // The next byte without taking it; -1 at the end.
    virtual int Peek() = 0;
    virtual std::uint64_t Remaining() const = 0;
};

class TvBufferInput : public TvRecordInput {
public:
    explicit TvBufferInput(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool Read(std::uint8_t* bytes, std::size_t count) override;
    int Peek() override { return at_ < bytes_.size() ? bytes_[at_] : -1; }
    std::uint64_t Remaining() const override { return bytes_.size() - at_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Reads of the fields of records; each throws TvFormatError when the input ends first.
namespace TvRead {
std::uint8_t Byte(TvRecordInput& in);
std::uint16_t U16(TvRecordInput& in);  // big-endian
std::uint32_t U32(TvRecordInput& in);  // big-endian
// Unsigned LEB128 of up to 64 bits; a longer number is malformed.
std::uint64_t ULeb(TvRecordInput& in);
// `count` bytes, checked against what remains before anything is allocated.
std::vector<std::uint8_t> Bytes(TvRecordInput& in, std::uint64_t count);
void Skip(TvRecordInput& in, std::uint64_t count);
// A count of items of at least `itemSize` bytes each, checked against what remains.
void CheckCount(TvRecordInput& in, std::uint64_t count, std::uint64_t itemSize, const char* what);
}  // namespace TvRead
