/*
 * Walks a C or C++ text line by line and collects the heads and line numbers of the function
 * definitions it recognises. Each line starts from the state saved by the line before, and the
 * state at its end is saved for the next. Idle calls advance the walk one line at a time, while
 * asking for the function list finishes it. A buffer change cuts the saved states and the records
 * back to the edited line, from where the walk resumes.
 */
#include "ide/editor/core/EdCppTraverser.h"

#include <algorithm>

EdCppTraverser<wchar_t>::EdCppTraverser(EdTextBufferW* buffer, EdLangAnalyzer* analyzer)
    : EdTextEventW::Handler(buffer), states_(1), buffer_(buffer), analyzer_(analyzer)
{
}

void EdCppTraverser<wchar_t>::TraverseLine(unsigned n)
{
    // WalkLine reads states_[n], which exists just for lines up to traversed_, so the gap is
    // closed first. A line already walked is simply walked again.
    while (traversed_ < n)
        WalkLine(traversed_);
    WalkLine(n);
}

void EdCppTraverser<wchar_t>::WalkLine(unsigned n)
{
    State s = states_[n];
    const EdString text = buffer_->LineText(n);
    std::vector<EdToken> tokens;
    analyzer_->AnalyzeLine(n, tokens, text);
    auto word = [&](const EdToken& t) { return text.substr(t.start, t.length); };
    for (size_t k = 0; k < tokens.size(); ++k) {
        const EdToken& t = tokens[k];
        if (t.type == kEdTokLineComment || t.type == kEdTokBlockComment || t.type == kEdTokBlanks)
            continue;
        bool again = false;
        bool opened = false, closedToZero = false;
        // A token that breaks a pattern is tried once more from state 0, as it may begin the next
        // candidate. In "int f(" the word "int" is taken as a name first, then "f" breaks that and
        // becomes the name itself.
        do {
            // A repeated token must not be counted twice. In state 10 brackets go uncounted, so
            // the "{" of a namespace or class leaves the depth at 0 and the names inside can still
            // be found.
            if (!again && s.walk != 10) {
                const int openKind = t.type == kEdTokLess ? 3 : t.type == kEdTokLParen ? 1 : t.type == kEdTokLBrace ? 2 : 0;
                const int closeKind = t.type == kEdTokGreater ? 3 : t.type == kEdTokRParen ? 1 : t.type == kEdTokRBrace ? 2 : 0;
                // One bracket kind is tracked at a time, that of the outermost open bracket.
                // Inside a body just braces count, so parentheses there do not disturb the depth.
                if (openKind && (s.bracketKind == 0 || s.bracketKind == openKind)) {
                    s.bracketKind = openKind;
                    ++s.depth;
                    opened = true;
                } else if (closeKind && s.bracketKind == closeKind) {
                    // Back at depth 0 the kind is released, so the next opening bracket of another
                    // kind can be tracked.
                    if (s.depth < 2) {
                        s.depth = 0;
                        s.bracketKind = 0;
                        s.scopes = 0;
                        closedToZero = true;
                    } else {
                        --s.depth;
                    }
                }
            }
            again = false;
            const bool isWord = t.type == kEdTokKeyword || t.type == kEdTokUserWord || t.type == kEdTokAddedWord || t.type == kEdTokIdentifier;
            switch (s.walk) {
            case 0:
                if (t.type == kEdTokKeyword) {
                    const EdString w = word(t);
                    if (w == L"namespace" || w == L"template" || w == L"class" || w == L"struct") {
                        s.walk = 10;
                        break;
                    }
                }
                if (isWord && s.depth == 0) {
                    s.nameLine = static_cast<int>(n);
                    s.nameColumn = t.start;
                    s.walk = 1;
                } else if (t.type == kEdTokTilde && s.depth == 0) {
                    // The name starts at the tilde, so a destructor's recorded head includes it.
                    s.nameLine = static_cast<int>(n);
                    s.nameColumn = t.start;
                    s.walk = 8;
                }
                break;
            case 1:
                if (t.type == kEdTokLParen && opened && s.bracketKind == 1 && s.depth == 1)
                    s.walk = 2;
                else
                    s.walk = 0, again = true;
                break;
            case 2:
                // Nested parentheses close without reaching zero, so this is the end of the
                // parameter list itself.
                if (t.type == kEdTokRParen && closedToZero) {
                    s.paramEndLine = static_cast<int>(n);
                    s.paramEndColumn = t.start + t.length;
                    s.walk = 3;
                }
                break;
            case 3:
                if (isWord) {
                    const EdString w = word(t);
                    // These words may stand between the parameters and the body without ending the
                    // candidate.
                    if (w == L"const" || w == L"volatile" || w == L"try")
                        break;
                    if (w == L"throw") {
                        s.walk = 4;
                        break;
                    }
                    s.walk = 0, again = true;
                } else if (t.type == kEdTokLBrace && opened && s.bracketKind == 2 && s.depth == 1) {
                    s.bodyLine = static_cast<int>(n);
                    s.walk = 7;
                } else if (t.type == kEdTokColon) {
                    s.walk = 6;
                } else if (t.type == kEdTokAt) {
                    s.walk = 9;
                } else {
                    s.walk = 0, again = true;
                }
                break;
            case 4:
                if (t.type == kEdTokLParen && opened && s.bracketKind == 1 && s.depth == 1)
                    s.walk = 5;
                else
                    s.walk = 0, again = true;
                break;
            case 5:
                if (t.type == kEdTokRParen && closedToZero)
                    s.walk = 3;
                break;
            case 6:
                // A constructor's initialiser list: names, brackets and commas go on. Other
                // tokens, such as the 1 in "a_(1)", are accepted while a bracket is open and drop
                // the candidate outside one.
                if (isWord || (t.type >= kEdTokLess && t.type <= kEdTokRParen) || t.type == kEdTokComma || t.type == kEdTokScope)
                    break;
                if (t.type == kEdTokLBrace && opened && s.bracketKind == 2 && s.depth == 1) {
                    s.bodyLine = static_cast<int>(n);
                    s.walk = 7;
                } else if (!(s.bracketKind == 1 || s.bracketKind == 3 || s.depth != 0)) {
                    s.walk = 0, again = true;
                }
                break;
            case 7:
                if (t.type == kEdTokRBrace && closedToZero) {
                    // The set is ordered by end line, so walking the closing line again adds no
                    // second record.
                    records_.insert({s.nameLine, static_cast<int>(n), s.bodyLine, FunctionText(s)});
                    s.walk = 0;
                }
                break;
            case 8:
                if (isWord)
                    s.walk = 1;
                else
                    s.walk = 0, again = true;
                break;
            case 9:
                if (t.type == kEdTokString)
                    s.walk = 3;
                else
                    s.walk = 0, again = true;
                break;
            case 10:
                if (t.type == kEdTokLBrace) {
                    ++s.scopes;
                    s.walk = 0;
                }
                break;
            default:
                break;
            }
        } while (again);
    }
    // Walking new ground appends the state after line n; repeating a line just replaces the state
    // that follows it.
    if (n + 1 > traversed_) {
        states_.resize(n + 1);
        states_.push_back(s);
        traversed_ = n + 1;
    } else {
        states_[n + 1] = s;
    }
}

bool EdCppTraverser<wchar_t>::DoIdleWork()
{
    if (traversed_ >= buffer_->LineCount())
        return false;
    WalkLine(traversed_);
    return traversed_ < buffer_->LineCount();
}

void EdCppTraverser<wchar_t>::GetFunctionList(std::set<EdFunctionRecord>& out)
{
    while (traversed_ < buffer_->LineCount())
        WalkLine(traversed_);
    out = records_;
}

EdString EdCppTraverser<wchar_t>::FunctionText(const State& s) const
{
    // Runs from the start of the name to just behind the closing parenthesis, possibly over
    // several lines. Tabs, carriage returns and blanks in a row become one blank, so "f(int a,\t
    // int b)" gives "f(int a, int b)".
    const EdOffset from = buffer_->LineStart(static_cast<unsigned>(s.nameLine)) + static_cast<EdOffset>(s.nameColumn);
    const EdOffset to = buffer_->LineStart(static_cast<unsigned>(s.paramEndLine)) + static_cast<EdOffset>(s.paramEndColumn);
    const EdString raw = to > from ? buffer_->Substr(from, to - from) : EdString();
    EdString text;
    bool lastBlank = false;
    for (wchar_t c : raw) {
        const bool blank = c == L'\t' || c == L'\r' || c == L' ';
        if (blank && lastBlank)
            continue;
        text += blank ? L' ' : c;
        lastBlank = blank;
    }
    return text;
}

void EdCppTraverser<wchar_t>::HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*)
{
    if (event.kind == 1) {
        traversed_ = 0;
        states_.resize(1);
        records_.clear();
        return;
    }
    const unsigned f = buffer_->OffsetToLine(event.offset).first;
    // The state at the start of line f depends on earlier lines alone and stays valid, so f + 1
    // entries are kept. A change below the walked part needs no action.
    if (f < traversed_) {
        traversed_ = f;
        states_.resize(f + 1);
        for (auto it = records_.begin(); it != records_.end();) {
            // A function that starts above the edit but ends at or below it goes too; the kept
            // state still carries its name position, so the walk can record it again.
            if (it->endLine >= static_cast<int>(f))
                it = records_.erase(it);
            else
                ++it;
        }
    }
}
