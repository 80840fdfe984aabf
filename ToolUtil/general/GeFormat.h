#pragma once
#include <ios>

// Stream manipulators that save a stream's format (flags, precision, fill character) on one
// process-wide stack and restore it, so that a number inserter can change the format freely.
// Restoring with nothing saved leaves the stream as it is.
std::basic_ios<char>& GeSaveFormat(std::basic_ios<char>& stream);
std::basic_ios<char>& GeRestoreFormat(std::basic_ios<char>& stream);
