/*
 * Test-side ELF reading and recording. ReadElfSections turns a file image into a map from section
 * name to range and reports the byte order, DebugSections picks from that map the ranges the
 * debugging reader takes, and RecordingStatements copies what the reader reports into plain
 * records that a test can inspect.
 */
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"

#include <stdexcept>

#include "ToolUtil/general/DiSourcePosition.h"

namespace {

std::uint64_t Get(const std::vector<std::uint8_t>& file, std::uint64_t offset, unsigned size, bool little) {
    // Comparing size with what is left after offset, instead of adding the two, keeps a huge
    // offset from wrapping round and passing.
    if (offset > file.size() || size > file.size() - offset) throw std::runtime_error("ELF header outside the file");
    std::uint64_t value = 0;
    // Byte i of the result weighs 8 * i bits, so the bytes 12 34 (hex) give 0x3412 in a
    // little-endian file and 0x1234 in a big-endian one.
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(file[offset + (little ? i : size - 1 - i)]) << (8 * i);
    return value;
}

}  // namespace

std::map<std::string, ElfSectionRange> ReadElfSections(const std::vector<std::uint8_t>& file, bool& littleEndian) {
    // 52 bytes is the length of a 32-bit ELF header; the longer 64-bit header relies on the range
    // check in Get.
    if (file.size() < 52 || file[0] != 0x7f || file[1] != 'E') throw std::runtime_error("not an ELF file");
    const bool is64 = file[4] == 2;
    littleEndian = file[5] == 1;
    const unsigned word = is64 ? 8 : 4;
    const std::uint64_t shoff = Get(file, is64 ? 0x28 : 0x20, word, littleEndian);
    const auto shentsize = static_cast<unsigned>(Get(file, is64 ? 0x3a : 0x2e, 2, littleEndian));
    const auto shnum = static_cast<unsigned>(Get(file, is64 ? 0x3c : 0x30, 2, littleEndian));
    const auto shstrndx = static_cast<unsigned>(Get(file, is64 ? 0x3e : 0x32, 2, littleEndian));
    // Reads one value of section header `index`: field 0 is the offset of its name in the string
    // table, 1 its file offset, anything else its size.
    auto header = [&](unsigned index, unsigned field) -> std::uint64_t {
        const std::uint64_t base = shoff + static_cast<std::uint64_t>(index) * shentsize;
        switch (field) {
            case 0: return Get(file, base, 4, littleEndian);
            case 1: return Get(file, base + (is64 ? 0x18 : 0x10), word, littleEndian);
            default: return Get(file, base + (is64 ? 0x20 : 0x14), word, littleEndian);
        }
    };
    const std::uint64_t names = header(shstrndx, 1);
    std::map<std::string, ElfSectionRange> sections;
    for (unsigned i = 0; i < shnum; ++i) {
        std::string name;
        for (std::uint64_t p = names + header(i, 0); p < file.size() && file[p]; ++p)
            name += static_cast<char>(file[p]);
        // Sections that share a name overwrite each other, so the last one in the table stays.
        sections[name] = ElfSectionRange{header(i, 1), static_cast<std::uint32_t>(header(i, 2))};
    }
    return sections;
}

ElfDebugInfoReader::Sections DebugSections(const std::map<std::string, ElfSectionRange>& sections) {
    auto find = [&](const char* name) {
        const auto found = sections.find(name);
        // An absent section becomes a default range instead of an error.
        return found == sections.end() ? ElfSectionRange{} : found->second;
    };
    ElfDebugInfoReader::Sections result;
    result.abbrev = find(".debug_abbrev");
    result.info = find(".debug_info");
    result.line = find(".debug_line");
    result.norvikLine = find(".norvik.debug_line");
    result.macinfo = find(".debug_macinfo");
    result.loc = find(".debug_loc");
    result.str = find(".debug_str");
    return result;
}

void RecordingStatements::Statements(std::uint32_t labelWord, std::uint32_t address, const OgStatementInfo& info) {
    labelWords.push_back(labelWord);
    Function& function = functions[address];
    function.symbol = info.Function();
    function.size = info.CodeSize();
    for (std::uint32_t i = 0; i < info.StepCount(); ++i) {
        const OgStatementStep& step = info.StepRef(i);
        function.steps.push_back({info.OffsetAt(i), step.PrimaryRange().Start().Line(), step.StepKind()});
    }
}
