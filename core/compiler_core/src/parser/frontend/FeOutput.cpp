// The preprocessor's text output (preprocessing only, or --preprocess alongside a compilation).

#include <ostream>

#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {

namespace {

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether two adjacent tokens would read back as different tokens without a blank.
bool WouldJoin(const PpToken& previous, const PpToken& next) {
    // Both spellings must be non-empty, as the last and first characters are read without a check.
    const char last = previous.text[previous.length - 1];
    const char first = next.text[0];
    // A "/" directly before a comment would begin "//" and swallow the rest of the line.
    if (next.kind == kPpComment) return last == '/';
    switch (previous.kind) {
        case kPpIdentifier:
            // A quote matters too: the identifier L directly before "x" would read back as a wide
            // string.
            return IsWordChar(first) || first == '"' || first == '\'';
        case kPpNumber:
            // A preprocessing number absorbs a sign after e or E, so 0xe followed by + and 1 must
            // not become the single number 0xe+1.
            return IsWordChar(first) || first == '.' ||
                   ((first == '+' || first == '-') && (last == 'e' || last == 'E'));
        case kPpPunctuator:
        case kPpOther: {
            // A "." before 5 would read back as the number .5.
            if (last == '.' && next.kind == kPpNumber) return true;
            if (next.kind != kPpPunctuator && next.kind != kPpOther) return false;
            // Two characters that begin a longer punctuator, or a comment.
            static const char* const kPairs[] = {"++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<=",
                                                 ">=", "==", "!=", "&&", "||", "<<", ">>", "->", "##", "..", "/*",
                                                 "//"};
            // Comparing just the touching characters also covers longer operators: "<<" before "="
            // matches the pair "<=", which keeps "<<=" from forming.
            for (const char* pair : kPairs) {
                if (pair[0] == last && pair[1] == first) return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// Backslashes and quotes are escaped so that the name reads back as one string literal: a\b.c is
// written as "a\\b.c".
void WriteQuoted(std::string& out, const std::string& name) {
    out += '"';
    for (char c : name) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

void Preprocessor::Write(std::ostream& out, bool lineDirectives, bool keepComments) {
    keepComments_ = keepComments;
    std::string text;
    text.reserve(1 << 16);
    // While this is null, the first token from a known file differs from it and so gets a #line
    // directive.
    const FileRecord* file = nullptr;
    std::uint32_t line = 0;
    bool lineEmpty = true;
    PpToken previous;
    auto flush = [&] {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    };
    SetPragmaListener([&](const PragmaRecord& pragma) {
        if (!lineEmpty) text += '\n';
        text += "#pragma ";
        text += pragma.text;
        text += '\n';
        lineEmpty = true;
        ++line;
    });
    for (PpToken token = Next(); token.kind != kPpEof; token = Next()) {
        if ((token.flags & kFlagLineStart) != 0) {
            if (lineDirectives) {
                const SequenceInfo info = sources_.Describe(token.position.sequence);
                if (info.file != file || info.line < line || info.line > line + 8) {
                    if (!lineEmpty) text += '\n';
                    text += "#line " + std::to_string(info.line) + " ";
                    WriteQuoted(text, info.file == nullptr ? std::string()
                                      : info.file->fullName.empty() ? info.file->name
                                                                    : info.file->fullName);
                    text += '\n';
                    file = info.file;
                    line = info.line;
                } else {
                    if (!lineEmpty) text += '\n';
                    for (; line + 1 < info.line; ++line) text += '\n';
                    line = info.line;
                }
            } else if (!lineEmpty) {
                text += '\n';
            }
            lineEmpty = true;
        }
        // The test on lineEmpty comes first, so WouldJoin never sees the initial empty token, and
        // a token that starts a line gets no indentation.
        if (!lineEmpty && ((token.flags & kFlagSpace) != 0 || WouldJoin(previous, token))) text += ' ';
        text += token.Spelling();
        lineEmpty = false;
        previous = token;
        // Flushing past 32768 characters keeps the buffer within its 65536 reserve unless a single
        // piece of text is very long.
        if (text.size() > (1 << 15)) flush();
    }
    if (!lineEmpty) text += '\n';
    flush();
    // The listener refers to locals that die on return, so it must be removed here.
    SetPragmaListener(nullptr);
    keepComments_ = false;
}

}  // namespace fe
