#pragma once
#include <cstdio>
#include <string_view>
#include <vector>

namespace quilla {

// Hands out the physical lines of an open file, read in large blocks: one library call per block
// instead of one per line. A line may be of any length; a byte 0 is an ordinary byte of it.
class AsmLineReader {
public:
    explicit AsmLineReader(FILE* stream) : stream_(stream) {}

    FILE* Stream() const { return stream_; }
    // The next line without its line break, valid until the next call; false at the end of the
    // file. `broken` tells whether a line break ended the line (the last line of a file may
    // have none).
    bool Next(std::string_view& line, bool& broken);

private:
    static constexpr size_t kBlock = 64 * 1024;

    FILE* stream_;
    std::vector<char> buffer_;
    size_t pos_ = 0;  // the unread bytes are [pos_, end_)
    size_t end_ = 0;
    bool atEnd_ = false;  // the file has no more bytes
};

}  // namespace quilla
