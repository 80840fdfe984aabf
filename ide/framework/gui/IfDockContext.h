#pragma once
#include <QPoint>
#include <QRect>

#include "ide/framework/gui/IfDockGeometry.h"
#include "ide/framework/gui/IfGuiExport.h"

class IfDockingWnd;

// The drag of a docking window, or of one of its tabs: a modal loop that follows the pointer
// with a feedback rectangle and ends where the left button is released — into another window
// as tab(s), docked as a window of its own beside the window under the pointer or on an empty
// side, or floated. Ctrl held forces floating, Shift flips the orientation of the dragged
// rectangle; Esc, the right button or a lost grab cancel the drag. While it runs the main
// window's message bar shows the drag hint.
class SHELLKITGUI_API IfDockContext {
public:
    // What a drop at the pointer would do, and the feedback rectangle (screen coordinates):
    // a 40 x 20 mark at the pointer for a drop into tabs, the dragged window's rectangle where
    // it would float (drawn half-tone), the place it would dock in (a thin frame).
    struct Feedback {
        IfDropKind kind = IfDropFloat;
        QRect rect;
        bool floating = true;
    };

    // Runs the drag that the press at `start` began (`tab` -1: the whole window); true when it
    // ended in a drop, false when it was cancelled.
    static bool RunDrag(IfDockingWnd& source, int tab, const QPoint& start);
    // The drag in progress, null when none runs.
    static const Feedback* Current();
    static Feedback Track(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl, bool shift);
    // Carries the drop out; answers the drop kind.
    static IfDropKind EndDrag(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl, bool shift = false);
};
