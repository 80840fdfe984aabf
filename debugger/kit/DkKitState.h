#pragma once
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

    // Guards the log subscribers. Held while a log text is handed round, so a subscriber
    // destroyed on another thread waits until no dispatch can still call it; recursive, so a
    // subscriber may subscribe, unsubscribe or log from its own call.
    std::recursive_mutex subscriberMutex;
    std::vector<DkLoggingSubscriber*> logSubscribers;

    // Guards the notification subscribers, never held while one is called: subscribers set
    // breakpoints and read the target from their calls, which take the kernel's locks, while the
    // kernel's thread notifies holding them. `calling` holds each subscriber being called now
    // with its thread, so that a subscriber leaving waits only for other threads' calls of it.
    std::mutex notifyMutex;
    std::condition_variable notifyCallEnded;
    std::vector<DkNotifySubscriber*> subscribers;
    std::vector<std::pair<std::thread::id, DkNotifySubscriber*>> calling;
    int dispatchDepth = 0;
    const DkMacroFunction* macroFunctions = nullptr;
    // Macro functions the kernel holds for this client; unregistered when the client goes.
    std::vector<std::string> registeredMacroFunctions;

    // Stop requests that timed out: the kernel may still call them back.
    std::list<std::unique_ptr<SyncronousStopper>> abandonedStoppers;

    std::vector<DkZoneInfo> zones;
    std::uint32_t defaultZone = 0;
};

DkKitState& DkState();
