#pragma once
#include <stdexcept>

// A malformed object-format file: a length or count beyond the bytes that remain, a record cut
// short, or records in an impossible order. The record readers of the kernel's object-format
// model and of its names and types share it, so that the file loader refuses the file the same
// way whichever reader found the fault.
class TvFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
