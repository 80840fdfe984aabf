#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"

// A source position as the kernel passes it to its clients: a file name, a line and a column.
// The default is {"<noname>", 0, 0}. Copies are independent.
class DuSourceLocation {
public:
    DuSourceLocation();
    DuSourceLocation(std::string fileName, std::uint32_t line, std::uint32_t column);
    DuSourceLocation(const DuSourceLocation& other);
    DuSourceLocation& operator=(const DuSourceLocation& other);
    ~DuSourceLocation();

    std::string FileName() const { return record_->fileName; }
    std::uint32_t Line() const { return record_->line; }
    std::uint32_t Column() const { return record_->column; }

    // File names compare byte for byte (case matters), then line and column.
    bool operator==(const DuSourceLocation& other) const;
    bool operator!=(const DuSourceLocation& other) const { return !(*this == other); }

    // The position lies in the range's start file, not before its start and not after its end
    // (both ends included).
    static bool IsInRange(const DiSourceRange& range, const DuSourceLocation& position);

private:
    struct Record {
        std::string fileName;
        std::uint32_t line;
        std::uint32_t column;
    };
    std::unique_ptr<Record> record_;
};
