/*
 * Evaluates a preprocessor condition to a 32-bit integer by recursive descent. Parse loads the
 * text, NextToken keeps one token of lookahead in token_, and Binary climbs down the operator
 * levels to Unary and Primary, which leave their results on the values_ stack. Macros are expanded
 * in Primary by putting the replacement text in front of the unread input, so it is scanned like
 * the rest. An empty token_ means the end of the input, and syntax errors travel as ParserFailure
 * up to Parse.
 */
#include "ide/projectmanager/engine/browse/PbExpressionParser.h"

#include <cctype>
#include <climits>
#include <set>
#include <string_view>
#include <vector>

#include "ide/projectmanager/engine/browse/PbMacroTable.h"

namespace {

// Nesting of parentheses, and macro expansions of one evaluation, beyond which a condition
// is given up (a parenthesis depth) or a macro name reads as 0 (a chain of macros that never
// ends, or grows without end).
constexpr int kMaxDepth = 256;
// Each pass of the name loop in Primary counts against this, even for a name that is no macro.
constexpr int kMaxExpansions = 1024;

using Value = std::int32_t;
using UValue = std::uint32_t;

// Arithmetic is done unsigned, where overflow is defined, and brought back here: 2147483647 + 1
// gives -2147483648.
Value Wrap(UValue value) { return static_cast<Value>(value); }

Value Divide(Value left, Value right)
{
    // Both cases are undefined in C++ and may trap, so a condition containing them yields 0
    // instead.
    if (right == 0 || (left == INT32_MIN && right == -1))
        return 0;
    return left / right;
}

Value Remainder(Value left, Value right)
{
    // INT32_MIN % -1 is undefined like the division. For other values the remainder by -1 is 0
    // anyway, so the shortcut changes no result.
    if (right == 0 || right == -1)
        return 0;
    return left % right;
}

// The function gets two finished values, so && and || do not skip their right side; this works
// because division by zero is harmless here. Shift counts are taken modulo 32: 1 << 33 gives 2,
// and a count of -1 shifts by 31.
struct BinaryOperator {
    std::string_view text;
    Value (*apply)(Value, Value);
};

// The binary levels, loosest first; each reads its operands from the next one.
const std::vector<std::vector<BinaryOperator>> kLevels = {
    {{"||", [](Value l, Value r) -> Value { return l != 0 || r != 0; }}},
    {{"&&", [](Value l, Value r) -> Value { return l != 0 && r != 0; }}},
    {{"|", [](Value l, Value r) -> Value { return l | r; }}},
    {{"^", [](Value l, Value r) -> Value { return l ^ r; }}},
    {{"&", [](Value l, Value r) -> Value { return l & r; }}},
    {{"==", [](Value l, Value r) -> Value { return l == r; }},
     {"!=", [](Value l, Value r) -> Value { return l != r; }}},
    {{"<", [](Value l, Value r) -> Value { return l < r; }},
     {">", [](Value l, Value r) -> Value { return l > r; }},
     {"<=", [](Value l, Value r) -> Value { return l <= r; }},
     {">=", [](Value l, Value r) -> Value { return l >= r; }}},
    {{"<<", [](Value l, Value r) -> Value { return Wrap(static_cast<UValue>(l) << (static_cast<UValue>(r) % 32)); }},
     {">>", [](Value l, Value r) -> Value { return l >> (static_cast<UValue>(r) % 32); }}},
    {{"+", [](Value l, Value r) -> Value { return Wrap(static_cast<UValue>(l) + static_cast<UValue>(r)); }},
     {"-", [](Value l, Value r) -> Value { return Wrap(static_cast<UValue>(l) - static_cast<UValue>(r)); }}},
    {{"*", [](Value l, Value r) -> Value { return Wrap(static_cast<UValue>(l) * static_cast<UValue>(r)); }},
     {"/", Divide},
     {"%", Remainder}},
};

struct UnaryOperator {
    std::string_view text;
    Value (*apply)(Value);
};

// Negation goes through unsigned as well, so the smallest value negates to itself instead of
// overflowing.
constexpr UnaryOperator kPrefixOperators[] = {
    {"~", [](Value v) -> Value { return ~v; }},
    {"-", [](Value v) -> Value { return Wrap(0u - static_cast<UValue>(v)); }},
    {"+", [](Value v) -> Value { return v; }},
    {"!", [](Value v) -> Value { return v == 0; }},
};

// The casts matter: the cctype functions are undefined for negative values, which a plain char
// above 127 may have.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Expects a character that IsHex accepts; F is lowered to f and gives 15.
int HexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                       : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// The value of a character constant, its quotes included.
Value CharacterValue(const std::string& token)
{
    // Each character shifts the earlier ones up by 8 bits: 'ab' is 97 * 256 + 98 = 24930. With
    // more than four, the first ones fall out at the top. An empty constant gives 0.
    UValue value = 0;
    size_t i = 1;
    while (i < token.size() && token[i] != '\'') {
        UValue code = 0;
        bool take = true;
        if (token[i] != '\\') {
            code = static_cast<unsigned char>(token[i++]);
        } else if (++i == token.size()) {
            break;
        } else {
            const char c = token[i];
            // The two arrays run in parallel: n stands at position 7 and kCodes[7] is 10. A new
            // escape has to go into both at the same position.
            static constexpr std::string_view kSimple = "\"'?\\abfnrtv";
            static constexpr unsigned char kCodes[] = {34, 39, 63, 92, 7, 8, 12, 10, 13, 9, 11};
            if (const size_t simple = kSimple.find(c); simple != std::string_view::npos) {
                code = kCodes[simple];
                ++i;
            } else if (IsOctal(c)) {
                // Takes as many octal digits as follow: '\101' is 64 + 0 + 1 = 65.
                while (i < token.size() && IsOctal(token[i]))
                    code = code * 8 + static_cast<UValue>(token[i++] - '0');
            } else if (c == 'x') {
                ++i;
                while (i < token.size() && IsHex(token[i]))
                    code = code * 16 + static_cast<UValue>(HexValue(token[i++]));
            } else {
                // An unknown escape adds nothing, not even a shift, so 'a\qb' has the value of
                // 'ab'.
                take = false;
                ++i;
            }
        }
        if (take)
            value = (value << 8) | code;
    }
    return Wrap(value);
}

// Expects a non-empty token that starts with a digit, as NextToken delivers it. The first
// character that is no digit of the base ends the number, which drops suffixes: 010UL gives 8.
Value NumberValue(const std::string& token)
{
    size_t i = 0;
    unsigned base = 10;
    if (token.size() > 1 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (token[0] == '0') {
        base = 8;
    }
    std::uint64_t value = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        unsigned digit = 0;
        if (base == 16 && IsHex(c))
            digit = static_cast<unsigned>(HexValue(c));
        else if (base == 8 && IsOctal(c))
            digit = static_cast<unsigned>(c - '0');
        else if (base == 10 && std::isdigit(static_cast<unsigned char>(c)))
            digit = static_cast<unsigned>(c - '0');
        else
            break;
        value = value * base + digit;
        // Clamps rather than wraps, so 0xFFFFFFFF reads as 2147483647. Checking after each digit
        // keeps the 64-bit value far from overflowing, however long the number.
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<Value>(value);
}

}  // namespace

std::int32_t PbExpressionParser::Parse(const std::string& text)
{
    input_ = text;
    position_ = 0;
    success_ = true;
    try {
        // Binary and everything below it expect the first token to be loaded already.
        NextToken();
        Binary(0);
    } catch (const ParserFailure& failure) {
        failure_ = failure.what();
        success_ = false;
    }
    // A failed condition counts as 0; success_ tells it apart from one that really is 0. Empty
    // text fails too, since Primary finds no operand.
    return success_ && !values_.empty() ? values_.back() : 0;
}

void PbExpressionParser::NextToken()
{
    while (position_ < input_.size() && IsBlank(input_[position_]))
        ++position_;
    token_.clear();
    if (position_ == input_.size())
        return;
    const size_t start = position_;
    const char c = input_[position_++];
    // Takes at most one more character, so << and <= are single tokens, while <<= is read as <<
    // followed by =.
    const auto takeIf = [&](std::string_view followers) {
        if (position_ < input_.size() && followers.find(input_[position_]) != std::string_view::npos)
            ++position_;
    };
    bool character = false;
    if (IsNameStart(c)) {
        while (position_ < input_.size() && IsNameChar(input_[position_]))
            ++position_;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
        if (c != '0') {
            while (position_ < input_.size() && std::isdigit(static_cast<unsigned char>(input_[position_])))
                ++position_;
        } else if (position_ < input_.size() && (input_[position_] == 'x' || input_[position_] == 'X')) {
            ++position_;
            while (position_ < input_.size() && IsHex(input_[position_]))
                ++position_;
        } else {
            while (position_ < input_.size() && IsOctal(input_[position_]))
                ++position_;
        }
        // The suffix stays part of the number's token; left behind, it would be read as a name.
        while (position_ < input_.size() && std::string_view("LlUu").find(input_[position_]) != std::string_view::npos)
            ++position_;
    } else if (c == '!' || c == '=') {
        takeIf("=");
    } else if (c == '&') {
        takeIf("&");
    } else if (c == '|') {
        takeIf("|");
    } else if (c == '<') {
        takeIf("<=");
    } else if (c == '>') {
        takeIf("=>");
    } else if (c == '\'') {
        character = true;
        while (position_ < input_.size() && input_[position_] != '\'') {
            // Steps over the escaped character, so that \' does not end the constant.
            if (input_[position_] == '\\' && position_ + 1 < input_.size())
                ++position_;
            ++position_;
        }
        if (position_ < input_.size())
            ++position_;
    }
    token_.assign(input_, start, position_ - start);
    // Replaced by its decimal value, so 'A' becomes 65 and Primary needs no case for character
    // constants.
    if (character)
        token_ = std::to_string(CharacterValue(token_));
}

// The argument may be token_ itself, as in Binary and Unary, so it must not be used once NextToken
// has overwritten it.
void PbExpressionParser::Expect(const std::string& text)
{
    if (token_ != text)
        throw ParserFailure("Expected '" + text + "' but got '" + token_ + "'");
    NextToken();
}

// Drops everything up to position_, the current token included, and leaves token_ stale: the
// caller must call NextToken next.
void PbExpressionParser::Insert(const std::string& text)
{
    input_ = text + input_.substr(position_);
    position_ = 0;
}

// Leaves exactly one more value on values_ than before, or throws. The loop makes operators of one
// level group to the left: 1 - 2 - 3 first turns into -1 on the stack, then into -4.
void PbExpressionParser::Binary(int level)
{
    if (level == static_cast<int>(kLevels.size())) {
        Unary();
        return;
    }
    Binary(level + 1);
    for (;;) {
        const BinaryOperator* match = nullptr;
        for (const BinaryOperator& candidate : kLevels[static_cast<size_t>(level)])
            if (token_ == candidate.text)
                match = &candidate;
        if (match == nullptr)
            return;
        // Cannot fail, as it compares the token with itself; it only moves on. The match stays
        // usable because it points into the static table.
        Expect(token_);
        Binary(level + 1);
        // The right operand was pushed last, so it comes off first; swapping the two would break
        // -, / and the shifts.
        const Value right = values_.back();
        values_.pop_back();
        const Value left = values_.back();
        values_.pop_back();
        values_.push_back(match->apply(left, right));
    }
}

void PbExpressionParser::Unary()
{
    for (const UnaryOperator& prefix : kPrefixOperators) {
        if (token_ == prefix.text) {
            // Reading the operand with Primary makes the prefix bind tighter than any binary
            // operator: -1 + 2 is 1.
            Expect(token_);
            Primary();
            values_.back() = prefix.apply(values_.back());
            return;
        }
    }
    Primary();
}

void PbExpressionParser::Primary()
{
    if (token_ == "defined") {
        NextToken();
        if (token_ == "(") {
            NextToken();
            // The name is tested as written. Expansion happens only in the loop further down, so a
            // defined macro is not replaced before it is looked up.
            values_.push_back(macros_.IsDefined(token_) ? 1 : 0);
            NextToken();
            Expect(")");
        } else {
            values_.push_back(macros_.IsDefined(token_) ? 1 : 0);
            NextToken();
        }
        return;
    }
    if (token_ == "true" || token_ == "false") {
        values_.push_back(token_ == "true" ? 1 : 0);
        NextToken();
        return;
    }
    // Object-like macros already replaced for this operand; meeting one again gives 0, which ends
    // A -> B -> A. With A defined as 1 + A, the 1 ends the loop and the next operand starts with
    // an empty set, so there only the expansion limit stops it.
    std::set<std::string> expanded;
    // Loops because a replacement may itself begin with a name.
    while (!token_.empty() && IsNameStart(token_[0])) {
        const std::string name = token_;
        if (++expansions_ > kMaxExpansions) {
            Insert("0");
            NextToken();
        } else if (macros_.IsMacro(name, 1)) {
            NextToken();
            Expect("(");
            std::vector<PbTokenTexts> arguments;
            // Without this case, empty parentheses would be passed on as one empty argument
            // instead of none.
            if (token_ == ")") {
                Insert(macros_.ExpandFunctionLike(name, arguments));
                NextToken();
                continue;
            }
            PbTokenTexts current;
            // Depth of parentheses inside the arguments, where commas do not separate: F((a,b),c)
            // has the two arguments (a,b) and c.
            int level = 0;
            bool closed = false;
            while (!token_.empty()) {
                if (token_ == "(") {
                    ++level;
                } else if (token_ == ")") {
                    if (level == 0) {
                        arguments.push_back(std::move(current));
                        closed = true;
                        break;
                    }
                    --level;
                } else if (token_ == "," && level == 0) {
                    arguments.push_back(std::move(current));
                    current.clear();
                    NextToken();
                    continue;
                }
                current.push_back(token_);
                NextToken();
            }
            (void)closed;
            // The closing parenthesis is the current token here, so the insertion replaces the
            // whole call and what follows it stays unread.
            Insert(macros_.ExpandFunctionLike(name, arguments));
            NextToken();
        } else if (macros_.IsMacro(name, 0)) {
            Insert(expanded.count(name) != 0 ? std::string("0") : macros_.ExpandObjectLike(name));
            expanded.insert(name);
            NextToken();
        } else {
            // A name that is no macro counts as 0, as is usual in preprocessor conditions.
            Insert("0");
            NextToken();
        }
    }
    if (!token_.empty() && std::isdigit(static_cast<unsigned char>(token_[0]))) {
        values_.push_back(NumberValue(token_));
        NextToken();
        return;
    }
    // Whatever is left must be a parenthesis, so a missing operand, as in 1 +, fails here.
    Expect("(");
    // Each parenthesis recurses through all ten binary levels, so the limit keeps deep nesting
    // from exhausting the stack.
    if (++depth_ > kMaxDepth)
        throw ParserFailure("Expression nested too deeply");
    Binary(0);
    --depth_;
    Expect(")");
}
