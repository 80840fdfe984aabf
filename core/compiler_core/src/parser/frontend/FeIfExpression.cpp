// The controlling expressions of #if and #elif: integer constant expressions evaluated in the
// target's long and unsigned long (32 bits), with C90's conversions.

#include <cctype>
#include <cstdint>
#include <functional>

#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {

namespace {

// Decides whether a conditional group is taken. EvaluateCondition reads the directive's tokens,
// turns each defined test into 1 or 0 and passes the list to IfParser, which computes the value
// while it parses, with no tree in between. Each level returns 32 bits with a signedness flag. A
// skip flag goes down into operands that do not count: they are still parsed, but may divide by
// zero. After a failure the parse winds down and the condition is false.
struct Value {
    std::uint32_t bits = 0;
    bool isUnsigned = false;
};

// Taking 64 bits lets callers pass a sign-corrected difference; -1 becomes 0xFFFFFFFF.
Value Signed(std::int64_t value) { return Value{static_cast<std::uint32_t>(value), false}; }

// Recursive descent over the macro-replaced tokens of one directive.
class IfParser {
public:
    using Reporter = std::function<void(FeMessage, Position)>;

    // The token list and the configuration are held by reference and must outlive the parser.
    IfParser(const std::vector<PpToken>& tokens, Position directive, const Configuration& config, Reporter report)
        : tokens_(tokens), directive_(directive), config_(config), report_(std::move(report)) {}

    bool Evaluate() {
        Value value = Comma(false);
        // A complete expression has to use up the list; in 1 2 the second number is reported as
        // extra.
        if (!failed_ && next_ < tokens_.size()) Fail(FeMessage::ExtraTokens, tokens_[next_].position);
        return !failed_ && value.bits != 0;
    }

private:
    const PpToken* Peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    bool Accept(const char* op) {
        if (next_ < tokens_.size() && tokens_[next_].Is(op)) {
            ++next_;
            return true;
        }
        return false;
    }
    void Fail(FeMessage message, Position position) {
        // Only the first failure is reported, so one mistake does not bring a row of messages.
        // Nothing is thrown: callers test failed_ and return. A position with sequence 0 is
        // replaced by the directive's.
        if (!failed_) report_(message, position.sequence != 0 ? position : directive_);
        failed_ = true;
    }
    Position Here() const { return next_ < tokens_.size() ? tokens_[next_].position : directive_; }

    Value Comma(bool skip) {
        // Each comma discards the value before it, so 1, 0 counts as false.
        Value value = Conditional(skip);
        while (!failed_ && Accept(",")) value = Conditional(skip);
        return value;
    }

    Value Conditional(bool skip) {
        Value condition = Binary(1, skip);
        if (failed_ || !Accept("?")) return condition;
        const bool which = condition.bits != 0;
        // The middle part is read as a full comma expression, since the colon ends it. The arm not
        // chosen is parsed with skip set.
        Value first = Comma(skip || !which);
        if (failed_) return first;
        if (!Accept(":")) {
            Fail(FeMessage::ExpectedColon, Here());
            return first;
        }
        // Recursing here groups a ? b : c ? d : e to the right.
        Value second = Conditional(skip || which);
        Value result = which ? first : second;
        // Both arms decide the type, even the skipped one: 1 ? -1 : 0u is unsigned 0xFFFFFFFF, so
        // it compares greater than 0.
        result.isUnsigned = first.isUnsigned || second.isUnsigned;
        return result;
    }

    // Larger numbers bind tighter here. 0 marks a token that is no binary operator, such as a
    // closing parenthesis, and ends the loop in Binary.
    static int Precedence(const PpToken& token) {
        if (token.kind != kPpPunctuator) return 0;
        const std::string_view op = token.Spelling();
        if (op == "||") return 1;
        if (op == "&&") return 2;
        if (op == "|") return 3;
        if (op == "^") return 4;
        if (op == "&") return 5;
        if (op == "==" || op == "!=") return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
        if (op == "<<" || op == ">>") return 8;
        if (op == "+" || op == "-") return 9;
        if (op == "*" || op == "/" || op == "%") return 10;
        return 0;
    }

    Value Binary(int minimum, bool skip) {
        // Precedence climbing: the right operand is read with a minimum one higher, which groups
        // equal operators to the left. In 8 - 3 - 2 the first right operand is just 3, giving 5
        // and then 3; in 1 + 2 * 3 it takes in 2 * 3.
        Value left = Unary(skip);
        for (;;) {
            const PpToken* op = Peek();
            if (failed_ || op == nullptr) return left;
            const int precedence = Precedence(*op);
            if (precedence < minimum || precedence == 0) return left;
            ++next_;
            const std::string_view name = op->Spelling();
            const Position where = op->position;
            if (name == "&&" || name == "||") {
                // The right side must still be parsed to move past it, but once the left side
                // decides, it is skipped: 0 && 1/0 gives 0 without a message.
                const bool decided = (name == "&&") ? left.bits == 0 : left.bits != 0;
                Value right = Binary(precedence + 1, skip || decided);
                // The result is a signed 0 or 1, whatever the operands' types.
                left = Signed(name == "&&" ? (left.bits != 0 && right.bits != 0) : (left.bits != 0 || right.bits != 0));
                continue;
            }
            Value right = Binary(precedence + 1, skip);
            left = Apply(name, left, right, skip, where);
        }
    }

    Value Apply(std::string_view op, Value a, Value b, bool skip, Position where) {
        // One unsigned operand makes the operation unsigned, so -1 < 0u is false: the left side
        // counts as 0xFFFFFFFF.
        const bool u = a.isUnsigned || b.isUnsigned;
        const auto sa = static_cast<std::int32_t>(a.bits);
        const auto sb = static_cast<std::int32_t>(b.bits);
        // Sums, differences and products are computed on unsigned bits, where wrapping is defined;
        // 0x7FFFFFFF + 1 gives 0x80000000, which is negative when read as signed.
        if (op == "+") return Value{a.bits + b.bits, u};
        if (op == "-") return Value{a.bits - b.bits, u};
        if (op == "*") return Value{a.bits * b.bits, u};
        if (op == "/" || op == "%") {
            if (b.bits == 0) {
                // In a skipped operand a zero divisor is allowed and the result is simply 0.
                if (!skip) Fail(FeMessage::DivisionByZero, where);
                return Value{0, u};
            }
            if (u) return Value{op == "/" ? a.bits / b.bits : a.bits % b.bits, true};
            // This quotient does not fit in 32 signed bits and would be undefined on the host. It
            // wraps to the dividend itself, with remainder 0.
            if (sa == INT32_MIN && sb == -1) return Value{op == "/" ? a.bits : 0u, false};
            return Signed(op == "/" ? sa / sb : sa % sb);
        }
        if (op == "<<" || op == ">>") {
            // The result has the left operand's type; counts outside 0..31 give 0 (or the sign).
            const bool negativeCount = !b.isUnsigned && sb < 0;
            const std::uint32_t count = b.bits;
            // A negative signed count shifts the other way: 8 >> -1 is 8 << 1, which is 16. An
            // unsigned count is never negative, just very large.
            const bool left = (op == "<<") != negativeCount;
            // Widened before negating, because the smallest 32-bit value has no positive
            // counterpart in 32 bits.
            const std::uint32_t amount = negativeCount ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(sb)) : count;
            // The host leaves shifts by 32 or more undefined, so they are answered without
            // shifting.
            if (left) return Value{amount >= 32 ? 0u : a.bits << amount, a.isUnsigned};
            if (a.isUnsigned) return Value{amount >= 32 ? 0u : a.bits >> amount, true};
            // A negative value fills with its sign: -8 >> 40 gives -1.
            return Signed(amount >= 32 ? (sa < 0 ? -1 : 0) : (sa >> amount));
        }
        if (op == "&") return Value{a.bits & b.bits, u};
        if (op == "|") return Value{a.bits | b.bits, u};
        if (op == "^") return Value{a.bits ^ b.bits, u};
        bool result;
        if (op == "==") {
            result = a.bits == b.bits;
        } else if (op == "!=") {
            result = a.bits != b.bits;
        } else if (u) {
            result = op == "<" ? a.bits < b.bits : op == ">" ? a.bits > b.bits : op == "<=" ? a.bits <= b.bits : a.bits >= b.bits;
        } else {
            result = op == "<" ? sa < sb : op == ">" ? sa > sb : op == "<=" ? sa <= sb : sa >= sb;
        }
        // Comparisons give a signed 0 or 1 even between unsigned operands.
        return Signed(result);
    }

    Value Unary(bool skip) {
        const PpToken* token = Peek();
        // Reached when an operand is missing at the end, as in 1 +; there is no token to point at,
        // so the directive's position serves.
        if (token == nullptr) {
            Fail(FeMessage::ExpectedExpression, directive_);
            return {};
        }
        if (token->Is('+') || token->Is('-') || token->Is('~') || token->Is('!')) {
            ++next_;
            const char op = token->text[0];
            // Recursing for the operand allows chains such as !!1 and applies the sign before any
            // binary operator.
            Value operand = Unary(skip);
            switch (op) {
                case '-': return Value{0u - operand.bits, operand.isUnsigned};
                case '~': return Value{~operand.bits, operand.isUnsigned};
                case '!': return Signed(operand.bits == 0);
                default: return operand;
            }
        }
        return Primary(skip);
    }

    Value Primary(bool skip) {
        // Unary has already made sure that a token is left, so the index is in range.
        const PpToken& token = tokens_[next_];
        if (token.Is('(')) {
            ++next_;
            Value value = Comma(skip);
            if (!failed_ && !Accept(")")) Fail(FeMessage::ExpectedParen, Here());
            return value;
        }
        ++next_;
        switch (token.kind) {
            case kPpNumber: return Number(token);
            case kPpChar:
            case kPpWideChar: return Character(token);
            case kPpIdentifier: return Value{};  // not a macro: 0
            default:
                Fail(FeMessage::ExpectedExpression, token.position);
                return {};
        }
    }

    // The spelling may be any preprocessing number, so digits, suffixes and stray characters are
    // checked here. In 1.5 the digit loop stops at the point, which the suffix loop then refuses.
    Value Number(const PpToken& token) {
        const std::string_view text = token.Spelling();
        std::size_t i = 0;
        unsigned base = 10;
        if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            i = 2;
        } else if (text[0] == '0') {
            base = 8;
        }
        std::uint64_t value = 0;
        bool tooLarge = false;
        const std::size_t digitsStart = i;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (base == 16 && c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (base == 16 && c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                break;
            }
            // Catches an 8 or 9 in an octal constant such as 08.
            if (digit >= base) {
                Fail(FeMessage::NotIntegerConstant, token.position);
                return {};
            }
            value = value * base + digit;
            if (value > 0xFFFFFFFFu) {
                tooLarge = true;
                // Cutting back to 32 bits after each digit keeps the next multiplication within 64
                // bits, however long the constant is. The flag remembers the loss for a single
                // message after the loop.
                value &= 0xFFFFFFFFu;
            }
        }
        bool isUnsigned = false;
        bool isLong = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            // Each suffix letter is accepted once, in either order: 1ul and 1LU pass, 1uu and 1ll
            // fail.
            if ((c == 'u' || c == 'U') && !isUnsigned) {
                isUnsigned = true;
            } else if ((c == 'l' || c == 'L') && !isLong) {
                isLong = true;
            } else {
                Fail(FeMessage::NotIntegerConstant, token.position);
                return {};
            }
        }
        // A bare 0x has a prefix but no digits.
        if (i == digitsStart && base == 16) {
            Fail(FeMessage::NotIntegerConstant, token.position);
            return {};
        }
        // Reported without Fail, so evaluation goes on with the low 32 bits.
        if (tooLarge) report_(FeMessage::IntegerTooLarge, token.position);
        // A value above 0x7FFFFFFF is unsigned without a suffix, decimal ones included, so
        // 4294967295 == -1 holds.
        return Value{static_cast<std::uint32_t>(value), isUnsigned || value > 0x7FFFFFFFu};
    }

    // The value of a character constant as the target's int (plain char per configuration;
    // a wide constant is the wchar_t value of its last character).
    Value Character(const PpToken& token) {
        const bool wide = token.kind == kPpWideChar;
        // Steps over the opening quote, and the L of a wide constant; end stops before the closing
        // quote.
        const char* p = token.text + (wide ? 2 : 1);
        const char* end = token.text + token.length - 1;
        const unsigned charBits = config_.charBits == 0 ? 8 : config_.charBits;
        // Shifting a 32-bit one by 32 would be undefined, so a full-width mask is written out.
        const std::uint32_t charMask = charBits >= 32 ? 0xFFFFFFFFu : (1u << charBits) - 1;
        const std::uint64_t wcharSize = config_.integers[static_cast<int>(config_.wcharKind)].size;
        const unsigned wcharBits = wcharSize == 0 ? 16 : static_cast<unsigned>(wcharSize * charBits);
        const std::uint32_t wcharMask = wcharBits >= 32 ? 0xFFFFFFFFu : (1u << wcharBits) - 1;
        const std::uint32_t mask = wide ? wcharMask : charMask;
        std::uint32_t result = 0;
        std::uint32_t last = 0;
        int count = 0;
        while (p < end) {
            std::uint32_t c = static_cast<unsigned char>(*p++);
            if (c == '\\' && p < end) {
                const char e = *p++;
                switch (e) {
                    case 'a': c = 7; break;
                    case 'b': c = 8; break;
                    case 'f': c = 12; break;
                    case 'n': c = 10; break;
                    case 'r': c = 13; break;
                    case 't': c = 9; break;
                    case 'v': c = 11; break;
                    case 'x': {
                        c = 0;
                        // Takes as many hex digits as follow; the mask below then keeps the low
                        // bits, so with 8-bit characters '\x141' is 0x41.
                        while (p < end && std::isxdigit(static_cast<unsigned char>(*p))) {
                            const char h = *p++;
                            c = (c << 4) | static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                                          ? h - '0'
                                                                          : (std::tolower(h) - 'a' + 10));
                        }
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            c = static_cast<std::uint32_t>(e - '0');
                            // An octal escape has at most three digits: '\1234' is the character
                            // \123 followed by 4.
                            for (int n = 1; n < 3 && p < end && *p >= '0' && *p <= '7'; ++n) c = c * 8 + (*p++ - '0');
                        } else {
                            c = static_cast<unsigned char>(e);
                        }
                        break;
                }
            }
            last = c & mask;
            // Earlier characters move up: 'ab' with 8-bit characters gives 0x6162. Beyond 32 bits
            // the first ones drop out.
            result = (charBits >= 32 ? 0 : result << charBits) | last;
            ++count;
        }
        if (count == 0) {
            Fail(FeMessage::EmptyCharConstant, token.position);
            return {};
        }
        if (wide) {
            const bool wcharSigned = config_.wcharKind == IntegerKind::Short || config_.wcharKind == IntegerKind::Int ||
                                     config_.wcharKind == IntegerKind::Long;
            // Sign extension by subtraction: 0xFFFF in a signed 16-bit wchar_t is 65535 - 65536,
            // which is -1.
            if (wcharSigned && wcharBits < 32 && (last >> (wcharBits - 1)) != 0) return Signed(static_cast<std::int64_t>(last) - (1ll << wcharBits));
            return Signed(last);
        }
        if (count == 1) {
            // '\377' is 255 - 256 = -1 where plain char is signed with 8 bits, and 255 where it is
            // unsigned.
            if (config_.plainCharSigned && charBits < 32 && (last >> (charBits - 1)) != 0) {
                return Signed(static_cast<std::int64_t>(last) - (1ll << charBits));
            }
            return Signed(last);
        }
        // Several characters: the value as the target's int.
        const std::uint64_t intSize = config_.integers[static_cast<int>(IntegerKind::Int)].size;
        const unsigned intBits = intSize == 0 ? 32 : static_cast<unsigned>(intSize * charBits);
        if (intBits < 32) {
            // With a 16-bit int, 'abc' is cut from 0x616263 to 0x6263, and the top remaining bit
            // then decides the sign.
            result &= (1u << intBits) - 1;
            if ((result >> (intBits - 1)) != 0) return Signed(static_cast<std::int64_t>(result) - (1ll << intBits));
        }
        return Signed(static_cast<std::int32_t>(result));
    }

    const std::vector<PpToken>& tokens_;
    std::size_t next_ = 0;
    Position directive_;
    const Configuration& config_;
    Reporter report_;
    // Never cleared, so one parser object serves one evaluation.
    bool failed_ = false;
};

}  // namespace

bool Preprocessor::EvaluateCondition() {
    const Position directive = lineTokens_[0].position;
    std::vector<PpToken> tokens;
    for (PpToken token = Next(); token.kind != kPpEof; token = Next()) {
        if (token.kind != kPpIdentifier || token.ident != definedId_) {
            tokens.push_back(token);
            continue;
        }
        // defined X or defined ( X ): the operand is not replaced.
        preventExpansion_ = true;
        // With replacement off, X stays a name. If X were defined as 5, defined X would otherwise
        // find the number 5 as its operand.
        PpToken operand = Next();
        const bool parenthesized = operand.Is('(');
        if (parenthesized) operand = Next();
        bool valid = operand.kind == kPpIdentifier;
        if (valid && parenthesized) valid = Next().Is(')');
        // Switched back on before the validity test, so the early return cannot leave replacement
        // off for later lines.
        preventExpansion_ = false;
        if (!valid) {
            // When the line ends without an operand, the message points at the word defined
            // instead.
            Report(FeMessage::ExpectedIdentifier, operand.kind == kPpEof ? token.position : operand.position);
            return false;
        }
        // The substitute number carries the position of defined, so a later syntax message points
        // into the directive as written.
        PpToken value = MakeToken(kPpNumber, identifiers_[operand.ident].macro != nullptr ? "1" : "0", token.position);
        tokens.push_back(value);
    }
    // A directive with nothing after it is reported here, before a parser is built.
    if (tokens.empty()) {
        Report(FeMessage::ExpectedExpression, directive);
        return false;
    }
    IfParser parser(tokens, directive, config_, [this](FeMessage message, Position position) { Report(message, position); });
    return parser.Evaluate();
}

}  // namespace fe
