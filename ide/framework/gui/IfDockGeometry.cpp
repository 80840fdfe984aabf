/*
 * Computes where a dragged window or tab lands and how the bars of a docked row divide its length,
 * using plain integers and rectangles without any widget. IfDecideDrop picks the target and the
 * drop kind, with IfDropCentre separating a target's middle from its margins; IfDockHalf and
 * IfSideBand then give the place a docked window would take. For rows, IfNegotiateSpace fits the
 * bars into the available length, while IfSideTrackLimits and IfSideTrackMove handle an edge
 * dragged between two bars. The functions keep no state: results go into return values and
 * reference arguments.
 */
#include "ide/framework/gui/IfDockGeometry.h"

#include <algorithm>
#include <utility>

// A target from x 100 to 300 that is docked horizontally has its centre from 120 to 280. With
// neither flag set the centre is the whole rectangle.
IfRect IfDropCentre(const IfDropTarget& target)
{
    IfRect centre = target.rect;
    if (target.horzDocked) {
        centre.left += target.rect.Width() / 10;
        centre.right -= target.rect.Width() / 10;
    }
    if (target.vertDocked) {
        centre.top += target.rect.Height() / 10;
        centre.bottom -= target.rect.Height() / 10;
    }
    return centre;
}

IfDropKind IfDecideDrop(bool dockSideFound, const std::vector<IfDropTarget>& targets, const IfPoint& pointer, bool wholeWindow,
                        int& targetIndex)
{
    // Set before the first return, so callers can rely on a negative index whenever no target was
    // hit.
    targetIndex = -1;
    if (!dockSideFound)
        return IfDropFloat;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].rect.Contains(pointer)) {
            targetIndex = static_cast<int>(i);
            break;
        }
    if (targetIndex < 0)
        return IfDropDock;
    const IfDropTarget& target = targets[targetIndex];
    const bool inCentre = IfDropCentre(target).Contains(pointer);
    // In another window the centre takes tabs and the margins dock beside it: with a centre from x
    // 120 to 280, a pointer at 150 gives IfDropIntoTabs and one at 110 gives IfDropDock.
    if (!target.isSource)
        return inCentre ? IfDropIntoTabs : IfDropDock;
    if (wholeWindow)
        return IfDropOntoItself;
    // A tab can be pulled out of its own window by dropping it on that window's margin.
    return inCentre ? IfDropOwnCentre : IfDropDock;
}

// A pointer exactly on the middle counts for the first half. The second half starts at middle + 1,
// so its corner never equals the target's, which EndDrag uses to tell the two apart.
IfRect IfDockHalf(const IfRect& target, const IfPoint& pointer, bool horizontal)
{
    IfRect half = target;
    if (horizontal) {
        const int middle = target.left + target.Width() / 2;
        if (pointer.x <= middle)
            half.right = middle;
        else
            half.left = middle + 1;
    } else {
        const int middle = target.top + target.Height() / 2;
        if (pointer.y <= middle)
            half.bottom = middle;
        else
            half.top = middle + 1;
    }
    return half;
}

// The band reaches 20 pixels back over the side's edge and extends towards the client area by the
// window's size. For Top with s.bottom = 100 and h = 150 it runs from y 80 to 230.
IfRect IfSideBand(IfDockSide side, const IfRect& s, int w, int h)
{
    constexpr int kReach = 20;
    switch (side) {
    case IfDockSide::Top:
        return {s.left, s.bottom - kReach, s.right, s.bottom - kReach + h};
    case IfDockSide::Bottom:
        return {s.left, s.top + kReach - h, s.right, s.top + kReach};
    case IfDockSide::Left:
        return {s.right - kReach, s.top, s.right - kReach + w, s.bottom};
    case IfDockSide::Right:
        return {s.left + kReach - w, s.top, s.left + kReach, s.bottom};
    }
    return s;
}

IfRect IfSideTestBand(IfDockSide side, const IfRect& s, int w, int h)
{
    constexpr int kReach = 20;
    switch (side) {
    case IfDockSide::Top:
        return {s.left, s.bottom, s.right, s.bottom + h};
    case IfDockSide::Bottom:
        return {s.left, s.top - h, s.right, s.top + kReach};
    case IfDockSide::Left:
        return {s.right - kReach, s.top, s.right - kReach + s.Width(), s.bottom};
    case IfDockSide::Right:
        return {s.left + kReach - w, s.top, s.left + kReach, s.bottom};
    }
    return s;
}

IfNegotiation IfNegotiateSpace(std::vector<IfRowBar>& row, int self, int available)
{
    IfNegotiation result;
    // Bars overlap their neighbours by two pixels.
    int needed = 2;
    int actual = 0;
    int length = available;
    std::vector<int> sizing;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        IfRowBar& bar = row[i];
        if (!bar.visible)
            continue;
        // Sizing bars count with their minimum here, as they can still shrink; the others count in
        // full. With minimum 33 and 90 pixels available, needed grows 33, 64, 95, so the third bar
        // no longer fits.
        needed += (bar.sizing ? bar.minLength : bar.length) - 2;
        if (needed > available) {
            // A bar before self that overflows ends the row behind it, and self has to move on.
            // One after self starts the new row, and the bars before it still share this one. Self
            // overflowing shrinks to its minimum.
            if (i < self) {
                result.sized = false;
                result.breakBefore = i + 1;
                return result;
            }
            if (i > self) {
                result.breakBefore = i;
                break;
            }
            bar.length = bar.minLength;
            return result;
        }
        if (bar.sizing) {
            actual += bar.length - 2;
            sizing.push_back(i);
        } else {
            length -= bar.length - 2;
        }
    }
    int difference = length - actual;
    if (sizing.size() == 1) {
        // The single bar cannot fall below its minimum, because the check above has already fitted
        // that minimum into the row.
        IfRowBar& bar = row[sizing.front()];
        if (difference != 0)
            bar.keepSize = false;
        bar.length += difference;
        return result;
    }
    // Two bars of 200 in 400 pixels have actual = 396, so the difference of 4 leaves each at 202.
    // If one has keepSize and 500 are available, the other takes all 104 and ends at 304.
    while (difference != 0 && !sizing.empty()) {
        bool changed = false;
        for (int i : sizing) {
            if (difference == 0)
                break;
            IfRowBar& bar = row[i];
            if (bar.keepSize || (difference < 0 && bar.length <= bar.minLength))
                continue;
            const int step = difference > 0 ? 1 : -1;
            bar.length += step;
            difference -= step;
            changed = true;
        }
        if (!changed) {
            // A round without change clears the keepSize flags and tries again. The exchange
            // stands before the || so that it runs for every bar, even once kept is true.
            bool kept = false;
            for (int i : sizing)
                kept = std::exchange(row[i].keepSize, false) || kept;
            if (!kept)
                break;  // every bar is at its minimum: nothing more can give
        }
    }
    // keepSize holds for one negotiation only.
    for (int i : sizing)
        row[i].keepSize = false;
    return result;
}

// Bars before the edge limit the move to lower positions by what they can give up, bars after it
// the move to higher ones. Two bars of 200 with minimum 33 around edge 1 allow -167 to 167 from
// position 0.
void IfSideTrackLimits(const std::vector<IfRowBar>& row, int edge, int position, int& lower, int& upper)
{
    lower = upper = position;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const int slack = row[i].length - row[i].minLength;
        if (i < edge)
            lower -= slack;
        else
            upper += slack;
    }
}

// The row keeps its total length. For three bars of 200 with minimum 33, edge 1 and delta 200, the
// second gives 167, the third 33, and the first grows to 400. Edges 0 and n have no bar on one
// side and do nothing.
void IfSideTrackMove(std::vector<IfRowBar>& row, int edge, int delta)
{
    if (delta == 0 || edge <= 0 || edge >= static_cast<int>(row.size()))
        return;
    // The bar on the side the edge moves away from grows; those it moves into give way,
    // nearest first, each down to its minimum.
    int growing = delta > 0 ? edge - 1 : edge;
    int remaining = delta > 0 ? delta : -delta;
    int given = 0;
    if (delta > 0) {
        for (int i = edge; i < static_cast<int>(row.size()) && remaining > 0; ++i) {
            const int take = std::min(remaining, row[i].length - row[i].minLength);
            // A bar already below its minimum gives nothing, rather than a negative amount.
            row[i].length -= std::max(take, 0);
            remaining -= std::max(take, 0);
            given += std::max(take, 0);
        }
    } else {
        for (int i = edge - 1; i >= 0 && remaining > 0; --i) {
            const int take = std::min(remaining, row[i].length - row[i].minLength);
            row[i].length -= std::max(take, 0);
            remaining -= std::max(take, 0);
            given += std::max(take, 0);
        }
    }
    // Adds what was really given, not delta, so the edge stops where the bars run out of slack.
    row[growing].length += given;
}
