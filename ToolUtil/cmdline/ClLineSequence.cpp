/*
 * Keeps a table with one row for each line read and a log of files entered and left. EnterFile and
 * LeaveFile maintain a stack of open files, and NewLine assigns its row to the innermost one. The
 * row's index is the entry number that the queries take.
 */
#include "ToolUtil/cmdline/ClLineSequence.h"

// Row 0 is a placeholder without a file, so entry 0 has no source and real lines start at 1.
ClLineSequence::ClLineSequence() : rows_(1, Row{nullptr, 0, 0}) {}

void ClLineSequence::EnterFile(const GeRcPtr<DiFile>& file, std::uint32_t line) {
    events_.push_back({true, line, file});
    open_.push_back(file);
}

std::uint32_t ClLineSequence::NewLine(std::uint32_t line) {
    rows_.push_back({open_.empty() ? nullptr : open_.back(), line, static_cast<std::uint32_t>(open_.size())});
    return static_cast<std::uint32_t>(rows_.size() - 1);
}

void ClLineSequence::LeaveFile() {
    // Without an open file nothing is logged, so the log has no leave without its enter.
    if (open_.empty()) return;
    open_.pop_back();
    events_.push_back({false, 0, nullptr});
}

// The pointer is good only until NewLine adds a row, which may move the table.
const ClLineSequence::Row* ClLineSequence::Find(std::uint32_t entry) const {
    return entry < rows_.size() ? &rows_[entry] : nullptr;
}

std::uint32_t ClLineSequence::Line(std::uint32_t entry) const {
    const Row* row = Find(entry);
    return row ? row->line : 0;
}

// Every word's line is read from its start: no entry resumes in the middle of a line.
std::uint32_t ClLineSequence::Column(std::uint32_t) const { return 0; }

bool ClLineSequence::HasNoSource(std::uint32_t entry) const {
    const Row* row = Find(entry);
    return !row || !row->file;
}

bool ClLineSequence::IsDashFile(std::uint32_t entry) const {
    const Row* row = Find(entry);
    return row && row->file && row->file->Name() == "-";
}

std::uint32_t ClLineSequence::Depth(std::uint32_t entry) const {
    const Row* row = Find(entry);
    return row ? row->depth : 0;
}

DiFile* ClLineSequence::File(std::uint32_t entry) const {
    const Row* row = Find(entry);
    return row ? row->file.Get() : nullptr;
}

std::uint32_t ClLineSequence::NextRowStart(std::uint32_t entry) const {
    const Row* row = Find(entry);
    if (!row) return entry + 1;
    std::uint32_t next = entry + 1;
    while (next < rows_.size() && rows_[next].file == row->file &&
           rows_[next].line == row->line + (next - entry)) {
        ++next;
    }
    return next;
}

// Replays the log in its recorded order, so the builder sees files nested as they were read.
void ClLineSequence::Walk(Builder& builder) const {
    for (const Event& event : events_) {
        if (event.enter) {
            builder.EnterFile(event.line, 0, event.file);
        } else {
            builder.LeaveFile();
        }
    }
}
