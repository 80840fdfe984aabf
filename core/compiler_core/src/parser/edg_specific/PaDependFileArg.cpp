/*
 * Parses the dependency option's flag letters and file name into one Settings value, kept for
 * GetValue.
 */
#include "core/compiler_core/src/parser/edg_specific/PaDependFileArg.h"

#include <stdexcept>

PaDependFileArg::PaDependFileArg()
    : ClArgTwoParas("dependencies", 0),
      ClSimpleHelp("[i][m] file|directory",
                   "List file dependencies\n   i     Include filename only (default)\n   m     Makefile style") {}

void PaDependFileArg::SetParas(const ClArgText& attached, const ClArgText& separate) {
    Settings settings;
    const std::string flags = attached.text.empty() ? "i" : attached.text;
    // Flags combine: "im" sets both booleans, while "m" alone leaves namesOnly false.
    for (char flag : flags) {
        switch (flag) {
        case 'i': settings.namesOnly = true; break;
        case 'm': settings.makefileStyle = true; break;
        default: throw std::invalid_argument(std::string("illegal flag: ") + flag);
        }
    }
    settings.name = separate.text;
    // Stored only once every flag is accepted, so a throw leaves the previous value intact.
    value_ = settings;
}
