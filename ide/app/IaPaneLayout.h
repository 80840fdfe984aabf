#pragma once
#include <cstdint>
#include <vector>

#include "platform/xmlkit/PxXmlNode.h"

// The arithmetic of the editor area's panes, without windows: the split mode, one weight pair
// per pane (its share of the area's width and height in millionths) and the rectangle each
// pane gets. The client area keeps one and moves its panes where it says.
class IaPaneLayout {
public:
    enum SplitMode : int32_t { NotCreated = 0, Single = 1, Stacked = 2, SideBySide = 4 };
    static constexpr int32_t kWhole = 1000000;

    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t Width() const { return right - left; }
        int32_t Height() const { return bottom - top; }
        bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Weight {
        int32_t x = kWhole, y = kWhole;
        friend bool operator==(const Weight&, const Weight&) = default;
    };

    SplitMode Mode() const { return mode_; }
    void SetMode(SplitMode mode) { mode_ = mode; }
    const std::vector<Weight>& Weights() const { return weights_; }
    int Count() const { return static_cast<int>(weights_.size()); }

    void SetArea(const Rect& area) { area_ = area; }
    const Rect& Area() const { return area_; }

    // One pair more or less; afterwards every pair is the whole divided by their number.
    void AddWeight();
    void RemoveWeight();
    // Pane i's rectangle: each earlier pane's share truncated on its own, the last pane taking
    // what remains.
    Rect PaneRect(int index) const;
    // The pane whose rectangle holds the point; -1 when none does.
    int PaneAt(int32_t x, int32_t y) const;
    // The boundary after pane `index` moved to `boundary` (an offset from the area's origin):
    // the two panes' shares follow it, clamped so that both keep a few pixels.
    void MoveBoundary(int index, int32_t boundary);

    // Writes "Sizes" with one "Pane" (X, Y) per weight, and "SplitMode".
    void Save(const PxXmlNode& node) const;
    // Reads what Save wrote for `panes` panes. A stored mode other than 1, 2 or 4, a weight
    // outside (0, whole] or entries beyond the panes are outside the format: they are skipped,
    // and shares that no longer cover the area are made equal again, so every pane keeps room.
    void Restore(const PxXmlNode& node, int panes);
    // The mode a restore reads (the current one when the node has none or a bad one).
    SplitMode StoredMode(const PxXmlNode& node) const;

private:
    void Equalise();

    SplitMode mode_ = NotCreated;
    Rect area_;
    std::vector<Weight> weights_;
};
