#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkStatement.h"

// One source file's lines, without their line ends, as bytes.
class SourceFile {
public:
    explicit SourceFile(std::string path) : path_(std::move(path)) {}
    bool Load();
    // Line `index` (from 0) of the statement between `start` and `end`, with the columns the
    // statement takes on it (-1 for none or to the line's end).
    void GetLineText(const DkSourcePosition& start, const DkSourcePosition& end, std::uint32_t index, std::string& text,
                     int& startColumn, int& endColumn) const;
    const std::string& Path() const { return path_; }
    std::size_t LineCount() const { return lines_.size(); }

private:
    std::string path_;
    std::vector<std::string> lines_;
};

// The source lines that mixed mode shows above a statement's instructions: the statement that
// begins at a code location, its source range, and the lines of its file, each file read once per
// loaded application (a file that could not be read is tried again on the next request). The
// module has one map, made on first use; it forgets every file when an application is loaded.
class SourceMap : public GeEvent<DgDebugEvent>::Handler {
public:
    static SourceMap& Instance();
    void HandleEvent(const DgDebugEvent& event) override;
    std::uint32_t SourceLineCount(const DcLocation& location);
    void GetStatementLine(const DcLocation& location, std::uint32_t index, std::string& text, int& startColumn,
                          int& endColumn);
    std::size_t CachedFiles() const { return files_.size(); }

private:
    // The statement that begins exactly at the location, with its source range.
    static bool StatementAt(const DcLocation& location, DkSourceRange& range);
    std::map<std::string, std::unique_ptr<SourceFile>> files_;
};
