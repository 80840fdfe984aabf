/*
 * Keeps the text, the index of its line ends and the registered positions in step through every
 * edit. Replace updates all three before it reports the change, so a handler sees a consistent
 * buffer. Outside an update bracket each change is sent at once; inside one, the changes are
 * merged into a single span, and the outermost EndUpdate sends it. Read fills the buffer by
 * appending and reports once at the end.
 */
#include "ide/editor/core/EdTextBuffer.h"

#include <algorithm>

EdTextBuffer<wchar_t>::EdTextBuffer(int languageKind) : languageKind_(languageKind) {}

EdTextBuffer<wchar_t>::~EdTextBuffer()
{
    // Owners of positions that outlive the buffer see that it is gone.
    for (EdTrackedPos* pos : positions_)
        pos->buffer = nullptr;
}

// Sends no event and leaves the tracked positions where they were; a Read that follows clamps them
// and sends its event.
void EdTextBuffer<wchar_t>::Clear()
{
    text_.Clear();
    ClearActions();
    lineEnds_.Clear();
    ++version_;
}

std::optional<std::pair<EdOffset, EdOffset>> EdTextBuffer<wchar_t>::GetLine(unsigned line) const
{
    if (line > lineEnds_.Count())
        return std::nullopt;
    const EdOffset start = line == 0 ? 0 : lineEnds_.At(line - 1) + 1;
    const EdOffset end = line < lineEnds_.Count() ? lineEnds_.At(line) : text_.Size();
    return std::make_pair(start, end - start);
}

EdOffset EdTextBuffer<wchar_t>::LineStart(unsigned line) const
{
    if (line == 0)
        return 0;
    if (line > lineEnds_.Count())
        return text_.Size();
    return lineEnds_.At(line - 1) + 1;
}

EdOffset EdTextBuffer<wchar_t>::LineLength(unsigned line) const
{
    auto found = GetLine(line);
    return found ? found->second : 0;
}

EdString EdTextBuffer<wchar_t>::LineText(unsigned line) const
{
    auto found = GetLine(line);
    return found ? text_.Substr(found->first, found->second) : EdString();
}

std::pair<unsigned, EdOffset> EdTextBuffer<wchar_t>::OffsetToLine(EdOffset offset) const
{
    // The number of line ends before OFFSET is the line number; an end at OFFSET itself is not
    // counted, which keeps a carriage return on its own line.
    const unsigned line = static_cast<unsigned>(lineEnds_.LowerBound(offset));
    return {line, offset - LineStart(line)};
}

void EdTextBuffer<wchar_t>::Send(const EdTextEvent<wchar_t>& event) { EdTextEventW::Notify(event, this); }

EdString EdTextBuffer<wchar_t>::Replace(EdOffset start, EdOffset count, const EdString& text)
{
    start = std::min(start, text_.Size());
    count = std::min(count, text_.Size() - start);
    const size_t endsBefore = lineEnds_.Count();
    const EdOffset end = start + count;
    EdString removed = text_.Replace(start, count, text.data(), text.size());
    ++version_;

    // Replacing 4 characters at 2 by one moves a position at 8 to 5, one at the end 6 to 3, and
    // pulls one at 5 back to 3, the end of the new text. A position at START stays.
    const EdOffset n = text.size();
    for (EdTrackedPos* pos : positions_) {
        // A position at the place of a pure insertion stays before the inserted text.
        if (pos->offset > end || (pos->offset == end && count > 0))
            pos->offset = pos->offset - count + n;
        else if (pos->offset > start && n < count && pos->offset > start + n)
            pos->offset = start + n;
    }

    std::vector<EdOffset> newEnds;
    for (EdOffset k = 0; k < n; ++k) {
        if (text[k] == kEdLineEnd)
            newEnds.push_back(k);
    }
    // Both lookups need the old offsets, so they come before the index is changed.
    const size_t firstAfter = lineEnds_.LowerBound(start);
    const size_t removedEnds = lineEnds_.LowerBound(end) - firstAfter;
    lineEnds_.Replace(start, end, newEnds, static_cast<long long>(n) - static_cast<long long>(count));

    // The changed lines: as many as the line ends removed plus one before, as many as the
    // line ends inserted plus one now, from the line that holds START.
    const long long firstLine = static_cast<long long>(lineEnds_.LowerBound(start));
    const int reportedNew = static_cast<int>(newEnds.size()) + 1;
    const int reportedOld = static_cast<int>(removedEnds) + 1;

    if (updateDepth_ == 0) {
        Send({0, start, reportedNew, reportedOld});
    } else if (noChangePending_) {
        // The first change of a bracket is kept as it is: its line numbers are already those from
        // before the bracket.
        pendingOffset_ = start;
        pendingFirstLine_ = firstLine;
        pendingLastLine_ = firstLine + reportedOld - 1;
        pendingEndsBefore_ = endsBefore;
        noChangePending_ = false;
    } else {
        // Map this change's lines back to the numbering before the pending changes.
        const long long d = static_cast<long long>(endsBefore) - static_cast<long long>(pendingEndsBefore_);
        // D is the net number of line ends added so far in the bracket. Lines before the pending
        // span have not moved; later ones go back by d, but not above the span's first line.
        auto mapBack = [&](long long v) {
            if (v < pendingFirstLine_)
                return v;
            return std::max(v - d, pendingFirstLine_);
        };
        const long long lastOldHere = firstLine + reportedOld - 1;
        // Text before the smallest start is untouched by all pending changes, so this offset is
        // valid before and after them.
        pendingOffset_ = std::min(pendingOffset_, start);
        pendingFirstLine_ = std::min(pendingFirstLine_, mapBack(firstLine));
        pendingLastLine_ = std::max(pendingLastLine_, mapBack(lastOldHere));
    }
    return removed;
}

void EdTextBuffer<wchar_t>::EndUpdate()
{
    if (updateDepth_ > 0)
        --updateDepth_;
    if (updateDepth_ == 0 && !noChangePending_) {
        const long long oldSpan = pendingLastLine_ - pendingFirstLine_ + 1;
        // Lines outside the span are unchanged, so the whole difference in line ends belongs to
        // it.
        const long long newSpan = oldSpan + static_cast<long long>(lineEnds_.Count()) - static_cast<long long>(pendingEndsBefore_);
        // Reset before sending, so a handler that edits the buffer starts a new span.
        noChangePending_ = true;
        Send({0, pendingOffset_, static_cast<int>(newSpan), static_cast<int>(oldSpan)});
    }
}

// The buffer keeps the address: the position must stay in place until it is unregistered, and be
// registered only once, or Replace would move it twice.
void EdTextBuffer<wchar_t>::RegisterPositionAtStart(EdTrackedPos& pos)
{
    pos.buffer = this;
    pos.offset = 0;
    positions_.push_back(&pos);
}

void EdTextBuffer<wchar_t>::RegisterPositionAtEnd(EdTrackedPos& pos)
{
    pos.buffer = this;
    pos.offset = text_.Size();
    positions_.push_back(&pos);
}

void EdTextBuffer<wchar_t>::UnregisterPosition(EdTrackedPos& pos)
{
    auto found = std::find(positions_.begin(), positions_.end(), &pos);
    if (found != positions_.end())
        positions_.erase(found);
}

void EdTextBuffer<wchar_t>::ClampPositions()
{
    for (EdTrackedPos* pos : positions_)
        pos->offset = std::min(pos->offset, text_.Size());
}

void EdTextBuffer<wchar_t>::Read(const std::function<bool(EdString&)>& source)
{
    EdString piece;
    while (source(piece)) {
        // Taken before the append, to turn places in the piece into offsets of the text.
        const EdOffset base = text_.Size();
        text_.Append(piece.data(), piece.size());
        for (EdOffset k = 0; k < piece.size(); ++k) {
            if (piece[k] == kEdLineEnd)
                lineEnds_.Append(base + k);
        }
        piece.clear();
    }
    ++version_;
    ClampPositions();
    Send({1, 0, 0, 0});
}

void EdTextBuffer<wchar_t>::Write(const std::function<void(const wchar_t*, EdOffset)>& text,
                                  const std::function<void()>& lineEnd) const
{
    const unsigned lines = LineCount();
    for (unsigned i = 0; i < lines; ++i) {
        // Called between lines only; a text that ends in a line end still gets it written, because
        // an empty last line follows.
        if (i > 0)
            lineEnd();
        auto range = GetLine(i);
        text_.ForEachPiece(range->first, range->second, text);
    }
}
