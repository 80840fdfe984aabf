/*
 * Turns the chunks of a linked image into the text or bytes of an output file. The chunks are
 * first flattened into a map from address to byte, which drops other memory spaces and sorts what
 * is left. The Intel and Motorola writers then cut that map into runs of at most 16 bytes and
 * write one data record for each, while the raw writer copies it into one block. Nothing is kept
 * between calls; the result is returned as a string.
 */
#include "tools/joinex/JxHexWriter.h"

#include <cstdio>
#include <map>

namespace joinex {
namespace {

// Program memory as one map of runs: later chunks overwrite earlier bytes at the same address.
std::map<std::uint32_t, std::uint8_t> CodeBytes(const std::vector<Chunk>& image) {
    std::map<std::uint32_t, std::uint8_t> bytes;
    for (const Chunk& chunk : image) {
        if (SpaceOf(chunk.typeCode) != kCodeSpace) continue;
        for (std::size_t i = 0; i < chunk.bytes.size(); ++i) bytes[chunk.address + static_cast<std::uint32_t>(i)] = chunk.bytes[i];
    }
    return bytes;
}

struct Run {
    std::uint32_t address;
    Bytes bytes;
};

// Consecutive bytes, cut at `limit` bytes and where the `boundary` (a power of two) is crossed.
std::vector<Run> Runs(const std::map<std::uint32_t, std::uint8_t>& bytes, std::size_t limit, std::uint64_t boundary) {
    std::vector<Run> runs;
    for (const auto& [address, byte] : bytes) {
        // A byte joins the last run only if that run has room, ends exactly at this address and no
        // boundary starts here. With a limit of 16, bytes 0x100 to 0x113 give a run of 16 and a
        // run of 4. The sum is taken in 64 bits so that a run ending at 0xFFFFFFFF does not wrap
        // to address 0.
        const bool extend = !runs.empty() && runs.back().bytes.size() < limit &&
                            std::uint64_t{runs.back().address} + runs.back().bytes.size() == address &&
                            address % boundary != 0;
        if (!extend) runs.push_back(Run{address, {}});
        runs.back().bytes.push_back(byte);
    }
    return runs;
}

std::string IntelRecord(std::uint8_t type, std::uint16_t address, const Bytes& data) {
    std::string line = ":";
    char text[16];
    // The check byte makes all bytes of the record add up to 0 modulo 256, so length, both address
    // bytes and type count as well as the data. An end record without data or address sums to 1
    // and becomes ":00000001FF".
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(text, sizeof text, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    line += text;
    for (std::uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02X", byte);
        line += text;
        sum += byte;
    }
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text + "\n";
}

std::string Intel(const std::vector<Chunk>& image, bool extended, const std::string& variant,
                  std::optional<std::uint32_t> entry) {
    const bool linear = variant == "Y1" || variant == "Y2";
    // Y2 and Y3 leave the entry out in both formats, Y0 only in the standard one.
    const bool withEntry = !(variant == "Y2" || variant == "Y3" || (!extended && variant == "Y0"));
    std::string out;
    std::uint32_t upper = 0;
    for (const Run& run : Runs(CodeBytes(image), 16, 0x10000)) {
        const std::uint32_t high = run.address >> 16;
        // Data records carry only the low 16 address bits, so a record with the upper part must
        // come before the first run of each new 64 KB block. Since upper starts at 0, an image
        // below 0x10000 gets none. Runs are cut at 0x10000, so no run needs two upper parts.
        if (extended && high != upper) {
            upper = high;
            if (linear)
                out += IntelRecord(4, 0, Bytes{static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high)});
            else
                out += IntelRecord(2, 0, Bytes{static_cast<std::uint8_t>(high << 4), 0});
        }
        out += IntelRecord(0, static_cast<std::uint16_t>(run.address), run.bytes);
    }
    if (entry && withEntry) {
        const std::uint32_t e = *entry;
        if (extended && linear)
            out += IntelRecord(5, 0, Bytes{static_cast<std::uint8_t>(e >> 24), static_cast<std::uint8_t>(e >> 16),
                                           static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)});
        else if (extended)
            out += IntelRecord(3, 0, Bytes{0, 0, static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)});
    }
    out += IntelRecord(1, (entry && withEntry && !extended) ? static_cast<std::uint16_t>(*entry) : 0, Bytes{});
    return out;
}

std::string SRecord(char type, unsigned addressBytes, std::uint32_t address, const Bytes& data) {
    std::string line = "S";
    line += type;
    char text[16];
    // The count covers the address, the data and the check byte itself. The check byte is the
    // ones' complement of the sum: a header with address 0 and no data has count 3 and becomes
    // "S0030000FC".
    const unsigned count = addressBytes + static_cast<unsigned>(data.size()) + 1;
    unsigned sum = count;
    std::snprintf(text, sizeof text, "%02X", count);
    line += text;
    for (int i = static_cast<int>(addressBytes) - 1; i >= 0; --i) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        std::snprintf(text, sizeof text, "%02X", byte);
        line += text;
        sum += byte;
    }
    for (std::uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02X", byte);
        line += text;
        sum += byte;
    }
    std::snprintf(text, sizeof text, "%02X", ~sum & 0xFF);
    return line + text + "\n";
}

std::string Motorola(const std::vector<Chunk>& image, OutputFormat format, std::optional<std::uint32_t> entry) {
    const std::map<std::uint32_t, std::uint8_t> bytes = CodeBytes(image);
    unsigned width = 2;
    if (format == OutputFormat::MotorolaS28) width = 3;
    else if (format == OutputFormat::MotorolaS37) width = 4;
    else if (format == OutputFormat::Motorola && !bytes.empty()) {
        const std::uint32_t top = bytes.rbegin()->first;
        width = top > 0xFFFFFF ? 4 : (top > 0xFFFF ? 3 : 2);
    }
    // The address width fixes both record types: 2, 3 or 4 bytes give data records S1, S2 or S3
    // and end records S9, S8 or S7.
    const char dataType = static_cast<char>('0' + width - 1);
    const char endType = static_cast<char>('0' + 11 - width);
    std::string out = SRecord('0', 2, 0, Bytes{});
    for (const Run& run : Runs(bytes, 16, std::uint64_t{1} << 32)) out += SRecord(dataType, width, run.address, run.bytes);
    out += SRecord(endType, width, entry.value_or(0), Bytes{});
    return out;
}

std::string Raw(const std::vector<Chunk>& image) {
    const std::map<std::uint32_t, std::uint8_t> bytes = CodeBytes(image);
    if (bytes.empty()) return {};
    const std::uint32_t base = bytes.begin()->first;
    // Gaps between the lowest and the highest address stay zero bytes.
    std::string out(bytes.rbegin()->first - base + 1, '\0');
    for (const auto& [address, byte] : bytes) out[address - base] = static_cast<char>(byte);
    return out;
}

}  // namespace

std::string WriteHexImage(const std::vector<Chunk>& image, OutputFormat format, const std::string& variant,
                          std::optional<std::uint32_t> entry) {
    switch (format) {
        case OutputFormat::IntelExtended: return Intel(image, true, variant, entry);
        case OutputFormat::IntelStandard: return Intel(image, false, variant, entry);
        case OutputFormat::RawBinary: return Raw(image);
        default: return Motorola(image, format, entry);
    }
}

}  // namespace joinex
