#pragma once
#include <string_view>
#include <vector>

#include "assembler/IoHooks.h"

namespace quilla {

// Hands out the physical lines of an input, read in large blocks: one call of the stream per
// block instead of one per line. A line may be of any length; a byte 0 is an ordinary byte of it.
class AsmLineReader {
public:
    explicit AsmLineReader(InputStream& stream) : stream_(stream) {}
    // The next line without its line break, valid until the next call; false at the end of the
    // file. `broken` tells whether a line break ended the line (the last line of a file may
    // have none).
    bool Next(std::string_view& line, bool& broken);

private:
    static constexpr size_t kBlock = 64 * 1024;

    InputStream& stream_;
    std::vector<char> buffer_;
    size_t pos_ = 0;  // the unread bytes are [pos_, end_)
    size_t end_ = 0;
    bool atEnd_ = false;  // the file has no more bytes
};

}  // namespace quilla
