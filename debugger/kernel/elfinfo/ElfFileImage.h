#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DuReader;

// A 32-bit ELF executable held in memory: its header, section headers and program headers, read
// in the file's byte order. The ELF model and the simple-code-image dumper share it. Every read
// is checked against the bytes that are there: a header, table or section that reaches beyond
// the end of the file throws DuReader::TavroError 6 (premature end of file), a header that is
// not a 32-bit ELF header throws 7.
class ElfFileImage {
public:
    struct Header {
        std::uint8_t ident[16] = {};
        std::uint16_t type = 0;
        std::uint16_t machine = 0;
        std::uint32_t version = 0;
        std::uint32_t entry = 0;
        std::uint32_t phoff = 0;
        std::uint32_t shoff = 0;
        std::uint32_t flags = 0;
        std::uint16_t ehsize = 0;
        std::uint16_t phentsize = 0;
        std::uint16_t phnum = 0;
        std::uint16_t shentsize = 0;
        std::uint16_t shnum = 0;
        std::uint16_t shstrndx = 0;
    };
    struct Section {
        std::uint32_t name = 0;
        std::uint32_t type = 0;
        std::uint32_t flags = 0;
        std::uint32_t addr = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t link = 0;
        std::uint32_t info = 0;
        std::uint32_t addralign = 0;
        std::uint32_t entsize = 0;
    };
    struct ProgramHeader {
        std::uint32_t type = 0;
        std::uint32_t offset = 0;
        std::uint32_t vaddr = 0;
        std::uint32_t paddr = 0;
        std::uint32_t filesz = 0;
        std::uint32_t memsz = 0;
        std::uint32_t flags = 0;
        std::uint32_t align = 0;
    };

    static constexpr std::uint32_t kLoadable = 1;
    static constexpr std::uint32_t kNoBits = 8;
    // The most bytes the loadable segments of one file may span, each and all together: the
    // readers build segment images in memory (the converter all of them at once, behind a 32-bit
    // total), so a larger p_memsz or sum of them is refused as an image the target cannot take
    // (error 7) rather than exhausting the host's memory or wrapping the total.
    static constexpr std::uint32_t kMaxImageSize = 64u << 20;

    // Reads the header (the first byte, 0x7F, has been read by the loader), then the whole file.
    void Read(std::uint8_t firstByte, DuReader& input);
    // Reads the section headers (nothing when e_shoff is 0).
    void ReadSections();
    // The program headers (none when e_phoff or e_phnum is 0); error 7 when the loadable ones
    // span more than kMaxImageSize bytes together.
    std::vector<ProgramHeader> ProgramHeaders() const;

    const Header& GetHeader() const { return header_; }
    bool LittleEndian() const { return header_.ident[5] == 1; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    const std::vector<Section>& Sections() const { return sections_; }

    // The index of the one section of that name; -1 when there is none or more than one.
    int FindSection(const std::string& name) const;
    // The name of a section or symbol at `offset` in string table `table`; empty when the
    // offset lies outside the table.
    std::string StringAt(const Section& table, std::uint32_t offset) const;
    // The p_memsz bytes of a loadable segment: its file bytes (cut to p_memsz), zeros after them.
    std::vector<std::uint8_t> SegmentImage(const ProgramHeader& segment) const;

    // Checked reads at a file offset in the file's byte order.
    std::uint8_t U8(std::uint64_t offset) const;
    std::uint16_t U16(std::uint64_t offset) const;
    std::uint32_t U32(std::uint64_t offset) const;
    // Throws 6 unless `size` bytes from `offset` lie in the file.
    void CheckRange(std::uint64_t offset, std::uint64_t size) const;

private:
    Header header_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Section> sections_;
};
