// Reads arbitrary bytes as the editor area's stored pane layout, as a restore of the desktop
// does: the split mode and one weight pair per pane, for a number of panes the input also
// chooses. Whatever the bytes, every pane must get a rectangle inside the area, the panes must
// tile it without gaps or overlaps along the split, and each must keep room.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/app/IaPaneLayout.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: how many panes the area has (as many as it opened windows for).
    const int panes = 1 + data[0] % 8;
    PxXmlTree tree;
    if (!tree.Parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1)) || !tree.Root())
        tree.CreateRoot("Editor");

    IaPaneLayout layout;
    layout.SetMode(IaPaneLayout::Single);
    for (int i = 0; i < panes; ++i)
        layout.AddWeight();
    const IaPaneLayout::Rect area{0, 0, 1000, 700};
    layout.SetArea(area);
    const IaPaneLayout::SplitMode stored = layout.StoredMode(tree.Root());
    Check(stored == IaPaneLayout::Single || stored == IaPaneLayout::Stacked || stored == IaPaneLayout::SideBySide ||
          stored == layout.Mode());
    layout.Restore(tree.Root(), panes);
    Check(layout.Count() == panes);

    const bool stacked = layout.Mode() == IaPaneLayout::Stacked;
    int32_t next = 0;
    for (int i = 0; i < panes; ++i) {
        const IaPaneLayout::Rect r = layout.PaneRect(i);
        Check(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom);
        Check(r.Width() > 0 && r.Height() > 0);
        if (panes > 1) {
            // Each pane begins where the one before it ended; the last reaches the far edge.
            Check((stacked ? r.top : r.left) == next);
            next = stacked ? r.bottom : r.right;
        }
    }
    if (panes > 1)
        Check(next == (stacked ? area.bottom : area.right));

    // What a restore gives is stored and read back the same.
    PxXmlTree copy("Editor");
    layout.Save(copy.Root());
    IaPaneLayout again;
    again.SetMode(IaPaneLayout::Single);
    for (int i = 0; i < panes; ++i)
        again.AddWeight();
    again.SetArea(area);
    again.Restore(copy.Root(), panes);
    Check(again.Mode() == layout.Mode());
    Check(again.Weights() == layout.Weights());
    return 0;
}
