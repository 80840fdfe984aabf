#pragma once
#include <iosfwd>

class ClParser;

// Prints the option list of a parser: a title line, then the entry of every option that is not
// hidden, sorted by name without regard to letter case, and an empty line.
void ClPrintHelp(std::ostream& stream, const ClParser& parser);
