#pragma once
#include <cstdint>
#include <optional>

#include "ToolUtil/general/GeEvent.h"

// The debugger module's debug events: kernel notifications as the module's windows and handlers
// receive them, always on the GUI thread. Handlers are GeEvent<DgDebugEvent>::Handler objects.
struct DgDebugEvent {
    std::uint32_t code;
};

// The event of a kernel notification code: 0 to 17 keep their number, 19 becomes 18 and 20
// becomes 19; 18 and codes above 20 have none.
std::optional<std::uint32_t> DgDebugEventOfKernelCode(std::uint32_t kernelCode);

// How an event reaches the handlers.
enum class DgDelivery {
    kImmediate,  // at once on the GUI thread, queued from any other thread
    kQueued,     // always through the queue, also on the GUI thread
    kGuiOnly,    // at once on the GUI thread, dropped on any other thread
};
DgDelivery DgDeliveryOf(std::uint32_t event);

// From the session's start to its end kernel notifications become debug events; the queue is
// drained by an idle chore of the framework, which a queued event wakes.
void DgStartNotifyDispatch();
// Queued events are dropped and no further notification is mapped.
void DgStopNotifyDispatch();
// Appends an event to the queue (GUI thread); it is delivered at the next idle time.
void DgPostDebugEvent(std::uint32_t event);
// Delivers an event to every handler now, in registration order.
void DgFireDebugEvent(std::uint32_t event);
// Wakes the GUI thread from any thread, so that its idle chores run. It posts a plain event: a
// queued call of the module's own code could stay in the queue after the module was unloaded,
// and its destruction there would run code that is gone.
void DgWakeGuiThread();
