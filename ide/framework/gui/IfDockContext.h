#pragma once
#include <QPoint>

#include "ide/framework/gui/IfDockGeometry.h"
#include "ide/framework/gui/IfGuiExport.h"

class IfDockingWnd;

// Ends the drag of a docking window, or of one of its tabs, where the pointer was released:
// into another window as tab(s), docked as a window of its own beside the window under the
// pointer or on an empty side, or floated. Ctrl held forces floating.
class SHELLKITGUI_API IfDockContext {
public:
    // `tab` -1: the whole window. Answers the drop kind it carried out.
    static IfDropKind EndDrag(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl);
};
