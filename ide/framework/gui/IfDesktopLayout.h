#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class PxXmlTree;

// The row-and-size model of a desktop layout and its form in the desktop node (the sections
// "Windows" and "Positions" of the workspace's or the debug session's desktop). The desktop
// (IfDesktop) builds this model from the live dock sides to save it and applies the model it
// reads; this file holds everything about the stored form, so that a damaged or hostile
// layout is dealt with here, without windows: whatever a node holds, reading gives a layout
// that can be applied (unknown sections and entries are ignored, numbers are clamped).

// Where a new window of a factory goes: docked at a side or floating.
enum IfPreferedPos : int { IfPosTop = 0, IfPosLeft = 1, IfPosRight = 2, IfPosBottom = 3, IfPosFloating = 4 };

struct IfPoint {
    int x = 0, y = 0;
    friend bool operator==(const IfPoint&, const IfPoint&) = default;
};


enum class IfDockSide { Top = 0, Left = 1, Right = 2, Bottom = 3 };

// The two sizes in pixels a bar keeps: for docking at the top or bottom (horizontal) and at
// the left or right (vertical).
struct SHELLKITGUI_API IfBarSizes {
    int horzCX = 200, horzCY = 200, vertCX = 200, vertCY = 200;
    friend bool operator==(const IfBarSizes&, const IfBarSizes&) = default;
};

// The smallest sizes a sizing bar may take.
inline constexpr int kIfMinHorzCX = 33, kIfMinHorzCY = 32, kIfMinVertCX = 33, kIfMinVertCY = 32;
inline constexpr int kIfMinFloatCX = 37, kIfMinFloatCY = 32;

// One bar of a row: a docking window (named like its window node) or a toolbar (its key).
struct SHELLKITGUI_API IfLayoutBar {
    std::string name;
    bool toolbar = false;
    std::string toolbarKey;
    bool hasRect = false;
    IfBarSizes sizes;
    // Written for information only: the docked rectangle in the side's coordinates, the
    // position in the side and on the screen.
    int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0, xscreen = 0, yscreen = 0;
};

struct SHELLKITGUI_API IfLayoutRow {
    std::vector<IfLayoutBar> bars;
};

struct SHELLKITGUI_API IfLayoutSide {
    IfDockSide side = IfDockSide::Top;
    std::vector<IfLayoutRow> rows;
};

struct SHELLKITGUI_API IfLayoutFloat {
    std::string name;
    bool hasRect = false;
    IfBarSizes sizes;
    int floatX = 0, floatY = 0, floatWidth = kIfMinFloatCX, floatHeight = kIfMinFloatCY;
    int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0, xscreen = 0, yscreen = 0;
};

struct SHELLKITGUI_API IfLayoutPositions {
    std::vector<IfLayoutSide> sides;  // in the order the node lists them
    std::vector<IfLayoutFloat> floats;
};

// Sizes are stored relative to the main frame's client area, in millionths. Reading clamps the
// stored value to 0..1,000,000 and the size to at least `minimum`.
SHELLKITGUI_API int IfSizeToStored(int size, int extent);
SHELLKITGUI_API int IfStoredToSize(long long stored, int extent, int minimum);

// "Wnd0" ... "Wnd4094": the first not in `used`; "Wnd4095" when all are taken.
SHELLKITGUI_API std::string IfUniqueWindowName(const std::set<std::string>& used);

// Writes the "Positions" section afresh: the sides in the order given, each row as "Row0",
// "Row1", ... with its "Sizes", then "Float". `extent` is the main frame's client size.
SHELLKITGUI_API void IfWriteLayoutPositions(const PxXmlNode& desktop, const IfLayoutPositions& layout, int width, int height);
// Reads "Positions". Rows without entries are dropped; a window entry is kept only when
// `isWindow` knows its name, a toolbar entry only when `isToolbar` knows its key; a name
// repeated in one "Sizes" takes the sizes of its first entry.
SHELLKITGUI_API IfLayoutPositions IfReadLayoutPositions(const PxXmlNode& desktop, int width, int height,
                                                        const std::function<bool(const std::string&)>& isWindow,
                                                        const std::function<bool(const std::string&)>& isToolbar);

// Gives the children of "Windows" unique names against `used` (names taken by the current
// desktop's windows; the set grows), drops children without content and children that no
// "Sizes" under "Positions" names, and renames the "Sizes" entries of renamed windows. A
// renamed child or entry moves to the end of its list.
SHELLKITGUI_API void IfNormaliseWindows(const PxXmlNode& desktop, std::set<std::string>& used);
// Removes from each window node with content the tabs whose "Factory" `isRegistered` does not
// know (the selected tab then becomes 0); a window left without tabs loses its content.
// Answers the window nodes that still have content, in order.
SHELLKITGUI_API std::vector<PxXmlNode> IfWantedWindows(const PxXmlNode& desktop,
                                                       const std::function<bool(const std::string&)>& isRegistered);

// A desktop node read from a layout file: the file's root when the file is a well-formed
// layout, else an empty "Desktop" node (the default layout). The tree holds the node.
SHELLKITGUI_API PxXmlNode IfLoadDesktopFile(const std::string& path, PxXmlTree& tree);

// The stored preferred position of a factory under a desktop's "Static" section.
SHELLKITGUI_API void IfWritePreferedPosition(const PxXmlNode& staticSection, const std::string& factory, IfPreferedPos position,
                                             const std::list<std::string>& partners, const IfPoint& point);
SHELLKITGUI_API bool IfReadPreferedPosition(const PxXmlNode& staticSection, const std::string& factory, IfPreferedPos& position,
                                            std::list<std::string>& partners, IfPoint& point);

// Removes one child element of `parent` (the parent's children are rebuilt, so handles into
// them taken before are stale afterwards; handles of `parent` itself stay valid).
SHELLKITGUI_API void IfRemoveChild(const PxXmlNode& parent, const PxXmlNode& child);
