/*
 * Copies a held text out piece by piece from an advancing position, and ends an in-memory output
 * by passing its text to the matching callback.
 */
#include "assembler/MemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace quilla {

size_t TextInput::Read(char* data, size_t size) {
    const size_t n = std::min(size, text_.size() - pos_);
    std::memcpy(data, text_.data() + pos_, n);
    pos_ += n;
    return n;
}

bool TextOutput::Finish(OutputEnd end, std::string&) {
    if (end == OutputEnd::Keep && keep_) keep_(std::move(text_));
    if (end == OutputEnd::DropAndRemoveOld && removeOld_) removeOld_();
    text_.clear();
    return true;
}

}  // namespace quilla
