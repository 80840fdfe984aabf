#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// A big-endian binary encoding of numbers and strings, in which option descriptors and options
// store their binary blocks. Numbers are written most significant byte first; a string is a
// 32-bit length and then its bytes, without terminator. Derived streams supply PutByte and
// GetByte; errors (the end of the data, a closed file, reading a stream opened for writing)
// are thrown as CGuStreamError and pass through every operation unchanged.
class CGuStreamError : public std::runtime_error {
public:
    enum Kind { kEndOfFile, kReadOnly, kWriteOnly, kBadLength, kFileError };
    CGuStreamError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class CGuByteStream {
public:
    virtual ~CGuByteStream() = default;

    void WriteUInt32(uint32_t value);
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteULong(uint32_t value) { WriteUInt32(value); }
    void WriteLong(int32_t value) { WriteInt32(value); }
    void WriteInt16(int16_t value) { WriteUInt16(static_cast<uint16_t>(value)); }
    void WriteUInt16(uint16_t value);
    void WriteChar(char value) { PutByte(static_cast<uint8_t>(value)); }
    void WriteUChar(uint8_t value) { PutByte(value); }
    void WriteUString(const char* text) { WriteString(text); }
    void WriteString(const char* text);

    // A string as a new NUL-terminated array. A length that is negative, or larger than the
    // bytes the stream has left, is refused before anything is allocated.
    std::unique_ptr<char[]> ReadString();
    std::unique_ptr<char[]> ReadUString() { return ReadString(); }
    char ReadChar() { return static_cast<char>(GetByte()); }
    uint8_t ReadUChar() { return GetByte(); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16();
    int32_t ReadLong() { return ReadInt32(); }
    uint32_t ReadULong() { return ReadUInt32(); }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32();

    // The chaining forms.
    CGuByteStream& operator<<(uint32_t value) { WriteUInt32(value); return *this; }
    CGuByteStream& operator<<(int32_t value) { WriteInt32(value); return *this; }
    CGuByteStream& operator<<(int16_t value) { WriteInt16(value); return *this; }
    CGuByteStream& operator<<(uint16_t value) { WriteUInt16(value); return *this; }
    CGuByteStream& operator<<(char value) { WriteChar(value); return *this; }
    CGuByteStream& operator<<(uint8_t value) { WriteUChar(value); return *this; }
    CGuByteStream& operator<<(const char* text) { WriteString(text); return *this; }
    CGuByteStream& operator<<(const std::string& text) { WriteString(text.c_str()); return *this; }
    CGuByteStream& operator>>(uint32_t& value) { value = ReadUInt32(); return *this; }
    CGuByteStream& operator>>(int32_t& value) { value = ReadInt32(); return *this; }
    CGuByteStream& operator>>(uint16_t& value) { value = ReadUInt16(); return *this; }
    CGuByteStream& operator>>(int16_t& value) { value = ReadInt16(); return *this; }
    CGuByteStream& operator>>(uint8_t& value) { value = ReadUChar(); return *this; }
    CGuByteStream& operator>>(char& value) { value = ReadChar(); return *this; }
    CGuByteStream& operator>>(std::string& text);

    virtual void PutByte(uint8_t byte) = 0;
    virtual uint8_t GetByte() = 0;

protected:
    // How many bytes are left to read, when the stream knows; a string length is checked
    // against it.
    virtual std::optional<uint64_t> BytesLeft() const { return std::nullopt; }
};

// A string read from a stream.
std::string ReadCString(CGuByteStream& stream);

// A byte stream in memory (the binary blocks of settings and tests).
class CGuMemoryStream : public CGuByteStream {
public:
    CGuMemoryStream() = default;
    explicit CGuMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    void PutByte(uint8_t byte) override { bytes_ += static_cast<char>(byte); }
    uint8_t GetByte() override;
    const std::string& Bytes() const { return bytes_; }

protected:
    std::optional<uint64_t> BytesLeft() const override { return bytes_.size() - read_; }

private:
    std::string bytes_;
    size_t read_ = 0;
};
