/*
 * Takes one byte from the source buffer, folds it into the running checksum and passes it on; end
 * of file leaves the checksum unchanged.
 */
#include "debugger/kernel/model/TvCrcExtractor.h"

#include "ToolUtil/tavroformat/TvChecksum.h"

std::uint16_t TvCrcExtractor::Update(std::uint16_t crc, std::uint8_t byte) {
    return TvChecksumUpdate(crc, byte);
}

std::streambuf::int_type TvCrcExtractor::operator()(std::streambuf& source) {
    const std::streambuf::int_type byte = source.sbumpc();
    if (byte != std::streambuf::traits_type::eof()) crc_ = Update(crc_, static_cast<std::uint8_t>(byte));
    return byte;
}
