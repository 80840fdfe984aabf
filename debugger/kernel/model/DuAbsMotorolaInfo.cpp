#include "debugger/kernel/model/DuAbsMotorolaInfo.h"

#include <vector>

#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"

namespace {

// An address of `bytes` bytes, high byte first; of a four-byte address the most significant
// byte is read and dropped, so that addresses stay within 24 bits.
std::uint32_t ReadAddress(DuReader& input, int bytes) {
    if (bytes == 4) {
        input.ReadHexByte();
        bytes = 3;
    }
    std::uint32_t address = 0;
    for (int i = 0; i < bytes; ++i) address = address << 8 | input.ReadHexByte();
    return address;
}

// Reads the checksum byte: count, address, data and checksum add up to 0xFF modulo 256.
void CheckSum(DuReader& input) {
    input.ReadHexByte();
    if (input.HexSum() != 0xFF) throw DuReader::TavroError(5);
}

}  // namespace

std::int16_t DuAbsMotorolaInfo::Read(std::uint8_t, DuReader& input, std::uint8_t option) {
    const std::int16_t begin = DuDriverStatus(DuDriver().BeginDownload(input.FileName().c_str()));
    if (begin != 0) return begin;
    const DuHexDownload download(option);
    for (bool first = true;; first = false) {
        if (!first) DuSkipToRecord(input, 'S');  // the loader consumed the first 'S'
        const std::uint8_t type = input.GetByte();
        input.ResetHexSum();
        switch (type) {
        case '0': {
            if (!first) return -1;
            const std::uint8_t count = input.ReadHexByte();
            for (int i = 0; i < count; ++i) input.ReadHexByte();
            if (input.HexSum() != 0xFF) throw DuReader::TavroError(5);
            break;
        }
        case '1':
        case '2':
        case '3': {
            const int addressBytes = type - '0' + 1;
            const std::uint8_t count = input.ReadHexByte();
            // A count that does not even cover the address and the checksum leaves no sensible
            // data length: the record is refused.
            if (count < addressBytes + 1) return -1;
            const std::uint32_t address = ReadAddress(input, addressBytes);
            std::vector<std::uint8_t> data(count - addressBytes - 1);
            for (std::uint8_t& byte : data) byte = input.ReadHexByte();
            CheckSum(input);
            if (!download.Write(address, data)) return -1;
            break;
        }
        case '7':
        case '8':
        case '9': {
            input.ReadHexByte();  // the count, whatever it says, is only summed
            const std::uint32_t address = ReadAddress(input, '9' - type + 2);
            CheckSum(input);
            DcLocation entry;
            if (!DuHexDownload::Locate(address, entry)) return -1;
            SetEntryLocation(entry);
            return EndImageRead();
        }
        default:
            return -1;
        }
    }
}
