/*
 * Divides an area among panes side by side or stacked, using weights that are fractions of kWhole
 * rather than pixels, so a layout survives resizing. Each pane has a weight for both directions,
 * and the split mode picks the one that counts. PaneRect turns weights into pixels, MoveBoundary
 * turns a dragged position back into weights, and Save and Restore carry weights and mode through
 * XML. Adding or removing a pane resets all weights to equal.
 */
#include "ide/app/IaPaneLayout.h"

#include <algorithm>

namespace {

// What a restored or dragged share may not go below: a pane always keeps a sliver.
constexpr int32_t kMinShare = 10000;
constexpr int32_t kMinPixels = 24;

// Computed in double so that weight times extent can't overflow; the result is truncated to whole
// pixels.
int32_t Share(int32_t weight, int32_t extent) { return static_cast<int32_t>(static_cast<double>(weight) / IaPaneLayout::kWhole * extent); }

}  // namespace

void IaPaneLayout::Equalise()
{
    if (weights_.empty())
        return;
    const int32_t each = kWhole / static_cast<int32_t>(weights_.size());
    for (Weight& w : weights_)
        w = {each, each};
}

void IaPaneLayout::AddWeight()
{
    weights_.push_back({});
    Equalise();
}

void IaPaneLayout::RemoveWeight()
{
    if (weights_.empty())
        return;
    weights_.pop_back();
    Equalise();
}

// An index out of range, or a mode that doesn't split, gives the whole area. The last pane runs to
// the area's edge and so absorbs the rounding: three equal panes over 0 to 100 get 0-33, 33-66 and
// 66-100.
IaPaneLayout::Rect IaPaneLayout::PaneRect(int index) const
{
    Rect r = area_;
    const int n = Count();
    if (index < 0 || index >= n || (mode_ != SideBySide && mode_ != Stacked))
        return r;
    const bool across = mode_ == SideBySide;
    const int32_t extent = across ? area_.Width() : area_.Height();
    int32_t start = 0;
    for (int j = 0; j < index; ++j)
        start += Share(across ? weights_[j].x : weights_[j].y, extent);
    const int32_t end = index + 1 == n ? (across ? area_.right : area_.bottom)
                                       : start + Share(across ? weights_[index].x : weights_[index].y, extent);
    if (across) {
        r.left = start;
        r.right = end;
    } else {
        r.top = start;
        r.bottom = end;
    }
    return r;
}

// The lowest index wins, so in Single mode, where all panes share one rectangle, a hit is pane 0.
int IaPaneLayout::PaneAt(int32_t x, int32_t y) const
{
    for (int i = 0; i < Count(); ++i)
        if (PaneRect(i).Contains(x, y))
            return i;
    return -1;
}

// Only the two panes beside the boundary change weight, and only along the split direction. For
// panes at 0-100 and 100-200 the boundary is held between 24 and 176.
void IaPaneLayout::MoveBoundary(int index, int32_t boundary)
{
    if (index < 0 || index + 1 >= Count() || (mode_ != SideBySide && mode_ != Stacked))
        return;
    const bool across = mode_ == SideBySide;
    const Rect first = PaneRect(index), second = PaneRect(index + 1);
    const int32_t low = (across ? first.left : first.top) + kMinPixels;
    const int32_t high = (across ? second.right : second.bottom) - kMinPixels;
    // Two panes with under 48 pixels together have no valid position, and std::clamp requires low
    // not to exceed high.
    if (low > high)
        return;
    boundary = std::clamp(boundary, low, high);
    const int32_t extent = across ? area_.Width() : area_.Height();
    if (extent <= 0)
        return;
    auto share = [&](int32_t from, int32_t to) { return static_cast<int32_t>(static_cast<double>(to - from) / extent * kWhole); };
    if (across) {
        weights_[index].x = share(first.left, boundary);
        weights_[index + 1].x = share(boundary, second.right);
    } else {
        weights_[index].y = share(first.top, boundary);
        weights_[index + 1].y = share(boundary, second.bottom);
    }
}

void IaPaneLayout::Save(const PxXmlNode& node) const
{
    PxXmlNode sizes = node.GetChild("Sizes");
    if (!sizes)
        sizes = node.NewChild("Sizes");
    // Clears the previous panes, which would otherwise pile up with each save.
    sizes.RemoveChildren();
    for (const Weight& w : weights_) {
        PxXmlNode pane = sizes.NewChild("Pane");
        pane.SetValue("X", w.x);
        pane.SetValue("Y", w.y);
    }
    node.SetValue("SplitMode", static_cast<int32_t>(mode_));
}

// A missing or unknown value keeps the current mode, so no number outside the enum gets cast.
IaPaneLayout::SplitMode IaPaneLayout::StoredMode(const PxXmlNode& node) const
{
    int32_t stored = 0;
    if (!node.GetValue("SplitMode", stored))
        return mode_;
    switch (stored) {
    case Single:
    case Stacked:
    case SideBySide: return static_cast<SplitMode>(stored);
    default: return mode_;
    }
}

void IaPaneLayout::Restore(const PxXmlNode& node, int panes)
{
    mode_ = panes < 2 ? Single : StoredMode(node);
    // Several panes are never restored as Single; they fall back to Stacked.
    if (panes >= 2 && mode_ == Single)
        mode_ = Stacked;
    weights_.assign(static_cast<size_t>(std::max(panes, 0)), {});
    // Equal weights go in first, so each early return below leaves a usable layout with the right
    // number of panes.
    Equalise();
    PxXmlNode sizes = node.GetChild("Sizes");
    if (!sizes)
        return;
    // Collected aside and taken over only after all checks, so a half-read set never mixes with
    // the equal weights.
    std::vector<Weight> stored;
    for (PxXmlNode pane = sizes.FirstChild("Pane"); pane && static_cast<int>(stored.size()) < panes; pane = pane.NextSibling("Pane")) {
        Weight w;
        if (!pane.GetValue("X", w.x) || !pane.GetValue("Y", w.y))
            return;
        stored.push_back(w);
    }
    if (static_cast<int>(stored.size()) != panes)
        return;
    // Every share must leave its pane room, and the panes before the last (which takes what
    // remains) must leave the last one room too; anything else is not a layout this program
    // wrote.
    int64_t before = 0;
    for (int i = 0; i < panes; ++i) {
        const Weight& w = stored[i];
        const int32_t along = mode_ == SideBySide ? w.x : w.y;
        if (along < kMinShare || w.x <= 0 || w.y <= 0 || w.x > kWhole || w.y > kWhole)
            return;
        if (i + 1 < panes)
            before += along;
    }
    if (before > kWhole - kMinShare)
        return;
    weights_ = stored;
}
