/*
 * Keeps a file name, line and column in a heap record that each location owns alone, and compares
 * such positions with each other and with source ranges.
 */
#include "debugger/kernel/model/DuSourceLocation.h"

DuSourceLocation::DuSourceLocation() : record_(std::make_unique<Record>(Record{"<noname>", 0, 0})) {}

DuSourceLocation::DuSourceLocation(std::string fileName, std::uint32_t line, std::uint32_t column)
    : record_(std::make_unique<Record>(Record{std::move(fileName), line, column})) {}

// Declaring the copy operations suppresses the implicit moves, so even std::move copies and
// `record_` is never left null.
DuSourceLocation::DuSourceLocation(const DuSourceLocation& other) : record_(std::make_unique<Record>(*other.record_)) {}

DuSourceLocation& DuSourceLocation::operator=(const DuSourceLocation& other) {
    if (this != &other) *record_ = *other.record_;
    return *this;
}

DuSourceLocation::~DuSourceLocation() = default;

bool DuSourceLocation::operator==(const DuSourceLocation& other) const {
    return record_->fileName == other.record_->fileName && record_->line == other.record_->line &&
           record_->column == other.record_->column;
}

bool DuSourceLocation::IsInRange(const DiSourceRange& range, const DuSourceLocation& position) {
    const DiSourcePosition start = range.Start();
    const DiSourcePosition end = range.End();
    const DiFile* file = start.File();
    // A range without a start file contains no position.
    if (!file || file->Name() != position.FileName()) return false;
    const std::uint32_t line = position.Line();
    const std::uint32_t column = position.Column();
    // Columns count on the boundary lines only: for 10:5 to 12:3, 11:80 lies inside and 12:4
    // outside.
    if (line < start.Line() || (line == start.Line() && column < start.Column())) return false;
    if (line > end.Line() || (line == end.Line() && column > end.Column())) return false;
    return true;
}
