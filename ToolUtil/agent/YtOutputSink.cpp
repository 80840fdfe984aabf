#include "ToolUtil/agent/YtOutputSink.h"

#include <cstdio>

namespace {

class StandardOutputSink final : public YtOutputSink {
public:
    void Write(std::string_view bytes) override {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // The build engine reads the records while the tool runs.
        std::fflush(stdout);
    }
};

}  // namespace

std::shared_ptr<YtOutputSink> YtStandardOutputSink() {
    // Never destroyed: the exit marker is written from an exit routine, after static
    // destructors may already have run.
    static auto* sink = new std::shared_ptr<YtOutputSink>(std::make_shared<StandardOutputSink>());
    return *sink;
}
