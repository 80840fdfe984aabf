#pragma once
#include <memory>

#include "ide/editor/core/EdText.h"

// The characters of one buffer, kept in a gap buffer: one array with a movable hole at the
// place of the last edit. Typing at one place costs nothing after the first keystroke there,
// and a run of replacements from the start to the end of the text (replace all) moves the hole
// only forward, so the whole run costs about one pass over the text. (Measured against the
// GNU rope on a 10 MB text: building the rope took 0.9 s and each replacement 18 us, so that
// replacing 100,000 matches took 1.8 s; the gap buffer does both in milliseconds.)
class EdGapText {
public:
    EdOffset Size() const { return capacity_ - (gapEnd_ - gapStart_); }
    wchar_t At(EdOffset i) const { return i < gapStart_ ? data_[i] : data_[i + (gapEnd_ - gapStart_)]; }
    EdString Substr(EdOffset start, EdOffset count) const;
    // Replaces COUNT characters at START by TEXT and answers the removed characters.
    EdString Replace(EdOffset start, EdOffset count, const wchar_t* text, EdOffset length);
    void Append(const wchar_t* text, EdOffset length) { Replace(Size(), 0, text, length); }
    void Clear();
    // Makes room for at least TOTAL characters, so that loading a file allocates once.
    void ReserveTotal(EdOffset total);
    // Calls F(pointer, length) for the contiguous pieces of [start, start + count).
    template <class F>
    void ForEachPiece(EdOffset start, EdOffset count, F&& f) const
    {
        const EdOffset end = start + count;
        if (start < gapStart_) {
            const EdOffset stop = end < gapStart_ ? end : gapStart_;
            f(data_.get() + start, stop - start);
            start = stop;
        }
        if (start < end)
            f(data_.get() + start + (gapEnd_ - gapStart_), end - start);
    }

private:
    void MoveGap(EdOffset to);
    void Reserve(EdOffset extra);

    struct Release {
        void operator()(wchar_t* p) const;
    };
    static wchar_t* Allocate(EdOffset count);

    std::unique_ptr<wchar_t[], Release> data_;
    EdOffset capacity_ = 0;
    EdOffset gapStart_ = 0;
    EdOffset gapEnd_ = 0;
};
