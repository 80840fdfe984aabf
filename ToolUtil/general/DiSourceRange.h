#pragma once
#include <cstdint>
#include <iosfwd>

#include "ToolUtil/general/DiSourcePosition.h"

// A stretch of source between two positions of one source line sequence (both ends included).
// The default range, both ends "none" and no sequence, stands for no position at all.
class DiSourceRange {
public:
    DiSourceRange() = default;
    // Takes the sequence of the start, or of the end when the start has none.
    DiSourceRange(const DiSourcePosition& start, const DiSourcePosition& end);

    DiSourcePosition Start() const { return {startEntry_, startColumn_, sequence_}; }
    DiSourcePosition End() const { return {endEntry_, endColumn_, sequence_}; }
    const DiSourceLineSequence* Sequence() const { return sequence_; }
    bool IsNone() const { return *this == DiSourceRange(); }

    bool operator==(const DiSourceRange& other) const = default;
    // Start <= position <= end.
    bool Contains(const DiSourcePosition& position) const;
    // This range's end lies before the other's start.
    bool Before(const DiSourceRange& other) const;
    bool Precedes(const DiSourceRange& other) const { return Before(other); }

private:
    std::uint32_t startEntry_ = 0;
    std::uint32_t startColumn_ = 0;
    std::uint32_t endEntry_ = 0;
    std::uint32_t endColumn_ = 0;
    const DiSourceLineSequence* sequence_ = nullptr;
};

// "[]" for the default range; otherwise "[start-end]", the end shortened to "line:column" when
// it lies in the start's file, and to its column alone when it lies on the start's entry.
std::ostream& operator<<(std::ostream& stream, const DiSourceRange& range);
