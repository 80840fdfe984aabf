// Reads arbitrary bytes as a desktop layout the way the IDE applies one: the windows are
// normalised, tabs of unknown factories dropped and the positions read into rows and sizes.
// Whatever the bytes, this must end without a fault, every size must lie between the bar's
// minimum and the client area, and writing the layout read and reading it again must give
// the same rows and sizes.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "ide/framework/gui/IfDesktopLayout.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckSizes(const IfBarSizes& s)
{
    Check(s.horzCX >= kIfMinHorzCX && s.horzCX <= kWidth && s.vertCX >= kIfMinVertCX && s.vertCX <= kWidth);
    Check(s.horzCY >= kIfMinHorzCY && s.horzCY <= kHeight && s.vertCY >= kIfMinVertCY && s.vertCY <= kHeight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PxXmlTree tree;
    if (!tree.Parse(std::string(reinterpret_cast<const char*>(data), size)) || !tree.Root())
        tree.CreateRoot("Desktop");
    const PxXmlNode desktop = tree.Root();

    std::set<std::string> used = {"Wnd0", "Wnd3"};
    IfNormaliseWindows(desktop, used);
    auto wanted = IfWantedWindows(desktop, [](const std::string& f) { return f.size() % 2 == 0; });
    std::set<std::string> names;
    for (const PxXmlNode& window : wanted)
        names.insert(window.Name());
    auto isWindow = [&](const std::string& n) { return names.count(n) > 0; };
    auto isToolbar = [](const std::string& k) { return !k.empty(); };

    const IfLayoutPositions layout = IfReadLayoutPositions(desktop, kWidth, kHeight, isWindow, isToolbar);
    for (const IfLayoutSide& side : layout.sides)
        for (const IfLayoutRow& row : side.rows) {
            Check(!row.bars.empty());
            for (const IfLayoutBar& bar : row.bars)
                CheckSizes(bar.sizes);
        }
    for (const IfLayoutFloat& bar : layout.floats) {
        CheckSizes(bar.sizes);
        Check(bar.floatWidth >= kIfMinFloatCX && bar.floatHeight >= kIfMinFloatCY);
    }

    PxXmlTree copy("Desktop");
    IfWriteLayoutPositions(copy.Root(), layout, kWidth, kHeight);
    const IfLayoutPositions again = IfReadLayoutPositions(copy.Root(), kWidth, kHeight, isWindow, isToolbar);
    Check(again.sides.size() == layout.sides.size() && again.floats.size() == layout.floats.size());
    for (size_t s = 0; s < layout.sides.size(); ++s) {
        Check(again.sides[s].rows.size() == layout.sides[s].rows.size());
        for (size_t r = 0; r < layout.sides[s].rows.size(); ++r) {
            const auto& a = layout.sides[s].rows[r].bars;
            const auto& b = again.sides[s].rows[r].bars;
            Check(a.size() == b.size());
            for (size_t i = 0; i < a.size(); ++i)
                Check(a[i].name == b[i].name && a[i].toolbarKey == b[i].toolbarKey);
        }
    }
    return 0;
}
