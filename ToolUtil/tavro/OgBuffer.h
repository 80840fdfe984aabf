#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

class ElfInstrData;

// A growable byte buffer with a byte order, into which the kernel's writers of object-format
// and ELF data append numbers, strings and encoded values. Out is the sink through which bytes
// are handed on.
class OgBuffer {
public:
    class Out {
    public:
        virtual ~Out() = default;
        virtual void PutByte(std::uint8_t byte) = 0;
        virtual void PutBytes(const std::uint8_t* data, std::size_t length) {
            for (std::size_t i = 0; i < length; ++i)
                PutByte(data[i]);
        }
    };

    explicit OgBuffer(bool littleEndian = false) : littleEndian_(littleEndian) {}

    bool IsLittleEndian() const { return littleEndian_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    void PutBytes(const std::uint8_t* data, std::size_t length) { bytes_.insert(bytes_.end(), data, data + length); }
    void PutRange(const std::uint8_t* first, const std::uint8_t* last) { bytes_.insert(bytes_.end(), first, last); }
    void PutString(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void PutCString(std::string_view text) {
        PutString(text);
        bytes_.push_back(0);
    }
    void PutULEB(std::uint64_t value);
    void PutSLEB(std::int64_t value);
    void Put16(std::uint16_t value);
    void Put32(std::uint32_t value);
    void PutInstrData(const ElfInstrData& data);

private:
    bool littleEndian_;
    std::vector<std::uint8_t> bytes_;
};

// Byte-vector routines shared by the buffers and the record encoders.
void OgAppend(std::vector<std::uint8_t>& bytes, std::string_view text);
void OgAppend(std::vector<std::uint8_t>& bytes, const std::uint8_t* data, std::size_t length);
void OgAppend(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more);
// Writes `data` at `offset`, growing the vector first where it is too short.
void OgWriteAt(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::uint8_t* data, std::size_t length);
void OgForEach(const std::vector<std::uint8_t>& bytes, const std::function<void(std::uint8_t)>& each);
void OgWrite(const std::vector<std::uint8_t>& bytes, std::ostream& out);
void OgWrite(const std::vector<std::uint8_t>& bytes, OgBuffer::Out& out);
// Writes the bytes and carries the module's running check value (TvChecksum) over them.
void OgWrite(const std::vector<std::uint8_t>& bytes, std::ostream& out, std::uint16_t& checksum);
