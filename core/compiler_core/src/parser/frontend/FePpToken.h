#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

// Kinds of preprocessing tokens inside the preprocessor: the contract's kinds plus the
// markers that only live between the lexer and the macro expander.
enum PpKind : std::uint8_t {
    kPpEndOfLine = static_cast<std::uint8_t>(TokenKind::EndOfLine),
    kPpIdentifier = static_cast<std::uint8_t>(TokenKind::Identifier),
    kPpNumber = static_cast<std::uint8_t>(TokenKind::Number),
    kPpChar = static_cast<std::uint8_t>(TokenKind::CharConstant),
    kPpWideChar = static_cast<std::uint8_t>(TokenKind::WideCharConstant),
    kPpString = static_cast<std::uint8_t>(TokenKind::String),
    kPpWideString = static_cast<std::uint8_t>(TokenKind::WideString),
    kPpPunctuator = static_cast<std::uint8_t>(TokenKind::Punctuator),
    kPpOther = static_cast<std::uint8_t>(TokenKind::Other),
    kPpEof,          // end of a file, of a macro argument or of a directive line
    kPpPlacemarker,  // an empty argument next to "##"
    kPpParameter,    // a parameter reference in a macro body (`ident` holds its index)
    kPpComment,      // a comment kept for the text output
};

enum PpFlag : std::uint8_t {
    kFlagSpace = 1,       // white space before the token
    kFlagNoExpand = 2,    // an identifier that must never be expanded again
    kFlagLineStart = 4,   // first token of a source line
    kFlagPasteOp = 8,     // a "##" operator of a macro body
    kFlagStringify = 16,  // a "#" operator of a function-like macro body
};

// A preprocessing token: 24 bytes, its spelling points into a file buffer or the text arena,
// which both live until the end of the compilation, so tokens are copied freely.
struct PpToken {
    const char* text = "";
    std::uint32_t length = 0;
    std::uint32_t ident = 0;   // identifier number (0: not an identifier) or parameter index
    Position position;
    std::uint8_t kind = kPpEof;
    std::uint8_t flags = 0;

    std::string_view Spelling() const { return {text, length}; }
    bool Is(char c) const { return kind == kPpPunctuator && length == 1 && text[0] == c; }
    bool Is(const char* s) const {
        return kind == kPpPunctuator && length == std::strlen(s) && std::memcmp(text, s, length) == 0;
    }
};

// Stable storage for text the preprocessor makes (modified lines, pasted and stringized
// tokens): chunks that are never moved, so views into them stay valid.
class TextArena {
public:
    std::string_view Store(std::string_view text);
    // Stores text followed by a new line and a zero, for the lexer's look-ahead.
    const char* StoreLine(std::string_view text);

private:
    char* Allocate(std::size_t size);
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

struct Macro;

// Interned identifiers: one number per distinct spelling, found through an open-addressing
// hash table; number 0 is reserved for "no identifier".
class IdentifierTable {
public:
    struct Entry {
        std::string_view name;
        Macro* macro = nullptr;
        std::uint32_t hash = 0;
    };
    IdentifierTable();
    std::uint32_t Intern(std::string_view name);
    Entry& operator[](std::uint32_t id) { return entries_[id]; }
    const Entry& operator[](std::uint32_t id) const { return entries_[id]; }

private:
    void Grow();
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
    TextArena names_;
};

}  // namespace fe
