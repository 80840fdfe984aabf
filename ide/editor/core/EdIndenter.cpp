/*
 * Works out the display column at which a line should start. The plain indenter repeats the line
 * above; the C++ one first looks at how the line itself begins and otherwise at the last code
 * token above it, then scans backwards through tokens for the brace, parenthesis, statement or
 * "if" to align with. The scans keep no state between calls: they tokenise each line they visit
 * anew and pass over lines that hold only comments or directives. Nothing here changes the text;
 * the answer is returned as an EdIndent.
 */
#include "ide/editor/core/EdIndenter.h"

#include <algorithm>

#include "ide/editor/core/EdAbstractView.h"

namespace {

int Setting(EdEditorSettings::IntKey key) { return EdGetEditorSettings().Get(key); }
bool IsCommentOrBlank(int type) { return type == kEdTokLineComment || type == kEdTokBlockComment || type == kEdTokBlanks; }

}  // namespace

// A line the buffer does not have gives all zeros. LEADINGBLANKS counts characters while CURRENT
// is a width in columns, so the two differ as soon as a tab is wider than one column.
EdIndent EdIndenter<wchar_t>::Measure(unsigned line) const
{
    EdIndent result;
    auto range = buffer_->GetLine(line);
    if (!range)
        return result;
    result.lineStart = range->first;
    EdOffset k = 0;
    while (k < range->second && (buffer_->At(range->first + k) == L' ' || buffer_->At(range->first + k) == L'\t'))
        ++k;
    result.leadingBlanks = static_cast<int>(k);
    result.current = static_cast<int>(view_->LineWidth(line, static_cast<long long>(k)));
    return result;
}

EdIndent EdVanillaIndenter<wchar_t>::ComputeIndent(unsigned line) const
{
    EdIndent result = Measure(line);
    result.desired = line == 0 ? 0 : Measure(line - 1).current;
    return result;
}

// Besides the line end, these are the characters that can turn a line into one of the special
// cases of ComputeIndent: a directive, a label or a brace.
bool EdCppIndenter<wchar_t>::IsIndentTrigger(wchar_t c) const
{
    return c == kEdLineEnd || c == L'#' || c == L':' || c == L'{' || c == L'}';
}

EdCppIndenter<wchar_t>::Line EdCppIndenter<wchar_t>::Tokens(unsigned line) const
{
    Line result;
    result.text = buffer_->LineText(line);
    view_->Analyzer()->AnalyzeLine(line, result.tokens, result.text);
    return result;
}

bool EdCppIndenter<wchar_t>::IsCodeLine(unsigned line) const
{
    // A continued line is a code line exactly when the line it continues is one.
    if (line > 0) {
        // The recursion climbs to the first line of a backslash run, so the body of a macro over
        // several lines is passed over together with its #define line.
        const EdString above = buffer_->LineText(line - 1);
        if (!above.empty() && above.back() == L'\\')
            return IsCodeLine(line - 1);
    }
    const Line l = Tokens(line);
    if (l.tokens.empty())
        return false;
    bool onlyComments = true;
    for (const EdToken& t : l.tokens) {
        // A directive with nothing but blanks or comments before it makes the line no code line;
        // anything after it no longer matters.
        if (t.type == kEdTokDirective)
            return !onlyComments;
        if (!IsCommentOrBlank(t.type))
            onlyComments = false;
    }
    return !onlyComments;
}

int EdCppIndenter<wchar_t>::IndentOf(unsigned line) const { return Measure(line).current; }

int EdCppIndenter<wchar_t>::Column(unsigned line, int charIndex) const
{
    return static_cast<int>(view_->LineWidth(line, charIndex));
}

EdCppIndenter<wchar_t>::Found EdCppIndenter<wchar_t>::FindPreviousCodeToken(unsigned n) const
{
    // The counter is signed and wider than the line number, so that it can pass below 0 and end
    // the loop.
    for (long long line = n; line >= 0; --line) {
        if (!IsCodeLine(static_cast<unsigned>(line)))
            continue;
        const Line l = Tokens(static_cast<unsigned>(line));
        for (int k = static_cast<int>(l.tokens.size()) - 1; k >= 0; --k) {
            if (IsCommentOrBlank(l.tokens[k].type))
                continue;
            Found f;
            f.found = true;
            f.type = l.tokens[k].type;
            // The indent belongs to the line that holds the token, which may lie well above N when
            // blank or comment lines come between.
            const EdIndent m = Measure(static_cast<unsigned>(line));
            f.indent = m.current;
            f.firstNonBlank = m.lineStart + m.leadingBlanks;
            f.line = static_cast<unsigned>(line);
            f.index = k;
            return f;
        }
    }
    return {};
}

EdCppIndenter<wchar_t>::Found EdCppIndenter<wchar_t>::FindStatementStartLine(unsigned n) const
{
    // Counts ")" still waiting for their "(". For "foo(a," followed by "b)", starting at the
    // second line, the count is 1 after that line and 0 after the first, so the line of "foo" is
    // the answer.
    int depth = 0;
    Found result;
    long long line = n;
    for (; line >= 0; --line) {
        if (IsCodeLine(static_cast<unsigned>(line))) {
            const Line l = Tokens(static_cast<unsigned>(line));
            for (int k = static_cast<int>(l.tokens.size()) - 1; k >= 0; --k) {
                if (l.tokens[k].type == kEdTokRParen) {
                    ++depth;
                } else if (l.tokens[k].type == kEdTokLParen) {
                    // A "(" without a partner means that line N lies inside an open parenthesis;
                    // its column is reported so that the caller can align behind it.
                    if (--depth < 0) {
                        result.column = Column(static_cast<unsigned>(line), l.tokens[k].start);
                        result.line = static_cast<unsigned>(line);
                        result.indent = IndentOf(result.line);
                        result.found = true;
                        return result;
                    }
                }
            }
        }
        if (depth == 0 || line == 0)
            break;
    }
    result.line = static_cast<unsigned>(std::max(line, 0LL));
    result.indent = IndentOf(result.line);
    return result;
}

EdCppIndenter<wchar_t>::Found EdCppIndenter<wchar_t>::FindStatementStartColumn(unsigned n, int k, EdOffset firstNonBlank) const
{
    int parens = 0, braces = 0, brackets = 0;
    // The start is the leftmost token passed so far. It begins at the first non-blank of line N
    // and moves back with each token that belongs to the statement, until a stop is met.
    unsigned startLine = n;
    int startChar = static_cast<int>(firstNonBlank - buffer_->LineStart(n));
    Found result;
    long long line = n;
    int index = k - 1;
    if (k == 0) {
        if (n < 2)
            return result;
        line = static_cast<long long>(n) - 1;
        index = -2;  // all tokens of that line
    }
    for (; line >= 0; --line, index = -2) {
        if (line != n && !IsCodeLine(static_cast<unsigned>(line)))
            continue;
        const Line l = Tokens(static_cast<unsigned>(line));
        // The first line is scanned from the token before K, lines further up from their last
        // token.
        int from = index == -2 ? static_cast<int>(l.tokens.size()) - 1 : index;
        for (int t = from; t >= 0; --t) {
            const int type = l.tokens[t].type;
            if (type == kEdTokDirective || IsCommentOrBlank(type))
                continue;
            if (type == kEdTokRParen) { ++parens; continue; }
            if (type == kEdTokRBracket) { ++brackets; continue; }
            if (type == kEdTokRBrace) { ++braces; continue; }
            if (type == kEdTokLParen && parens > 0) { --parens; continue; }
            if (type == kEdTokLBracket && brackets > 0) { --brackets; continue; }
            if (type == kEdTokLBrace && braces > 0) { --braces; continue; }
            // The scan began inside this bracket, so the start is the token just after it: with
            // "for (i = 0;" the "i" at column 5 is answered.
            if (type == kEdTokLParen || type == kEdTokLBracket) {
                result.found = true;
                result.column = Column(startLine, startChar);
                return result;
            }
            // Semicolons within parentheses or finished blocks do not stop the scan. After "for (i
            // = 0; i < 9; ++i)" and "f(i);" on the next line it therefore goes back to the "for".
            if (type == kEdTokLBrace || ((type == kEdTokColon || type == kEdTokSemicolon) && braces == 0 && parens == 0)) {
                result.column = Column(startLine, startChar);
                return result;
            }
            startLine = static_cast<unsigned>(line);
            startChar = l.tokens[t].start;
        }
    }
    return result;
}

EdCppIndenter<wchar_t>::Found EdCppIndenter<wchar_t>::FindOpener(int open, int close, unsigned n, bool oneLine) const
{
    // Starts at 1 for the closer that the caller has in mind and that is not among the scanned
    // tokens, so callers pass the line above it.
    int depth = 1;
    for (long long line = n; line >= 0; --line) {
        if (IsCodeLine(static_cast<unsigned>(line))) {
            const Line l = Tokens(static_cast<unsigned>(line));
            for (int k = static_cast<int>(l.tokens.size()) - 1; k >= 0; --k) {
                if (l.tokens[k].type == close) {
                    ++depth;
                } else if (l.tokens[k].type == open && --depth == 0) {
                    Found f;
                    f.found = true;
                    f.line = static_cast<unsigned>(line);
                    f.indent = IndentOf(f.line);
                    f.column = Column(f.line, l.tokens[k].start);
                    return f;
                }
            }
        }
        // For a comma only the line itself is searched, as an opener further up has already set
        // the indent of the lines between.
        if (oneLine)
            break;
    }
    return {};
}

EdCppIndenter<wchar_t>::Found EdCppIndenter<wchar_t>::FindMatchingIf(unsigned n) const
{
    // PENDINGELSE counts the "else" words that still need their own "if". Going back over "if
    // (a)", "if (b) x;", "else y;" the else raises it to 1, "if (b)" takes it back to 0 and "if
    // (a)" is the match.
    int parens = 0, braces = 0, brackets = 0, pendingElse = 0;
    for (long long line = n; line >= 0; --line) {
        if (!IsCodeLine(static_cast<unsigned>(line)))
            continue;
        const Line l = Tokens(static_cast<unsigned>(line));
        for (int k = static_cast<int>(l.tokens.size()) - 1; k >= 0; --k) {
            const EdToken& t = l.tokens[k];
            switch (t.type) {
            case kEdTokKeyword:
                // Keywords inside finished blocks or parentheses belong to other statements and
                // are passed over.
                if (parens == 0 && braces == 0) {
                    const EdString word = l.text.substr(t.start, t.length);
                    if (word.rfind(L"if", 0) == 0) {
                        if (pendingElse == 0) {
                            Found f;
                            f.found = true;
                            f.line = static_cast<unsigned>(line);
                            f.indent = IndentOf(f.line);
                            return f;
                        }
                        --pendingElse;
                    } else if (word.rfind(L"else", 0) == 0) {
                        ++pendingElse;
                    }
                }
                break;
            case kEdTokRParen: ++parens; break;
            case kEdTokRBrace: ++braces; break;
            case kEdTokRBracket: ++brackets; break;
            // An unmatched opener means that the scan has left the enclosing block, where no
            // matching "if" can follow.
            case kEdTokLParen: if (--parens < 0) return {}; break;
            case kEdTokLBrace: if (--braces < 0) return {}; break;
            case kEdTokLBracket: if (--brackets < 0) return {}; break;
            default: break;
            }
        }
    }
    return {};
}

bool EdCppIndenter<wchar_t>::IsLabelLine(unsigned line) const
{
    const Line l = Tokens(line);
    // Set once the first word has been seen; the next token that is not blank then decides, so
    // "done :" is a label and "x ? a : b" is not.
    bool word = false;
    for (const EdToken& t : l.tokens) {
        if (t.type == kEdTokBlanks)
            continue;
        const EdString text = l.text.substr(t.start, t.length);
        const bool accessWord = t.type == kEdTokKeyword && (text.rfind(L"default", 0) == 0 || text.rfind(L"public", 0) == 0 ||
                                                            text.rfind(L"protected", 0) == 0 || text.rfind(L"private", 0) == 0);
        if (!word && (t.type == kEdTokIdentifier || accessWord)) {
            word = true;
            continue;
        }
        return word && t.type == kEdTokColon;
    }
    return false;
}

EdIndent EdCppIndenter<wchar_t>::ComputeIndent(unsigned a) const
{
    EdIndent result = Measure(a);
    // The answer where no partner is found: the line stays as it is.
    const int cur = result.current;
    if (a == 0) {
        result.desired = 0;
        return result;
    }
    const EdString text = buffer_->LineText(a);
    const EdString rest = text.substr(static_cast<size_t>(result.leadingBlanks));
    const unsigned b = a - 1;
    const int body = Setting(EdEditorSettings::BodyIndent), brace = Setting(EdEditorSettings::BraceIndent);
    const int label = Setting(EdEditorSettings::LabelIndent);
    // The line's own beginning is judged before the lines above, because a closing brace, label,
    // else or directive has its place whatever the previous statement looks like.
    if (!rest.empty() && rest[0] == L'}') {
        const Found f = FindOpener(kEdTokLBrace, kEdTokRBrace, b, false);
        // Aligned with the line that holds the opening brace, not with the brace: after "if (x) {"
        // the "}" goes under the "if".
        result.desired = f.found ? f.indent : cur;
        return result;
    }
    if (rest.rfind(L"case ", 0) == 0 || IsLabelLine(a)) {
        const Found f = FindOpener(kEdTokLBrace, kEdTokRBrace, b, false);
        result.desired = f.found ? label + f.indent : cur;
        return result;
    }
    if (rest.rfind(L"else", 0) == 0) {
        const Found f = FindMatchingIf(b);
        result.desired = f.found ? f.indent : cur;
        return result;
    }
    if (!rest.empty() && rest[0] == L'#') {
        result.desired = 0;
        return result;
    }
    const EdString above = buffer_->LineText(b);
    if (!above.empty() && above.back() == L'\\') {
        result.desired = IndentOf(b) + body;
        return result;
    }
    const Found prev = FindPreviousCodeToken(b);
    if (!prev.found) {
        result.desired = 0;
        return result;
    }
    const int t = prev.type;
    if (t == kEdTokLBrace || t == kEdTokBackslash) {
        result.desired = prev.indent + body;
    } else if (t == kEdTokRBrace || t == kEdTokColon || t == kEdTokScope || t == kEdTokSemicolon) {
        // After "}" the scan starts at the brace itself, so that the block is counted and jumped
        // over. After the other tokens it starts before them, since a semicolon or colon would
        // stop it at once.
        const Found s = FindStatementStartColumn(prev.line, t == kEdTokRBrace ? prev.index + 1 : prev.index, prev.firstNonBlank);
        int c = s.column;
        if (c == 0 && t == kEdTokScope) {
            result.desired = 0;
            return result;
        }
        // Inside an open bracket the column found is kept, even when it lies to the right of the
        // previous line's indent.
        if (!s.found)
            c = std::min(prev.indent, c);
        // C is the label's own column, already LABEL deep. With the opening brace's line at 0, a
        // label indent of 2 and a body indent of 4, the next line gets 2 + 4 - 2 = 4.
        if (t == kEdTokColon)
            c = c + body - label;
        result.desired = c;
    } else if (t == kEdTokComma) {
        const Found open = FindOpener(kEdTokLParen, kEdTokRParen, b, true);
        // After "foo(a," the "(" is at column 3, so the next line starts at 4, under the "a". If
        // that line ends in a comma too, it holds no opener and the third line takes over its
        // indent.
        result.desired = open.found ? open.column + 1 : FindStatementStartLine(b).indent;
    } else {
        // The previous code ended without finishing a statement, as after "if (x)" or an operator.
        const Found s = FindStatementStartLine(prev.line);
        const EdString lineL = buffer_->LineText(prev.line);
        if (!rest.empty() && rest[0] == L'{')
            result.desired = s.indent + brace;
        else if (s.column != 0)
            result.desired = s.column + 1;
        else if (s.indent == 0 && (lineL.empty() || lineL[0] != L'{'))
            result.desired = 0;
        else
            result.desired = s.indent + body;
    }
    return result;
}
