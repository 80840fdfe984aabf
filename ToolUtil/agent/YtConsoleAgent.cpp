#include "ToolUtil/agent/YtConsoleAgent.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<YtConsoleAgent*> registeredAgent{nullptr};

// Process-wide state of the exit marker. Deliberately never destroyed: the marker is written
// from an exit routine, which may run after static destructors.
struct ExitMarker {
    std::mutex mutex;
    std::shared_ptr<YtOutputSink> sink;
    bool routineRegistered = false;
    bool written = false;
};

ExitMarker& TheExitMarker() {
    static auto* marker = new ExitMarker;
    return *marker;
}

// The end of the tool as the build engine sees it: without this marker the run counts as an
// uncontrolled termination. No line feed follows.
void WriteExitMarker() {
    ExitMarker& marker = TheExitMarker();
    std::shared_ptr<YtOutputSink> sink;
    {
        std::lock_guard lock(marker.mutex);
        if (marker.written || !marker.sink) return;
        marker.written = true;
        sink = marker.sink;
    }
    sink->Write(" $$TOOL_EXIT");
}

}  // namespace

YtConsoleAgent::YtConsoleAgent(std::shared_ptr<YtOutputSink> exitMarkerSink) {
    ExitMarker& marker = TheExitMarker();
    {
        std::lock_guard lock(marker.mutex);
        marker.sink = std::move(exitMarkerSink);
        if (!marker.routineRegistered) {
            marker.routineRegistered = true;
            std::atexit(WriteExitMarker);
        }
    }
    registeredAgent.store(this);
}

YtConsoleAgent::~YtConsoleAgent() {
    YtConsoleAgent* self = this;
    registeredAgent.compare_exchange_strong(self, nullptr);
}

YtConsoleAgent* YtGetConsoleAgent() { return registeredAgent.load(); }

YtConsoleAgent* console_agent() { return YtGetConsoleAgent(); }
