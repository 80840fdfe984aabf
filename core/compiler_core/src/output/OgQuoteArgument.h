#pragma once
#include <string>

// A command-line word as the list files' "Command line" line shows it: unchanged unless it
// holds a space, line feed, tab, carriage return, double quote or parenthesis; then quoted,
// with tab, line feed, carriage return and double quote escaped by a backslash.
std::string OgQuoteArgument(const std::string& word);
