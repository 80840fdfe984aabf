/*
 * Splits macro-language text into the tokens of the grammar and replaces names on the way. Next
 * drives the work: it skips blanks and comments, tries the token forms in a fixed order and stamps
 * the source position on the result. When a name has a replacement, Identifier inserts that text
 * at the read position with an end mark behind it, and Next goes on scanning inside it. The names
 * under replacement stand in a list outside the class until their end marks are passed, so lexers
 * share it, as they do the table of memory attributes.
 */
#include "debugger/kernel/macro/DeCLexer.h"

#include <cctype>
#include <map>
#include <vector>

#include "DeGrammar.hpp"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"

namespace {

// Stands behind inserted replacement text. Next drops the innermost pending name when it meets
// one, and Take gives it no column.
constexpr char kEndOfReplacement = '\x17';
constexpr std::int32_t kTypeNameKind = 1;

struct Keyword {
    const char* spelling;
    int code;
};

constexpr Keyword kKeywords[] = {
    {"sizeof", SIZEOF}, {"char", CHAR}, {"short", SHORT}, {"int", INT}, {"long", LONG}, {"signed", SIGNED},
    {"unsigned", UNSIGNED}, {"float", FLOAT}, {"double", DOUBLE}, {"void", VOID}, {"struct", STRUCT},
    {"union", UNION}, {"enum", ENUM}, {"if", IF}, {"else", ELSE}, {"while", WHILE}, {"do", DO}, {"for", FOR},
    {"switch", SWITCH}, {"return", RETURN}, {"__message", MESSAGE}, {"__fmessage", FMESSAGE},
    {"__smessage", SMESSAGE}, {"__typeof", TYPEOF}, {"__var", VAR},
};

// Next compares and consumes exactly six characters for these marks, so a new one must have that
// length too.
constexpr Keyword kStartTokens[] = {{"@EXPR@", PARSE_EXPR}, {"@FILE@", PARSE_FILE}, {"@STMT@", PARSE_STMT}, {"@TYPE@", PARSE_TYPE}};

// Longest first, so that the first match is the longest.
constexpr Keyword kOperators[] = {
    {"<<=", LEFT_ASSIGN}, {">>=", RIGHT_ASSIGN}, {"->", PTR_OP}, {"++", INC_OP}, {"--", DEC_OP},
    {"<<", LEFT_OP}, {">>", RIGHT_OP}, {"<=", LE_OP}, {">=", GE_OP}, {"==", EQ_OP}, {"!=", NE_OP},
    {"&&", AND_OP}, {"||", OR_OP}, {"*=", MUL_ASSIGN}, {"/=", DIV_ASSIGN}, {"%=", MOD_ASSIGN},
    {"+=", ADD_ASSIGN}, {"-=", SUB_ASSIGN}, {"&=", AND_ASSIGN}, {"^=", XOR_ASSIGN}, {"|=", OR_ASSIGN},
    {"::", COLON2},
};
constexpr const char kSingles[] = "()[].,&*+-~!/%<>^|?:=;{}";

// Kernel-wide scanner state; the parser's lock guards it.
std::vector<std::string> expansions;
std::map<std::string, std::uint16_t> memoryAttributes;
bool memoryAttributesRead = false;

const std::map<std::string, std::uint16_t>& MemoryAttributes() {
    // Until a processor is bound, the table stays empty and a later call tries again. Once one is
    // bound the table is read a single time, even if the processor offers no defaults. A row
    // without a name ends the list, and the first of two rows with the same name wins.
    if (!memoryAttributesRead && SsProxyProcessorBound()) {
        DbPointerDefaults defaults;
        if (SsProxyProcessor().GetDefaultPointerTypes && SsProxyProcessor().GetDefaultPointerTypes(&defaults) == 0) {
            for (const DbMemoryAttribute* row = defaults.attributes; row && row->name; ++row)
                memoryAttributes.emplace(row->name, row->code);
        }
        memoryAttributesRead = true;
    }
    return memoryAttributes;
}

bool IsTypeName(const std::string& name) {
    std::vector<const DuSymbol*> symbols;
    return DuCurrentModel().SymbolsByName(name, DuSymbolFilterForKind(kTypeNameKind), symbols) > 0;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSuffix(char c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; }

}  // namespace

DeCLexer::DeCLexer(std::string text, const DuContext& location) : text_(std::move(text)), location_(location) {}

void DeCLexer::Take(std::size_t count) {
    // The scanning functions move the read position through here, which keeps line and column in
    // step with it. A count that reaches beyond the text stops at its end.
    for (std::size_t i = 0; i < count && at_ < text_.size(); ++i, ++at_) {
        if (text_[at_] == '\n') {
            ++line_;
            column_ = 1;
        } else if (text_[at_] != kEndOfReplacement) {
            ++column_;
        }
    }
}

void DeCLexer::Begin(DeToken& token) {
    // The start is also kept in the lexer, because the end-of-input token reports the place where
    // the last item began.
    token.firstLine = lastLine_ = line_;
    token.firstColumn = lastColumn_ = column_;
}

void DeCLexer::End(DeToken& token) {
    // The end is the position behind the last character: a two-letter name at column 1 ends at
    // column 3.
    token.lastLine = line_;
    token.lastColumn = column_;
}

// A comment from "/*": to its "*/", or to the end of the text.
bool DeCLexer::Comment() {
    const std::size_t close = text_.find("*/", at_ + 2);
    Take(close == std::string::npos ? text_.size() - at_ : close + 2 - at_);
    return true;
}

bool DeCLexer::String(DeToken& token) {
    token.code = STRING_LITERAL;
    Take(1);
    std::string value;
    const auto append = [&](char c) {
        // Characters beyond the limit are dropped, but scanning goes on to the closing quote, so
        // the rest of a long string is not read as tokens.
        if (value.size() < kDeMaxStringLiteral) value += c;
    };
    while (!AtEnd()) {
        const char c = Peek();
        // An unescaped line end closes the string just as a quote does.
        if (c == '"' || c == '\n') {
            Take(1);
            token.text = value;
            return true;
        }
        if (c == '\\') {
            if (AtEnd(1)) break;
            const char next = Peek(1);
            if (next == '\n') {
                // The line end after the backslash ends the string.
                Take(1);
                continue;
            }
            // An escape other than n, t and r stands for the character itself, which is how a
            // quote or a backslash gets into a string.
            append(next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next);
            Take(2);
            continue;
        }
        append(c);
        Take(1);
    }
    // The end of the text inside a string ends the input.
    Take(text_.size() - at_);
    // Tells Next that there is no token; its next round finds the end of the text.
    return false;
}

bool DeCLexer::Number(DeToken& token) {
    const std::size_t start = at_;
    const auto digitsFrom = [&](std::size_t i, auto isDigit) {
        while (i < text_.size() && isDigit(text_[i])) ++i;
        return i;
    };
    const auto isDecimal = [](char c) { return IsDigit(c); };
    const auto suffixesFrom = [&](std::size_t i) {
        while (i < text_.size() && IsSuffix(text_[i])) ++i;
        return i;
    };
    // The integer forms, in rule order; the longest match wins, then the earlier rule.
    std::size_t integerEnd = start;
    // The rules below replace the match only with a longer one, so on a tie the earlier rule
    // stays: "012" matches as octal and as decimal with the same length and remains octal.
    int integerCode = 0;
    // A binary digit must follow the prefix; "0b2" gives the constant 0, and the name b2 comes
    // next.
    if (Peek() == '0' && Peek(1) == 'b' && (Peek(2) == '0' || Peek(2) == '1')) {
        integerEnd = suffixesFrom(digitsFrom(start + 2, [](char c) { return c == '0' || c == '1'; }));
        integerCode = BINCONSTANT;
    }
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && std::isxdigit(static_cast<unsigned char>(Peek(2)))) {
        const std::size_t end =
            suffixesFrom(digitsFrom(start + 2, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }));
        if (end > integerEnd) integerEnd = end, integerCode = HEXCONSTANT;
    }
    if (Peek() == '0' && IsDigit(Peek(1))) {
        const std::size_t end = suffixesFrom(digitsFrom(start + 1, isDecimal));
        if (end > integerEnd) integerEnd = end, integerCode = OCTCONSTANT;
    }
    if (IsDigit(Peek())) {
        const std::size_t end = suffixesFrom(digitsFrom(start, isDecimal));
        if (end > integerEnd) integerEnd = end, integerCode = INTCONSTANT;
    }
    // The floating forms: digits with an exponent, digits and a point, a point and digits.
    const auto exponentFrom = [&](std::size_t i) -> std::size_t {
        // Returns 0 when there is no complete exponent, which cannot be a real end because
        // something precedes an exponent. In "1e+" the number is therefore just "1".
        if (i >= text_.size() || (text_[i] != 'e' && text_[i] != 'E')) return 0;
        std::size_t j = i + 1;
        if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
        const std::size_t end = digitsFrom(j, isDecimal);
        return end > j ? end : 0;
    };
    std::size_t floatEnd = 0;
    const std::size_t digitsEnd = digitsFrom(start, isDecimal);
    if (digitsEnd > start) {
        if (const std::size_t end = exponentFrom(digitsEnd)) floatEnd = end;
        if (digitsEnd < text_.size() && text_[digitsEnd] == '.') {
            const std::size_t fraction = digitsFrom(digitsEnd + 1, isDecimal);
            const std::size_t end = exponentFrom(fraction);
            // For "1.5e3" the digits end at 1, the fraction at 3 and the exponent at 5, so the
            // whole text matches. Digits after the point are optional: "1." is a float.
            floatEnd = std::max(floatEnd, end ? end : fraction);
        }
    } else if (Peek() == '.' && IsDigit(Peek(1))) {
        const std::size_t fraction = digitsFrom(start + 1, isDecimal);
        const std::size_t end = exponentFrom(fraction);
        floatEnd = end ? end : fraction;
    }
    if (floatEnd && floatEnd < text_.size() && std::string("fFlL").find(text_[floatEnd]) != std::string::npos)
        ++floatEnd;
    if (!integerCode && !floatEnd) return false;
    // The longer form wins: "1e5" is a float because the integer form stops after "1", while in
    // "0x1e5" the hexadecimal form covers the whole text.
    const bool isFloat = floatEnd > integerEnd;
    const std::size_t end = isFloat ? floatEnd : integerEnd;
    token.code = isFloat ? FLOATCONSTANT : integerCode;
    // The text keeps its prefix and suffix; no value is computed here.
    token.text = text_.substr(start, end - start);
    Take(end - start);
    return true;
}

bool DeCLexer::CharacterConstant(DeToken& token) {
    if (Peek() != '\'') return false;
    // The escapes must be tried before the plain form, which would take the first three characters
    // of '\'' for a backslash constant and leave a quote over. The number 39 is the quote itself.
    if (Peek(1) == '\\' && Peek(3) == '\'' && std::string("ntr'").find(Peek(2)) != std::string::npos && !AtEnd(3)) {
        const char c = Peek(2);
        token.number = c == 'n' ? 10 : c == 't' ? 9 : c == 'r' ? 13 : 39;
        token.code = CHARCONSTANT;
        Take(4);
        return true;
    }
    if (!AtEnd(2) && Peek(1) != '\n' && Peek(2) == '\'') {
        // The character counts as signed: the byte 0xE9 gives -23.
        token.number = static_cast<std::int32_t>(static_cast<signed char>(Peek(1)));
        token.code = CHARCONSTANT;
        Take(3);
        return true;
    }
    return false;
}

int DeCLexer::Operator(std::size_t& length) {
    for (const Keyword& op : kOperators) {
        length = std::char_traits<char>::length(op.spelling);
        // Near the end of the text compare sees fewer characters than the spelling has, so a final
        // "<" does not match "<<".
        if (text_.compare(at_, length, op.spelling) == 0) return op.code;
    }
    length = 1;
    const char c = Peek();
    // A single character is its own token code. The search leaves out the terminating zero of the
    // list.
    if (c && std::char_traits<char>::find(kSingles, sizeof kSingles - 1, c)) return static_cast<unsigned char>(c);
    return 0;
}

bool DeCLexer::Identifier(DeToken& token, const std::string& name) {
    // Keywords are tested first, so a replacement cannot redefine them.
    for (const Keyword& keyword : kKeywords) {
        if (name == keyword.spelling) {
            token.code = keyword.code;
            return true;
        }
    }
    // A name that is being replaced is not replaced again, which ends cycles: if a stands for b
    // and b for a, the inner a stays a plain name.
    bool expanding = false;
    for (const std::string& pending : expansions) expanding = expanding || pending == name;
    std::string replacement;
    if (!expanding && DuCurrentModel().LookupNameInScope(name, location_, replacement) == 0) {
        // Next has already consumed the name, so the replacement lands right behind it and is
        // scanned next. The false result makes Next carry on instead of returning a token.
        text_.insert(at_, replacement + kEndOfReplacement);
        expansions.push_back(name);
        return false;
    }
    token.text = name;
    const auto attributes = MemoryAttributes();
    if (const auto found = attributes.find(name); found != attributes.end()) {
        token.code = MEMATTR;
        token.number = found->second;
        return true;
    }
    // The grammar cannot tell a type name from another name by its spelling, so the lexer asks the
    // current model. A memory attribute takes precedence over both.
    token.code = IsTypeName(name) ? TYPE_NAME : IDENTIFIER;
    return true;
}

DeToken DeCLexer::Next() {
    DeToken token;
    for (;;) {
        if (AtEnd()) {
            token.code = 0;
            token.firstLine = token.lastLine = lastLine_;
            token.firstColumn = token.lastColumn = lastColumn_;
            return token;
        }
        Begin(token);
        const char c = Peek();
        if (c == '/' && Peek(1) == '*') {
            Comment();
            continue;
        }
        if (c == '/' && Peek(1) == '/') {
            const std::size_t lineEnd = text_.find('\n', at_);
            if (lineEnd != std::string::npos) {
                Take(lineEnd + 1 - at_);
                continue;
            }
        }
        if (c == '@') {
            bool started = false;
            for (const Keyword& start : kStartTokens) {
                if (text_.compare(at_, 6, start.spelling) == 0) {
                    // Names left over from a text that was not scanned to its end marks are
                    // forgotten here; otherwise they would stay barred from replacement.
                    expansions.clear();
                    token.code = start.code;
                    Take(6);
                    started = true;
                    break;
                }
            }
            if (started) break;
        }
        if (IsIdentifierStart(c)) {
            std::size_t end = at_;
            while (end < text_.size() && IsIdentifierChar(text_[end])) ++end;
            const std::string name = text_.substr(at_, end - at_);
            Take(end - at_);
            if (Identifier(token, name)) break;
            continue;
        }
        if (c == kEndOfReplacement) {
            // Replacements nest, so the mark belongs to the name added last. The list may be
            // empty, because a start mark clears it.
            if (!expansions.empty()) expansions.pop_back();
            Take(1);
            continue;
        }
        if (c == '#') {
            const char next = Peek(1);
            // An assembler symbol: the text leaves out the '#', and dots are allowed after the
            // first character, so "#?a.b" gives "?a.b".
            if (IsIdentifierStart(next) || next == '?' || next == '\\') {
                std::size_t end = at_ + 2;
                while (end < text_.size() && (IsIdentifierChar(text_[end]) || std::string("?.\\").find(text_[end]) != std::string::npos))
                    ++end;
                token.code = ASMSYMBOL;
                token.text = text_.substr(at_ + 1, end - at_ - 1);
                Take(end - at_);
                break;
            }
            if (next == '`') {
                // The label must close on the same line, hold no backslash and not be empty;
                // otherwise the later rules get their turn.
                const std::size_t close = text_.find_first_of("`\\\n", at_ + 2);
                if (close != std::string::npos && close > at_ + 2 && text_[close] == '`') {
                    token.code = ASMLABEL;
                    token.text = text_.substr(at_ + 2, close - at_ - 2);
                    Take(close + 1 - at_);
                    break;
                }
            }
        }
        // A name in backquotes does not pass through Identifier, so `int` is a plain identifier
        // here, and neither replacements nor type names apply.
        if (c == '`') {
            const std::size_t close = text_.find_first_of("`\\\n", at_ + 1);
            if (close != std::string::npos && close > at_ + 1 && text_[close] == '`') {
                token.code = IDENTIFIER;
                token.text = text_.substr(at_ + 1, close - at_ - 1);
                Take(close + 1 - at_);
                break;
            }
        }
        // Numbers come before operators, so ".5" is one constant and not a point followed by 5.
        if ((IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) && Number(token)) break;
        if (CharacterConstant(token)) break;
        if (c == '"') {
            if (String(token)) break;
            continue;
        }
        std::size_t length = 0;
        // Code 0 means that no operator matched, and length is then not used.
        if (const int op = Operator(length)) {
            token.code = op;
            Take(length);
            break;
        }
        if (c == '\\') {
            token.code = BACKSLASH;
            Take(1);
            break;
        }
        // Blanks and characters the language does not know are skipped.
        Take(1);
    }
    End(token);
    return token;
}
