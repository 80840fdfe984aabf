#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

// A malformed object-format file: a length or count beyond the bytes that remain, a record cut
// short, or records in an impossible order. Every reader of the format throws it (the record
// reader for what it checks itself, the readers of particular records for what they find), so
// that a caller refuses the file the same way whichever reader found the fault. The offset is
// where in the input the fault was found, for the readers that report it.
class TvFormatError : public std::runtime_error {
public:
    explicit TvFormatError(const std::string& what, std::size_t offset = 0) : std::runtime_error(what), offset_(offset) {}
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};
