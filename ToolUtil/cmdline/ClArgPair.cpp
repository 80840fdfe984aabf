/*
 * Prints a match; an attached parameter already stands in the option word.
 */
#include "ToolUtil/cmdline/ClArgPair.h"

#include <ostream>

std::ostream& operator<<(std::ostream& stream, const ClArgPair& pair) {
    stream << pair.option.text;
    if (pair.separate) stream << ' ' << pair.para.text;
    return stream;
}
