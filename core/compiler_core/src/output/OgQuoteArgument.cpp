/*
 * Tests the whole word first and rebuilds it character by character only when it needs quotes.
 */
#include "core/compiler_core/src/output/OgQuoteArgument.h"

std::string OgQuoteArgument(const std::string& word) {
    // An empty word also returns here, without quotes.
    if (word.find_first_of(" \n\t\r\"()") == std::string::npos)
        return word;
    std::string quoted = "\"";
    for (char c : word) {
        switch (c) {
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        // Spaces and parentheses force the quotes but stay unescaped: f(x) becomes "f(x)".
        default: quoted += c; break;
        }
    }
    return quoted + "\"";
}
