/*
 * Reads the flag letters and the name of the preprocessor-output option into a Settings value.
 */
#include "core/compiler_core/src/parser/edg_specific/PaPreprocFileArg.h"

#include <stdexcept>

PaPreprocFileArg::PaPreprocFileArg()
    : ClArgTwoParas("preprocess", 0),
      ClSimpleHelp("[c][n][l] file|directory",
                   "Preprocessor output\n   c     Include comments\n   n     Preprocess only\n"
                   "   l     Include #line directives") {}

void PaPreprocFileArg::SetParas(const ClArgText& attached, const ClArgText& separate) {
    // Parsed into a local first: an illegal letter throws before value_ changes, and a repeated
    // option starts from cleared flags instead of adding to the earlier ones.
    Settings settings;
    for (char flag : attached.text) {
        switch (flag) {
        case 'c': settings.includeComments = true; break;
        case 'n': settings.preprocessOnly = true; break;
        case 'l': settings.lineDirectives = true; break;
        default: throw std::invalid_argument(std::string("illegal flag: ") + flag);
        }
    }
    settings.name = separate.text;
    value_ = settings;
}
