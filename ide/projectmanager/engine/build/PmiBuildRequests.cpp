/*
 * Runs make, build-all, clean and compile requests, each on a thread of its own. The Start
 * functions pack a Request and return at once; Run then takes its configurations in order, locks
 * each and calls the matching Configuration function. That function releases the lock when it
 * ends, so whoever calls one directly must hold the configuration's lock first. After the last
 * configuration a single build event reports the outcome.
 */
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildTree.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

namespace {

enum class RequestKind { Make, BuildAll, Clean, Compile };

// The lists are copies owned by the request, but the configurations, provider and files are plain
// pointers and must stay valid until its thread has finished.
struct Request {
    RequestKind kind;
    std::vector<PmiConfiguration*> configurations;
    PmGeneralSettingsProvider* provider = nullptr;
    PmiFileList files;
};

// The request threads of the process; finished ones are joined when the next request starts,
// the rest when the process ends.
class RequestThreads {
public:
    // Destroying a std::thread that is still joinable would terminate the process.
    ~RequestThreads() { JoinAll(); }

    void Start(Request request)
    {
        std::lock_guard lock(mutex_);
        // Counted before the thread exists, so Running() is already true when Start returns and
        // the thread's own decrement cannot come first.
        ++running_;
        threads_.emplace_back([this, request = std::move(request)]() mutable {
            Run(std::move(request));
            --running_;
        });
    }

    // True until the last request started has ended (its thread may still be joinable).
    bool Running() const { return running_.load() > 0; }

    void JoinAll()
    {
        std::list<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            // The list is taken out under the mutex and joined after its release, so other threads
            // can start requests during the wait. Requests started after the swap are not waited
            // for.
            threads.swap(threads_);
        }
        for (std::thread& thread : threads) {
            // A thread cannot join itself, so when a request thread calls this its own entry is
            // detached instead.
            if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
                thread.join();
            else if (thread.joinable())
                thread.detach();
        }
    }

private:
    static void Run(Request request);

    std::mutex mutex_;
    std::list<std::thread> threads_;
    std::atomic<int> running_{0};
};

RequestThreads& Threads()
{
    static RequestThreads threads;
    return threads;
}

unsigned LockMessage(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Make:
        return kPmMakeLocked;
    case RequestKind::BuildAll:
        return kPmBuildAllLocked;
    case RequestKind::Clean:
        return kPmCleanLocked;
    case RequestKind::Compile:
        break;
    }
    return kPmCompileLocked;
}

void RequestThreads::Run(Request request)
{
    StartBuildLogSession();
    bool succeeded = true;
    for (PmiConfiguration* configuration : request.configurations) {
        // A configuration that cannot be locked is logged and counts as a failure, but the ones
        // after it still get their turn.
        if (!configuration->Lock()) {
            LogBuildError(M2U(PmFormat(LockMessage(request.kind), U2M(configuration->Name()))));
            succeeded = false;
            continue;
        }
        if (PmiBuildTree* tree = configuration->BuildTree())
            tree->BeginRequest();
        int result = 0;
        switch (request.kind) {
        case RequestKind::Make:
            result = ConfigurationMake(*configuration, request.provider);
            break;
        case RequestKind::BuildAll:
            result = ConfigurationBuildAll(*configuration, request.provider);
            break;
        case RequestKind::Clean:
            result = ConfigurationClean(*configuration);
            break;
        case RequestKind::Compile:
            result = ConfigurationCompile(*configuration, request.files);
            break;
        }
        if (result != 0)
            succeeded = false;
        // Result 2 ends the whole request, while other nonzero results only mark it failed. With
        // configurations A, B and C, a 1 from B still lets C run; a 2 from B skips C. The final
        // event carries 2 in both cases.
        if (result == 2)
            break;
    }
    RaiseBuildEvent(PmiBuildEvent{succeeded ? 0 : 2});
}

bool Start(RequestKind kind, const std::vector<PmiConfiguration*>& configurations,
           PmGeneralSettingsProvider* provider)
{
    // Nothing is started for an empty list, so no build event follows either.
    if (configurations.empty())
        return false;
    Threads().Start(Request{kind, configurations, provider, {}});
    return true;
}

// Unlocks the configuration at the end of an operation, whatever way it ends.
class Unlocker {
public:
    // Expects a configuration that is already locked; it takes no lock itself.
    explicit Unlocker(PmiConfiguration& configuration) : configuration_(configuration) {}
    ~Unlocker() { configuration_.Unlock(); }

private:
    PmiConfiguration& configuration_;
};

void LogHeader(PmiConfiguration& configuration)
{
    LogBuildAlways(M2U(PmFormat(kPmBuildHeader, U2M(configuration.ProjectName()), U2M(configuration.Name()))));
}

}  // namespace

bool StartMakeRequest(const std::vector<PmiConfiguration*>& configurations, PmGeneralSettingsProvider* provider)
{
    return Start(RequestKind::Make, configurations, provider);
}

bool StartBuildAllRequest(const std::vector<PmiConfiguration*>& configurations, PmGeneralSettingsProvider* provider)
{
    return Start(RequestKind::BuildAll, configurations, provider);
}

bool StartCleanRequest(const std::vector<PmiConfiguration*>& configurations)
{
    return Start(RequestKind::Clean, configurations, nullptr);
}

// Unlike the other requests this one does not look for an empty list, so a thread starts and true
// is returned even without files.
bool StartCompileRequest(const PmiFileList& files, PmiConfiguration* configuration)
{
    Threads().Start(Request{RequestKind::Compile, {configuration}, nullptr, files});
    return true;
}

void WaitForBuildRequests() { Threads().JoinAll(); }

bool BuildRequestsRunning() { return Threads().Running(); }

int ConfigurationBuildAll(PmiConfiguration& configuration, PmGeneralSettingsProvider* provider)
{
    // Declared before the block so that it is destroyed after it: the configuration stays locked
    // until the background block has ended.
    Unlocker unlock(configuration);
    BackgroundBlock block(configuration);
    LogHeader(configuration);
    PmiBuildTree& tree = *configuration.BuildTree();
    int result = tree.Clean();
    // A failed clean is returned as it is, and nothing is built on top of it.
    if (result == 0) {
        tree.MarkDirty();
        result = tree.Make(provider);
    }
    return result;
}

int ConfigurationMake(PmiConfiguration& configuration, PmGeneralSettingsProvider* provider)
{
    PmiDepGraph* graph = configuration.DepGraph();
    // Handled before an Unlocker exists in this function, because ConfigurationBuildAll releases
    // the lock itself; otherwise the configuration would be unlocked twice.
    if (graph && graph->RebuildAll()) {
        LogBuildAlways(M2U(PmString(kPmRebuildAllHeader)));
        int result = ConfigurationBuildAll(configuration, provider);
        graph->SetRebuildAll(false);
        return result;
    }
    Unlocker unlock(configuration);
    BackgroundBlock block(configuration);
    LogHeader(configuration);
    return configuration.BuildTree()->Make(provider);
}

int ConfigurationClean(PmiConfiguration& configuration)
{
    Unlocker unlock(configuration);
    BackgroundBlock block(configuration);
    LogBuildAlways(M2U(PmFormat(kPmCleanHeader, U2M(configuration.Name()))));
    PmiBuildTree& tree = *configuration.BuildTree();
    int result = tree.Clean();
    // The events stand outside the records' lock, one on each side, in the same order RecordChange
    // keeps. The null node marks a change that is not tied to a single file.
    RaiseNodeEvent(PmiNodeEvent{nullptr, &configuration, 0});
    {
        std::lock_guard<std::recursive_mutex> lock(configuration.RecordsLock());
        // The records are dropped even if the tree's clean failed; its result is still what the
        // caller gets.
        configuration.DepGraph()->Clear();
    }
    tree.MarkDirty();
    RaiseNodeEvent(PmiNodeEvent{nullptr, &configuration, 2});
    return result;
}

int ConfigurationCompile(PmiConfiguration& configuration, const PmiFileList& files)
{
    Unlocker unlock(configuration);
    BackgroundBlock block(configuration);
    return configuration.BuildTree()->CompileNodes(files);
}
