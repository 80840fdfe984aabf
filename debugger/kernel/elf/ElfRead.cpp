/*
 * Joins a file name, an offset and a message into the text of what(), once, when the error is
 * built.
 */
#include "debugger/kernel/elf/ElfRead.h"

#include <cstdio>

namespace {

std::string Describe(const std::string& name, std::uint64_t offset, const std::string& message) {
    if (name.empty()) return message;
    std::string text = "In " + name;
    if (offset != 0) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(offset));
        text += " around offset 0x";
        text += hex;
    }
    return text + ": " + message;
}

}  // namespace

// The base is built first, so Describe has to take the parameters, not the members.
ElfRead::FormatError::FormatError(const std::string& name, std::uint64_t offset, const std::string& message)
    : std::runtime_error(Describe(name, offset, message)), name_(name), offset_(offset), message_(message) {}
