/*
 * Appends numbers to a byte buffer in the byte order chosen at construction, and supplies routines
 * for bare byte vectors. A 32-bit value is split into halves that pass through the 16-bit writer,
 * so the order is applied twice. The free functions know no byte order: they append, overwrite,
 * visit or hand a finished vector to a stream or sink.
 */
#include "ToolUtil/tavro/OgBuffer.h"

#include "ToolUtil/tavro/ElfInstrData.h"
#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/TvPut.h"

void OgBuffer::PutULEB(std::uint64_t value) { TvPutULeb(value, bytes_); }
void OgBuffer::PutSLEB(std::int64_t value) { TvPutSLeb(value, bytes_); }

void OgBuffer::Put16(std::uint16_t value) {
    const std::uint8_t high = static_cast<std::uint8_t>(value >> 8), low = static_cast<std::uint8_t>(value);
    bytes_.push_back(littleEndian_ ? low : high);
    bytes_.push_back(littleEndian_ ? high : low);
}

void OgBuffer::Put32(std::uint32_t value) {
    const auto high = static_cast<std::uint16_t>(value >> 16), low = static_cast<std::uint16_t>(value);
    // This orders the halves and Put16 orders the bytes within each: 0x01020304 becomes 04 03 02
    // 01 in little-endian order.
    Put16(littleEndian_ ? low : high);
    Put16(littleEndian_ ? high : low);
}

void OgBuffer::PutInstrData(const ElfInstrData& data) { data.Write(bytes_, littleEndian_); }

void OgAppend(std::vector<std::uint8_t>& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
// `data` must not point into `bytes`, because the insertion may move the vector's storage.
void OgAppend(std::vector<std::uint8_t>& bytes, const std::uint8_t* data, std::size_t length) {
    bytes.insert(bytes.end(), data, data + length);
}
void OgAppend(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void OgWriteAt(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::uint8_t* data, std::size_t length) {
    // A gap between the old end and `offset` is filled with zeros, and a vector that is already
    // long enough keeps its size.
    if (bytes.size() < offset + length)
        bytes.resize(offset + length);
    std::copy(data, data + length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void OgForEach(const std::vector<std::uint8_t>& bytes, const std::function<void(std::uint8_t)>& each) {
    for (std::uint8_t byte : bytes)
        each(byte);
}

void OgWrite(const std::vector<std::uint8_t>& bytes, std::ostream& out) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void OgWrite(const std::vector<std::uint8_t>& bytes, OgBuffer::Out& out) { out.PutBytes(bytes.data(), bytes.size()); }

void OgWrite(const std::vector<std::uint8_t>& bytes, std::ostream& out, std::uint16_t& checksum) {
    OgWrite(bytes, out);
    // Starting from the caller's value lets successive calls carry one check value over several
    // pieces.
    checksum = TvChecksum(checksum, bytes.data(), bytes.size());
}
