#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DuContext.h"

// One token as the scanner delivers it: its code (the parser's numbering), its value (a text, or
// a number for character constants and memory attributes) and where it stands.
struct DeToken {
    int code = 0;
    std::string text;
    std::int32_t number = 0;
    std::uint32_t firstLine = 0, firstColumn = 1, lastLine = 0, lastColumn = 1;
};

// The scanner of the macro language, C expressions and type names. It asks the loaded program
// while it reads: a name may be a preprocessor macro to replace, a memory attribute of the
// processor or a type of the program. Lines count from 0 (the start token's line), columns
// from 1; the last column of a token is one past its last character.
class DeCLexer {
public:
    DeCLexer(std::string text, const DuContext& location);

    // The next token; code 0 at the end of the text, positioned at the last item read.
    DeToken Next();

private:
    char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool AtEnd(std::size_t ahead = 0) const { return at_ + ahead >= text_.size(); }
    // Consumes `count` characters, moving the line and column.
    void Take(std::size_t count);
    void Begin(DeToken& token);
    void End(DeToken& token);
    bool Comment();
    bool String(DeToken& token);
    bool Number(DeToken& token);
    bool CharacterConstant(DeToken& token);
    int Operator(std::size_t& length);
    // The identifier steps: false when the name was replaced by a macro's text.
    bool Identifier(DeToken& token, const std::string& name);

    std::string text_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 0;
    std::uint32_t column_ = 1;
    std::uint32_t lastLine_ = 0;
    std::uint32_t lastColumn_ = 1;
    DuContext location_;
};

// The longest string literal the scanner keeps; further characters are dropped.
inline constexpr std::size_t kDeMaxStringLiteral = 1023;
