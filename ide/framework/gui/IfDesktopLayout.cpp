/*
 * Turns a desktop's dock layout into XML nodes and back without touching a window. Writing
 * rebuilds "Positions" from the row-and-size model; reading walks that section and asks the
 * caller's predicates which window names and toolbar keys still count. Bar sizes are kept as
 * millionths of the client area, so a layout saved at one frame size can be applied at another.
 * Further functions edit the nodes in place to make window names unique, drop tabs of unknown
 * factories and store preferred positions. Renaming or removing single children goes through one
 * helper that replaces the whole child list, so child handles taken earlier must be fetched again.
 */
#include "ide/framework/gui/IfDesktopLayout.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/xmlkit/PxXmlTree.h"

namespace {

constexpr long long kMillion = 1000000;
// Indexed by the value of IfDockSide, so the order must follow the enum: 2 is "Right" and 3 is
// "Bottom". These are also the node names under "Positions"; after a change here, the reader would
// ignore sides stored under the old name.
const char* const kSideNames[] = {"Top", "Left", "Right", "Bottom"};

std::string SideName(IfDockSide side) { return kSideNames[static_cast<int>(side)]; }

// Compares exactly, letter case included, and leaves `side` alone when nothing matches; the reader
// then skips the whole group.
bool SideFromName(const std::string& name, IfDockSide& side)
{
    for (int i = 0; i < 4; ++i)
        if (name == kSideNames[i]) {
            side = static_cast<IfDockSide>(i);
            return true;
        }
    return false;
}

int Int(const PxXmlNode& node, const char* name, int fallback = 0)
{
    // The result of GetValue is not looked at, so the fallback has to be in place before the call.
    int value = fallback;
    node.GetValue(name, value);
    return value;
}

// A node without child nodes counts as empty. IfWantedWindows leaves such nodes behind for windows
// that have no tabs, and IfNormaliseWindows drops them.
bool HasContent(const PxXmlNode& node) { return static_cast<bool>(node.FirstChild()); }

// CX values are scaled by the client width and CY values by the height. ReadSizes has to pair them
// the same way, or a saved size comes back different.
void WriteSizes(const PxXmlNode& rect, const IfBarSizes& sizes, int width, int height)
{
    rect.AddValue("sizeHorzCX", IfSizeToStored(sizes.horzCX, width));
    rect.AddValue("sizeHorzCY", IfSizeToStored(sizes.horzCY, height));
    rect.AddValue("sizeVertCX", IfSizeToStored(sizes.vertCX, width));
    rect.AddValue("sizeVertCY", IfSizeToStored(sizes.vertCY, height));
}

// Missing values keep the bar's default size (200 pixels).
IfBarSizes ReadSizes(const PxXmlNode& rect, int width, int height)
{
    IfBarSizes sizes;
    long long stored = 0;
    if (rect.GetValue("sizeHorzCX", stored))
        sizes.horzCX = IfStoredToSize(stored, width, kIfMinHorzCX);
    if (rect.GetValue("sizeHorzCY", stored))
        sizes.horzCY = IfStoredToSize(stored, height, kIfMinHorzCY);
    if (rect.GetValue("sizeVertCX", stored))
        sizes.vertCX = IfStoredToSize(stored, width, kIfMinVertCX);
    if (rect.GetValue("sizeVertCY", stored))
        sizes.vertCY = IfStoredToSize(stored, height, kIfMinVertCY);
    return sizes;
}

// Every "Sizes" list under "Positions": the rows of every side and "Float".
std::vector<PxXmlNode> SizesLists(const PxXmlNode& desktop)
{
    std::vector<PxXmlNode> lists;
    for (PxXmlNode group = desktop.FirstChild("Positions").FirstChild(); group; group = group.NextSibling()) {
        // "Float" has its list directly below it, while a side has one more level, the rows.
        if (group.Name() == "Float") {
            if (PxXmlNode sizes = group.FirstChild("Sizes"))
                lists.push_back(sizes);
            continue;
        }
        for (PxXmlNode row = group.FirstChild(); row; row = row.NextSibling())
            if (PxXmlNode sizes = row.FirstChild("Sizes"))
                lists.push_back(sizes);
    }
    return lists;
}

// Gives `parent` exactly these children, in this order: each a copy of its source's content
// under the name given. (Nodes are rebuilt rather than moved, so handles into `parent` taken
// before are stale afterwards.)
void RebuildChildren(const PxXmlNode& parent, const std::vector<std::pair<std::string, PxXmlNode>>& children)
{
    // In the calls here the sources are children of `parent` itself, so they are copied to a
    // scratch tree first; clearing `parent` before that would destroy what is still to be copied.
    PxXmlTree scratch("Scratch");
    for (const auto& [name, source] : children) {
        PxXmlNode copy = scratch.Root().NewChild(name);
        for (PxXmlNode part = source.FirstChild(); part; part = part.NextSibling())
            copy.InsertCopyOfTree(part);
    }
    parent.RemoveChildren();
    for (PxXmlNode child = scratch.Root().FirstChild(); child; child = child.NextSibling())
        parent.InsertCopyOfTree(child);
}

}  // namespace

int IfSizeToStored(int size, int extent)
{
    // Without an extent there is no proportion to take. The stored 0 comes back from
    // IfStoredToSize as the minimum size.
    if (extent <= 0)
        return 0;
    // Adding 0.5 before the cast rounds to the nearest millionth: 250 pixels of 1280 give 195312.5
    // and are stored as 195313, which IfStoredToSize turns back into 250.
    return static_cast<int>(static_cast<double>(size) * kMillion / extent + 0.5);
}

int IfStoredToSize(long long stored, int extent, int minimum)
{
    // A stored proportion is outside input: a share of the client area, never more.
    stored = std::clamp<long long>(stored, 0, kMillion);
    const int size = extent > 0 ? static_cast<int>(static_cast<double>(stored) / kMillion * extent + 0.5) : 0;
    // The minimum wins over the extent: a full share of a client area 20 pixels wide, with a
    // minimum of 33, gives 33.
    return std::max(size, minimum);
}

std::string IfUniqueWindowName(const std::set<std::string>& used)
{
    // Takes the lowest free number, so gaps are reused: with "Wnd0" and "Wnd2" taken the answer is
    // "Wnd1". The name is not added to `used`; a caller that needs several must insert each one
    // before asking again.
    for (int n = 0; n <= 4094; ++n) {
        std::string name = "Wnd" + std::to_string(n);
        if (!used.count(name))
            return name;
    }
    return "Wnd4095";
}

void IfWriteLayoutPositions(const PxXmlNode& desktop, const IfLayoutPositions& layout, int width, int height)
{
    PxXmlNode positions = desktop.GetChild("Positions");
    positions.RemoveChildren();
    // Counts on across all sides and rows, so toolbar names do not start again at 00000001 in the
    // next row.
    unsigned toolbarSerial = 0;
    for (const IfLayoutSide& side : layout.sides) {
        PxXmlNode sideNode = positions.NewChild(SideName(side.side));
        int rowNumber = 0;
        // A side always has its "Row0", even with no bar on it.
        std::vector<IfLayoutRow> rows = side.rows.empty() ? std::vector<IfLayoutRow>(1) : side.rows;
        // The row made up for an empty side has no bars, so IfReadLayoutPositions drops it and the
        // side comes back without rows.
        for (const IfLayoutRow& row : rows) {
            PxXmlNode sizes = sideNode.NewChild("Row" + std::to_string(rowNumber++)).NewChild("Sizes");
            for (const IfLayoutBar& bar : row.bars) {
                if (bar.toolbar) {
                    char name[32];
                    std::snprintf(name, sizeof name, "Toolbar-%08x", ++toolbarSerial);
                    sizes.NewChild(name).SetValue("key", bar.toolbarKey);
                    continue;
                }
                PxXmlNode rect = sizes.NewChild(bar.name).NewChild("Rect");
                rect.AddValue("Top", bar.top);
                rect.AddValue("Left", bar.left);
                rect.AddValue("Bottom", bar.bottom);
                rect.AddValue("Right", bar.right);
                rect.AddValue("x", bar.x);
                rect.AddValue("y", bar.y);
                rect.AddValue("xscreen", bar.xscreen);
                rect.AddValue("yscreen", bar.yscreen);
                WriteSizes(rect, bar.sizes, width, height);
            }
        }
    }
    PxXmlNode floatSizes = positions.NewChild("Float").NewChild("Sizes");
    for (const IfLayoutFloat& bar : layout.floats) {
        PxXmlNode rect = floatSizes.NewChild(bar.name).NewChild("Rect");
        rect.AddValue("Top", bar.top);
        rect.AddValue("Left", bar.left);
        rect.AddValue("Bottom", bar.bottom);
        rect.AddValue("Right", bar.right);
        rect.AddValue("x", bar.x);
        rect.AddValue("y", bar.y);
        // Of a floating bar, the reader takes back only these four values and the sizes; the
        // rectangle, x, y and the screen position are not read.
        rect.AddValue("FloatX", bar.floatX);
        rect.AddValue("FloatY", bar.floatY);
        rect.AddValue("FloatWidth", bar.floatWidth);
        rect.AddValue("FloatHeight", bar.floatHeight);
        rect.AddValue("xscreen", bar.xscreen);
        rect.AddValue("yscreen", bar.yscreen);
        WriteSizes(rect, bar.sizes, width, height);
    }
}

// Sides stay in node order, and a known side is kept even when none of its rows survives. Row
// names are not looked at: the order of the nodes alone decides the order of the rows.
IfLayoutPositions IfReadLayoutPositions(const PxXmlNode& desktop, int width, int height,
                                        const std::function<bool(const std::string&)>& isWindow,
                                        const std::function<bool(const std::string&)>& isToolbar)
{
    // Screen coordinates far outside any monitor are moved into view by the desktop; this
    // only keeps the arithmetic on them from overflowing.
    constexpr int kCoordinateLimit = 1 << 20;
    IfLayoutPositions layout;
    for (PxXmlNode group = desktop.FirstChild("Positions").FirstChild(); group; group = group.NextSibling()) {
        const std::string groupName = group.Name();
        if (groupName == "Float") {
            for (PxXmlNode entry = group.FirstChild("Sizes").FirstChild(); entry; entry = entry.NextSibling()) {
                const std::string name = entry.Name();
                // Toolbars are not restored as floating bars, so their entries are passed over
                // before `isWindow` is asked.
                if (name.find("Toolbar-") != std::string::npos || !isWindow(name))
                    continue;
                IfLayoutFloat bar;
                bar.name = name;
                // An entry without "Rect" is still kept; `hasRect` stays false and the sizes and
                // position keep their defaults.
                if (PxXmlNode rect = entry.FirstChild("Rect")) {
                    bar.hasRect = true;
                    bar.sizes = ReadSizes(rect, width, height);
                    bar.floatX = std::clamp(Int(rect, "FloatX"), -kCoordinateLimit, kCoordinateLimit);
                    bar.floatY = std::clamp(Int(rect, "FloatY"), -kCoordinateLimit, kCoordinateLimit);
                    // The minimum serves as fallback and as lower bound, so both a missing width
                    // and a stored 10 become 37.
                    bar.floatWidth = std::clamp(Int(rect, "FloatWidth", kIfMinFloatCX), kIfMinFloatCX, kCoordinateLimit);
                    bar.floatHeight = std::clamp(Int(rect, "FloatHeight", kIfMinFloatCY), kIfMinFloatCY, kCoordinateLimit);
                }
                layout.floats.push_back(std::move(bar));
            }
            continue;
        }
        IfLayoutSide side;
        if (!SideFromName(groupName, side.side))
            continue;
        for (PxXmlNode row = group.FirstChild(); row; row = row.NextSibling()) {
            const PxXmlNode sizes = row.FirstChild("Sizes");
            IfLayoutRow bars;
            for (PxXmlNode entry = sizes.FirstChild(); entry; entry = entry.NextSibling()) {
                const std::string name = entry.Name();
                IfLayoutBar bar;
                if (name.find("Toolbar-") != std::string::npos) {
                    entry.GetValue("key", bar.toolbarKey);
                    if (!isToolbar(bar.toolbarKey))
                        continue;
                    bar.toolbar = true;
                } else if (isWindow(name)) {
                    bar.name = name;
                    // The first entry of the name holds the sizes.
                    if (PxXmlNode rect = sizes.FirstChild(name).FirstChild("Rect")) {
                        bar.hasRect = true;
                        bar.sizes = ReadSizes(rect, width, height);
                    }
                } else {
                    continue;
                }
                bars.bars.push_back(std::move(bar));
            }
            if (!bars.bars.empty())
                side.rows.push_back(std::move(bars));
        }
        layout.sides.push_back(std::move(side));
    }
    return layout;
}

void IfNormaliseWindows(const PxXmlNode& desktop, std::set<std::string>& used)
{
    PxXmlNode windows = desktop.FirstChild("Windows");
    if (!windows)
        return;
    // Collected before anything is renamed, because the windows are matched with their entries by
    // the stored names.
    std::set<std::string> positioned;
    for (const PxXmlNode& sizes : SizesLists(desktop))
        for (PxXmlNode entry = sizes.FirstChild(); entry; entry = entry.NextSibling())
            positioned.insert(entry.Name());

    std::vector<std::pair<std::string, PxXmlNode>> kept, renamed;
    std::map<std::string, std::string> renames;
    for (PxXmlNode child = windows.FirstChild(); child; child = child.NextSibling()) {
        const std::string name = child.Name();
        if (!HasContent(child) || !positioned.count(name))
            continue;
        if (used.count(name)) {
            // The fresh name is reserved at once, which can push a later window on: with "Wnd0" in
            // use, a stored "Wnd0" becomes "Wnd1", and a stored "Wnd1" after it then becomes
            // "Wnd2".
            const std::string fresh = IfUniqueWindowName(used);
            used.insert(fresh);
            renames.emplace(name, fresh);
            renamed.emplace_back(fresh, child);
        } else {
            used.insert(name);
            kept.emplace_back(name, child);
        }
    }
    kept.insert(kept.end(), renamed.begin(), renamed.end());
    RebuildChildren(windows, kept);

    if (renames.empty())
        return;
    // Entries are looked up by their old names and each list is rebuilt in one go, so renames do
    // not chain: with "Wnd0" to "Wnd1" and "Wnd1" to "Wnd2", the old "Wnd0" entry ends as "Wnd1".
    // A second pass over the same list would move it on to "Wnd2".
    for (const PxXmlNode& sizes : SizesLists(desktop)) {
        std::vector<std::pair<std::string, PxXmlNode>> stay, moved;
        bool changed = false;
        for (PxXmlNode entry = sizes.FirstChild(); entry; entry = entry.NextSibling()) {
            auto rename = renames.find(entry.Name());
            if (rename == renames.end()) {
                stay.emplace_back(entry.Name(), entry);
            } else {
                moved.emplace_back(rename->second, entry);
                changed = true;
            }
        }
        if (!changed)
            continue;
        stay.insert(stay.end(), moved.begin(), moved.end());
        RebuildChildren(sizes, stay);
    }
}

std::vector<PxXmlNode> IfWantedWindows(const PxXmlNode& desktop, const std::function<bool(const std::string&)>& isRegistered)
{
    std::vector<PxXmlNode> wanted;
    for (PxXmlNode window = desktop.FirstChild("Windows").FirstChild(); window; window = window.NextSibling()) {
        if (!HasContent(window))
            continue;
        PxXmlNode tabs = window.FirstChild("Tabs");
        std::vector<std::pair<std::string, PxXmlNode>> keep;
        bool dropped = false;
        for (PxXmlNode tab = tabs.FirstChild(); tab; tab = tab.NextSibling()) {
            std::string factory;
            tab.GetValue("Factory", factory);
            // Only nodes named "Tab" are tested; anything else in the list is kept in its place.
            if (tab.Name() == "Tab" && !isRegistered(factory))
                dropped = true;
            else
                keep.emplace_back(tab.Name(), tab);
        }
        if (dropped) {
            RebuildChildren(tabs, keep);
            // The stored index counted the tabs before the removal and could now mean another tab
            // or none.
            window.SetValue("SelectedTab", 0);
        }
        // Asked after the rebuild, through `tabs`, which stays valid as the parent. A window that
        // had no "Tab" to begin with is emptied as well. Its own node stays, so the walk can go on
        // from it.
        if (!tabs.FirstChild("Tab")) {
            window.RemoveChildren();
            continue;
        }
        wanted.push_back(window);
    }
    return wanted;
}

PxXmlNode IfLoadDesktopFile(const std::string& path, PxXmlTree& tree)
{
    // A load that succeeds but yields no root is treated like a failed one.
    if (!tree.Load(path) || !tree.Root())
        tree.CreateRoot("Desktop");
    return tree.Root();
}

void IfWritePreferedPosition(const PxXmlNode& staticSection, const std::string& factory, IfPreferedPos position,
                             const std::list<std::string>& partners, const IfPoint& point)
{
    PxXmlNode prefered = staticSection.GetChild(factory).GetChild("PreferedWindows");
    // Cleared first, so that the partners of an earlier save do not pile up in front of the new
    // ones.
    prefered.RemoveChildren();
    prefered.AddValue("Position", static_cast<int>(position));
    prefered.AddValue("ScreenPosX", point.x);
    prefered.AddValue("ScreenPosY", point.y);
    PxXmlNode windows = prefered.GetChild("Windows");
    for (const std::string& partner : partners)
        windows.NewChild("Window").SetValue("Factory", partner);
}

bool IfReadPreferedPosition(const PxXmlNode& staticSection, const std::string& factory, IfPreferedPos& position,
                            std::list<std::string>& partners, IfPoint& point)
{
    PxXmlNode prefered = staticSection.FirstChild(factory).FirstChild("PreferedWindows");
    // With nothing stored, the out parameters keep what the caller put in them.
    if (!prefered)
        return false;
    int stored = 1;
    prefered.GetValue("Position", stored);
    // Value 1 needs no test of its own, since whatever is not listed falls to IfPosLeft: 3 gives
    // the bottom, 7 gives the left. Numbers outside the enum thus never reach the caller.
    position = stored == 0 || stored == 2 || stored == 3 || stored == 4 ? static_cast<IfPreferedPos>(stored) : IfPosLeft;
    point = {};
    prefered.GetValue("ScreenPosX", point.x);
    prefered.GetValue("ScreenPosY", point.y);
    for (PxXmlNode window = prefered.FirstChild("Windows").FirstChild("Window"); window; window = window.NextSibling("Window")) {
        std::string name;
        window.GetValue("Factory", name);
        // Appends, so names already in the list stay ahead of those read; pass an empty list to
        // get just the stored partners.
        partners.push_back(name);
    }
    return true;
}

void IfRemoveChild(const PxXmlNode& parent, const PxXmlNode& child)
{
    std::vector<std::pair<std::string, PxXmlNode>> keep;
    // Nodes are compared by handle and not by name, so siblings that share the child's name are
    // kept.
    for (PxXmlNode node = parent.FirstChild(); node; node = node.NextSibling())
        if (!(node == child))
            keep.emplace_back(node.Name(), node);
    RebuildChildren(parent, keep);
}
