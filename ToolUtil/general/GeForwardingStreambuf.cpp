/*
 * Slips a buffer between a stream and its previous buffer and hands characters, reads and syncs on
 * to that one; without a target, reads and writes report end of file.
 */
#include "ToolUtil/general/GeForwardingStreambuf.h"

namespace {

std::streambuf* SwapBuffer(std::basic_ios<char>& stream, std::streambuf* buffer) {
    const std::ios_base::iostate state = stream.rdstate();
    std::streambuf* old = stream.rdbuf(buffer);
    stream.clear(state);
    return old;
}

}  // namespace

GeForwardingStreambuf::GeForwardingStreambuf(std::basic_ios<char>& stream)
    : target_(stream.rdbuf()), stream_(stream) {
    // The initializer list has already read the old buffer; read after the swap, the target would
    // be this object and forwarding would never end.
    SwapBuffer(stream_, this);
}

GeForwardingStreambuf::~GeForwardingStreambuf() { SwapBuffer(stream_, target_); }

GeForwardingStreambuf::int_type GeForwardingStreambuf::overflow(int_type c) {
    // End of file carries no character to write, so success is reported.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!target_) return traits_type::eof();
    return target_->sputc(traits_type::to_char_type(c));
}

GeForwardingStreambuf::int_type GeForwardingStreambuf::underflow() {
    return target_ ? target_->sgetc() : traits_type::eof();
}

std::streambuf* GeForwardingStreambuf::setbuf(char_type* buffer, std::streamsize length) {
    if (target_) target_->pubsetbuf(buffer, length);
    return this;
}

int GeForwardingStreambuf::sync() { return target_ ? target_->pubsync() : 0; }
