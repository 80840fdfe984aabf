/*
 * Reads the letters attached to the list-file option into OgListFlags and keeps them with the file
 * name. SetParas takes both words and leaves the letters to ParseFlags, which throws on one it
 * does not know.
 */
#include "core/compiler_core/src/output/OgCompilerListFileArg.h"

#include <stdexcept>

OgCompilerListFileArg::OgCompilerListFileArg()
    : ClArgTwoParas(nullptr, 'l'),
      ClSimpleHelp("[c|C|D|E|a|A|b|B][N][H] file|directory",
                   "Output list file\n"
                   "   c     C source listing\n"
                   "   C        with assembly code\n"
                   "   D        with pure assembly code\n"
                   "   E        with non-sequential assembly code\n"
                   "   a     Assembler file\n"
                   "   A        with C source\n"
                   "   b     Basic assembler file\n"
                   "   B        with C source\n"
                   "   N     Don't include diagnostics\n"
                   "   H     Include header file source lines") {}

OgListFlags OgCompilerListFileArg::ParseFlags(const std::string& text) {
    OgListFlags flags;
    // The substitute "C" also ensures that front() below has a character to look at.
    std::string rest = text.empty() ? "C" : text;
    bool recognised = true;
    switch (rest.front()) {
    case 'D': flags.kind = 3; break;
    case 'E': flags.kind = 4; break;
    case 'a': flags.kind = 0; flags.mixed = false; break;
    case 'A': flags.kind = 0; break;
    case 'b': flags.kind = 1; flags.mixed = false; break;
    case 'B': flags.kind = 1; break;
    case 'c': flags.kind = 2; flags.mixed = false; break;
    case 'C': flags.kind = 2; break;
    // An H or N in first place is no kind letter, so it stays in the text for the loop below and
    // the kind is left as OgListFlags sets it.
    default: recognised = false; break;
    }
    if (recognised)
        rest.erase(0, 1);
    // The message quotes the text from the first unknown letter on: "cXN" is refused with 'XN',
    // and "NC" with 'C', as a kind letter counts only in first place.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == 'H')
            flags.headerLines = true;
        else if (rest[i] == 'N')
            flags.diagnostics = false;
        else
            throw std::invalid_argument("illegal flag(s): '" + rest.substr(i) + "'");
    }
    return flags;
}

void OgCompilerListFileArg::SetParas(const ClArgText& attached, const ClArgText& separate) {
    value_.file = separate.text;
    value_.flags = ParseFlags(attached.text);
}
