#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assembler/AsmTypes.h"

namespace quilla {

class AsmEngine;

// The semantic value of a token of the expression grammar.
struct AsmExprValue {
    int32_t value;  // constants
    int op;         // operator code of operators and segment functions
    int seg;        // segment of SFB, SFE and SIZEOF
    Label* label;   // symbols and "$"
};

// Feeds the generated expression parser from the engine's scanner. The engine's current token
// is the parser's next token; it is advanced only when the parser takes the next one after it,
// so that the token ending an expression stays current for the caller, with the blanks before
// it skipped.
//
// What a token means depends on where it stands: after an operand a word or delimiter is a
// binary operator or ends the expression, before one it is a unary operator or a primary.
// Segment functions with their segment names, "defined" in a #if, and symbols are resolved here,
// in the order the text gives them, with the reports the grammar would give. The lexer also
// counts the nesting of operands (parentheses, unary operators, segment functions with an
// expression) and stops the run at the parser's limit.
class AsmExprLexer {
public:
    AsmExprLexer(AsmEngine& a, Expr* e, int lookupMode) : a_(a), e_(e), lookupMode_(lookupMode) {}

    int Lex(AsmExprValue& value);  // the next token code of the grammar
    // Most expressions are one constant or symbol. Reads such an expression without the parser
    // and answers true; otherwise the tokens read are handed to the parser by Lex.
    bool ReadSingleOperand();
    void SyntaxError();            // a token the grammar cannot take

    // Element pushers for the grammar's actions: postfix order.
    void Push(int tag, int32_t value = 0, Label* l = nullptr, int op = 0, bool unary = false, int seg = -1);
    void PushSizeof(int seg);
    // "=": 1 when the strings are equal; "<>": 0 when equal, else -1 or 1 by their order.
    int32_t CompareStrings(int32_t left, int32_t right, bool equality) const;

    static constexpr int kMaxNesting = 200;

private:
    enum class Place { Operand, Operator, AfterString, SecondString };
    enum class Frame : uint8_t { Paren, Unary };

    int OperandToken(AsmExprValue& value);
    int OperatorToken(AsmExprValue& value);
    int StringToken(AsmExprValue& value);
    int NameOperand(AsmExprValue& value);
    int PreprocessorName(AsmExprValue& value);
    int SegmentFunction(int op, AsmExprValue& value);
    int SegmentOfToken() const;
    int CloseParen();
    int Reported();  // a report was given already: a token no rule takes, reported no further
    void OperandDone();

    AsmEngine& a_;
    Expr* e_;
    int lookupMode_;  // of the names that are operands
    Place place_ = Place::Operand;
    bool advance_ = false;  // the current token was taken: scan the next before classifying
    bool reported_ = false;
    bool segmentParen_ = false;  // the last token was a segment function with "("
    std::vector<Frame> frames_;
    std::vector<std::string> strings_;  // the texts of STRING tokens, by their value
    struct Lexed {
        int token;
        AsmExprValue value;
    };
    Lexed pending_[2];  // tokens read ahead by ReadSingleOperand, for the parser
    int pendingCount_ = 0, pendingNext_ = 0;
};

}  // namespace quilla
