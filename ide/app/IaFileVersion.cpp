/*
 * Walks an ELF file from its header to the section table, then to the section names, and takes the
 * first note section whose name matches kIfVersionNoteSection. That section's bytes are copied
 * into memory, where FromNotes steps from note to note until name, type and size fit. Reads carry
 * their own offsets, so no step depends on a file position left by another. A failed read or check
 * gives the same empty string as a file without a version.
 */
#include "ide/app/IaFileVersion.h"

#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "ide/framework/gui/IfVersionNote.h"
#include "platform/InputFile.h"

namespace {

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, uint64_t offset, void* to, size_t size)
{
    auto* bytes = static_cast<char*>(to);
    // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped; a
    // result of 0 means the end of the file.
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

uint64_t Align4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// The version in one note section's bytes, or empty.
std::string FromNotes(const std::vector<char>& notes)
{
    uint64_t at = 0;
    while (at + 12 <= notes.size()) {
        uint32_t header[3];
        std::memcpy(header, notes.data() + at, sizeof header);
        // Name and description are each padded to 4 bytes: at 0 with sizes 5 and 8, the name
        // starts at 12, the description at 20 and the next note at 28. The sums are 64-bit, so two
        // 32-bit sizes cannot wrap them.
        const uint64_t name = at + 12, desc = name + Align4(header[0]), next = desc + Align4(header[1]);
        if (next > notes.size() || next <= at)
            return {};
        const std::string_view noteName(notes.data() + name, header[0]);
        // The stored name size counts the terminating zero, hence the + 1 and the - 1.
        if (header[2] == kIfVersionNoteType && header[0] == std::strlen(kIfVersionNoteName) + 1 &&
            noteName.substr(0, header[0] - 1) == kIfVersionNoteName && header[1] >= 8) {
            uint16_t v[4];
            std::memcpy(v, notes.data() + desc, sizeof v);
            return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
        }
        at = next;
    }
    return {};
}

}  // namespace

std::string IaFileVersion(const std::string& path)
{
    if (path.empty())
        return {};
    std::string reason;
    Fd file{platform::OpenInputFile(path, reason)};
    if (file.fd < 0)
        return {};
    Elf64_Ehdr eh;
    if (!ReadAt(file.fd, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return {};
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!ReadAt(file.fd, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return {};
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    constexpr uint64_t kMaxTable = 1 << 20;
    if (names.sh_size > kMaxTable)
        return {};
    // The extra zero ends a last name that has no terminator, so strcmp below stays inside the
    // table.
    std::vector<char> table(names.sh_size + 1, '\0');
    if (!ReadAt(file.fd, names.sh_offset, table.data(), names.sh_size))
        return {};
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_NOTE || s.sh_name >= names.sh_size || s.sh_size > kMaxTable)
            continue;
        if (std::strcmp(table.data() + s.sh_name, kIfVersionNoteSection) != 0)
            continue;
        std::vector<char> notes(s.sh_size);
        if (!ReadAt(file.fd, s.sh_offset, notes.data(), notes.size()))
            return {};
        return FromNotes(notes);
    }
    return {};
}
