#pragma once
#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "ide/framework/gui/IfGuiExport.h"

class IfDockingWnd;

// A view that handles commands (module views implement it to receive their commands).
class SHELLKITGUI_API IfCmdTarget {
public:
    virtual ~IfCmdTarget() = default;
    virtual bool OnCmdMsg(uint32_t id) = 0;
};

// The frame that holds a factory's view inside a docking window. Commands routed to it reach
// its view in the numbering of the module whose factory made the tab: a dynamic id of that
// module becomes its module-local id; other ids pass as they are.
class SHELLKITGUI_API IfDockableFrame : public QWidget {
public:
    IfDockableFrame(IfDockingWnd* dock, QWidget* view);
    ~IfDockableFrame() override;

    IfDockingWnd* GetDockingWnd() const;
    QWidget* View() const { return view_; }
    // The view with the translated id, the frame's own handling, then the application with
    // the id as it came; true when one of them handled it.
    bool OnCmdMsg(uint32_t id);

    static IfDockableFrame* GetGloballyActiveFrame();
    static void SetGloballyActiveFrame(IfDockableFrame* frame);

protected:
    virtual bool OwnCmdMsg(uint32_t id) { return false; }
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    QPointer<QWidget> dock_;
    QWidget* view_;
};
