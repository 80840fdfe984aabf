#pragma once
#include <cstdint>

#include "debugger/kit/DkNotify.h"

class DpGUIWindow;

// Marks its window for a refresh when the current context changes (notification 4). The
// kernel notifies on its own thread: only the window's refresh flag is touched there, and the
// GUI thread is woken so that its idle time runs the refresh.
//
// A window that carries the mixin lists it after its DpGUIWindow base, so that the mixin leaves
// the subscriber list before the flag it sets is destroyed.
class DpProbixWindowMixin : public DkNotifySubscriber {
public:
    static constexpr std::uint32_t kContextChanged = 4;

    explicit DpProbixWindowMixin(DpGUIWindow& window);
    ~DpProbixWindowMixin() override;

    void OnNotify(std::uint32_t code) override;

private:
    DpGUIWindow& window_;
};
