#pragma once
#include <cstdint>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/GeRcPtr.h"

// A source line sequence numbers every line that a translation unit (or an option file, or the
// debug information of a module) consists of, in reading order, include files inserted where
// they were included. The number of a line in that order is its entry; source positions name
// entries and ask the sequence for the file, line, column and include depth.
//
// The compiler and the debugger describe this interface under different operation names; the
// debugger library's names are used here, and the compiler's meanings map onto them: "first
// column" is Column, "at end of source" is HasNoSource, "standard input" is IsDashFile (the
// source named "-"), "file level" is Depth, "next section start" is NextRowStart, and replaying
// the include structure is Walk.
class DiSourceLineSequence {
public:
    // Receiver of the include structure of a sequence (Walk calls it depth first).
    class Builder {
    public:
        virtual ~Builder() = default;
        // The current file includes `file` at its line `line`; it resumes after the include at
        // line + 1 when `column` is 0, else at that line and column.
        virtual void EnterFile(std::uint32_t line, std::uint32_t column, const GeRcPtr<DiFile>& file) = 0;
        // The innermost included file ends and the file that included it resumes.
        virtual void LeaveFile() = 0;
        // After its line `line`, the current section continues as the lines of `file`
        // numbered from `newLine` (a line directive).
        virtual void ChangeFile(std::uint32_t line, const GeRcPtr<DiFile>& file, std::uint32_t newLine) = 0;
    };

    virtual ~DiSourceLineSequence() = default;

    virtual std::uint32_t Line(std::uint32_t entry) const = 0;
    // The column at which the entry's text starts when it resumes a line in the middle (after
    // an include that ended inside a line), else 0.
    virtual std::uint32_t Column(std::uint32_t entry) const = 0;
    virtual bool HasNoSource(std::uint32_t entry) const = 0;
    virtual bool IsDashFile(std::uint32_t entry) const = 0;
    // Include depth: 1 for the primary file, one more per include level.
    virtual std::uint32_t Depth(std::uint32_t entry) const = 0;
    virtual DiFile* File(std::uint32_t entry) const = 0;
    // The first entry after the run of entries that holds `entry`.
    virtual std::uint32_t NextRowStart(std::uint32_t entry) const = 0;
    virtual void Walk(Builder& builder) const = 0;
};
