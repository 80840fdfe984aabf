/*
 * Builds the payload of a source-line record from two tables and a byte stream of rows.
 * Directories and files are kept as objects until Payload encodes them behind their counts, while
 * rows are encoded at once, so they stand in call order. File and directory numbers are not
 * checked against the tables.
 */
#include "tests/tavrowriter/TavroSourceLines.h"

#include "ToolUtil/tavroformat/TvPut.h"

namespace tavrotest {

// The result counts from 0, but File::directory reserves 0 for a full path, so a file in the first
// directory stores 1.
std::uint32_t TavroSourceLines::AddDirectory(const std::string& path) {
    directories_.push_back(path);
    return static_cast<std::uint32_t>(directories_.size() - 1);
}

std::uint32_t TavroSourceLines::AddFile(const File& file) {
    files_.push_back(file);
    return static_cast<std::uint32_t>(files_.size() - 1);
}

void TavroSourceLines::Enter(std::uint32_t a, std::uint32_t file) {
    rows_.push_back(1);
    TvPutULeb(a, rows_);
    TvPutULeb(file, rows_);
}

void TavroSourceLines::Enter(std::uint32_t a, std::uint32_t b, std::uint32_t file) {
    rows_.push_back(4);
    TvPutULeb(a, rows_);
    TvPutULeb(b, rows_);
    TvPutULeb(file, rows_);
}

void TavroSourceLines::LineDirective(std::uint32_t a, std::uint32_t file, std::uint32_t c) {
    rows_.push_back(3);
    TvPutULeb(a, rows_);
    TvPutULeb(file, rows_);
    TvPutULeb(c, rows_);
}

void TavroSourceLines::Leave() { rows_.push_back(2); }

void TavroSourceLines::Raw(const Bytes& bytes) { rows_.insert(rows_.end(), bytes.begin(), bytes.end()); }

Bytes TavroSourceLines::Payload() const {
    Bytes out;
    TvPutULeb(directories_.size(), out);
    for (const std::string& directory : directories_)
        TvPutStringLeb(directory, out);
    TvPutULeb(files_.size(), out);
    for (const File& file : files_) {
        TvPutULeb(0, out);
        TvPutStringLeb(file.name, out);
        TvPutULeb(file.directory, out);
        out.insert(out.end(), file.stamp.begin(), file.stamp.end());
        TvPutULeb(file.number, out);
    }
    // Rows have no count or end mark of their own, so they must come last.
    out.insert(out.end(), rows_.begin(), rows_.end());
    return out;
}

}  // namespace tavrotest
