/*
 * Encodes integers and length-prefixed strings on top of the virtual PutByte and GetByte, so files
 * and memory share one format. Nothing in the data marks a type, so values must be read back in
 * the order and widths in which they were written. An exception from GetByte passes through, with
 * the bytes before it already consumed.
 */
#include "ide/projectmanager/engine/options/CGuByteStream.h"

#include <cstring>

void CGuByteStream::WriteUInt32(uint32_t value)
{
    // 0x01020304 goes out as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        PutByte(static_cast<uint8_t>(value >> shift));
}

void CGuByteStream::WriteUInt16(uint16_t value)
{
    PutByte(static_cast<uint8_t>(value >> 8));
    PutByte(static_cast<uint8_t>(value));
}

void CGuByteStream::WriteString(const char* text)
{
    // A null pointer is written like an empty string: a zero length and no text.
    const size_t length = text ? std::strlen(text) : 0;
    WriteInt32(static_cast<int32_t>(length));
    for (size_t i = 0; i < length; ++i)
        PutByte(static_cast<uint8_t>(text[i]));
}

uint32_t CGuByteStream::ReadUInt32()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | GetByte();
    return value;
}

uint16_t CGuByteStream::ReadUInt16()
{
    // Read in its own statement, because the order of two GetByte calls within one expression is
    // not fixed.
    uint16_t high = GetByte();
    return static_cast<uint16_t>((high << 8) | GetByte());
}

std::unique_ptr<char[]> CGuByteStream::ReadString()
{
    const int32_t length = ReadInt32();
    if (length < 0)
        throw CGuStreamError(CGuStreamError::kBadLength, "negative string length in a byte stream");
    std::optional<uint64_t> left = BytesLeft();
    if (left && uint64_t(length) > *left)
        throw CGuStreamError(CGuStreamError::kBadLength, "string length beyond the end of a byte stream");
    // Without a known size the text grows as it is read, so a damaged length ends at the end
    // of the data instead of allocating its value.
    std::string text;
    if (left)
        text.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i)
        text += static_cast<char>(GetByte());
    auto array = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(array.get(), text.data(), text.size());
    array[text.size()] = '\0';
    return array;
}

CGuByteStream& CGuByteStream::operator>>(std::string& text)
{
    text = ReadCString(*this);
    return *this;
}

// The result ends at the first zero byte, though the stream advances by the whole stored length.
std::string ReadCString(CGuByteStream& stream) { return std::string(stream.ReadString().get()); }

uint8_t CGuMemoryStream::GetByte()
{
    if (read_ >= bytes_.size())
        throw CGuStreamError(CGuStreamError::kEndOfFile, "end of the data in a byte stream");
    return static_cast<uint8_t>(bytes_[read_++]);
}
