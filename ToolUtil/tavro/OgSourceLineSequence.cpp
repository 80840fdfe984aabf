/*
 * Maps entry numbers to file, line, column and include depth through a table of rows sorted by
 * start entry. Builder fills the table: it turns enter, leave and change events, given in lines of
 * the current file, into entry numbers, with a stack of frames for the open files above a root
 * frame. The queries find a row by binary search and count lines on from it. Walk goes the other
 * way and turns rows back into events, which is how BuildSequence copies a sequence.
 */
#include "ToolUtil/tavro/OgSourceLineSequence.h"

#include <algorithm>

// The search stops at the first row that starts after the entry, and the row before that one owns
// it. With starts 1, 4, 9 and 16, entry 8 stops at index 2 and yields index 1.
std::size_t OgSourceLineSequence::RowIndex(std::uint32_t entry) const {
    auto after = std::upper_bound(rows_.begin(), rows_.end(), entry,
                                  [](std::uint32_t e, const Row& row) { return e < row.start; });
    return after == rows_.begin() ? 0 : static_cast<std::size_t>(after - rows_.begin()) - 1;
}

// Entries come from files: an entry of an empty table, or before the first row, has no line,
// column, depth or file rather than a made-up one.
const OgSourceLineSequence::Row* OgSourceLineSequence::RowOf(std::uint32_t entry) const {
    if (rows_.empty() || entry < rows_.front().start)
        return nullptr;
    return &rows_[RowIndex(entry)];
}

std::uint32_t OgSourceLineSequence::Line(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    return row ? static_cast<std::uint32_t>(row->line) + (entry - row->start) : 0;
}

std::uint32_t OgSourceLineSequence::Column(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    // A column describes only the point where its row starts; later entries of the row lie on
    // later lines and report 0.
    return row && entry == row->start ? static_cast<std::uint32_t>(row->column) : 0;
}

bool OgSourceLineSequence::HasNoSource(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    // A row without a file counts too, such as the closing row that is added when the outermost
    // file is left.
    return !row || !row->file;
}

bool OgSourceLineSequence::IsDashFile(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    return row && row->file && row->file->Name() == "-";
}

std::uint32_t OgSourceLineSequence::Depth(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    return row ? row->depth : 0;
}

DiFile* OgSourceLineSequence::File(std::uint32_t entry) const {
    const Row* row = RowOf(entry);
    return row ? row->file.Get() : nullptr;
}

std::uint32_t OgSourceLineSequence::NextRowStart(std::uint32_t entry) const {
    auto after = std::upper_bound(rows_.begin(), rows_.end(), entry,
                                  [](std::uint32_t e, const Row& row) { return e < row.start; });
    if (after == rows_.begin() && after != rows_.end())
        ++after;  // an entry before the first row: the second row
    // A table of one row has no next row: the entry after the last is the end.
    return after == rows_.end() ? entry + 1 : after->start;
}

void OgSourceLineSequence::Walk(DiSourceLineSequence::Builder& builder) const {
    // Pass 1: a row that goes one level deeper takes as its resume column the column of the row
    // that comes back to its depth.
    std::vector<std::uint32_t> resumeColumns(rows_.size(), 0);
    // EnterFile needs the resume column at once, but the table holds it only in the later row that
    // returns, hence a pass ahead. The stack keeps the row that opened each level, so its size is
    // the current depth.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].depth > open.size()) {
            open.push_back(i);
        } else if (rows_[i].depth < open.size() && !open.empty()) {
            resumeColumns[open.back()] = static_cast<std::uint32_t>(rows_[i].column);
            open.pop_back();
        }
    }
    // Pass 2: a stack of base entries, the entry of line 1 of each open file.
    std::vector<std::uint32_t> bases{1};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const std::size_t k = bases.size();
        if (row.depth > k - 1) {
            builder.EnterFile(row.start - bases.back(), resumeColumns[i], row.file);
            bases.push_back(row.start);
        } else if (row.depth == k - 1) {
            builder.ChangeFile(row.start - bases.back(), row.file, static_cast<std::uint32_t>(row.line));
            bases.back() = row.start - static_cast<std::uint32_t>(row.line) + 1;
        } else {
            builder.LeaveFile();
            bases.pop_back();
            if (!bases.empty())
                bases.back() = row.start - static_cast<std::uint32_t>(row.line) + 1;
        }
    }
}

std::unique_ptr<OgSourceLineSequence> OgSourceLineSequence::BuildSequence(const DiSourceLineSequence& source) {
    auto sequence = std::make_unique<OgSourceLineSequence>();
    Builder builder(*sequence);
    source.Walk(builder);
    return sequence;
}

std::vector<DiSourcePosition> OgSourceLineSequence::PositionsOf(const DiFile* file, std::uint32_t line,
                                                                std::uint32_t columnWord) const {
    std::vector<DiSourcePosition> positions;
    if (line == 0)
        return positions;
    // Each searched row is bounded by the start of the next, so the loop stops before the last
    // row.
    for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.file.Get() != file || static_cast<std::int64_t>(line) < row.line)
            continue;
        // The sum is 64 bits wide so that a large line cannot wrap round to a small entry and pass
        // the test below.
        const std::uint64_t entry = static_cast<std::uint64_t>(row.start) + (line - static_cast<std::uint32_t>(row.line));
        if (entry < rows_[i + 1].start)
            positions.emplace_back(static_cast<std::uint32_t>(entry), columnWord, this);
    }
    return positions;
}

// ---- Builder

OgSourceLineSequence::Builder::Builder(OgSourceLineSequence& sequence) : rows_(&sequence.rows_) {}

void OgSourceLineSequence::Builder::Append(const GeRcPtr<DiFile>& file, std::int32_t line, std::int32_t column,
                                           std::size_t depth) {
    rows_->push_back(Row{entry_, file, line, column, static_cast<std::uint16_t>(depth)});
}

void OgSourceLineSequence::Builder::EnterFile(std::uint32_t line, std::uint32_t column, const GeRcPtr<DiFile>& file) {
    const Frame& top = frames_.back();
    const auto l = static_cast<std::int32_t>(line);
    // The entry advances by the lines used since the last event, or by one if `line` lies before
    // the frame's position. `top` must be read before the push_back below, which may invalidate
    // it.
    entry_ += l < top.current ? 1 : static_cast<std::uint32_t>(l - top.current);
    Append(file, 1, 0, frames_.size());
    // The frame records where the outer file resumes: line l + 1 when no column is given,
    // otherwise line l itself at that column.
    frames_.push_back(Frame{file ? file->LineCount() : 0, 0, current_, column == 0 ? l + 1 : l,
                            static_cast<std::int32_t>(column)});
    current_ = file;
}

void OgSourceLineSequence::Builder::LeaveFile() {
    if (frames_.size() <= 1)
        return;
    // A copy, because pop_back destroys the frame while its return position is still needed.
    const Frame left = frames_.back();
    frames_.pop_back();
    // The remaining lines of the file are counted as used, so a five-line header entered at entry
    // 4 returns at entry 9.
    entry_ += left.lastLine < left.current ? 1 : static_cast<std::uint32_t>(left.lastLine - left.current);
    current_ = left.returnFile;
    Append(current_, left.returnLine, left.returnColumn, frames_.size() - 1);
    frames_.back().current = left.returnLine - 1;
}

void OgSourceLineSequence::Builder::ChangeFile(std::uint32_t line, const GeRcPtr<DiFile>& file, std::uint32_t newLine) {
    Frame& top = frames_.back();
    entry_ += static_cast<std::uint32_t>(static_cast<std::int32_t>(line) - top.current);
    Append(file, static_cast<std::int32_t>(newLine), 0, frames_.size() - 1);
    top.current = static_cast<std::int32_t>(newLine) - 1;
    top.lastLine = file ? file->LineCount() : 0;
    current_ = file;
}
