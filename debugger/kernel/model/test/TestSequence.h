#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"

// A source line sequence for tests: entry e (from 1) is line `lines[e-1]` of `files[e-1]`.
class TestSequence : public DiSourceLineSequence {
public:
    // Entries 1..count are lines 1..count of one file.
    TestSequence(const std::string& file, std::uint32_t count) {
        GeRcPtr<DiFile> shared(new DiFile(file));
        for (std::uint32_t line = 1; line <= count; ++line) entries_.push_back({shared, line});
    }
    // Appends lines first..last of another file as further entries; answers the first new entry.
    std::uint32_t Append(const std::string& file, std::uint32_t first, std::uint32_t last) {
        GeRcPtr<DiFile> shared(new DiFile(file));
        const auto entry = static_cast<std::uint32_t>(entries_.size() + 1);
        for (std::uint32_t line = first; line <= last; ++line) entries_.push_back({shared, line});
        return entry;
    }

    std::uint32_t Line(std::uint32_t entry) const override { return Valid(entry) ? entries_[entry - 1].line : 0; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t entry) const override { return Valid(entry) ? entries_[entry - 1].file.Get() : nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}

    // The range from (entry a, column ca) to (entry b, column cb).
    DiSourceRange Range(std::uint32_t a, std::uint32_t ca, std::uint32_t b, std::uint32_t cb) const {
        return {DiSourcePosition(a, ca, this), DiSourcePosition(b, cb, this)};
    }

private:
    struct Entry {
        GeRcPtr<DiFile> file;
        std::uint32_t line;
    };
    bool Valid(std::uint32_t entry) const { return entry >= 1 && entry <= entries_.size(); }
    std::vector<Entry> entries_;
};
