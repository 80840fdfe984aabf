/*
 * Copies a document's units and searches the copy for a pattern, so the search itself needs
 * neither view nor document. Take has to answer kFound before Search is called, because it fixes
 * the pattern, the start and the grouping that Search relies on. Search then moves one unit at a
 * time, forward or backward, and translates the match into display order.
 */
#include "debugger/gui/hexview/HvFindSnapshot.h"

#include <algorithm>
#include <cstring>

#include "debugger/gui/hexview/HvGroupAccessor.h"
#include "debugger/gui/hexview/HvStopPoller.h"

namespace {

constexpr std::uint64_t kBlock = 4096;       // units a read copies
constexpr std::uint64_t kPollEvery = 65536;  // candidates between two questions to the poller

}  // namespace

std::uint32_t HvFindSnapshot::Take(HvAbstractView& view, const HvFindRequest& request) {
    HvAbstractDoc* document = view.Document();
    width_ = view.BytesPerUnit();
    if (document == nullptr || (width_ != 1 && width_ != 2 && width_ != 4)) return HvAbstractView::kNotFound;
    HvPattern pattern;
    if (!view.ParsePattern(request.pattern, request.hex != 0, pattern)) return HvAbstractView::kBadPattern;
    pattern_ = pattern.units;
    count_ = pattern.count;
    forward_ = request.forward != 0;
    byteOrder_ = view.byteOrder;
    unitsPerGroup_ = view.unitsPerGroup;
    const HvGroupAccessor accessor(document, byteOrder_, unitsPerGroup_);
    from_ = accessor.MapAddress(view.FindStart(forward_));
    start_ = document->StartAddress();
    const std::uint64_t end = document->EndAddress();
    // The end address is inclusive, hence the added one: 0x1000 to 0x10FF gives 256 units.
    const std::uint64_t total = end >= start_ ? end - start_ + 1 : 0;
    // Units past readable_ keep this zero fill; Search compares nothing beyond readable_.
    units_.assign(total * width_, 0);
    readable_ = 0;
    failed_ = false;
    while (readable_ < total) {
        const std::uint64_t n = std::min(kBlock, total - readable_);
        std::uint64_t got = 0;
        if (document->Read(start_ + readable_, n, units_.data() + readable_ * width_, nullptr, got, nullptr) != 0) {
            failed_ = true;
            break;
        }
        readable_ += std::min(got, n);
        // A document that delivers fewer units has no more (a file ends before its end position).
        if (got < n) break;
    }
    return HvAbstractView::kFound;
}

std::uint32_t HvFindSnapshot::Search(HvStopPoller* poller) {
    // This test keeps the unsigned subtraction below from wrapping. With 10 readable units and a
    // pattern of 3, last becomes 7.
    if (count_ == 0 || readable_ < count_) return failed_ ? HvAbstractView::kStopped : HvAbstractView::kNotFound;
    const std::uint64_t last = readable_ - count_;  // the last offset a whole match fits at
    const std::size_t bytes = count_ * width_;
    const bool cut = failed_;
    std::uint64_t at = from_ >= start_ ? from_ - start_ : 0;
    if (forward_ && at > last) return cut ? HvAbstractView::kStopped : HvAbstractView::kNotFound;
    // A backward search that starts too near the end begins at the last offset where the pattern
    // still fits.
    if (!forward_) at = std::min(at, last);
    for (std::uint64_t n = 0;; ++n) {
        // The first question comes at candidate 65536, so a shorter search does not call the
        // poller.
        if (poller != nullptr && n % kPollEvery == kPollEvery - 1 && poller->ShouldStop())
            return HvAbstractView::kStopped;
        if (std::memcmp(units_.data() + at * width_, pattern_.data(), bytes) == 0) {
            found_ = start_ + at;
            foundCount_ = count_;
            // MapRange needs just the grouping, so the accessor gets no document here.
            HvGroupAccessor(nullptr, byteOrder_, unitsPerGroup_).MapRange(found_, foundCount_);
            return HvAbstractView::kFound;
        }
        if (forward_ ? at == last : at == 0) break;
        forward_ ? ++at : --at;
    }
    // Units beyond a failed read were not searched (the memory buffer's search ends there too).
    return forward_ && cut ? HvAbstractView::kStopped : HvAbstractView::kNotFound;
}
