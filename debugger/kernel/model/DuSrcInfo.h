#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kernel/model/DuIntervalIndex.h"
#include "debugger/kernel/model/DuStatInfo.h"

class DuSourceLocation;

// The source part of a debug-information model: which source files the debug information
// knows (by the name it spells, and by file name alone) and which statement entries cover a
// line and column. Filled from the statement programs once the statement information is
// complete; read-only afterwards.
class DuSrcInfo {
public:
    // A statement entry: a program and the index of one of its entries.
    using EntryRef = std::pair<const DuStatInfo::Program*, std::uint32_t>;

    // A source position inside one file.
    struct Position {
        std::uint32_t line = 0;
        std::uint32_t column = 0;
    };
    struct PositionLess {
        bool operator()(const Position& a, const Position& b) const {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        }
    };

    // Letter case is ignored when file names are compared.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    struct FileRecord {
        std::string name;
        struct LineRange {
            Position start;
            Position end;  // one column past the range's last column
            EntryRef entry;
        };
        std::vector<LineRange> ranges;
        DuIntervalIndex<EntryRef, Position, PositionLess> index;
        bool finished = false;
    };

    DuSrcInfo() = default;
    DuSrcInfo(const DuSrcInfo&) = delete;
    DuSrcInfo& operator=(const DuSrcInfo&) = delete;
    virtual ~DuSrcInfo() = default;

    void AddProgram(const DuStatInfo::Program& program);
    void Finish();
    // The debug information's spelling of a file known by the full name, or else by the name's
    // file name (the first file registered under it).
    bool FindFile(const std::string& name, std::string& found) const;
    const FileRecord* Record(const std::string& name) const;
    // The statement entries at (or nearest to) a source position.
    int LocationsAtSource(const DuSourceLocation& position, std::vector<EntryRef>& out) const;

private:
    FileRecord& FindOrCreate(const std::string& name);

    std::map<std::string, std::unique_ptr<FileRecord>, NameLess> files_;
    std::map<std::string, FileRecord*, NameLess> shortNames_;
};

// The file name and extension of a path (without drive and directories).
std::string DuShortFileName(const std::string& path);
