/*
 * Applies and reverts the edits kept on the undo stack. A primitive action swaps a stretch of the
 * buffer with its stored text, so one routine serves do, undo and redo. Compound actions work out
 * their primitives during the first run, each against the text the previous ones left, and keep
 * them in that order. Redo replays the list and undo walks it backwards, because every stored
 * offset fits just one stage of the sequence. Block actions wrap the run in one buffer update and
 * place the caret afterwards from a position that a primitive noted.
 */
#include "ide/editor/core/EdActions.h"

// With start 5, length 3 and text "ab", the three characters at 5 give way to "ab", text_ then
// holds those three and length_ becomes 2. The next call exchanges them back.
void EdAction::Swap(EdAbstractViewW* view)
{
    // Taken first because text_ is overwritten with the removed text below, while the caret and
    // the new length need the inserted size.
    const EdOffset n = text_.size();
    EdString removed = buffer_->Replace(start_, length_, text_);
    text_ = std::move(removed);
    // Inside an update the caret position is just noted; EdBlockAction moves the view once the
    // update has ended.
    if (buffer_->UpdateDepth() > 0)
        caretAfter_ = start_ + n;
    else if (view)
        view->SetCaretToOffset(start_ + n, false);
    length_ = n;
}

void EdCompoundAction::Record(EdAbstractViewW* view, std::unique_ptr<EdAction> action)
{
    // Performed at once, not just stored, since the caller computes its next offsets from the
    // changed buffer.
    action->Do(view);
    subs_.push_back(std::move(action));
}

void EdCompoundAction::OnDo(EdAbstractViewW* view)
{
    // FirstRun must not run twice: it would append a second set of sub-actions to subs_.
    if (!done_) {
        FirstRun(view);
        done_ = true;
        return;
    }
    for (auto& sub : subs_)
        sub->Do(view);
}

void EdCompoundAction::OnUndo(EdAbstractViewW* view)
{
    for (auto it = subs_.rbegin(); it != subs_.rend(); ++it)
        (*it)->Undo(view);
}

void EdCompoundAction::Reindent(EdAbstractViewW* view, unsigned line, int* change)
{
    const EdIndent indent = view->Indenter()->ComputeIndent(line);
    // Nothing is recorded for a line already in place, and change keeps the caller's value, so
    // callers must initialise it.
    if (indent.desired == indent.current)
        return;
    const EdString text = EdAbstractViewW::MakeIndentText(indent.desired);
    Record(view, std::make_unique<EdActionReplace>(buffer_, indent.lineStart, indent.leadingBlanks, text));
    if (change)
        *change = static_cast<int>(text.size()) - indent.leadingBlanks;
}

void EdActionInsertAndIndent::FirstRun(EdAbstractViewW* view)
{
    Record(view, std::make_unique<EdActionReplace>(buffer_, start_, replaced_, EdString(count_, c_)));
    // Each of the count_ new line ends starts a line, so the lines after line_ are indented and
    // line_ itself is left as it is.
    if (c_ == kEdLineEnd) {
        for (unsigned i = line_ + 1; i <= line_ + static_cast<unsigned>(count_); ++i)
            Reindent(view, i);
        return;
    }
    int change = 0;
    const size_t before = subs_.size();
    Reindent(view, line_, &change);
    if (subs_.size() > before) {
        // Leaves the caret right after the typed characters.
        const long long at = static_cast<long long>(start_) + count_ + change;
        // An empty replacement edits nothing but makes Swap set the caret, on redo too. Typing one
        // character at 20 on a line whose indent shrinks by 4 gives 20 + 1 - 4 = 17.
        Record(view, std::make_unique<EdActionReplace>(buffer_, static_cast<EdOffset>(std::max(at, 0LL)), 0, EdString()));
    }
}

void EdActionReplaceAndIndent::FirstRun(EdAbstractViewW* view)
{
    Record(view, std::make_unique<EdActionReplace>(buffer_, start_, length_, text_));
    if (!indent_)
        return;
    // Measured after the replacement but before indenting, so the difference to l1 is purely what
    // Reindent did to the target line.
    const long long l0 = static_cast<long long>(buffer_->LineLength(targetLine_));
    const unsigned first = buffer_->OffsetToLine(start_).first;
    const unsigned last = buffer_->OffsetToLine(start_ + text_.size()).first;
    for (unsigned i = first; i <= last; ++i)
        Reindent(view, i);
    const long long l1 = static_cast<long long>(buffer_->LineLength(targetLine_));
    // Both target members refer to variables of the caller, locals in the case of InsertTemplate,
    // so they may be used during the first run but not on redo.
    targetColumn_ = std::max(0LL, targetColumn_ + l1 - l0);
}

void EdActionSmartIndent::FirstRun(EdAbstractViewW* view)
{
    for (unsigned i = first_; i <= last_; ++i)
        Reindent(view, i);
}

void EdBlockAction::Do(EdAbstractViewW* view)
{
    buffer_->BeginUpdate();
    OnDo(view);
    buffer_->EndUpdate();
    // An action that recorded nothing leaves the caret alone.
    if (!subs_.empty() && view)
        view->SetCaretToOffset(subs_.back()->CaretAfter(), false);
}

void EdBlockAction::Undo(EdAbstractViewW* view)
{
    buffer_->BeginUpdate();
    OnUndo(view);
    buffer_->EndUpdate();
    // Undo runs in reverse, so the first sub-action is the last one reverted and holds the final
    // position.
    if (!subs_.empty() && view)
        view->SetCaretToOffset(subs_.front()->CaretAfter(), false);
}

namespace {

bool IsSpaceOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

void EdActionIndentBlock::FirstRun(EdAbstractViewW* view)
{
    EdOffset p = start_;
    while (p < end_) {
        EdOffset q = p;
        while (q < end_ && IsSpaceOrTab(buffer_->At(q)))
            ++q;
        if (q < end_) {
            long long w = 0;
            // A tab reaches to the next tab stop: with tab size 4, a blank and a tab measure 1 + 3
            // = 4.
            for (EdOffset k = p; k < q; ++k)
                w += buffer_->At(k) == L'\t' ? tabSize_ - (w % tabSize_) : EdCharWidth(buffer_->At(k));
            const int step = useTabs_ ? tabSize_ : indentSize_;
            w = indent_ ? w + step : std::max(0LL, w - step);
            // Rebuilds the whole indent from its width, so mixed blanks are normalised. Width 10
            // with tab size 4 becomes two tabs and two blanks.
            EdString lead = useTabs_ ? EdString(static_cast<size_t>(w / tabSize_), L'\t') + EdString(static_cast<size_t>(w % tabSize_), L' ')
                                     : EdString(static_cast<size_t>(w), L' ');
            const long long diff = static_cast<long long>(lead.size()) - static_cast<long long>(q - p);
            Record(view, std::make_unique<EdActionReplace>(buffer_, p, q - p, std::move(lead)));
            // The block end and the scan position move with the edit, or the loop would stop too
            // early or run into the lines below.
            end_ = static_cast<EdOffset>(static_cast<long long>(end_) + diff);
            q = static_cast<EdOffset>(static_cast<long long>(q) + diff);
        }
        while (q < buffer_->Length() && buffer_->At(q) != kEdLineEnd)
            ++q;
        p = q + 1;
    }
}

bool EdActionCommentBlock::AllCommented() const
{
    EdOffset p = start_;
    while (p < end_) {
        EdOffset q = p;
        while (q < end_ && IsSpaceOrTab(buffer_->At(q)))
            ++q;
        // An empty line inside the block also fails this test.
        if (!(q + 1 < end_ && buffer_->At(q) == L'/' && buffer_->At(q + 1) == L'/'))
            return false;
        while (q < buffer_->Length() && buffer_->At(q) != kEdLineEnd)
            ++q;
        p = q + 1;
    }
    return true;
}

void EdActionCommentBlock::FirstRun(EdAbstractViewW* view)
{
    EdOffset p = start_;
    while (p < end_) {
        EdOffset q = p;
        if (comment_) {
            // The marker goes to the line start, before the indent, whereas removal looks for it
            // after the blanks.
            Record(view, std::make_unique<EdActionReplace>(buffer_, p, 0, L"//"));
            end_ += 2;
            q = p + 2;
        } else {
            while (q < end_ && IsSpaceOrTab(buffer_->At(q)))
                ++q;
            if (q + 1 < end_ && buffer_->At(q) == L'/' && buffer_->At(q + 1) == L'/') {
                Record(view, std::make_unique<EdActionReplace>(buffer_, q, 2, EdString()));
                end_ -= 2;
            }
        }
        while (q < buffer_->Length() && buffer_->At(q) != kEdLineEnd)
            ++q;
        p = q + 1;
    }
}

void EdActionTrimTrailingBlanks::FirstRun(EdAbstractViewW* view)
{
    const unsigned lines = buffer_->LineCount();
    for (unsigned i = 0; i < lines; ++i) {
        auto range = buffer_->GetLine(i);
        if (!range || range->second == 0)
            continue;
        EdOffset k = 0;
        // Just blanks count; a tab ends the run.
        while (k < range->second && buffer_->At(range->first + range->second - 1 - k) == L' ')
            ++k;
        if (k > 0)
            Record(view, std::make_unique<EdActionDelete>(buffer_, range->first + range->second - k, true, k));
    }
}

void EdActionTrimTrailingBlanks::OnDo(EdAbstractViewW* view)
{
    const auto selection = view->GetSelection();
    EdBlockAction::OnDo(view);
    view->MoveCaretTo(selection.start.line, selection.start.column, false);
    view->MoveCaretTo(selection.end.line, selection.end.column, true);
}

void EdActionTrimTrailingBlanks::OnUndo(EdAbstractViewW* view)
{
    const auto selection = view->GetSelection();
    EdBlockAction::OnUndo(view);
    view->MoveCaretTo(selection.start.line, selection.start.column, false);
    view->MoveCaretTo(selection.end.line, selection.end.column, true);
}

void EdActionReplaceAll::FirstRun(EdAbstractViewW* view)
{
    if (find_.empty())
        return;
    EdOffset at = 0;
    for (;;) {
        const EdOffset m = view->FindText(find_, at, true, matchCase_, wholeWord_, false);
        if (m == kEdNoOffset)
            break;
        Record(view, std::make_unique<EdActionReplace>(buffer_, m, find_.size(), replace_));
        // Resuming behind the inserted text keeps a replacement that contains the search text from
        // matching itself: "a" to "aa" turns "aba" into "aabaa" and ends.
        at = m + replace_.size();
    }
}

void EdActionMoveText::FirstRun(EdAbstractViewW* view)
{
    EdOffset t = target_;
    // The target was given for the text before the removal. Moving 3 characters from 2 to target 8
    // inserts at 5; a target inside the source moves nothing.
    if (t >= source_ + length_)
        t -= length_;
    else if (t >= source_)
        return;
    auto removal = std::make_unique<EdActionDelete>(buffer_, source_, true, length_);
    const EdString moved = buffer_->Substr(source_, length_);
    Record(view, std::move(removal));
    Record(view, std::make_unique<EdActionReplace>(buffer_, t, 0, prefix_ + moved));
}
