#pragma once
#include <istream>
#include <string>

// The next non-empty line of a text stream (a line of blanks is not empty). Lines longer than
// the reader's 16382 characters are cut there; the rest of such a line is skipped.
bool TduReadNonEmptyLine(std::istream& in, std::string& line);
