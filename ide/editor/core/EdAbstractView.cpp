/*
 * Holds the caret, the selection and the language helpers of one view over a text buffer, and
 * converts between buffer offsets and display columns. Caret and anchor are each kept twice, as a
 * tracked offset and as a display position, because in virtual space many positions past a line's
 * end share one offset. The caret moves end in SetCaret, which updates both forms before it
 * notifies the listeners. Buffer, language and settings events come back in through the handlers,
 * which refresh the widths or helpers and ask for a repaint. BuildLineRuns combines the analyser's
 * tokens with marks into the runs to be drawn.
 */
#include "ide/editor/core/EdAbstractView.h"

#include <algorithm>

#include "ide/editor/core/EdActions.h"
#include "ide/editor/core/EdCppTraverser.h"

// With a null buffer nothing is registered and pos_ keeps its defaults; the offset is then dropped
// too. The offset is not clamped here.
EdTrackedPosition::EdTrackedPosition(EdTextBufferW* buffer, EdOffset offset)
{
    if (buffer) {
        buffer->RegisterPositionAtStart(pos_);
        // Written after the registration, which works on the same pos_, so that the requested
        // offset is the value that stays.
        pos_.offset = offset;
    }
}

// Copying delegates to the registering constructor because the buffer tracks the pos_ object
// itself. A memberwise copy would carry the buffer pointer without ever having been registered,
// and the destructor would still try to unregister it.
EdTrackedPosition::EdTrackedPosition(const EdTrackedPosition& other) : EdTrackedPosition(other.pos_.buffer, other.pos_.offset) {}

EdTrackedPosition& EdTrackedPosition::operator=(const EdTrackedPosition& other)
{
    // Without this test a self-assignment would clear pos_ and then find no buffer in other,
    // losing both the registration and the offset.
    if (this != &other) {
        if (pos_.buffer)
            pos_.buffer->UnregisterPosition(pos_);
        pos_ = {};
        if (other.pos_.buffer) {
            other.pos_.buffer->RegisterPositionAtStart(pos_);
            pos_.offset = other.pos_.offset;
        }
    }
    return *this;
}

EdTrackedPosition::~EdTrackedPosition()
{
    if (pos_.buffer)
        pos_.buffer->UnregisterPosition(pos_);
}

class EdAbstractView<wchar_t>::BufStateHandler : public EdBufStateEventW::Handler {
public:
    BufStateHandler(EdAbstractViewW& view) : EdBufStateEventW::Handler(view.Buffer()), view_(view) {}
    void HandleEvent(const EdBufStateEvent<wchar_t>& event, EdTextBufferW*) override
    {
        // The helpers are replaced before the repaint is requested, so that a listener drawing at
        // once already gets the tokens of the new language.
        view_.RebuildLanguageSupport(event.languageKind);
        view_.RepaintRange(0, view_.Buffer()->Length());
    }

private:
    EdAbstractViewW& view_;
};

class EdAbstractView<wchar_t>::SettingsHandler : public EdEditorSettings::SettingsChangedEvent::Handler {
public:
    explicit SettingsHandler(EdAbstractViewW& view) : view_(view) {}
    void HandleEvent(const EdEditorSettings::SettingsChanged&) override { view_.SettingsChanged(); }

private:
    EdAbstractViewW& view_;
};

// The buffer must not be null, as it is dereferenced below; the window may be. The handlers are
// created in the body because BufStateHandler asks the view for its buffer, which has to be
// initialised by then.
EdAbstractView<wchar_t>::EdAbstractView(EdTextBufferW* buffer, EdConcreteViewInterface* window)
    : EdViewEventW::Handler(buffer), EdTextEventW::Handler(buffer), buffer_(buffer), window_(window), caret_(buffer),
      anchor_(buffer), prefixStart_(buffer), backward_(buffer), forward_(buffer)
{
    bufStateHandler_ = std::make_unique<BufStateHandler>(*this);
    settingsHandler_ = std::make_unique<SettingsHandler>(*this);
    RebuildLanguageSupport(buffer->LanguageKind());
    RecomputeLongest();
}

EdAbstractView<wchar_t>::~EdAbstractView()
{
    // The traverser was given a raw pointer to the analyser, so it has to go first.
    traverser_.reset();
    indenter_.reset();
    analyzer_.reset();
}

// Throws away all three helpers and builds the set for the kind: 1 gets the C++ analyser,
// traverser and indenter, 2 the assembler analyser, and every other value the default one. Only
// kind 1 has a traverser, so Traverser() returns null for the rest. Pointers fetched earlier from
// the accessors dangle after this call.
void EdAbstractView<wchar_t>::RebuildLanguageSupport(int kind)
{
    traverser_.reset();
    indenter_.reset();
    analyzer_.reset();
    if (kind == 1) {
        // Kept in a variable of the concrete type, since the traverser is handed cpp.get() before
        // ownership moves to the base-class pointer. The move leaves the object at its address, so
        // the traverser's pointer stays valid.
        auto cpp = std::make_unique<EdCppAnalyzer<wchar_t>>(buffer_);
        traverser_ = std::make_unique<EdCppTraverser<wchar_t>>(buffer_, cpp.get());
        analyzer_ = std::move(cpp);
        indenter_ = std::make_unique<EdCppIndenter<wchar_t>>(this, buffer_);
    } else {
        if (kind == 2)
            analyzer_ = std::make_unique<EdAsmAnalyzer<wchar_t>>(buffer_);
        else
            analyzer_ = std::make_unique<EdDefLangAnalyzer<wchar_t>>(buffer_);
        indenter_ = std::make_unique<EdVanillaIndenter<wchar_t>>(this, buffer_);
    }
}

// At least 1, because the column arithmetic divides by this value.
int EdAbstractView<wchar_t>::TabSize() const { return std::max(1, EdGetEditorSettings().Get(EdEditorSettings::TabSize)); }

// Builds the blanks for an indent of the given width; a negative width gives an empty string. With
// real tabs, width 10 and tab size 4, the result is 10 / 4 = 2 tabs followed by 10 % 4 = 2 spaces.
EdString EdAbstractView<wchar_t>::MakeIndentText(int width)
{
    const EdEditorSettings& settings = EdGetEditorSettings();
    width = std::max(width, 0);
    if (settings.On(EdEditorSettings::RealTabs)) {
        const int tab = std::max(1, settings.Get(EdEditorSettings::TabSize));
        return EdString(static_cast<size_t>(width / tab), L'\t') + EdString(static_cast<size_t>(width % tab), L' ');
    }
    return EdString(static_cast<size_t>(width), L' ');
}

// ---- conversions

const std::vector<long long>* EdAbstractView<wchar_t>::ColumnCheckpoints(unsigned line, EdOffset start, EdOffset length) const
{
    if (length <= kColumnChunk)
        return nullptr;
    const int tab = TabSize();
    // The key is line and tab size only, not the length or the text. It therefore relies on the
    // text event handler to invalidate the entry after an edit.
    if (columnIndex_.line != line || columnIndex_.tab != tab) {
        columnIndex_.line = line;
        columnIndex_.tab = tab;
        columnIndex_.columns.assign(1, 0);
        long long width = 0;
        for (EdOffset k = 0; k < length; ++k) {
            if (k > 0 && k % kColumnChunk == 0)
                columnIndex_.columns.push_back(width);
            const wchar_t c = buffer_->At(start + k);
            // A tab reaches the next multiple of the tab size: at width 5 with tab size 4 it adds
            // 4 - 5 % 4 = 3, giving 8.
            width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
        }
    }
    return &columnIndex_.columns;
}

// Measures the first count characters of a line in display columns, or the whole line when count
// is negative. A count beyond the line's end is cut to its length, and a line number past the last
// one means the last line.
long long EdAbstractView<wchar_t>::LineWidth(unsigned line, long long count) const
{
    line = std::min(line, buffer_->LineCount() - 1);
    auto range = buffer_->GetLine(line);
    const EdOffset n = count < 0 ? range->second : std::min<EdOffset>(range->second, static_cast<EdOffset>(count));
    const int tab = TabSize();
    long long width = 0;
    EdOffset k = 0;
    if (const std::vector<long long>* index = ColumnCheckpoints(line, range->first, range->second)) {
        // The clamp matters when the length is an exact multiple of the chunk. A line of 8192
        // characters has checkpoints for 0 and 4096 only, so n = 8192 gives 8192 / 4096 = 2, which
        // is reduced to 1, and the loop walks the remaining 4096 characters.
        const EdOffset chunk = std::min<EdOffset>(n / kColumnChunk, index->size() - 1);
        k = chunk * kColumnChunk;
        width = (*index)[chunk];
    }
    for (; k < n; ++k) {
        const wchar_t c = buffer_->At(range->first + k);
        width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
    }
    return width;
}

EdDisplayPos EdAbstractView<wchar_t>::OffsetToDisplay(EdOffset offset) const
{
    offset = std::min(offset, buffer_->Length());
    const auto [line, within] = buffer_->OffsetToLine(offset);
    return {line, LineWidth(line, static_cast<long long>(within))};
}

// Returns the first offset whose column is at or after the requested one, or the line's end if the
// line is shorter. A column inside a tab or a wide character is thus rounded up: with tab size 4
// and a line starting with a tab, column 2 gives the offset just after the tab.
EdOffset EdAbstractView<wchar_t>::DisplayToOffset(unsigned line, long long column) const
{
    line = std::min(line, buffer_->LineCount() - 1);
    auto range = buffer_->GetLine(line);
    const int tab = TabSize();
    long long width = 0;
    EdOffset k = 0;
    if (const std::vector<long long>* index = ColumnCheckpoints(line, range->first, range->second)) {
        // The last checkpoint at or before COLUMN.
        const auto after = std::upper_bound(index->begin(), index->end(), column);
        // upper_bound finds the first checkpoint beyond the column, so the one before it is a
        // valid starting point. Entry 0 is 0, so begin() is returned only for a negative column,
        // where stepping back would leave the vector.
        const size_t chunk = after == index->begin() ? 0 : static_cast<size_t>(after - index->begin()) - 1;
        k = chunk * kColumnChunk;
        width = (*index)[chunk];
    }
    while (width < column && k < range->second) {
        const wchar_t c = buffer_->At(range->first + k);
        width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
        ++k;
    }
    return range->first + k;
}

long long EdAbstractView<wchar_t>::VirtualExcess(EdDisplayPos pos) const
{
    const long long excess = pos.column - LineWidth(pos.line, -1);
    return excess > 0 ? excess : 0;
}

// Walks the line from its start, adding display widths and narrow widths side by side until the
// display column is reached. NarrowToDisplay runs the same walk with the stop condition on the
// narrow count. Both round up to a whole character and stop at the line's end.
EdDisplayPos EdAbstractView<wchar_t>::DisplayToNarrow(EdDisplayPos pos) const
{
    pos.line = std::min(pos.line, buffer_->LineCount() - 1);
    // A column of -1 stands for the end of the line in repaint events and is passed on unchanged.
    if (pos.column == -1)
        return pos;
    auto range = buffer_->GetLine(pos.line);
    const int tab = TabSize();
    long long width = 0, bytes = 0;
    for (EdOffset k = 0; k < range->second && width < pos.column; ++k) {
        const wchar_t c = buffer_->At(range->first + k);
        width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
        bytes += EdNarrowWidth(c);
    }
    return {pos.line, bytes};
}

EdDisplayPos EdAbstractView<wchar_t>::NarrowToDisplay(unsigned line, long long narrowColumn) const
{
    line = std::min(line, buffer_->LineCount() - 1);
    auto range = buffer_->GetLine(line);
    const int tab = TabSize();
    long long width = 0, bytes = 0;
    for (EdOffset k = 0; k < range->second && bytes < narrowColumn; ++k) {
        const wchar_t c = buffer_->At(range->first + k);
        width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
        bytes += EdNarrowWidth(c);
    }
    return {line, width};
}

// ---- caret and selection

void EdAbstractView<wchar_t>::SendView(int kind, EdDisplayPos from, EdDisplayPos to)
{
    ViewEventHandler::Notify({kind, from, to}, this);
}

// The caller must supply a position and an offset that belong together; they are not checked
// against each other. rememberedColumn_ is left alone, so that each caller decides whether
// vertical movement keeps its column.
void EdAbstractView<wchar_t>::SetCaret(EdDisplayPos pos, EdOffset offset, bool extend)
{
    EdDisplayPos from, to;
    if (extend) {
        // When extending, only the stretch between the old and the new caret changes its look.
        // Without extending, the whole former selection has to be redrawn, so its ends are taken
        // before they are overwritten.
        from = std::min(caretPos_, pos);
        to = std::max(caretPos_, pos);
        caret_.SetOffset(offset);
        caretPos_ = pos;
    } else {
        from = std::min(caretPos_, anchorPos_);
        to = std::max(caretPos_, anchorPos_);
        caret_.SetOffset(offset);
        anchor_.SetOffset(offset);
        caretPos_ = anchorPos_ = pos;
    }
    // A moved caret ends the running word completion, so the next one starts afresh.
    completionRestart_ = true;
    SendView(0, from, to);
    SendView(1, from, to);
}

void EdAbstractView<wchar_t>::SetCaretToOffset(EdOffset offset, bool extend)
{
    offset = std::min(offset, buffer_->Length());
    SetCaret(OffsetToDisplay(offset), offset, extend);
    rememberedColumn_ = caretPos_.column;
}

// With virtual space on, a column past the line's end is kept as it is and paired with the line's
// end offset. Otherwise the position is computed back from the offset, which snaps it to a
// character boundary within the line.
void EdAbstractView<wchar_t>::MoveCaretTo(unsigned line, long long column, bool extend)
{
    line = std::min(line, buffer_->LineCount() - 1);
    column = std::max(column, 0LL);
    const EdOffset offset = DisplayToOffset(line, column);
    if (EdGetEditorSettings().On(EdEditorSettings::VirtualSpace) && LineWidth(line, -1) < column)
        SetCaret({line, column}, offset, extend);
    else
        SetCaret(OffsetToDisplay(offset), offset, extend);
    rememberedColumn_ = caretPos_.column;
}

EdAbstractView<wchar_t>::Selection EdAbstractView<wchar_t>::GetSelection() const
{
    Selection s;
    s.start = std::min(caretPos_, anchorPos_);
    s.end = std::max(caretPos_, anchorPos_);
    s.nonEmpty = !(caretPos_ == anchorPos_);
    return s;
}

// Kinds 0 and 1 go one step left and right, 2 and 3 to the line's start and end, 4 and 5 up and
// down, 6 and 7 to the start and end of the text, 8 and 9 back and forward by words. An unknown
// kind leaves the place as it is but still passes through SetCaret, so without extend it collapses
// the selection.
void EdAbstractView<wchar_t>::MoveCaret(int kind, bool extend)
{
    const bool virtualSpace = EdGetEditorSettings().On(EdEditorSettings::VirtualSpace);
    const EdOffset length = buffer_->Length();
    EdOffset offset = caret_.Offset();
    EdDisplayPos pos = caretPos_;
    bool keepColumn = false;
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    switch (kind) {
    case 0:
    case 1: {
        const bool left = kind == 0;
        if (!virtualSpace) {
            if (lo != hi && !extend)
                offset = left ? lo : hi;
            else if (left)
                offset = offset > 0 ? offset - 1 : 0;
            else
                offset = std::min(offset + 1, length);
            pos = OffsetToDisplay(offset);
        } else {
            // Compares display positions, not offsets: a selection lying wholly in virtual space
            // has equal offsets at both ends and would otherwise go unnoticed.
            if (!(caretPos_ == anchorPos_) && !extend) {
                pos = left ? std::min(caretPos_, anchorPos_) : std::max(caretPos_, anchorPos_);
            } else {
                const long long column = left ? std::max(0LL, pos.column - 1)
                                              : std::min<long long>(pos.column + 1, static_cast<long long>(std::max<unsigned long long>(longest_, pos.column + 1)));
                if (column < LineWidth(pos.line, -1)) {
                    offset = left ? (offset > 0 ? offset - 1 : 0) : std::min(offset + 1, length);
                    pos = OffsetToDisplay(offset);
                } else {
                    pos.column = column;
                }
            }
            offset = DisplayToOffset(pos.line, pos.column);
        }
        break;
    }
    case 2:
        offset -= buffer_->OffsetToLine(offset).second;
        pos = OffsetToDisplay(offset);
        break;
    case 3: {
        const unsigned line = buffer_->OffsetToLine(offset).first;
        offset = buffer_->LineStart(line) + buffer_->LineLength(line);
        pos = OffsetToDisplay(offset);
        break;
    }
    case 4:
    case 5: {
        keepColumn = true;
        const long long target = static_cast<long long>(pos.line) + (kind == 4 ? -1 : 1);
        // On the first or last line the caret stays put, but the code after the switch still runs,
        // so a selection is dropped unless extend is set.
        if (target < 0 || target >= buffer_->LineCount())
            break;
        offset = DisplayToOffset(static_cast<unsigned>(target), rememberedColumn_);
        pos = OffsetToDisplay(offset);
        if (virtualSpace && rememberedColumn_ >= LineWidth(static_cast<unsigned>(target), -1))
            pos = {static_cast<unsigned>(target), rememberedColumn_};
        break;
    }
    case 6:
        offset = 0;
        pos = {0, 0};
        break;
    case 7:
        offset = length;
        pos = OffsetToDisplay(length);
        break;
    case 8:
    case 9:
        offset = NextWordBoundary(offset, kind == 9);
        pos = OffsetToDisplay(offset);
        break;
    default:
        break;
    }
    const long long remembered = rememberedColumn_;
    SetCaret(pos, offset, extend);
    rememberedColumn_ = keepColumn ? remembered : caretPos_.column;
}

// Selects the word at the given place, or returns false with the selection unchanged if there is
// none. When extending, an anchor before the word leads the caret to the word's end, and one after
// it to the word's start.
bool EdAbstractView<wchar_t>::SelectWordAt(unsigned line, long long column, bool extend)
{
    const EdOffset p = DisplayToOffset(line, column);
    EdOffset s = 0, n = 0;
    if (!WordAt(p, s, n))
        return false;
    const EdDisplayPos w0 = OffsetToDisplay(s), w1 = OffsetToDisplay(s + n);
    if (!extend) {
        SetCaretToOffset(s, false);
        SetCaretToOffset(s + n, true);
    } else if (anchorPos_ < w0) {
        SetCaretToOffset(s + n, true);
    } else if (w1 < anchorPos_) {
        SetCaretToOffset(s, true);
    } else if (anchorPos_ < EdDisplayPos{line, column}) {
        SetCaretToOffset(s, false);
        SetCaretToOffset(s + n, true);
    } else {
        SetCaretToOffset(s + n, false);
        SetCaretToOffset(s, true);
    }
    rememberedColumn_ = caretPos_.column;
    return true;
}

// Works on offsets, so a selection that covers only virtual space yields an empty text and false,
// even though GetSelection reports it as not empty.
bool EdAbstractView<wchar_t>::GetSelectedText(EdString& text) const
{
    const EdOffset lo = std::min(caret_.Offset(), anchor_.Offset()), hi = std::max(caret_.Offset(), anchor_.Offset());
    text = buffer_->Substr(lo, hi - lo);
    return hi > lo;
}

bool EdAbstractView<wchar_t>::GetWordAtSelection(EdString* text) const
{
    EdOffset s = 0, n = 0;
    if (!WordAt(std::min(caret_.Offset(), anchor_.Offset()), s, n))
        return false;
    if (text)
        *text = buffer_->Substr(s, n);
    return true;
}

void EdAbstractView<wchar_t>::RepaintRange(EdOffset a, EdOffset b)
{
    SendView(0, OffsetToDisplay(a), OffsetToDisplay(b));
    completionRestart_ = true;
}

// The first argument becomes the anchor and the second the caret, so passing them in descending
// order restores a selection made backwards.
void EdAbstractView<wchar_t>::RestoreSelection(EdOffset selStart, EdOffset selEnd)
{
    SetCaretToOffset(std::min(selStart, buffer_->Length()), false);
    SetCaretToOffset(std::min(selEnd, buffer_->Length()), true);
}

// Sorts a character into 0 word, 1 line end, 2 blank or 3 anything else. The offset must name an
// existing character; NextWordBoundary checks this before each call.
int EdAbstractView<wchar_t>::CharClass(EdOffset offset) const
{
    const wchar_t c = buffer_->At(offset);
    if (EdIsWordChar(c))
        return 0;
    if (c == kEdLineEnd)
        return 1;
    if (c == L' ' || c == L'\t')
        return 2;
    return 3;
}

// Grows in both directions from the offset, so a word is also found from the place just behind it:
// in "foo bar" offset 3 gives start 0 and length 3. On failure the length is 0 and start holds the
// clamped offset.
bool EdAbstractView<wchar_t>::WordAt(EdOffset offset, EdOffset& start, EdOffset& length) const
{
    const EdOffset size = buffer_->Length();
    EdOffset end = std::min(offset, size);
    while (end < size && EdIsWordChar(buffer_->At(end)))
        ++end;
    EdOffset begin = std::min(offset, size);
    while (begin > 0 && EdIsWordChar(buffer_->At(begin - 1)))
        --begin;
    start = begin;
    length = end - begin;
    return length > 0;
}

// Forward, it crosses at most one line end, then a run of one class, then the blanks behind it: in
// "ab  cd" offset 0 leads to 4. Backward, it skips blanks first and then the run before them, so 4
// leads to 0. Blanks exclude line ends, which is why a jump halts at the next one.
EdOffset EdAbstractView<wchar_t>::NextWordBoundary(EdOffset offset, bool forward) const
{
    const EdOffset size = buffer_->Length();
    if (forward) {
        if (offset < size && buffer_->At(offset) == kEdLineEnd)
            ++offset;
        if (offset < size && CharClass(offset) != 1) {
            const int cls = CharClass(offset);
            while (offset < size && CharClass(offset) == cls)
                ++offset;
        }
        while (offset < size && CharClass(offset) == 2)
            ++offset;
        return offset;
    }
    if (offset > 0 && buffer_->At(offset - 1) == kEdLineEnd)
        --offset;
    while (offset > 0 && CharClass(offset - 1) == 2)
        --offset;
    if (offset == 0)
        return 0;
    if (buffer_->At(offset - 1) != kEdLineEnd) {
        const int cls = CharClass(offset - 1);
        while (offset > 0 && CharClass(offset - 1) == cls)
            --offset;
    }
    return offset;
}

// ---- events

void EdAbstractView<wchar_t>::HandleEvent(const EdViewEvent<wchar_t>& event, EdTextBufferW*)
{
    const EdDisplayPos from = OffsetToDisplay(event.offset);
    // The column -1 extends the repaint to the end of the last line; a negative line number is
    // raised to 0 before the cast to unsigned.
    if (event.wholeLines)
        SendView(0, from, {static_cast<unsigned>(std::max(0LL, event.lastLine)), -1});
    else
        SendView(0, from, from);
}

void EdAbstractView<wchar_t>::HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*)
{
    // No real line has this number, so the next request rebuilds the checkpoints. This must
    // precede the measuring below, which would otherwise read the columns of the old text.
    columnIndex_.line = ~0u;
    // The longest line only grows with the lines an edit touched; it is measured anew on a load
    // and on a settings change, so no edit walks the whole text.
    if (event.kind == 1) {
        RecomputeLongest();
        return;
    }
    const unsigned first = buffer_->OffsetToLine(event.offset).first;
    for (unsigned line = first; line < first + static_cast<unsigned>(event.newSpan) && line < buffer_->LineCount(); ++line)
        longest_ = std::max<unsigned long long>(longest_, static_cast<unsigned long long>(LineWidth(line, -1)));
}

void EdAbstractView<wchar_t>::HandleEvent(const EdLangAnalyzerEvent& event)
{
    if (analyzer_ && analyzer_->Language() == event.language)
        RepaintRange(0, buffer_->Length());
}

void EdAbstractView<wchar_t>::SettingsChanged()
{
    const int kind = buffer_->LanguageKind();
    const int have = analyzer_ ? analyzer_->Language() : -1;
    // A matching analyser is kept, so an ordinary settings change does not rebuild the language
    // helpers.
    if ((kind == 1 && have != 1) || (kind == 2 && have != 2) || (kind == 0 && have != 0))
        RebuildLanguageSupport(kind);
    // Positions past a line's end are not allowed without virtual space. Setting both ends again
    // from their offsets brings them back onto the text; the caret ends up at the later end.
    if (!EdGetEditorSettings().On(EdEditorSettings::VirtualSpace)) {
        const EdOffset s = std::min(caret_.Offset(), anchor_.Offset()), e = std::max(caret_.Offset(), anchor_.Offset());
        SetCaretToOffset(s, false);
        SetCaretToOffset(e, true);
    }
    const unsigned long long before = longest_;
    RecomputeLongest();
    if (before != longest_)
        RepaintRange(0, 0);
}

// Measures every line, so its cost grows with the whole text. The maximum starts from 0 here,
// which is how the value can shrink again.
void EdAbstractView<wchar_t>::RecomputeLongest()
{
    longest_ = 0;
    const unsigned lines = buffer_->LineCount();
    for (unsigned line = 0; line < lines; ++line)
        longest_ = std::max<unsigned long long>(longest_, static_cast<unsigned long long>(LineWidth(line, -1)));
}

bool EdAbstractView<wchar_t>::AddAction(YuAction<EdAbstractView<wchar_t>>* action) { return buffer_->AddAction(action, this); }

// ---- drawing

bool EdAbstractView<wchar_t>::BuildLineRuns(unsigned line, const std::vector<EdRunMark>& marks, std::vector<EdLineRun>& runs,
                                            EdString& displayText, bool analyse, long long fromColumn, long long columns) const
{
    auto range = buffer_->GetLine(line);
    if (!range)
        return false;
    runs.clear();
    displayText.clear();
    const int tab = TabSize();
    // A long line without analysis: only the slice that is shown, from a character boundary at
    // or before FROMCOLUMN.
    EdOffset from = range->first, count = range->second;
    long long base = 0;
    if (!analyse && columns >= 0 && range->second > kColumnChunk) {
        // DisplayToOffset rounds up, so it may land behind a tab or wide character that straddles
        // the left edge. Stepping back one character brings that one into the slice, and base
        // records the column where it begins.
        from = DisplayToOffset(line, std::max(0LL, fromColumn));
        if (from > range->first)
            --from;
        base = LineWidth(line, static_cast<long long>(from - range->first));
        const EdOffset to = std::min(range->first + range->second, DisplayToOffset(line, std::max(0LL, fromColumn) + columns) + 1);
        count = to - from;
    }
    const EdString raw = buffer_->Substr(from, count);
    displayText.reserve(raw.size());
    // Tabs reach the next stop by display columns, in which a wide character counts two.
    long long column = base;
    for (wchar_t c : raw) {
        if (c == L'\t') {
            // Counting starts from base, so a tab in a slice expands to the same stops as in the
            // full line.
            const long long blanks = tab - column % tab;
            displayText.append(static_cast<size_t>(blanks), L' ');
            column += blanks;
        } else {
            displayText.push_back(c);
            column += EdCharWidth(c);
        }
    }
    std::vector<EdToken> tokens;
    if (analyse && analyzer_)
        analyzer_->AnalyzeLine(line, tokens, displayText);
    else if (!displayText.empty())
        tokens.push_back({kEdTokPlain, 0, static_cast<int>(displayText.size())});
    for (const EdToken& token : tokens)
        runs.push_back({EdTokenStyle(token.type), token.start, token.length});

    // Split at the marks' edges on this line, then colour by priority.
    auto splitAt = [&](int at) {
        for (size_t k = 0; k < runs.size(); ++k) {
            EdLineRun& run = runs[k];
            if (at > run.start && at < run.start + run.length) {
                EdLineRun tail = run;
                tail.start = at;
                tail.length = run.start + run.length - at;
                run.length = at - run.start;
                runs.insert(runs.begin() + static_cast<long>(k) + 1, tail);
                return;
            }
        }
    };
    // Marks carry display columns, in which a wide character counts two; the runs index the
    // display text. Each mark on the line becomes the half-open index range it covers.
    auto indexAt = [&](long long displayColumn) {
        long long at = base;
        size_t k = 0;
        while (k < displayText.size() && at + EdCharWidth(displayText[k]) <= displayColumn)
            at += EdCharWidth(displayText[k++]);
        return static_cast<int>(k);
    };
    struct Covered {
        const EdRunMark* mark;
        int from, to;
    };
    std::vector<Covered> onLine;
    for (const EdRunMark& mark : marks) {
        if (mark.end.line < line || mark.start.line > line)
            continue;
        const int from = mark.start.line < line ? 0 : indexAt(mark.start.column);
        // The mark's end column is inclusive, hence the + 1 for the half-open range. The size
        // limit keeps a mark that reaches past the text within it, and one that starts past the
        // text comes out empty and is skipped.
        const int to = mark.end.line > line ? static_cast<int>(displayText.size())
                                            : std::min<int>(static_cast<int>(displayText.size()), indexAt(mark.end.column) + 1);
        if (from >= to)
            continue;
        onLine.push_back({&mark, from, to});
        splitAt(from);
        splitAt(to);
    }
    for (EdLineRun& run : runs) {
        int bestBackground = 0, bestText = 0;
        for (const Covered& covered : onLine) {
            // The cuts above leave each run either wholly inside or wholly outside a mark, so
            // testing its start is enough.
            if (run.start < covered.from || run.start >= covered.to)
                continue;
            const EdRunMark* mark = covered.mark;
            // Background and text colour are chosen separately, so they can come from different
            // marks. With equal priorities the later mark in the list wins, because of the >=
            // comparison.
            if (mark->backgroundKind != 0 && mark->priority >= bestBackground) {
                bestBackground = mark->priority;
                run.backgroundKind = mark->backgroundKind;
                run.backgroundColour = mark->backgroundColour;
            }
            if (mark->textKind != 0 && mark->priority >= bestText) {
                bestText = mark->priority;
                run.textKind = mark->textKind;
                run.textColour = mark->textColour;
            }
        }
    }
    // Every double-width character is a run of its own; then widths and positions.
    std::vector<EdLineRun> split;
    split.reserve(runs.size());
    for (const EdLineRun& run : runs) {
        int begin = run.start;
        for (int k = run.start; k < run.start + run.length; ++k) {
            // A run of five characters from 0 with a wide one at index 2 becomes 0 to 2, the wide
            // one alone, and 3 to 5. The pieces are copies of the run, so they keep its style and
            // colours.
            if (EdCharWidth(displayText[k]) == 2) {
                if (k > begin) {
                    EdLineRun part = run;
                    part.start = begin;
                    part.length = k - begin;
                    split.push_back(part);
                }
                EdLineRun wide = run;
                wide.start = k;
                wide.length = 1;
                split.push_back(wide);
                begin = k + 1;
            }
        }
        if (begin < run.start + run.length) {
            EdLineRun part = run;
            part.start = begin;
            part.length = run.start + run.length - begin;
            split.push_back(part);
        }
    }
    // Starts at base, so the runs of a slice carry the columns they have in the full line.
    int x = static_cast<int>(base);
    for (EdLineRun& run : split) {
        run.x = x;
        run.width = 0;
        for (int k = run.start; k < run.start + run.length; ++k)
            run.width += EdCharWidth(displayText[k]);
        x += run.width;
    }
    runs.swap(split);
    return true;
}
