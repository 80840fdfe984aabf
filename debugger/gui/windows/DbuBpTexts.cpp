#include "debugger/gui/windows/DbuBpTexts.h"

#include "common/resources/ResStringTable.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {25096, "The value was not accepted."}, {25634, DbuBpText::kEditBreakpoint},
    {25635, DbuBpText::kNewBreakpoint},     {25636, DbuBpText::kEnable},
    {25637, DbuBpText::kDisable},           {25638, DbuBpText::kBreakpoints},
    {37406, DbuBpText::kOpenWindowStatus},
};

}  // namespace

const ResInstance* DbuWindowsResources() {
    static const ResStringTable table(kTexts);
    return &table;
}
