#pragma once
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRecords.h"

class DkNotifySubscriber;
class DkLoggingSubscriber;
struct DkMacroFunction;

// The kit's state in this library: private to the kit's own sources.
struct DkKitState {
    DkKernel kernel;
    const DkKernelFunctions_1* kernelTable = nullptr;
    std::uint32_t clientHandle = 0;
    DkClientIdentity identity;
    std::map<std::string, std::unique_ptr<DkPlugin>> plugins;

    // Guards both subscriber lists. Held while a notification or a log text is handed round, so
    // a subscriber destroyed on another thread waits until no dispatch can still call it;
    // recursive, so a subscriber may subscribe, unsubscribe or dispatch from its own call.
    std::recursive_mutex subscriberMutex;
    std::vector<DkNotifySubscriber*> subscribers;
    int dispatchDepth = 0;
    std::vector<DkLoggingSubscriber*> logSubscribers;
    const DkMacroFunction* macroFunctions = nullptr;
    // Macro functions the kernel holds for this client; unregistered when the client goes.
    std::vector<std::string> registeredMacroFunctions;

    // Stop requests that timed out: the kernel may still call them back.
    std::list<std::unique_ptr<SyncronousStopper>> abandonedStoppers;

    std::vector<DkZoneInfo> zones;
    std::uint32_t defaultZone = 0;
};

DkKitState& DkState();
