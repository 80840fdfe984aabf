#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "ToolUtil/general/DiSourcePosition.h"

class DiFile;
class MsMessage;
class OgMessageHandler;

// How a list file writes one line of C source, and the marker line under it that points at the
// column of a diagnostic.
class OgListingFilter {
public:
    virtual ~OgListingFilter() = default;
    virtual void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile* file,
                                 std::uint32_t line) = 0;
    virtual void WriteMarkerLine(std::ostream& stream, const std::string& marker) = 0;
};

// How a diagnostic is written into a list file: under its own listed line, or with its own
// position where it cannot stand under one. The console's formatter decides the texts.
class OgDiagnosticWriter {
public:
    virtual ~OgDiagnosticWriter() = default;
    virtual void UnderLine(const MsMessage& message, std::ostream& stream) const = 0;
    virtual void WithPosition(const MsMessage& message, std::ostream& stream) const = 0;
};

// Lists the source lines of the compilation in order, up to a position the list file reaches,
// through the list file's line writer, each followed by the diagnostics that end on it. It only
// moves forward. Lines of included files are passed over (still in order, their diagnostics
// still written) unless they are asked for.
class OgListingSourceWalker {
public:
    using LineText = std::function<std::string(const DiSourcePosition&)>;

    // `start`: the first line of the compilation; `text` gives the text of a line. Without
    // `messages` no diagnostic is written; with them, `diagnostics` writes each one.
    OgListingSourceWalker(std::ostream& stream, OgListingFilter& writer, bool includedLines, DiSourcePosition start,
                          LineText text, const OgMessageHandler* messages = nullptr,
                          const OgDiagnosticWriter* diagnostics = nullptr);

    // Every line from the current one up to and including the line of `target`.
    void ListTo(const DiSourcePosition& target);
    // Every remaining line.
    void ListAll() { ListTo(DiSourcePosition::End()); }

    // Spaces up to the column (counted from 1) and a caret in it; a tab of the line before the
    // column stays a tab, so the caret stands under the column however tabs expand.
    static std::string MarkerText(const std::string& line, std::uint32_t column);

private:
    // The diagnostics due after the line listed last; `all`: every one left.
    void WriteDiagnostics(DiSourcePosition line, bool all);

    std::ostream& stream_;
    OgListingFilter& writer_;
    bool includedLines_;
    DiSourcePosition start_;
    DiSourcePosition position_;
    LineText text_;
    const OgMessageHandler* messages_;
    const OgDiagnosticWriter* diagnostics_;
    std::size_t nextDiagnostic_ = 0;
};
