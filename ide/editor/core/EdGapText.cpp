/*
 * Implements the gap buffer's storage and edits. Every change goes through Replace, which makes
 * room, moves the gap to the edit and lets it swallow the removed characters before the new ones
 * are copied in. The text is what lies outside [gapStart_, gapEnd_), so these two and capacity_
 * must change together.
 */
#include "ide/editor/core/EdGapText.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr size_t kHugePage = 2u << 20;
}  // namespace

wchar_t* EdGapText::Allocate(EdOffset count)
{
    // A large text lies in huge pages where the system offers them: touching it for the first
    // time (loading a file) then costs one fault per 2 MB instead of one per 4 KB.
    const size_t bytes = std::max<size_t>(count, 1) * sizeof(wchar_t);
    void* p = nullptr;
    if (bytes >= kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 3 MB is rounded up to 4 MB.
        p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
        if (p)
            ::madvise(p, bytes, MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return static_cast<wchar_t*>(p);
}

void EdGapText::Release::operator()(wchar_t* p) const { std::free(p); }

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
    // Only the characters between the old and new place move; the gap keeps its size. memmove is
    // needed because source and destination overlap when the gap is shorter than that distance.
    const EdOffset gap = gapEnd_ - gapStart_;
    if (to < gapStart_)
        std::memmove(data_.get() + to + gap, data_.get() + to, (gapStart_ - to) * sizeof(wchar_t));
    else if (to > gapStart_)
        std::memmove(data_.get() + gapStart_, data_.get() + gapEnd_, (to - gapStart_) * sizeof(wchar_t));
    gapStart_ = to;
    gapEnd_ = to + gap;
}

void EdGapText::Reserve(EdOffset extra)
{
    const EdOffset gap = gapEnd_ - gapStart_;
    if (gap >= extra)
        return;
    // Grows by half the text at least, so that a run of insertions reallocates rarely.
    const EdOffset size = Size();
    // A full text of 10,000 characters that needs 1 more gets a gap of 5,000.
    const EdOffset newGap = std::max<EdOffset>(extra, std::max<EdOffset>(4096, size / 2));
    std::unique_ptr<wchar_t[], Release> grown(Allocate(size + newGap));
    if (gapStart_ > 0)
        std::memcpy(grown.get(), data_.get(), gapStart_ * sizeof(wchar_t));
    if (capacity_ > gapEnd_)
        std::memcpy(grown.get() + gapStart_ + newGap, data_.get() + gapEnd_, (capacity_ - gapEnd_) * sizeof(wchar_t));
    data_ = std::move(grown);
    capacity_ = size + newGap;
    gapEnd_ = gapStart_ + newGap;
}

void EdGapText::ReserveTotal(EdOffset total)
{
    if (total > Size())
        Reserve(total - Size());
}

EdString EdGapText::Replace(EdOffset start, EdOffset count, const wchar_t* text, EdOffset length)
{
    start = std::min(start, Size());
    count = std::min(count, Size() - start);
    EdString removed = Substr(start, count);
    // The removed characters join the gap, so replacing 3 by 5 needs room for only 2 more. TEXT
    // must not point into this array, which may be freed or shifted before the copy.
    Reserve(length > count ? length - count : 0);
    MoveGap(start);
    gapEnd_ += count;
    if (length > 0)
        std::memcpy(data_.get() + gapStart_, text, length * sizeof(wchar_t));
    gapStart_ += length;
    return removed;
}

void EdGapText::Clear()
{
    data_.reset();
    capacity_ = gapStart_ = gapEnd_ = 0;
}
