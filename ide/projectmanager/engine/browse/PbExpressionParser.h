#pragma once
#include <cstdint>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>

class PbMacroTable;

// Evaluates the condition of an #if for the source browser: cuts the text into tokens,
// expands the macros it meets through the macro table and parses by recursive descent with
// C's precedence levels, evaluating on a stack of signed 32-bit values as it goes. A text
// that does not form an expression gives 0.
class PbExpressionParser {
public:
    class ParserFailure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit PbExpressionParser(const PbMacroTable& macros) : macros_(macros) {}
    // The value of the expression, or 0 when it failed (the reason stays in Failure).
    std::int32_t Parse(const std::string& text);
    const std::string& Failure() const { return failure_; }
    bool Succeeded() const { return success_; }

private:
    void NextToken();
    void Expect(const std::string& text);
    void Insert(const std::string& text);
    void Binary(int level);
    void Unary();
    void Primary();
    void ExpandName();

    const PbMacroTable& macros_;
    std::string input_;
    size_t position_ = 0;
    std::deque<std::int32_t> values_;
    std::string token_;
    bool success_ = false;
    std::string failure_;
    int depth_ = 0;
    int expansions_ = 0;
};
