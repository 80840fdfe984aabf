#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/DiSourceLineSequence.h"

// The source line sequence of the words read from option files and the options environment
// variable: one entry per line read, in reading order, with its file, line and nesting level
// (1 for a file named on the command line or for the variable, one more per nested file).
// Entry 0 is never used, so that no word's position can equal the "none" marker.
class ClLineSequence : public DiSourceLineSequence {
public:
    ClLineSequence();

    // Reading of `file` starts; it was named on line `line` of the file being read (0 when it was
    // named on the command line itself).
    void EnterFile(const GeRcPtr<DiFile>& file, std::uint32_t line);
    // The entry of a new line of the current file.
    std::uint32_t NewLine(std::uint32_t line);
    void LeaveFile();

    std::uint32_t Line(std::uint32_t entry) const override;
    std::uint32_t Column(std::uint32_t entry) const override;
    bool HasNoSource(std::uint32_t entry) const override;
    bool IsDashFile(std::uint32_t entry) const override;
    std::uint32_t Depth(std::uint32_t entry) const override;
    DiFile* File(std::uint32_t entry) const override;
    std::uint32_t NextRowStart(std::uint32_t entry) const override;
    // Replays the files entered and left, in reading order.
    void Walk(Builder& builder) const override;

private:
    struct Row {
        GeRcPtr<DiFile> file;
        std::uint32_t line;
        std::uint32_t depth;
    };
    struct Event {
        bool enter;
        std::uint32_t line;
        GeRcPtr<DiFile> file;
    };
    const Row* Find(std::uint32_t entry) const;

    std::vector<Row> rows_;
    std::vector<Event> events_;
    std::vector<GeRcPtr<DiFile>> open_;
};
