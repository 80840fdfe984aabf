#pragma once
#include <memory>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"

class IfToolBar;

// The debug tool bar: made from the module's tool-bar resource when the first application is
// loaded and shown then, hidden when the session ends.
class DgDebugToolbar : public GeEvent<DgDebugEvent>::Handler {
public:
    DgDebugToolbar();
    ~DgDebugToolbar() override;
    void HandleEvent(const DgDebugEvent& event) override;

private:
    std::unique_ptr<IfToolBar> toolbar_;
};
