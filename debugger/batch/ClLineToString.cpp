// The command line as one text, for the batch debugger's echo of its arguments: words that came
// from command files appear in parentheses, one pair per file level.
#include <sstream>

#include "ToolUtil/cmdline/ClLine.h"
#include "debugger/batch/BatCommandLine.h"

std::string ClLine::ToString() const {
    std::ostringstream out;
    std::uint32_t depth = 0;
    bool first = true;
    for (const ClArgText& word : words_) {
        const std::uint32_t level = word.range.Start().Depth();
        for (; depth > level; --depth) out << ')';
        if (!first) out << ' ';
        first = false;
        for (; depth < level; ++depth) out << '(';
        ClQuoteArg(word.text, out);
    }
    for (; depth > 0; --depth) out << ')';
    return out.str();
}
