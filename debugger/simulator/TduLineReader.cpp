/*
 * Skips empty lines, counting one with only a carriage return as empty, and leaves the caller's
 * string unchanged when the stream ends.
 */
#include "debugger/simulator/TduLineReader.h"

namespace {
constexpr std::size_t kLongestLine = 16382;
}

bool TduReadNonEmptyLine(std::istream& in, std::string& line) {
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        if (text.size() > kLongestLine) text.resize(kLongestLine);
        line = text;
        return true;
    }
    return false;
}
