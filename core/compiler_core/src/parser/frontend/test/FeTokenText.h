#pragma once
// Reads preprocessed text into tokens independently of the front end's lexer, so that two
// preprocessors' outputs compare token for token whatever their spacing.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace fe_test {

// An independent reading of preprocessed text into tokens: blanks separate, and the longest
// punctuator, pp-number, identifier or literal is taken.
inline std::vector<std::string> Tokens(const std::string& text) {
    static const char* const kPunctuators[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=",
                                               "==", "!=", "&&", "||", "*=", "/=", "%=", "+=", "-=", "&=",
                                               "^=", "|=", "##"};
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (c == '"' || c == '\'' || (c == 'L' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\''))) {
            std::size_t k = c == 'L' ? i + 1 : i;
            const char quote = text[k];
            for (j = k + 1; j < text.size() && text[j] != quote && text[j] != '\n'; ++j) {
                if (text[j] == '\\') ++j;
            }
            j = std::min(j + 1, text.size());
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            while (j < text.size() && (word(text[j]) || text[j] == '.' ||
                                       ((text[j] == '+' || text[j] == '-') && (text[j - 1] == 'e' || text[j - 1] == 'E')))) {
                ++j;
            }
        } else if (word(c)) {
            while (j < text.size() && word(text[j])) ++j;
        } else {
            for (const char* punctuator : kPunctuators) {
                if (text.compare(i, std::strlen(punctuator), punctuator) == 0) {
                    j = i + std::strlen(punctuator);
                    break;
                }
            }
        }
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

}  // namespace fe_test
