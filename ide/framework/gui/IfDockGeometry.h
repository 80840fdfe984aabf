#pragma once
#include <vector>

#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// The geometry behind dragging, dropping and sizing docked bars, kept apart from the widgets
// so that it is tested without a screen: where a dragged window or tab lands (IfDockContext),
// and how the bars of one docked row share its length (IfControlBar).

struct SHELLKITGUI_API IfRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(const IfPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const IfRect&, const IfRect&) = default;
};

// What a drop does: float the dragged window or tab; put it into the target as tab(s); dock it
// as a window of its own; nothing (a tab dropped back into the centre of its own window, or a
// whole window dropped onto itself).
enum IfDropKind : int { IfDropFloat = 0, IfDropIntoTabs = 1, IfDropDock = 2, IfDropOwnCentre = 4, IfDropOntoItself = 8 };

// A docking window under the pointer in the dock side that would receive the drop.
struct SHELLKITGUI_API IfDropTarget {
    IfRect rect;
    bool horzDocked = false;
    bool vertDocked = false;
    bool isSource = false;
};

// The centre of a target: its rectangle without a tenth of its width at each side when it is
// docked horizontally, and without a tenth of its height at top and bottom when vertically.
SHELLKITGUI_API IfRect IfDropCentre(const IfDropTarget& target);
// The drop kind for a pointer; `dockSideFound` false (or Ctrl held) floats. `targetIndex`
// receives the first target holding the pointer, -1 for none.
SHELLKITGUI_API IfDropKind IfDecideDrop(bool dockSideFound, const std::vector<IfDropTarget>& targets, const IfPoint& pointer,
                                        bool wholeWindow, int& targetIndex);
// The half of the target a window docked beside it takes: left or right half (horizontal
// docking), upper or lower half (vertical), whichever holds the pointer.
SHELLKITGUI_API IfRect IfDockHalf(const IfRect& target, const IfPoint& pointer, bool horizontal);
// The band of an empty dock side that receives a window dragged onto it (W by H the drag
// rectangle's size), and the band where the pointer must be for it when the side has bars.
SHELLKITGUI_API IfRect IfSideBand(IfDockSide side, const IfRect& sideRect, int width, int height);
SHELLKITGUI_API IfRect IfSideTestBand(IfDockSide side, const IfRect& sideRect, int width, int height);

// One bar of a docked row, as the row's space sharing sees it: its length along the row, its
// minimum length, and whether it is a sizing bar (other bars keep their own length).
struct SHELLKITGUI_API IfRowBar {
    int length = 200;
    int minLength = 33;
    bool sizing = true;
    bool keepSize = false;
    bool visible = true;
};

// The outcome of sharing a row's length.
struct SHELLKITGUI_API IfNegotiation {
    bool sized = true;   // false: a row break was inserted before this bar's place
    int breakBefore = -1;  // index of the bar a new row starts with, -1 for none
};

// Shares `available` pixels among the visible bars of a row, as the bar at index `self`
// does when the frame lays out: bars that no longer fit move to a new row; a single sizing
// bar takes the whole length; several share the difference a pixel at a time, keeping those
// that were just shown and never going below a minimum.
SHELLKITGUI_API IfNegotiation IfNegotiateSpace(std::vector<IfRowBar>& row, int self, int available);

// Dragging the edge between two bars of a row: the limits the edge may move within, and the
// new lengths once it moved by `delta` (bars before the edge are [0, edge), after it [edge, n)).
SHELLKITGUI_API void IfSideTrackLimits(const std::vector<IfRowBar>& row, int edge, int position, int& lower, int& upper);
SHELLKITGUI_API void IfSideTrackMove(std::vector<IfRowBar>& row, int edge, int delta);
