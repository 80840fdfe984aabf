#pragma once
#include <vector>

#include <QRect>

#include "ide/framework/gui/IfDockGeometry.h"
#include "ide/framework/gui/IfGuiExport.h"

// Whether a window would be entirely visible on the monitors: each corner of the rectangle on
// some monitor's area (not necessarily the same; a point on an area's right or bottom edge is
// outside). When it is not, the offsets that centre it on the primary monitor's work area.
class SHELLKITGUI_API IfMultiDisplay {
public:
    enum AreaInclude { FullArea = 0, WorkArea = 1 };
    static bool IsEntirelyVisible(const QRect& rect, AreaInclude area, long* dx, long* dy);
    // The test itself, on given monitor areas (the first is the primary monitor's work area).
    static bool IsEntirelyVisible(const IfRect& rect, const std::vector<IfRect>& areas, const IfRect& primaryWork, long* dx, long* dy);
};
