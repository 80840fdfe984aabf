/*
 * Lays out a 32-bit ELF image in memory from plain fields that a test sets before calling Build().
 * The order in the file is ELF header, program headers, segment bytes, symbol and string tables,
 * extra sections, section names, section headers. Offsets are known only as each part is appended,
 * so the ELF header gets its table offsets and counts at the end. The fields are not checked,
 * which lets a test describe a malformed file.
 */
#pragma once
// A small ELF executable written byte by byte for the tests of the ELF model: loadable segments,
// a symbol table and extra named sections, in either byte order.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ElfTestFile {
    struct Segment {
        std::uint32_t flags;
        std::uint32_t vaddr;
        std::uint32_t memsz;
        std::vector<std::uint8_t> bytes;
        // p_filesz when it is not the number of bytes (a header that claims more than it holds).
        std::int64_t fileszOverride = -1;
    };
    struct Symbol {
        std::string name;
        std::uint32_t value;
        std::uint8_t info;  // binding << 4 | type
        std::uint32_t nameOffsetOverride = 0;  // non-zero: st_name as given
    };

    bool bigEndian = false;
    // Changes only the identification byte; the layout stays 32-bit whatever is given.
    std::uint8_t elfClass = 1;
    std::uint32_t entry = 0;
    std::vector<Segment> segments;
    std::vector<Symbol> symbols;  // a .symtab and .strtab when not empty
    // Goes into the section header only; the entries themselves stay 16 bytes long.
    std::uint32_t symbolEntrySize = 16;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sections;

    std::string Build() const {
        std::string file(52, '\0');
        // Overwrites bytes that must already exist. The value 0x1234 in two bytes gives 12 34 with
        // bigEndian set and 34 12 without.
        auto putInto = [&](std::string& out, std::size_t at, std::uint64_t value, int width) {
            for (int i = 0; i < width; ++i)
                out[at + i] = static_cast<char>(value >> (8 * (bigEndian ? width - 1 - i : i)));
        };
        auto put = [&](std::size_t at, std::uint64_t value, int width) { putInto(file, at, value, width); };
        // Grows the file and returns where the bytes start, without padding for alignment.
        auto append = [&](const std::vector<std::uint8_t>& bytes) {
            const std::size_t at = file.size();
            file.append(bytes.begin(), bytes.end());
            return static_cast<std::uint32_t>(at);
        };
        file[0] = 0x7F, file[1] = 'E', file[2] = 'L', file[3] = 'F';
        file[4] = static_cast<char>(elfClass), file[5] = bigEndian ? 2 : 1, file[6] = 1;

        const std::uint32_t phoff = segments.empty() ? 0 : 52;
        // Room for the program headers comes first, so the segment bytes appended in the loop land
        // behind them.
        file.resize(52 + 32 * segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            const std::uint32_t offset = append(s.bytes);
            const std::size_t at = 52 + 32 * i;
            put(at, 1, 4);
            put(at + 4, offset, 4);
            put(at + 8, s.vaddr, 4);
            put(at + 12, s.vaddr, 4);
            put(at + 16, s.fileszOverride >= 0 ? static_cast<std::uint64_t>(s.fileszOverride) : s.bytes.size(), 4);
            put(at + 20, s.memsz, 4);
            put(at + 24, s.flags, 4);
            put(at + 28, 1, 4);
        }

        // Sections: null, [.symtab, .strtab], extra sections, .shstrtab.
        struct Header {
            std::string name;
            std::uint32_t type, offset, size, link, entsize;
        };
        std::vector<Header> headers{{"", 0, 0, 0, 0, 0}};
        if (!symbols.empty()) {
            // Offset 0 of the strings is the empty name and the first 16 bytes of the table are
            // the null symbol, so real entries start behind both.
            std::vector<std::uint8_t> strings{0}, table(16, 0);
            for (const Symbol& symbol : symbols) {
                // An override changes only the offset written; the name itself is stored all the
                // same.
                const std::uint32_t name = symbol.nameOffsetOverride ? symbol.nameOffsetOverride
                                                                     : static_cast<std::uint32_t>(strings.size());
                strings.insert(strings.end(), symbol.name.begin(), symbol.name.end());
                strings.push_back(0);
                std::string entry(16, '\0');
                putInto(entry, 0, name, 4);
                putInto(entry, 4, symbol.value, 4);
                entry[12] = static_cast<char>(symbol.info);
                table.insert(table.end(), entry.begin(), entry.end());
            }
            const std::uint32_t tableAt = append(table);
            const std::uint32_t stringsAt = append(strings);
            // The null header is the only one so far, so .symtab gets index 1 and links to .strtab
            // at index 2.
            const auto index = static_cast<std::uint32_t>(headers.size());
            headers.push_back(
                {".symtab", 2, tableAt, static_cast<std::uint32_t>(table.size()), index + 1, symbolEntrySize});
            headers.push_back({".strtab", 3, stringsAt, static_cast<std::uint32_t>(strings.size()), 0, 0});
        }
        for (const auto& [name, bytes] : sections)
            headers.push_back({name, 1, append(bytes), static_cast<std::uint32_t>(bytes.size()), 0, 0});
        // Pushed before its bytes exist, because its own name has to be among them; its offset and
        // size are filled in after the loop.
        headers.push_back({".shstrtab", 3, 0, 0, 0, 0});
        std::vector<std::uint8_t> names{0};
        std::vector<std::uint32_t> nameOffsets;
        for (const Header& header : headers) {
            nameOffsets.push_back(header.name.empty() ? 0 : static_cast<std::uint32_t>(names.size()));
            names.insert(names.end(), header.name.begin(), header.name.end());
            if (!header.name.empty()) names.push_back(0);
        }
        headers.back().offset = append(names);
        headers.back().size = static_cast<std::uint32_t>(names.size());

        const auto shoff = static_cast<std::uint32_t>(file.size());
        file.resize(file.size() + 40 * headers.size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const std::size_t at = shoff + 40 * i;
            // Fields not written here, such as flags and address, stay zero from the resize.
            put(at, nameOffsets[i], 4);
            put(at + 4, headers[i].type, 4);
            put(at + 16, headers[i].offset, 4);
            put(at + 20, headers[i].size, 4);
            put(at + 24, headers[i].link, 4);
            put(at + 36, headers[i].entsize, 4);
        }
        put(16, 2, 2);
        put(18, 3, 2);
        put(20, 1, 4);
        put(24, entry, 4);
        put(28, phoff, 4);
        put(32, shoff, 4);
        // The sizes 52, 32 and 40 have to match the strides used above.
        put(40, 52, 2);
        put(42, 32, 2);
        put(44, segments.size(), 2);
        put(46, 40, 2);
        put(48, headers.size(), 2);
        // The section name table was pushed last.
        put(50, headers.size() - 1, 2);
        return file;
    }
};
