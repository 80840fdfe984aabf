#include "debugger/kit/DkNotify.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"

DkNotifySubscriber::DkNotifySubscriber() { Subscribe(); }

DkNotifySubscriber::~DkNotifySubscriber() { Unsubscribe(); }

void DkNotifySubscriber::Subscribe() {
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.notifyMutex);
    kit.subscribers.push_back(this);
}

void DkNotifySubscriber::Unsubscribe() {
    DkKitState& kit = DkState();
    std::unique_lock lock(kit.notifyMutex);
    auto it = std::find(kit.subscribers.begin(), kit.subscribers.end(), this);
    if (it == kit.subscribers.end()) return;
    // Only cleared: a dispatch in progress may be walking the list.
    *it = nullptr;
    if (kit.dispatchDepth == 0) kit.subscribers.erase(it);
    // Another thread may be inside this subscriber's call: it ends before this one goes. A call
    // on this thread (a subscriber leaving from its own call) is not waited for.
    const std::thread::id self = std::this_thread::get_id();
    kit.notifyCallEnded.wait(lock, [&] {
        return std::none_of(kit.calling.begin(), kit.calling.end(),
                            [&](const auto& call) { return call.second == this && call.first != self; });
    });
}

void DkDispatchNotification(std::uint32_t code) {
    if (code > kDkLastNotification) return;
    DkKitState& kit = DkState();
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard lock(kit.notifyMutex);
        ++kit.dispatchDepth;
    }
    // By index: subscribers created during the walk are appended and reached in this walk. The
    // list's lock is taken only to read an entry and to record the call.
    for (std::size_t i = 0;; ++i) {
        DkNotifySubscriber* subscriber = nullptr;
        {
            std::lock_guard lock(kit.notifyMutex);
            if (i >= kit.subscribers.size()) break;
            subscriber = kit.subscribers[i];
            if (!subscriber) continue;
            kit.calling.emplace_back(self, subscriber);
        }
        // The call's record goes however the call ends.
        struct CallRecord {
            DkKitState& kit;
            std::pair<std::thread::id, DkNotifySubscriber*> call;
            ~CallRecord() {
                {
                    std::lock_guard lock(kit.notifyMutex);
                    kit.calling.erase(std::find(kit.calling.begin(), kit.calling.end(), call));
                }
                kit.notifyCallEnded.notify_all();
            }
        } record{kit, {self, subscriber}};
        subscriber->OnNotify(code);
    }
    std::lock_guard lock(kit.notifyMutex);
    if (--kit.dispatchDepth == 0) std::erase(kit.subscribers, nullptr);
}

DkNotificationHold::DkNotificationHold() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->HoldNotifications(1);
}

DkNotificationHold::~DkNotificationHold() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->HoldNotifications(0);
}

void DkFlushNotifications() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->FlushNotifications(1);
}

void DkSetMacroFunctions(const DkMacroFunction* table) { DkState().macroFunctions = table; }

void DkRegisterMacroFunctions() {
    DkKitState& kit = DkState();
    if (!kit.kernelTable || !kit.macroFunctions) return;
    for (const DkMacroFunction* entry = kit.macroFunctions; entry->name; ++entry) {
        if (DkStatus(kit.kernelTable->RegisterMacroFunction(kit.clientHandle, entry->name, entry->parameters,
                                                             entry->count, entry)) == kDkOk)
            kit.registeredMacroFunctions.push_back(entry->name);
    }
}

void DkUnregisterMacroFunctions() {
    DkKitState& kit = DkState();
    // Exactly what was registered, even when the table was changed since: the kernel must not
    // keep a function of a library that is about to unload.
    if (kit.kernelTable)
        for (const std::string& name : kit.registeredMacroFunctions) kit.kernelTable->UnregisterMacroFunction(name.c_str());
    kit.registeredMacroFunctions.clear();
}
