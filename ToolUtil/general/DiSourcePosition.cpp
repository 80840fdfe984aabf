/*
 * Implements source positions as an entry and a column whose questions are passed on to the line
 * sequence. Moves build a new position through the constructor, so its normalisation applies to
 * their results as well.
 */
#include "ToolUtil/general/DiSourcePosition.h"

#include <ostream>

#include "ToolUtil/check/GeAssert.h"

DiSourcePosition::DiSourcePosition(std::uint32_t entry, std::uint32_t column, const DiSourceLineSequence* sequence)
    : entry_(entry), column_(column), sequence_(sequence) {
    // Column 0 means the whole entry and is not raised. If the text starts at column 7, column 3
    // becomes 7.
    if (sequence_ && column_ != 0) {
        const std::uint32_t first = sequence_->Column(entry_);
        if (column_ < first) column_ = first;
    }
    if (IsNone() || IsEnd()) sequence_ = nullptr;
}

std::uint32_t DiSourcePosition::Line() const { return sequence_ ? sequence_->Line(entry_) : 0; }

DiFile* DiSourcePosition::File() const { return sequence_ ? sequence_->File(entry_) : nullptr; }

std::uint32_t DiSourcePosition::Depth() const { return sequence_ ? sequence_->Depth(entry_) : 0; }

bool DiSourcePosition::HasNoSource() const { return sequence_ && sequence_->HasNoSource(entry_); }

bool DiSourcePosition::IsDashFile() const { return sequence_ && sequence_->IsDashFile(entry_); }

DiSourcePosition DiSourcePosition::Previous() const {
    // Going back from entry 1 gives entry 0, column 0, which is the "none" marker, so the sequence
    // is dropped.
    return {entry_ == 0 ? 0 : entry_ - 1, 0, sequence_};
}

DiSourcePosition DiSourcePosition::Next() const { return {entry_ + 1, 0, sequence_}; }

DiSourcePosition DiSourcePosition::NextRow() const {
    return {sequence_ ? sequence_->NextRowStart(entry_) : entry_ + 1, 0, sequence_};
}

DiSourcePosition DiSourcePosition::MovedRight(std::uint32_t columns) const {
    // Adding columns to a marker would turn it into an ordinary position.
    if (IsNone() || IsEnd()) return *this;
    return {entry_, column_ + columns, sequence_};
}

bool DiSourcePosition::operator<(const DiSourcePosition& other) const {
    // The order of these tests makes "none" and "end" not less than themselves. They must precede
    // the sequence comparison, because markers have no sequence and would be reported as a
    // mismatch.
    if (other.IsNone()) return false;
    if (IsEnd()) return false;
    if (IsNone()) return true;
    if (other.IsEnd()) return true;
    if (sequence_ != other.sequence_) {
        GeInternalError("Comparison of source positions from different source line sequences.");
        // A handler that returns gets an ordering by entry and column; it is consistent, not meaningful.
    }
    if (entry_ != other.entry_) return entry_ < other.entry_;
    return column_ < other.column_;
}

std::ostream& operator<<(std::ostream& stream, const DiSourcePosition& position) {
    // Markers go first, as they would otherwise print as 0:0.
    if (position.IsNone()) return stream << "sNone";
    if (position.IsEnd()) return stream << "sEnd";
    if (position.HasNoSource()) return stream << "at end of source";
    if (position.Depth() > 1) {
        if (const DiFile* file = position.File()) stream << file->Name() << '\\';
    }
    return stream << position.Line() << ':' << position.Column();
}
