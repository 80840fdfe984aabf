#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/tavrowriter/TavroRecords.h"

namespace tavrotest {

// Writes a source-line sequence (0xD6): the directory and file tables, then the rows that drive
// the reader's line-sequence builder.
class TavroSourceLines {
public:
    struct File {
        std::string name;
        std::uint32_t directory = 0;  // 0: the name is the full path; d: directory d - 1
        // Seconds, minutes, hours, day of month, month (1-12), years since 1900.
        std::array<std::uint8_t, 6> stamp{0, 0, 12, 1, 1, 126};
        std::uint32_t number = 0;
    };

    // Each returns the index that files and rows use (from 0).
    std::uint32_t AddDirectory(const std::string& path);  // with its trailing separator
    std::uint32_t AddFile(const File& file);

    void Enter(std::uint32_t a, std::uint32_t file);                   // tag 1
    void Enter(std::uint32_t a, std::uint32_t b, std::uint32_t file);  // tag 4
    void LineDirective(std::uint32_t a, std::uint32_t file, std::uint32_t c);  // tag 3
    void Leave();                                                      // tag 2
    void Raw(const Bytes& bytes);

    // The payload after the record's length.
    Bytes Payload() const;

private:
    std::vector<std::string> directories_;
    std::vector<File> files_;
    Bytes rows_;
};

}  // namespace tavrotest
