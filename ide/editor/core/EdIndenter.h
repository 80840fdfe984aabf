#pragma once
#include <vector>

#include "ide/editor/core/EdLangAnalyzer.h"

template <class Ch>
class EdAbstractView;

// What an indenter answers for one line.
struct EdIndent {
    int desired = 0;        // display columns the line should be indented by
    int leadingBlanks = 0;  // spaces and tabs at the line's start
    int current = 0;        // their display width
    EdOffset lineStart = 0;
};

template <class Ch>
class EdIndenter;
template <class Ch>
class EdVanillaIndenter;
template <class Ch>
class EdCppIndenter;

// Decides how far a line should be indented.
template <>
class EdIndenter<wchar_t> {
public:
    EdIndenter(EdAbstractView<wchar_t>* view, EdTextBufferW* buffer) : view_(view), buffer_(buffer) {}
    virtual ~EdIndenter() = default;
    virtual bool IsIndentTrigger(wchar_t c) const = 0;
    virtual EdIndent ComputeIndent(unsigned line) const = 0;

protected:
    // The leading blanks, their width and the line start, with DESIRED still 0.
    EdIndent Measure(unsigned line) const;
    EdAbstractView<wchar_t>* view_;
    EdTextBufferW* buffer_;
};

// Copies the indent of the line above.
template <>
class EdVanillaIndenter<wchar_t> : public EdIndenter<wchar_t> {
public:
    using EdIndenter<wchar_t>::EdIndenter;
    bool IsIndentTrigger(wchar_t c) const override { return c == kEdLineEnd; }
    EdIndent ComputeIndent(unsigned line) const override;
};

// Indents C and C++ by the tokens of the lines above: braces, statements, labels, else.
template <>
class EdCppIndenter<wchar_t> : public EdIndenter<wchar_t> {
public:
    using EdIndenter<wchar_t>::EdIndenter;
    bool IsIndentTrigger(wchar_t c) const override;
    EdIndent ComputeIndent(unsigned line) const override;

    struct Found {
        bool found = false;
        int type = 0;
        int indent = 0;
        EdOffset firstNonBlank = 0;
        unsigned line = 0;
        int index = 0;
        int column = 0;
    };
    Found FindPreviousCodeToken(unsigned line) const;
    // (line, indent, column of an unmatched "(" or 0).
    Found FindStatementStartLine(unsigned line) const;
    // column; FOUND is set when the scan stopped at an unmatched "(" or "[".
    Found FindStatementStartColumn(unsigned line, int index, EdOffset firstNonBlank) const;
    Found FindOpener(int open, int close, unsigned line, bool oneLine) const;
    Found FindMatchingIf(unsigned line) const;
    bool IsLabelLine(unsigned line) const;

private:
    struct Line {
        EdString text;
        std::vector<EdToken> tokens;
    };
    Line Tokens(unsigned line) const;
    bool IsCodeLine(unsigned line) const;
    int IndentOf(unsigned line) const;
    int Column(unsigned line, int charIndex) const;
};
