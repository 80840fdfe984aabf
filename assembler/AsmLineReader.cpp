#include "assembler/AsmLineReader.h"

#include <cstring>

namespace quilla {

bool AsmLineReader::Next(std::string_view& line, bool& broken) {
    size_t searched = pos_;  // the bytes before it hold no line break
    for (;;) {
        const void* found = searched < end_ ? std::memchr(buffer_.data() + searched, '\n', end_ - searched) : nullptr;
        if (found) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
            line = std::string_view(buffer_.data() + pos_, at - pos_);
            pos_ = at + 1;
            broken = true;
            return true;
        }
        if (atEnd_) {
            if (pos_ == end_) return false;
            line = std::string_view(buffer_.data() + pos_, end_ - pos_);
            pos_ = end_;
            broken = false;
            return true;
        }
        // Keep the start of the line, move it to the front and read the next block behind it.
        if (pos_ < end_) std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        searched = end_;
        pos_ = 0;
        if (buffer_.size() < end_ + kBlock) buffer_.resize(end_ + kBlock);
        const size_t got = stream_.Read(buffer_.data() + end_, kBlock);
        if (got < kBlock) atEnd_ = true;  // the end of the file, or a read error: no more lines
        end_ += got;
    }
}

}  // namespace quilla
