/*
 * Reads Intel hex records in one loop, downloads their data and stops at the end record. Extended
 * address records set the base and the mode for the data records after them, and a start record
 * supplies the entry location. A malformed record returns -1, while a wrong checksum throws.
 */
#include "debugger/kernel/model/DuAbsIntelInfo.h"

#include <vector>

#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"

namespace {

enum class Mode { None, Segment, Linear };

std::uint32_t ReadHexWord(DuReader& input) {
    // The high byte gets its own statement because C++ does not fix the order in which the
    // operands of | are evaluated; 12 34 must give 0x1234.
    const std::uint32_t high = input.ReadHexByte();
    return high << 8 | input.ReadHexByte();
}

std::uint32_t ReadHexLong(DuReader& input) {
    const std::uint32_t high = ReadHexWord(input);
    return high << 16 | ReadHexWord(input);
}

// Reads the checksum byte: count, address, type, data and checksum add up to 0 modulo 256.
void CheckSum(DuReader& input) {
    // The value is dropped, since reading the byte already adds it to the sum. Bytes 02 00 00 04
    // 08 00 add up to 0x0E, so their checksum is F2.
    input.ReadHexByte();
    if (input.HexSum() != 0) throw DuReader::TavroError(5);
}

}  // namespace

std::int16_t DuAbsIntelInfo::Read(std::uint8_t, DuReader& input, std::uint8_t option) {
    const std::int16_t begin = DuDriverStatus(DuDriver().BeginDownload(input.FileName().c_str()));
    if (begin != 0) return begin;
    const DuHexDownload download(option);
    Mode mode = Mode::None;
    std::uint32_t base = 0;
    DcLocation entry;
    for (bool first = true;; first = false) {
        if (!first) DuSkipToRecord(input, ':');  // the loader consumed the first ':'
        // Restarted after the ':' so that each record is summed by itself.
        input.ResetHexSum();
        const std::uint8_t count = input.ReadHexByte();
        const std::uint32_t address = ReadHexWord(input);
        const std::uint8_t type = input.ReadHexByte();
        switch (type) {
        case 0: {
            std::vector<std::uint8_t> data(count);
            for (std::uint8_t& byte : data) byte = input.ReadHexByte();
            CheckSum(input);
            if (mode != Mode::Segment) {
                if (!download.Write(base + address, data)) return -1;
                break;
            }
            // A segment's offset wraps at 64 KB, so a record can continue at the segment start.
            std::vector<std::uint8_t> block;
            std::uint32_t blockStart = 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                // With base 0x10000 and address 0xFFFE, four bytes go to 0x1FFFE, 0x1FFFF, 0x10000
                // and 0x10001. The jump back ends the first block, which makes two writes of two
                // bytes.
                const std::uint32_t at = base + ((address + i) & 0xFFFF);
                if (!block.empty() && at != blockStart + block.size()) {
                    if (!download.Write(blockStart, block)) return -1;
                    block.clear();
                }
                if (block.empty()) blockStart = at;
                block.push_back(data[i]);
            }
            if (!download.Write(blockStart, block)) return -1;
            break;
        }
        case 1:
            // The end record's checksum is never read: whatever follows it is not looked at.
            if (count != 0) return -1;
            // The end record's own address serves as the entry only if no extended address or
            // start record has set a mode.
            if (mode == Mode::None && !DuHexDownload::Locate(address, entry)) return -1;
            SetEntryLocation(entry);
            return EndImageRead();
        case 2:
        case 4: {
            const Mode wanted = type == 2 ? Mode::Segment : Mode::Linear;
            // The first such record fixes the mode; later ones of the same mode may move the base.
            if ((mode != Mode::None && mode != wanted) || count != 2 || address != 0) return -1;
            const std::uint32_t value = ReadHexWord(input);
            CheckSum(input);
            // A value of 0x1000 gives base 0x10000 for a segment and 0x10000000 for a linear
            // address.
            base = type == 2 ? value << 4 : value << 16;
            mode = wanted;
            break;
        }
        case 3:
        case 5: {
            const Mode wanted = type == 3 ? Mode::Segment : Mode::Linear;
            if ((mode != Mode::None && mode != wanted) || count != 4 || address != 0) return -1;
            const std::uint32_t value = ReadHexLong(input);
            CheckSum(input);
            if (!DuHexDownload::Locate(value, entry)) return -1;
            // Setting the mode also keeps the end record from replacing this entry with its own
            // address.
            mode = wanted;
            break;
        }
        default:
            return -1;
        }
    }
}
