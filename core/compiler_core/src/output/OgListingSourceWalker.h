#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "ToolUtil/general/DiSourcePosition.h"

class DiFile;

// How a list file writes one line of C source.
class OgListingFilter {
public:
    virtual ~OgListingFilter() = default;
    virtual void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile* file,
                                 std::uint32_t line) = 0;
};

// Lists the source lines of the compilation in order, up to a position the list file reaches,
// through the list file's line writer. It only moves forward. Lines of included files are
// passed over (still in order) unless they are asked for.
class OgListingSourceWalker {
public:
    using LineText = std::function<std::string(const DiSourcePosition&)>;

    // `start`: the first line of the compilation; `text` gives the text of a line.
    OgListingSourceWalker(std::ostream& stream, OgListingFilter& writer, bool includedLines, DiSourcePosition start,
                          LineText text);

    // Every line from the current one up to and including the line of `target`.
    void ListTo(const DiSourcePosition& target);
    // Every remaining line.
    void ListAll() { ListTo(DiSourcePosition::End()); }

private:
    std::ostream& stream_;
    OgListingFilter& writer_;
    bool includedLines_;
    DiSourcePosition position_;
    LineText text_;
};
