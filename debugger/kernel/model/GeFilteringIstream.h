#pragma once
#include <istream>
#include <streambuf>

// An input stream buffer that passes every byte of another stream buffer through a filter
// object (a callable taking the source buffer and answering the byte it took with sbumpc), one
// byte at a time and exactly once per byte. It keeps the last byte in a one-character buffer
// and offers no put-back. Seeking is forwarded to the source, corrected for a byte that was
// peeked but not consumed, and empties the buffer.
template <class Filter>
class GeFilteringInputStreambuf : public std::streambuf {
public:
    explicit GeFilteringInputStreambuf(std::streambuf* source, Filter filter = Filter(), bool ownsSource = false)
        : source_(source), filter_(filter), ownsSource_(ownsSource) {}
    GeFilteringInputStreambuf(const GeFilteringInputStreambuf&) = delete;
    GeFilteringInputStreambuf& operator=(const GeFilteringInputStreambuf&) = delete;
    ~GeFilteringInputStreambuf() override {
        sync();
        if (ownsSource_) delete source_;
    }

    Filter& GetFilter() { return filter_; }

protected:
    int_type pbackfail(int_type) override { return traits_type::eof(); }

    std::streambuf* setbuf(char_type* data, std::streamsize size) override {
        return source_ ? source_->pubsetbuf(data, size) : nullptr;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override {
        if (!source_) return pos_type(off_type(-1));
        // The source stands one byte ahead while a peeked byte waits in the buffer.
        const off_type pending = egptr() - gptr();
        if (direction == std::ios_base::cur) offset -= pending;
        setg(&buffer_, &buffer_ + 1, &buffer_ + 1);
        return source_->pubseekoff(offset, direction, mode);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
        if (!source_) return pos_type(off_type(-1));
        setg(&buffer_, &buffer_ + 1, &buffer_ + 1);
        return source_->pubseekpos(position, mode);
    }

    // Gives a peeked byte back to the source, so that the source's position is this stream's.
    int sync() override {
        if (!source_) return -1;
        if (gptr() && gptr() < egptr()) {
            if (traits_type::eq_int_type(source_->sputbackc(*gptr()), traits_type::eof())) return -1;
            setg(&buffer_, &buffer_ + 1, &buffer_ + 1);
        }
        return source_->pubsync() == -1 ? -1 : 0;
    }

    int_type underflow() override {
        if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!source_ || traits_type::eq_int_type(source_->sgetc(), traits_type::eof())) return traits_type::eof();
        const int_type byte = filter_(*source_);
        if (traits_type::eq_int_type(byte, traits_type::eof())) return byte;
        buffer_ = traits_type::to_char_type(byte);
        setg(&buffer_, &buffer_, &buffer_ + 1);
        return byte;
    }

private:
    std::streambuf* source_;
    Filter filter_;
    bool ownsSource_;
    char_type buffer_ = 0;
};

// An input stream over the stream buffer of an existing input stream, through a filter.
template <class Filter>
class GeFilteringIstream : public std::istream {
public:
    explicit GeFilteringIstream(std::istream& source, Filter filter = Filter())
        : std::istream(nullptr), buffer_(source.rdbuf(), filter) {
        rdbuf(&buffer_);
    }

    Filter& GetFilter() { return buffer_.GetFilter(); }

private:
    GeFilteringInputStreambuf<Filter> buffer_;
};
