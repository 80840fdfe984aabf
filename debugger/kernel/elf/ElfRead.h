#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ElfRead {

// Malformed ELF or DWARF data: the file's name, the offset near which the reader stood and
// what was wrong. The text reads "In <name> around offset 0x<offset>: <message>"; the offset
// part is left out at offset 0 and the whole prefix when the name is empty.
class FormatError : public std::runtime_error {
public:
    FormatError(const std::string& name, std::uint64_t offset, const std::string& message);

    const std::string& Name() const { return name_; }
    std::uint64_t Offset() const { return offset_; }
    const std::string& Message() const { return message_; }

private:
    std::string name_;
    std::uint64_t offset_;
    std::string message_;
};

}  // namespace ElfRead
