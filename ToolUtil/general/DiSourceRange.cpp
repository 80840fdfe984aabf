/*
 * Builds, compares and prints ranges. A range stores the entry and column numbers of its ends and
 * one shared sequence; comparing and printing work on positions that Start and End rebuild from
 * these.
 */
#include "ToolUtil/general/DiSourceRange.h"

#include <ostream>

DiSourceRange::DiSourceRange(const DiSourcePosition& start, const DiSourcePosition& end)
    : startEntry_(start.Entry()),
      startColumn_(start.Column()),
      endEntry_(end.Entry()),
      endColumn_(end.Column()),
      sequence_(start.Sequence() ? start.Sequence() : end.Sequence()) {}

bool DiSourceRange::Contains(const DiSourcePosition& position) const {
    return !(position < Start()) && !(End() < position);
}

bool DiSourceRange::Before(const DiSourceRange& other) const { return End() < other.Start(); }

std::ostream& operator<<(std::ostream& stream, const DiSourceRange& range) {
    stream << '[';
    if (!range.IsNone()) {
        const DiSourcePosition start = range.Start();
        const DiSourcePosition end = range.End();
        stream << start << '-';
        const DiFile* file = start.File();
        // A null file never counts as shared, so the end is then written in full.
        if (file && end.File() == file) {
            if (end.Entry() != start.Entry()) stream << end.Line() << ':';
            stream << end.Column();
        } else {
            stream << end;
        }
    }
    return stream << ']';
}
