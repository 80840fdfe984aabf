/*
 * Finds the source text of the statement at a code location, one line at a time, with the columns
 * the statement covers. The location is resolved to a source range, the file is read at its first
 * use and kept by name, and the asked line is cut out of it. A caller takes SourceLineCount first
 * and then asks GetStatementLine for indexes below that count. The kept files are dropped when an
 * application is loaded, so that later requests read them again.
 */
#include "debugger/gui/codeview/SourceMap.h"

#include <algorithm>

#include "platform/InputFile.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint32_t kApplicationLoaded = 7;

}  // namespace

bool SourceFile::Load() {
    std::string bytes, reason;
    // A failed read returns before the old lines are cleared.
    if (!platform::ReadInputFile(platform::ToPosixPath(path_), bytes, reason)) return false;
    lines_.clear();
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        // A last line without a line feed still counts, while a final line feed adds no empty
        // line: "a\r\nb" and "a\r\nb\n" both give "a" and "b".
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        from = end + 1;
    }
    return true;
}

void SourceFile::GetLineText(const DkSourcePosition& start, const DkSourcePosition& end, std::uint32_t index,
                             std::string& text, int& startColumn, int& endColumn) const {
    const std::uint32_t s = start.GetLine(), e = end.GetLine();
    std::uint32_t line = 0;
    if (s == e) {
        line = s;
        startColumn = static_cast<int>(start.GetColumn());
        endColumn = static_cast<int>(end.GetColumn());
    } else if (index == 0) {
        line = s;
        startColumn = static_cast<int>(start.GetColumn());
        endColumn = -1;
    } else if (s + index < e) {
        line = s + index;
        startColumn = 1;
        endColumn = -1;
    } else {
        line = e;
        startColumn = 1;
        endColumn = static_cast<int>(end.GetColumn());
    }
    // Lines count from 1; a file shorter than the range says gives empty text and no columns.
    if (line == 0 || line > lines_.size()) {
        text.clear();
        startColumn = endColumn = -1;
        return;
    }
    text = lines_[line - 1];
    if (index == 0 && s != e && text.size() < start.GetColumn()) startColumn = endColumn = -1;
}

SourceMap& SourceMap::Instance() {
    static SourceMap map;
    return map;
}

void SourceMap::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kApplicationLoaded) files_.clear();
}

bool SourceMap::StatementAt(const DcLocation& location, DkSourceRange& range) {
    std::vector<DkStatement> statements;
    if (DkStatement::ListAtLocation(location, statements) != 0 || statements.empty()) return false;
    const DkStatement& first = statements.front();
    // The statement must begin exactly at the location, so an address in the middle of one gives
    // false.
    return first.GetLocation().GetAddress() == location.GetAddress() &&
           first.GetLocation().GetZone() == location.GetZone() && first.GetSourceRange(range);
}

std::uint32_t SourceMap::SourceLineCount(const DcLocation& location) {
    DkSourceRange range;
    if (!StatementAt(location, range)) return 0;
    const std::uint32_t s = range.GetStart().GetLine(), e = range.GetEnd().GetLine();
    return e >= s ? e - s + 1 : 0;
}

void SourceMap::GetStatementLine(const DcLocation& location, std::uint32_t index, std::string& text, int& startColumn,
                                 int& endColumn) {
    DkSourceRange range;
    // The caller's text and columns keep their values here.
    if (!StatementAt(location, range)) return;
    const DkSourcePosition& start = range.GetStart();
    const DkSourcePosition& end = range.GetEnd();
    auto found = files_.find(start.GetFile());
    if (found == files_.end()) {
        auto file = std::make_unique<SourceFile>(start.GetFile());
        // A file that can't be read is not kept, so the next request tries again. Index 0
        // describes the range in words, and further lines show a placeholder.
        if (!file->Load()) {
            startColumn = endColumn = -1;
            if (index != 0) {
                text = "---";
                return;
            }
            text = "File: " + start.GetFile() + ", (Line " + std::to_string(start.GetLine()) + ", Col " +
                   std::to_string(start.GetColumn()) + ") - , (Line " + std::to_string(end.GetLine()) + ", Col " +
                   std::to_string(end.GetColumn()) + ")";
            return;
        }
        found = files_.emplace(start.GetFile(), std::move(file)).first;
    }
    found->second->GetLineText(start, end, index, text, startColumn, endColumn);
    // A tab shows as one blank, so that the columns keep their characters.
    std::replace(text.begin(), text.end(), '\t', ' ');
}
