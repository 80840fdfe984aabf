/*
 * Holds a view inside a docking window and passes commands to it. The view fills the frame and is
 * its focus proxy, and OnCmdMsg offers a command to the view, then to the frame, then to the
 * application. The globally active frame is one shared pointer, set by focusInEvent or
 * SetGloballyActiveFrame.
 */
#include "ide/framework/gui/IfDockableFrame.h"

#include <QResizeEvent>

#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

IfDockableFrame*& ActiveFrame()
{
    static IfDockableFrame* frame = nullptr;
    return frame;
}

}  // namespace

IfDockableFrame::IfDockableFrame(IfDockingWnd* dock, QWidget* view) : QWidget(dock), dock_(dock), view_(view)
{
    setObjectName("DockableFrame");
    view_->setParent(this);
    setFocusProxy(view_);
}

// Clears the shared pointer so that it does not dangle.
IfDockableFrame::~IfDockableFrame()
{
    if (ActiveFrame() == this)
        ActiveFrame() = nullptr;
}

IfDockingWnd* IfDockableFrame::GetDockingWnd() const { return dynamic_cast<IfDockingWnd*>(dock_.data()); }

IfDockableFrame* IfDockableFrame::GetGloballyActiveFrame() { return ActiveFrame(); }
void IfDockableFrame::SetGloballyActiveFrame(IfDockableFrame* frame) { ActiveFrame() = frame; }

bool IfDockableFrame::OnCmdMsg(uint32_t id)
{
    uint32_t local = id;
    if (IfDockingWnd* dock = GetDockingWnd()) {
        std::string name = dock->SelectedFactory();
        IfPersistentWndFactory* factory = IfPersistentWndFactory::Find(name);
        // The nonzero test keeps ids without a module from matching.
        if (factory && IfDynamicCmdModule(id) && factory->GetResourceModule() == IfDynamicCmdModule(id))
            local = IfDynamicCmd2ModuleLocal(id);
    }
    if (auto* target = dynamic_cast<IfCmdTarget*>(view_); target && target->OnCmdMsg(local))
        return true;
    if (OwnCmdMsg(local))
        return true;
    // The application gets the untranslated id, because the local one has meaning only inside its
    // module.
    IfApplication* app = IfApplication::Instance();
    return app && app->OnCmdMsg(id);
}

void IfDockableFrame::resizeEvent(QResizeEvent* event) { view_->setGeometry(QRect(QPoint(0, 0), event->size())); }

void IfDockableFrame::focusInEvent(QFocusEvent* event)
{
    ActiveFrame() = this;
    QWidget::focusInEvent(event);
}
