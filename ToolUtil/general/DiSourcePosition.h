#pragma once
#include <cstdint>
#include <iosfwd>

#include "ToolUtil/general/DiSourceLineSequence.h"

// A place in the translated source: an entry of a source line sequence and a column (counted
// from 1; 0 stands for the entry as a whole). The sequence is not owned. Two markers exist
// without a sequence: "none" (entry 0, column 0: no position, before every other position)
// and "end" (entry 0xFFFFFFFF, column 0: after every other position).
//
// Every question goes to the sequence; without one the answers are 0, null or false.
class DiSourcePosition {
public:
    static constexpr std::uint32_t kEndEntry = 0xFFFFFFFFu;

    // The "none" marker.
    DiSourcePosition() = default;
    // A normalised position: a non-zero column before the column at which the entry's text
    // starts is raised to that column, and a result equal to a marker drops the sequence.
    DiSourcePosition(std::uint32_t entry, std::uint32_t column, const DiSourceLineSequence* sequence);

    static DiSourcePosition None() { return {}; }
    static DiSourcePosition End() { return {kEndEntry, 0, nullptr}; }

    std::uint32_t Entry() const { return entry_; }
    std::uint32_t Column() const { return column_; }
    const DiSourceLineSequence* Sequence() const { return sequence_; }
    bool IsNone() const { return entry_ == 0 && column_ == 0; }
    bool IsEnd() const { return entry_ == kEndEntry && column_ == 0; }

    std::uint32_t Line() const;
    DiFile* File() const;
    std::uint32_t Depth() const;
    bool HasNoSource() const;
    bool IsDashFile() const;
    // The compiler's names of the same questions.
    bool IsAtEndOfSource() const { return HasNoSource(); }
    bool IsStandardInput() const { return IsDashFile(); }
    std::uint32_t FileLevel() const { return Depth(); }

    // Entry before (entry 0 stays 0) and after, column 0, same sequence.
    DiSourcePosition Previous() const;
    DiSourcePosition Next() const;
    // The first entry of the following run, column 0, same sequence.
    DiSourcePosition NextRow() const;
    // The position `columns` columns further right on the same entry; a marker stays as it is.
    DiSourcePosition MovedRight(std::uint32_t columns) const;

    // "none" first, "end" last; ordinary positions must belong to one sequence and compare by
    // entry, then column. Comparing positions of two sequences is an internal error.
    bool operator<(const DiSourcePosition& other) const;
    bool operator==(const DiSourcePosition& other) const = default;

private:
    std::uint32_t entry_ = 0;
    std::uint32_t column_ = 0;
    const DiSourceLineSequence* sequence_ = nullptr;
};

// "sNone", "sEnd", "at end of source", or "line:column", preceded by the file name and a
// backslash when the entry lies in an included file (depth above 1).
std::ostream& operator<<(std::ostream& stream, const DiSourcePosition& position);
