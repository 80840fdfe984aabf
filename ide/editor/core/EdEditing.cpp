// The editing view's commands: text entry, block commands, search, word completion and
// bracket matching. Each command builds one action and hands it to the buffer.
#include <algorithm>
#include <cwctype>

#include "ide/editor/core/EdAbstractView.h"
#include "ide/editor/core/EdActions.h"

namespace {

const EdEditorSettings& Settings() { return EdGetEditorSettings(); }
int Setting(EdEditorSettings::IntKey key) { return Settings().Get(key); }

}  // namespace

// ---- text entry

bool EdAbstractView<wchar_t>::InsertText(const EdString& text)
{
    // The caret may be at either end of the selection. Without a selection both ends are equal and
    // the replacement is a plain insertion.
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    EdString inserted = text;
    // The caret can stand beyond the end of the line here, so blanks fill the gap and the text
    // lands in the column where it was typed.
    if (Settings().On(EdEditorSettings::VirtualSpace))
        inserted.insert(0, static_cast<size_t>(VirtualExcess(std::min(caretPos_, anchorPos_))), L' ');
    return AddAction(new EdActionReplace(buffer_, lo, hi - lo, inserted));
}

bool EdAbstractView<wchar_t>::InsertChar(wchar_t c, int repeat, bool shift)
{
    repeat = std::max(repeat, 1);
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    // Trigger characters are tested before the tab handling. The line is that of the lower end of
    // the selection, because this is where the character will stand once the selection is
    // replaced.
    if (Settings().On(EdEditorSettings::AutoIndent) && indenter_ && indenter_->IsIndentTrigger(c))
        return AddAction(new EdActionInsertAndIndent(buffer_, c, repeat, lo, hi - lo, buffer_->OffsetToLine(lo).first));
    if (c == L'\t') {
        // With a selection over several lines, Tab and Shift+Tab shift the lines instead of
        // replacing the text.
        if (buffer_->OffsetToLine(caret_.Offset()).first != buffer_->OffsetToLine(anchor_.Offset()).first)
            return IndentBlock(!shift);
        if (shift)
            return BackToIndentStop(), true;
        if (Settings().On(EdEditorSettings::RealTabs))
            return InsertText(EdString(static_cast<size_t>(repeat), L'\t'));
        // Blanks fill up to the next stop: with step 4 and column 6 that is 4 - 6 % 4 = 2, and
        // from column 8 a full 4. The lower bound of 1 keeps the remainder from dividing by zero.
        const int step = std::max(1, Setting(EdEditorSettings::IndentSize));
        const long long d = OffsetToDisplay(lo).column;
        return InsertText(EdString(static_cast<size_t>(step - d % step), L' '));
    }
    return InsertText(EdString(static_cast<size_t>(repeat), c));
}

bool EdAbstractView<wchar_t>::OverwriteChar(wchar_t c, int, bool shift)
{
    const unsigned caretLine = buffer_->OffsetToLine(caret_.Offset()).first;
    const EdOffset lineEnd = buffer_->LineStart(caretLine) + buffer_->LineLength(caretLine);
    // In overwrite mode a tab moves over existing text and adds characters just at the end of the
    // line.
    if (c == L'\t') {
        if (caretLine != buffer_->OffsetToLine(anchor_.Offset()).first)
            return IndentBlock(!shift);
        if (shift)
            return BackToIndentStop();
        const int h = std::max(1, Setting(Settings().On(EdEditorSettings::RealTabs) ? EdEditorSettings::TabSize : EdEditorSettings::IndentSize));
        // With h 4 and the caret in column 5 the next stop is 4 * (5 / 4 + 1) = 8.
        long long stop = h * (caretPos_.column / h + 1);
        EdOffset target = DisplayToOffset(caretLine, stop);
        if (target < lineEnd) {
            // A stop can map back to the caret's own offset, and the caret would not move at all.
            // Later stops are tried until it does or the line ends.
            while (target == caret_.Offset() && target < lineEnd) {
                stop += h;
                target = DisplayToOffset(caretLine, stop);
            }
            SetCaretToOffset(target, false);
            return true;
        }
        if (caret_.Offset() == lineEnd) {
            EdString blanks(static_cast<size_t>(VirtualExcess(caretPos_)), L' ');
            const long long width = LineWidth(caretLine, -1);
            blanks += Settings().On(EdEditorSettings::RealTabs) ? EdString(1, L'\t') : EdString(static_cast<size_t>(h - width % h), L' ');
            return AddAction(new EdActionReplace(buffer_, caret_.Offset(), 0, blanks));
        }
        // The next stop lies beyond the text, so the caret first goes to the end of the line; a
        // further tab from there inserts.
        SetCaretToOffset(lineEnd, false);
        return true;
    }
    if (c == kEdLineEnd) {
        // Enter goes to the next line without changing text. On the last line a new line is added
        // when the caret is at its end, and elsewhere nothing happens.
        if (caretLine + 1 < buffer_->LineCount()) {
            SetCaretToOffset(buffer_->LineStart(caretLine + 1), false);
            return true;
        }
        if (caret_.Offset() == lineEnd)
            return AddAction(new EdActionReplace(buffer_, caret_.Offset(), 0, EdString(1, kEdLineEnd)));
        return true;
    }
    if (caretPos_ == anchorPos_) {
        // At the end of the line, or beyond it, there is no character to overwrite. Replacing one
        // there would remove the line end and join the next line.
        if (caret_.Offset() >= lineEnd || VirtualExcess(caretPos_) != 0)
            return InsertText(EdString(1, c));
        // One action replaces the single character under the caret, so one undo brings it back.
        return AddAction(new EdActionReplace(buffer_, caret_.Offset(), 1, EdString(1, c)));
    }
    return InsertText(EdString(1, c));
}

bool EdAbstractView<wchar_t>::DeleteChar(bool forward, int repeat)
{
    if (repeat == 0)
        return true;
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    const EdOffset size = buffer_->Length();
    if (!Settings().On(EdEditorSettings::VirtualSpace)) {
        // At the start or end of the buffer there is nothing to remove; the key still counts as
        // handled and no action is created.
        if (lo == hi) {
            if (forward)
                return caret_.Offset() < size ? AddAction(new EdActionDelete(buffer_, caret_.Offset(), true, 1)) : true;
            return caret_.Offset() > 0 ? AddAction(new EdActionDelete(buffer_, caret_.Offset(), false, 1)) : true;
        }
        return AddAction(new EdActionDelete(buffer_, lo, true, hi - lo));
    }
    const long long excess = VirtualExcess(std::min(caretPos_, anchorPos_));
    EdOffset start = lo, count = hi - lo;
    // Equal offsets with different display positions mean a selection lying wholly beyond the line
    // end. It covers no text, so it just collapses to its smaller end.
    if (lo == hi && !(caretPos_ == anchorPos_)) {
        const EdDisplayPos smaller = std::min(caretPos_, anchorPos_);
        SetCaret(smaller, DisplayToOffset(smaller.line, smaller.column), false);
        return true;
    }
    if (lo == hi) {
        if (forward) {
            if (caret_.Offset() >= size && excess == 0)
                return true;
            // Deleting forward beyond a line end removes that line end and puts blanks in its
            // place. For "ab" with the caret in column 5, one character is replaced by 3 blanks,
            // and the next line continues at the caret. At the end of the buffer just the blanks
            // are added.
            count = caret_.Offset() < size ? 1 : 0;
        } else {
            // Going back through the space beyond the text moves the caret and creates no action.
            if (VirtualExcess(caretPos_) > 0) {
                MoveCaret(0, false);
                return true;
            }
            if (caret_.Offset() == 0)
                return true;
            start = caret_.Offset() - 1;
            count = 1;
        }
    }
    // When there is no excess the replacement is empty and this is a plain deletion.
    return AddAction(new EdActionReplace(buffer_, start, count, EdString(static_cast<size_t>(excess), L' ')));
}

bool EdAbstractView<wchar_t>::BackToIndentStop()
{
    const int a = std::max(1, Setting(Settings().On(EdEditorSettings::RealTabs) ? EdEditorSettings::TabSize : EdEditorSettings::IndentSize));
    const EdDisplayPos pos = OffsetToDisplay(caret_.Offset());
    // Finds the stop to the left: with a = 4, column 6 gives stop 4, and column 8, already on a
    // stop, gives 4 as well. Column 0 would give -1 and is held at 0.
    long long d = pos.column / a;
    if (pos.column % a == 0)
        --d;
    d = std::max(d, 0LL);
    EdOffset e = DisplayToOffset(pos.line, a * d);
    // The stop may map to an offset that is not before the caret, for instance within a wide tab.
    // One character back makes sure that the caret moves.
    if (d > 0 && e >= caret_.Offset() && e > 0)
        --e;
    SetCaretToOffset(e, false);
    return true;
}

bool EdAbstractView<wchar_t>::InsertTemplate(const std::vector<EdString>& lines, int caretLine, int caretColumn)
{
    if (lines.empty())
        return true;
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    const EdDisplayPos p = std::min(caretPos_, anchorPos_);
    // Just the first line needs this filling, since the later ones are padded from column 0 below.
    const long long c = Settings().On(EdEditorSettings::VirtualSpace) ? VirtualExcess(p) : 0;
    EdString text(static_cast<size_t>(c), L' ');
    text += lines[0];
    text += kEdLineEnd;
    for (size_t k = 1; k < lines.size(); ++k) {
        // Later lines begin in the caret's display column, so the template keeps its shape at any
        // indent.
        text.append(static_cast<size_t>(p.column), L' ');
        text += lines[k];
        text += kEdLineEnd;
    }
    const EdDisplayPos narrow = DisplayToNarrow(p);
    unsigned targetLine = p.line + static_cast<unsigned>(caretLine);
    // The first line counts characters from the existing text, while on later lines the padding is
    // one character per column, so p.column can be added directly.
    long long targetColumn = caretLine != 0 ? caretColumn + p.column : narrow.column + c + caretColumn;
    // The action takes targetLine and targetColumn by reference and corrects the column while it
    // indents. Both must therefore outlive this call and be read after it.
    if (!AddAction(new EdActionReplaceAndIndent(buffer_, lo, hi - lo, text, Settings().On(EdEditorSettings::AutoIndent), targetLine, targetColumn)))
        return false;
    // The corrected target counts characters, but the caret is placed by display column, so
    // LineWidth converts it.
    MoveCaretTo(targetLine, LineWidth(targetLine, targetColumn), false);
    return true;
}

bool EdAbstractView<wchar_t>::DropText()
{
    EdTextBufferW::DragSource* drag = buffer_->PendingDrag();
    if (!drag)
        return false;
    drag->done = true;
    // A drop beyond the end of a line needs blanks in front of the moved text to land in that
    // column.
    const EdString prefix(static_cast<size_t>(VirtualExcess(caretPos_)), L' ');
    // The caret offset is that of the text before the move; the action itself allows for the
    // removed source.
    return AddAction(new EdActionMoveText(buffer_, caret_.Offset(), drag->offset, drag->length, prefix));
}

// ---- block commands

void EdAbstractView<wchar_t>::BlockRange(EdOffset& start, EdOffset& end, bool keepLineStart) const
{
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    const auto [loLine, loWithin] = buffer_->OffsetToLine(lo);
    const auto [hiLine, hiWithin] = buffer_->OffsetToLine(hi);
    // Extends the range to whole lines. With two lines of 4 characters each and more below, a
    // selection from 2 to 7 becomes 0 to 10, the second line end included.
    start = lo - loWithin;
    // A selection that ends at a line start does not take that line in. With keepLineStart even a
    // lone caret there gives an empty range; without it the caret's line is taken.
    if (hiWithin == 0 && (hiLine > loLine || keepLineStart)) {
        end = hi;
    } else {
        end = buffer_->LineStart(hiLine) + buffer_->LineLength(hiLine);
        end = hiLine + 1 < buffer_->LineCount() ? end + 1 : buffer_->Length();
    }
}

bool EdAbstractView<wchar_t>::IndentBlock(bool indent)
{
    EdOffset start = 0, end = 0;
    BlockRange(start, end, true);
    const EdEditorSettings& s = Settings();
    // The sizes are held at 1 or more because the action divides by the tab size.
    if (!AddAction(new EdActionIndentBlock(buffer_, start, end, indent, std::max(1, s.Get(EdEditorSettings::TabSize)),
                                           std::max(1, s.Get(EdEditorSettings::IndentSize)), s.On(EdEditorSettings::RealTabs))))
        return false;
    // The block end moved with the edit: it is the caret's offset after the bracketed action.
    const unsigned first = buffer_->OffsetToLine(start).first;
    const EdOffset newEnd = std::max(caret_.Offset(), anchor_.Offset());
    const auto [lastLine, within] = buffer_->OffsetToLine(std::min(newEnd, buffer_->Length()));
    // The first call drops the old selection and the second extends it from there, leaving the
    // caret at the lower end.
    MoveCaretTo(first, 0, false);
    MoveCaretTo(lastLine, within == 0 ? 0 : LineWidth(lastLine, -1), true);
    return true;
}

bool EdAbstractView<wchar_t>::CommentBlock(bool comment)
{
    // Copied before the edit because the block action moves the live caret when it is done.
    EdTrackedPosition caretCopy(caret_), anchorCopy(anchor_);
    EdOffset start = 0, end = 0;
    BlockRange(start, end, false);
    auto action = std::make_unique<EdActionCommentBlock>(buffer_, start, end, comment);
    // Uncommenting a block with an uncommented line does nothing but still counts as handled; the
    // unique_ptr then frees the unused action.
    if (!comment && !action->AllCommented())
        return true;
    if (!AddAction(action.release()))
        return false;
    // The anchor is set first and the caret extended from it, so a selection made upwards keeps
    // its direction.
    SetCaretToOffset(anchorCopy.Offset(), false);
    SetCaretToOffset(caretCopy.Offset(), true);
    return true;
}

bool EdAbstractView<wchar_t>::SmartIndentSelection()
{
    // Both end lines are included, even the last one when the selection stops at its very start,
    // unlike in BlockRange.
    const unsigned first = buffer_->OffsetToLine(std::min(caret_.Offset(), anchor_.Offset())).first;
    const unsigned last = buffer_->OffsetToLine(std::max(caret_.Offset(), anchor_.Offset())).first;
    return AddAction(new EdActionSmartIndent(buffer_, first, last));
}

bool EdAbstractView<wchar_t>::RemoveTrailingBlanks()
{
    bool any = false;
    // Looks for one line to trim before creating an action, so a text with nothing to trim gets no
    // entry. The test has to match the one in EdActionTrimTrailingBlanks, which accepts blanks but
    // not tabs.
    for (unsigned line = 0; line < buffer_->LineCount() && !any; ++line) {
        auto range = buffer_->GetLine(line);
        any = range->second > 0 && buffer_->At(range->first + range->second - 1) == L' ';
    }
    if (!any)
        return false;
    EdTrackedPosition caretCopy(caret_), anchorCopy(anchor_);
    if (!AddAction(new EdActionTrimTrailingBlanks(buffer_)))
        return false;
    SetCaretToOffset(anchorCopy.Offset(), false);
    SetCaretToOffset(caretCopy.Offset(), true);
    return true;
}

bool EdAbstractView<wchar_t>::ReplaceAll(const EdString& find, const EdString& replace, bool matchCase, bool wholeWord)
{
    return AddAction(new EdActionReplaceAll(buffer_, find, replace, matchCase, wholeWord));
}

// ---- search

EdOffset EdAbstractView<wchar_t>::FindText(const EdString& pattern, EdOffset start, bool forward, bool matchCase, bool wholeWord,
                                            bool wordStart) const
{
    const EdOffset size = buffer_->Length();
    const EdOffset n = pattern.size();
    // This also guards folded[0], which needs at least one character.
    if (n == 0 || n > size)
        return kEdNoOffset;
    auto fold = [matchCase](wchar_t c) { return matchCase ? c : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); };
    // The pattern is folded once, and the buffer characters as they are compared.
    EdString folded = pattern;
    for (wchar_t& c : folded)
        c = fold(c);
    auto matchesAt = [&](EdOffset m) {
        for (EdOffset k = 0; k < n; ++k) {
            if (fold(buffer_->At(m + k)) != folded[k])
                return false;
        }
        return true;
    };
    // A word start just needs a non-word character, or nothing, before the match; a whole word
    // needs the same behind it. Testing for the buffer end first avoids reading past the last
    // character.
    auto qualifies = [&](EdOffset m) {
        if (!wholeWord && !wordStart)
            return true;
        if (m > 0 && EdIsWordChar(buffer_->At(m - 1)))
            return false;
        if (wordStart)
            return true;
        return m + n == size || !EdIsWordChar(buffer_->At(m + n));
    };
    if (forward) {
        for (EdOffset m = start; m + n <= size; ++m) {
            if (fold(buffer_->At(m)) == folded[0] && matchesAt(m) && qualifies(m))
                return m;
        }
        return kEdNoOffset;
    }
    // Searching backwards, start limits where the match may end, not where it begins. With start
    // 10 and a pattern of 3 the first position tried is 7.
    EdOffset endExclusive = std::min(start, size);
    if (endExclusive < n)
        return kEdNoOffset;
    // The test comes before the decrement, so position 0 is still tried and the counter is not
    // used below it. The length check above keeps the starting value at 1 or more.
    for (EdOffset m = endExclusive - n + 1; m-- > 0;) {
        if (fold(buffer_->At(m)) == folded[0] && matchesAt(m) && qualifies(m))
            return m;
    }
    return kEdNoOffset;
}

bool EdAbstractView<wchar_t>::FindNext(const EdString& pattern, bool forward, bool matchCase, bool wholeWord, bool fromSelection, int step)
{
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    const EdOffset size = buffer_->Length();
    EdOffset start;
    bool direction = forward;
    bool mayWrap = true;
    if (forward) {
        start = hi;
        // Starting from the selection's own beginning lets the current match be found again. A
        // negative step turns the search backwards from just before it.
        if (fromSelection && step != 0) {
            start = lo;
            if (step < 0) {
                direction = false;
                start = lo > 0 ? lo - 1 : 0;
            }
        }
        // A forward search from 0 already covers the whole text, so wrapping would repeat it.
        if (direction && start == 0)
            mayWrap = false;
    } else if (lo > 0) {
        // The limit is exclusive of later text, so hi + 1 lets a match that ends at hi count
        // again, while lo skips it.
        start = fromSelection && step != 0 ? hi + 1 : lo;
    } else {
        start = size;
        mayWrap = false;
    }
    EdOffset m = FindText(pattern, start, direction, matchCase, wholeWord, false);
    // The second pass follows the requested direction, not the one a negative step may have
    // chosen.
    if (m == kEdNoOffset && mayWrap)
        m = FindText(pattern, forward ? 0 : size, forward, matchCase, wholeWord, false);
    if (m == kEdNoOffset)
        return false;
    // A failed search returns earlier and leaves the selection as it was. On success the caret
    // ends up behind the match, from where a forward search continues.
    SetCaretToOffset(m, false);
    SetCaretToOffset(m + pattern.size(), true);
    return true;
}

bool EdAbstractView<wchar_t>::FindIncremental(const EdString& pattern, bool matchCase, int mode)
{
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    // Mode 0 goes on behind the current match. A positive mode starts at its beginning, so a
    // pattern that grows can keep the same place, and a negative one returns to the remembered
    // origin.
    const EdOffset start = mode == 0 ? hi : mode > 0 ? lo : searchOrigin_;
    EdOffset m = FindText(pattern, start, true, matchCase, false, false);
    if (m == kEdNoOffset && start != 0)
        m = FindText(pattern, 0, true, matchCase, false, false);
    if (m == kEdNoOffset)
        return false;
    SetCaretToOffset(m, false);
    SetCaretToOffset(m + pattern.size(), true);
    return true;
}

// ---- word completion

bool EdAbstractView<wchar_t>::StartCompletion()
{
    const EdOffset caret = caret_.Offset();
    EdOffset start = caret;
    // Collects the word part to the left of the caret. Without one the prefix is empty and
    // NextCandidate gives up at once.
    while (start > 0 && EdIsLocaleWordChar(buffer_->At(start - 1)))
        --start;
    prefixStart_.SetOffset(start);
    backward_.SetOffset(caret);
    forward_.SetOffset(caret);
    backwardDone_ = forwardDone_ = false;
    prefix_ = buffer_->Substr(start, caret - start);
    completionLength_ = prefix_.size();
    // The prefix itself counts as already offered, so it is not proposed as its own completion.
    offered_ = {prefix_};
    completionRestart_ = false;
    return true;
}

bool EdAbstractView<wchar_t>::NextCandidate(EdString& word)
{
    if (prefix_.empty())
        return false;
    auto candidateAt = [&](EdOffset at) {
        EdOffset end = at;
        while (end < buffer_->Length() && EdIsLocaleWordChar(buffer_->At(end)))
            ++end;
        return buffer_->Substr(at, end - at);
    };
    const EdOffset n = prefix_.size();
    // Words before the caret come first, nearest first, then those behind it. Each position is
    // stored back, so the next call continues where this one stopped.
    while (!backwardDone_ && backward_.Offset() > 0) {
        // The last occurrence before the cursor that begins a word.
        EdOffset m = FindText(prefix_, backward_.Offset() - 1, false, false, false, false);
        // The match sits inside a longer word, so look further left. The limit m - 1 + n allows a
        // start of at most m - 1: with m 10 and a prefix of 3 the match must end by 12 and so
        // start by 9.
        while (m != kEdNoOffset && m > 0 && EdIsLocaleWordChar(buffer_->At(m - 1)))
            m = FindText(prefix_, m - 1 + n, false, false, false, false);
        if (m == kEdNoOffset) {
            backwardDone_ = true;
            break;
        }
        backward_.SetOffset(m);
        EdString candidate = candidateAt(m);
        // A word that occurs several times in the text is offered once per round.
        if (!candidate.empty() && !offered_.count(candidate)) {
            offered_.insert(candidate);
            word = candidate;
            return true;
        }
    }
    while (!forwardDone_ && forward_.Offset() < buffer_->Length()) {
        // Starting one behind the last position keeps the same word from being found again. Here
        // the word start test is left to FindText.
        const EdOffset m = FindText(prefix_, forward_.Offset() + 1, true, false, false, true);
        if (m == kEdNoOffset) {
            forwardDone_ = true;
            break;
        }
        forward_.SetOffset(m);
        EdString candidate = candidateAt(m);
        if (!candidate.empty() && !offered_.count(candidate)) {
            offered_.insert(candidate);
            word = candidate;
            return true;
        }
    }
    return false;
}

bool EdAbstractView<wchar_t>::CompleteWord()
{
    // A new round takes its prefix from the text at the caret; otherwise the call goes on to the
    // next candidate of the running one.
    if (completionRestart_)
        StartCompletion();
    EdString word;
    const bool found = NextCandidate(word);
    const EdString text = found ? word : prefix_;
    // Replaces what the previous call inserted, not just the prefix. After "co" became "count",
    // length 5, the next candidate "copy" takes the place of all five characters.
    const bool added = AddAction(new EdActionReplace(buffer_, prefixStart_.Offset(), completionLength_, text));
    if (found && added) {
        completionRestart_ = false;
        completionLength_ = word.size();
    } else {
        // When the candidates run out the typed prefix is put back, and the next call begins a new
        // round.
        completionRestart_ = true;
    }
    return added;
}

// ---- brackets

namespace {

bool IsBracketType(int type) { return type >= kEdTokLParen && type <= kEdTokRBracket; }
// Relies on the token types running in pairs from kEdTokLParen, opening before closing. A type 3
// above it gives 3 / 2 * 2 = 2, the opening bracket of the second pair.
int OpeningOf(int type) { return (type - kEdTokLParen) / 2 * 2 + kEdTokLParen; }

}  // namespace

// A walk over the analyser's tokens of the view's text, line by line.
namespace {

struct TokenWalker {
    const EdAbstractViewW& view;
    unsigned line = 0;
    int index = 0;
    std::vector<EdToken> tokens;
    // Set when the walk runs off the text. The index then names no token, so Type and Offset must
    // not be called.
    bool end = false;

    void Load(unsigned l)
    {
        line = l;
        tokens.clear();
        view.Analyzer()->AnalyzeLine(l, tokens, view.Buffer()->LineText(l));
    }
    // Positions on the token holding OFFSET, else the first token of a later line.
    void Seek(EdOffset offset)
    {
        const auto [l, within] = view.Buffer()->OffsetToLine(offset);
        Load(l);
        for (index = 0; index < static_cast<int>(tokens.size()); ++index) {
            const EdToken& t = tokens[index];
            if (static_cast<EdOffset>(t.start) <= within && within < static_cast<EdOffset>(t.start + t.length))
                return;
        }
        // The index stands behind the last token here, so this moves on to the next line that has
        // any.
        Next();
    }
    bool Next()
    {
        ++index;
        // A loop, because a line can be without tokens and must be skipped.
        while (index >= static_cast<int>(tokens.size())) {
            if (line + 1 >= view.Buffer()->LineCount()) {
                end = true;
                return false;
            }
            Load(line + 1);
            index = 0;
        }
        return true;
    }
    bool Previous()
    {
        --index;
        // An empty line leaves the index at -1, so the loop carries on to the line above.
        while (index < 0) {
            if (line == 0) {
                end = true;
                return false;
            }
            Load(line - 1);
            index = static_cast<int>(tokens.size()) - 1;
        }
        return true;
    }
    int Type() const { return tokens[index].type; }
    EdOffset Offset() const { return view.Buffer()->LineStart(line) + tokens[index].start; }
};

}  // namespace

EdOffset EdAbstractView<wchar_t>::FindForwardMatch(int open, int close, EdOffset at, unsigned limit) const
{
    TokenWalker walk{*this};
    walk.Seek(at);
    if (walk.end)
        return kEdNoOffset;
    // The limit counts lines below the starting bracket and keeps an unmatched one from scanning
    // the whole text.
    const unsigned lastLine = walk.line + limit;
    // The starting bracket counts as open. From the first "(" of "(a(b)c)" the depth goes to 2 and
    // back to 1, and the last ")" at offset 6 is the match. Brackets of other kinds are ignored.
    int depth = 1;
    while (walk.Next()) {
        if (walk.line > lastLine)
            return kEdNoOffset;
        if (walk.Type() == close) {
            if (depth == 1)
                return walk.Offset();
            --depth;
        } else if (walk.Type() == open) {
            ++depth;
        }
    }
    return kEdNoOffset;
}

EdOffset EdAbstractView<wchar_t>::FindBackwardMatch(int open, int close, EdOffset at, unsigned limit) const
{
    TokenWalker walk{*this};
    walk.Seek(at);
    if (walk.end)
        return kEdNoOffset;
    // Here a limit of 0 means the whole text above. The comparison keeps the unsigned subtraction
    // from wrapping near the top.
    const unsigned firstLine = limit != 0 && walk.line > limit ? walk.line - limit : 0;
    int depth = 1;
    while (walk.Previous()) {
        if (walk.line < firstLine)
            return kEdNoOffset;
        if (walk.Type() == close) {
            ++depth;
        } else if (walk.Type() == open) {
            if (depth == 1)
                return walk.Offset();
            --depth;
        }
    }
    return kEdNoOffset;
}

EdOffset EdAbstractView<wchar_t>::FindMatchingBracket(EdOffset offset) const
{
    if (!analyzer_ || offset >= buffer_->Length())
        return kEdNoOffset;
    TokenWalker walk{*this};
    walk.Seek(offset);
    // A token must begin exactly at the offset and be a bracket. A bracket character inside a
    // longer token, such as a string, does not qualify.
    if (walk.end || walk.Offset() != offset || !IsBracketType(walk.Type()))
        return kEdNoOffset;
    const int type = walk.Type();
    // The closing type directly follows its opening type, as OpeningOf assumes.
    const int open = OpeningOf(type), close = open + 1;
    return type == open ? FindForwardMatch(open, close, offset, 250) : FindBackwardMatch(open, close, offset, 250);
}

bool EdAbstractView<wchar_t>::MatchBracketAtCaret(EdDisplayPos& bracket, EdDisplayPos& match) const
{
    const EdOffset c = caret_.Offset();
    if (c == 0)
        return false;
    // The bracket is the character just left of the caret. This quick test spares most calls the
    // analysis of the line.
    const wchar_t ch = buffer_->At(c - 1);
    if (EdString(L"(){}[]").find(ch) == EdString::npos)
        return false;
    const EdOffset m = FindMatchingBracket(c - 1);
    if (m == kEdNoOffset)
        return false;
    bracket = DisplayToNarrow(OffsetToDisplay(c - 1));
    match = DisplayToNarrow(OffsetToDisplay(m));
    return true;
}

bool EdAbstractView<wchar_t>::SelectEnclosingBrackets()
{
    if (buffer_->Length() < 2 || caret_.Offset() == 0 || !analyzer_)
        return false;
    TokenWalker walk{*this};
    walk.Seek(caret_.Offset());
    // Counts each bracket kind from the caret onwards. The first closing bracket without an
    // opening one since then encloses the caret: from behind "a" in "f(a, g(b))" the inner pair
    // cancels out and the last ")" drops the count to -1.
    int depth[3] = {0, 0, 0};
    EdOffset closing = kEdNoOffset;
    int kind = 0;
    // Seek may already have run off the text, so the end is tested before the first token is read.
    for (; !walk.end; walk.Next()) {
        if (walk.end)
            break;
        const int type = walk.Type();
        if (!IsBracketType(type))
            continue;
        const int k = (type - kEdTokLParen) / 2;
        if (type == OpeningOf(type)) {
            ++depth[k];
        } else if (--depth[k] < 0) {
            closing = walk.Offset();
            kind = k;
            break;
        }
    }
    if (closing == kEdNoOffset)
        return false;
    const int open = kEdTokLParen + 2 * kind;
    // The enclosing pair may be any distance apart, hence no line limit.
    const EdOffset opening = FindBackwardMatch(open, open + 1, closing, 0);
    if (opening == kEdNoOffset)
        return false;
    SetCaretToOffset(opening, false);
    // One past the closing bracket, so the selection includes both brackets.
    SetCaretToOffset(closing + 1, true);
    return true;
}
