#include "ide/editor/core/EdGapText.h"

#include <algorithm>
#include <cstring>

EdString EdGapText::Substr(EdOffset start, EdOffset count) const
{
    start = std::min(start, Size());
    count = std::min(count, Size() - start);
    EdString text;
    text.reserve(count);
    ForEachPiece(start, count, [&](const wchar_t* p, EdOffset n) { text.append(p, n); });
    return text;
}

void EdGapText::MoveGap(EdOffset to)
{
    const EdOffset gap = gapEnd_ - gapStart_;
    if (to < gapStart_) {
        std::memmove(data_.data() + to + gap, data_.data() + to, (gapStart_ - to) * sizeof(wchar_t));
    } else if (to > gapStart_) {
        std::memmove(data_.data() + gapStart_, data_.data() + gapEnd_, (to - gapStart_) * sizeof(wchar_t));
    }
    gapStart_ = to;
    gapEnd_ = to + gap;
}

void EdGapText::Reserve(EdOffset extra)
{
    const EdOffset gap = gapEnd_ - gapStart_;
    if (gap >= extra)
        return;
    const EdOffset size = Size();
    const EdOffset newGap = std::max<EdOffset>(extra, std::max<EdOffset>(4096, size / 8));
    std::vector<wchar_t> grown(size + newGap);
    std::memcpy(grown.data(), data_.data(), gapStart_ * sizeof(wchar_t));
    std::memcpy(grown.data() + gapStart_ + newGap, data_.data() + gapEnd_, (data_.size() - gapEnd_) * sizeof(wchar_t));
    data_.swap(grown);
    gapEnd_ = gapStart_ + newGap;
}

EdString EdGapText::Replace(EdOffset start, EdOffset count, const wchar_t* text, EdOffset length)
{
    start = std::min(start, Size());
    count = std::min(count, Size() - start);
    EdString removed = Substr(start, count);
    Reserve(length > count ? length - count : 0);
    MoveGap(start);
    gapEnd_ += count;
    std::memcpy(data_.data() + gapStart_, text, length * sizeof(wchar_t));
    gapStart_ += length;
    return removed;
}

void EdGapText::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    gapStart_ = gapEnd_ = 0;
}
