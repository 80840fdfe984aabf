/*
 * Sends log texts out through the kernel, or through a replaceable sink while no kernel table is
 * bound, and passes texts arriving from the kernel to the registered subscribers.
 */
#include "debugger/kit/DkLog.h"

#include <algorithm>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"

namespace {
DkLogSink sink = nullptr;
}

void DkSetLogSink(DkLogSink given) { sink = given; }

void DkLog(std::uint32_t severity, const char* text) {
    // Null text goes out as an empty string on both paths; with neither kernel nor sink the text
    // is dropped.
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->Log(severity, text ? text : "");
    else if (sink) sink(severity, text ? text : "");
}

DkLoggingSubscriber::DkLoggingSubscriber() {
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.subscriberMutex);
    kit.logSubscribers.push_back(this);
}

DkLoggingSubscriber::~DkLoggingSubscriber() {
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.subscriberMutex);
    std::erase(kit.logSubscribers, this);
}

void DkDispatchLog(std::uint32_t severity, const char* text) {
    std::lock_guard lock(DkState().subscriberMutex);
    // A copy: a subscriber may come or go from its own call while the text is handed round.
    const std::vector<DkLoggingSubscriber*> subscribers = DkState().logSubscribers;
    for (DkLoggingSubscriber* subscriber : subscribers) {
        const auto& current = DkState().logSubscribers;
        // An earlier subscriber's OnLog may have destroyed this one, leaving a dangling pointer in
        // the copy, so only pointers still registered are called.
        if (std::find(current.begin(), current.end(), subscriber) == current.end()) continue;
        subscriber->OnLog(severity, std::string(text ? text : ""));
    }
}
