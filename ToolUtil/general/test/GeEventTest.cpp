#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"

namespace {

struct Ping {
    int value;
};

struct Recorder : GeEvent<Ping>::Handler {
    Recorder(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    void HandleEvent(const Ping&) override {
        log += name;
        if (onEvent) onEvent();
    }
    std::string name;
    std::string& log;
    std::function<void()> onEvent;
};

// Handlers are called in arrival order; one that leaves during a notification is not called
// after that, one that arrives during it waits for the next one.
TEST(GeEvent, ArrivalOrderAndHandlersThatComeAndGoDuringANotification) {
    std::string log;
    auto a = std::make_unique<Recorder>("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    auto c = std::make_unique<Recorder>("c", log);
    std::unique_ptr<Recorder> late;
    a->onEvent = [&] {
        c.reset();
        if (!late) late = std::make_unique<Recorder>("d", log);
    };
    GeEvent<Ping>::Notify({1});
    EXPECT_EQ(log, "ab");
    log.clear();
    GeEvent<Ping>::Notify({2});
    EXPECT_EQ(log, "abd");
    b.reset();
    log.clear();
    GeEvent<Ping>::Notify({3});
    EXPECT_EQ(log, "ad");
}

// Many handlers leave in the order they came (the editor's marks of a large find in files) and
// the others stay in order.
TEST(GeEvent, ManyHandlersLeaveInArrivalOrder) {
    std::string log;
    std::vector<std::unique_ptr<Recorder>> many;
    for (int i = 0; i < 200000; ++i) many.push_back(std::make_unique<Recorder>("", log));
    Recorder first("x", log);
    for (auto& handler : many) handler.reset();
    Recorder second("y", log);
    GeEvent<Ping>::Notify({0});
    EXPECT_EQ(log, "xy");
}

}  // namespace
