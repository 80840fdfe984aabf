#pragma once
#include <ios>
#include <streambuf>

// A stream buffer that puts itself between a stream and the buffer the stream used before:
// every character written reaches overflow (there is no put area) and is passed on to that
// buffer. The constructor installs it in the stream and the destructor puts the old buffer
// back, keeping the stream's state flags, which replacing a buffer would otherwise reset.
// Buffers installed in one stream must be removed in the reverse order of installation.
class GeForwardingStreambuf : public std::streambuf {
public:
    explicit GeForwardingStreambuf(std::basic_ios<char>& stream);
    ~GeForwardingStreambuf() override;
    GeForwardingStreambuf(const GeForwardingStreambuf&) = delete;
    GeForwardingStreambuf& operator=(const GeForwardingStreambuf&) = delete;

    std::streambuf* Target() const { return target_; }

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;
    std::streambuf* setbuf(char_type* buffer, std::streamsize length) override;
    int sync() override;

private:
    std::streambuf* target_;
    std::basic_ios<char>& stream_;
};
