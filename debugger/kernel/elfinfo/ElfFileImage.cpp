/*
 * Keeps a whole 32-bit ELF file in memory and decodes headers, strings and segment images from it.
 * Read comes first because everything else works on its bytes and header, and ReadSections must
 * run before FindSection can find anything. Ranges outside the file raise TavroError 6;
 * unacceptable headers and oversized images raise TavroError 7.
 */
#include "debugger/kernel/elfinfo/ElfFileImage.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "debugger/kernel/model/DuReader.h"

namespace {

// The last header field read, shstrndx, takes two bytes at 50 and so ends at 52.
constexpr std::uint64_t kHeaderSize = 52;

}  // namespace

void ElfFileImage::Read(std::uint8_t firstByte, DuReader& input) {
    // The caller has already consumed this byte; storing it first keeps indexes in bytes_ equal to
    // file offsets.
    bytes_.assign(1, firstByte);
    header_.ident[0] = firstByte;
    for (int i = 1; i < 16; ++i) header_.ident[i] = input.GetByte();
    const std::uint8_t* id = header_.ident;
    // After the magic come class 1 (32-bit), data encoding 1 (little-endian) or 2 (big-endian),
    // and identification version 1.
    const bool accepted = id[0] == 0x7F && id[1] == 'E' && id[2] == 'L' && id[3] == 'F' && id[4] == 1 &&
                          (id[5] == 1 || id[5] == 2) && id[6] == 1;
    if (!accepted) throw DuReader::TavroError(7);
    input.SetBigEndian(id[5] == 2);
    bytes_.insert(bytes_.end(), id + 1, id + 16);

    // The rest of the file, as far as it goes: every later read checks its range against it.
    std::istream& stream = input.Stream();
    char chunk[65536];
    while (stream) {
        // The last read usually comes up short and sets the fail state, but gcount still tells how
        // many bytes arrived, so they are kept before the loop ends.
        stream.read(chunk, sizeof chunk);
        bytes_.insert(bytes_.end(), chunk, chunk + stream.gcount());
    }
    CheckRange(0, kHeaderSize);
    header_.type = U16(16);
    header_.machine = U16(18);
    header_.version = U32(20);
    header_.entry = U32(24);
    header_.phoff = U32(28);
    header_.shoff = U32(32);
    header_.flags = U32(36);
    header_.ehsize = U16(40);
    header_.phentsize = U16(42);
    header_.phnum = U16(44);
    header_.shentsize = U16(46);
    header_.shnum = U16(48);
    header_.shstrndx = U16(50);
}

void ElfFileImage::ReadSections() {
    sections_.clear();
    // No section table is not an error: the list stays empty and FindSection returns -1.
    if (header_.shoff == 0) return;
    // Each header must at least hold the ten words read from it.
    if (header_.shentsize < 40) throw DuReader::TavroError(7);
    CheckRange(header_.shoff, std::uint64_t{header_.shnum} * header_.shentsize);
    for (std::uint32_t i = 0; i < header_.shnum; ++i) {
        // Computed in 64 bits so that it cannot wrap: 0xFFFFFFF0 + 40 gives 0x100000018, not 0x18,
        // and fails the range check.
        const std::uint64_t at = header_.shoff + std::uint64_t{i} * header_.shentsize;
        Section s;
        s.name = U32(at);
        s.type = U32(at + 4);
        s.flags = U32(at + 8);
        s.addr = U32(at + 12);
        s.offset = U32(at + 16);
        s.size = U32(at + 20);
        s.link = U32(at + 24);
        s.info = U32(at + 28);
        s.addralign = U32(at + 32);
        s.entsize = U32(at + 36);
        sections_.push_back(s);
    }
}

std::vector<ElfFileImage::ProgramHeader> ElfFileImage::ProgramHeaders() const {
    std::vector<ProgramHeader> headers;
    if (header_.phoff == 0 || header_.phnum == 0) return headers;
    if (header_.phentsize < 32) throw DuReader::TavroError(7);
    CheckRange(header_.phoff, std::uint64_t{header_.phnum} * header_.phentsize);
    std::uint64_t imageBytes = 0;
    for (std::uint32_t i = 0; i < header_.phnum; ++i) {
        const std::uint64_t at = header_.phoff + std::uint64_t{i} * header_.phentsize;
        // The values are positional, so the members of ProgramHeader must keep the file's field
        // order.
        headers.push_back({U32(at), U32(at + 4), U32(at + 8), U32(at + 12), U32(at + 16), U32(at + 20), U32(at + 24),
                           U32(at + 28)});
        if (headers.back().type == kLoadable) imageBytes += headers.back().memsz;
    }
    // The limit applies to the sum, so loadable segments that would each fit are still refused
    // when together they exceed it.
    if (imageBytes > kMaxImageSize) throw DuReader::TavroError(7);
    return headers;
}

int ElfFileImage::FindSection(const std::string& name) const {
    if (header_.shstrndx >= sections_.size()) return -1;
    const Section& names = sections_[header_.shstrndx];
    int found = -1;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (StringAt(names, sections_[i].name) != name) continue;
        if (found >= 0) return -1;  // two sections of one name: neither is trusted
        found = static_cast<int>(i);
    }
    return found;
}

std::string ElfFileImage::StringAt(const Section& table, std::uint32_t offset) const {
    // An offset beyond the table gives an empty string, whereas a table reaching beyond the file
    // throws.
    if (offset >= table.size) return {};
    CheckRange(table.offset, table.size);
    const char* start = reinterpret_cast<const char*>(bytes_.data()) + table.offset + offset;
    const std::size_t room = table.size - offset;
    // A string without a terminator stops at the table's end: with size 10 and offset 7, at most 3
    // bytes are read.
    return std::string(start, strnlen(start, room));
}

std::vector<std::uint8_t> ElfFileImage::SegmentImage(const ProgramHeader& segment) const {
    // Checked before the allocation, because memsz comes straight from the file.
    if (segment.memsz > kMaxImageSize) throw DuReader::TavroError(7);
    // Zero filling supplies the part the file does not store: memsz 0x100 with filesz 0x40 gives
    // 64 file bytes, then 192 zeros.
    std::vector<std::uint8_t> image(segment.memsz, 0);
    // File bytes beyond p_memsz do not belong to the segment's memory image.
    const std::uint32_t fileBytes = std::min(segment.filesz, segment.memsz);
    if (fileBytes != 0) {
        CheckRange(segment.offset, fileBytes);
        std::memcpy(image.data(), bytes_.data() + segment.offset, fileBytes);
    }
    return image;
}

void ElfFileImage::CheckRange(std::uint64_t offset, std::uint64_t size) const {
    // Subtracting after the first test cannot wrap, while offset + size could. In a 100-byte file,
    // offset 98 with size 4 fails because 4 > 2.
    if (offset > bytes_.size() || size > bytes_.size() - offset) throw DuReader::TavroError(6);
}

std::uint8_t ElfFileImage::U8(std::uint64_t offset) const {
    CheckRange(offset, 1);
    return bytes_[offset];
}

std::uint16_t ElfFileImage::U16(std::uint64_t offset) const {
    CheckRange(offset, 2);
    const std::uint8_t* p = bytes_.data() + offset;
    return LittleEndian() ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[1] | p[0] << 8);
}

std::uint32_t ElfFileImage::U32(std::uint64_t offset) const {
    CheckRange(offset, 4);
    const std::uint8_t* p = bytes_.data() + offset;
    std::uint32_t value = 0;
    // Byte i of the value, lowest first, is p[i] in little-endian files and p[3 - i] in big-endian
    // ones, so big-endian 12 34 56 78 gives 0x12345678. Widening before the shift keeps a high top
    // byte out of the sign bit of int.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{p[LittleEndian() ? i : 3 - i]} << (8 * i);
    return value;
}
