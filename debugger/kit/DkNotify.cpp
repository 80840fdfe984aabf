#include "debugger/kit/DkNotify.h"

#include <algorithm>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"

DkNotifySubscriber::DkNotifySubscriber() { Subscribe(); }

DkNotifySubscriber::~DkNotifySubscriber() { Unsubscribe(); }

void DkNotifySubscriber::Subscribe() {
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.subscriberMutex);
    kit.subscribers.push_back(this);
}

void DkNotifySubscriber::Unsubscribe() {
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.subscriberMutex);
    auto it = std::find(kit.subscribers.begin(), kit.subscribers.end(), this);
    if (it == kit.subscribers.end()) return;
    // Only cleared: a dispatch in progress may be walking the list.
    *it = nullptr;
    if (kit.dispatchDepth == 0) kit.subscribers.erase(it);
}

void DkDispatchNotification(std::uint32_t code) {
    if (code > kDkLastNotification) return;
    DkKitState& kit = DkState();
    std::lock_guard lock(kit.subscriberMutex);
    ++kit.dispatchDepth;
    // By index: subscribers created during the walk are appended and reached in this walk.
    for (std::size_t i = 0; i < kit.subscribers.size(); ++i)
        if (DkNotifySubscriber* subscriber = kit.subscribers[i]) subscriber->OnNotify(code);
    if (--kit.dispatchDepth == 0)
        std::erase(kit.subscribers, nullptr);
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
