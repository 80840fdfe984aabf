/*
 * Runs and steps the debugged target on a kernel thread at the request of host threads. A request
 * claims the target under the execution lock and posts a message; its handler drives the driver,
 * directly or through a step algorithm, until a decision ends it. After each run the owners of the
 * breakpoints hit and the clients that asked for a stop say what comes next, and their answers are
 * merged into one code. All of this shares one Execution object. DxStartKernelThread starts the
 * thread that takes the messages, and DxStopKernelThread ends it and drops the state.
 */
#include "debugger/kernel/core/DxExecution.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "debugger/kernel/core/DxStepAlgorithm.h"
#include "debugger/kernel/core/KrMessages.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuSourceLocation.h"

namespace {

// The batch debugger's host name: its kernel thread keeps normal priority.
constexpr const char* kBatchHostName = "NORVIK PROBIX Command Line Utility";
// Bounds the array of identities that DxStartKernelThread fills on its stack.
constexpr std::uint32_t kMaxClientIdentities = 16;
// The hit buffer starts at 256 handles and grows to what a stop reports, up to this bound; a
// driver that reports more is asked for the first ones only.
constexpr std::size_t kInitialHits = 256;
constexpr std::size_t kMaxHits = 65536;
// As a signed 16-bit value this is -4 (65532 - 65536), the status that the signed checks below
// compare with.
constexpr std::uint16_t kTargetFailure = 0xfffc;

// Null while no driver is loaded, so callers test the result before each use.
const DbDriverFunctions_1* Driver() {
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}
const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}

// An unknown id gives null. An executor stored with a null client is not called later; its answer
// is taken as kDxFinished.
const DkClientFunctions_1* LookupClient(std::uint32_t id) {
    const auto& clients = KrState().clients;
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : it->second;
}

// Who asked for an execution, a stop or a breakpoint: the client and its opaque executor.
struct DxExecutor {
    std::uint32_t clientId = 0;
    const DkClientFunctions_1* client = nullptr;
    void* cookie = nullptr;
};

struct Execution {
    // The execution lock: held by the kernel thread while it handles a message, except around
    // the driver's blocking calls and a breakpoint owner's action; host threads take it only to
    // test and post, to stop and to reset.
    std::recursive_mutex lock;
    // Atomic because DxIsExecuting and DxStopKernelThread read it without the lock. False from the
    // moment a request is posted until its handler has ended.
    std::atomic<bool> stopped{true};
    // The executor to ask when the step in progress is done; a null cookie means there is none.
    DxExecutor current;
    std::vector<DxExecutor> stopRequests;
    // Keyed by the driver's breakpoint handle. Temporary breakpoints are not entered here.
    std::map<std::uint32_t, DxExecutor> owners;
    // The client whose breakpoint action is running at the moment, outside the lock; a stop
    // request uses it to tell that client.
    const DkClientFunctions_1* consulted = nullptr;
    // Reused by every stop and never shrunk, so only the first `count` entries belong to the
    // current stop and the rest may be left from earlier ones.
    std::vector<std::uint32_t> hits = std::vector<std::uint32_t>(kInitialHits);
    bool keepNormalPriority = false;
};

Execution& X() {
    static Execution execution;
    return execution;
}

using Lock = std::unique_lock<std::recursive_mutex>;

// Leaves the execution lock for a call that may block or call back, and takes it again.
class Unlocked {
public:
    // Gives up one level of the recursive lock, so the thread must hold it exactly once here; a
    // second level would keep other threads out during the call.
    Unlocked() { X().lock.unlock(); }
    ~Unlocked() { X().lock.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;
};

// Turns the unsigned status into the signed form of the checks: 0xffff becomes -1 and 0xfffc
// becomes -4.
std::int16_t Signed(std::uint32_t status) { return static_cast<std::int16_t>(DkStatus(status)); }

// A refused breakpoint call: target failures and unexpected statuses are broadcast; a plain
// failure and a running target are not.
void ReportBreakFailure(std::int16_t status) {
    if (status == -4) KrBroadcast(kDkNotifyDriverFailure4);
    else if (status != -1 && status != 10) KrBroadcast(kDkNotifyDriverFailure);
}

// The answers given after one run or step: go on, stop, or one step kind with its executor.
class DxStopDecision {
public:
    void Add(std::uint32_t code, const DxExecutor& executor) {
        // Counted for every answer, known or not. An unknown code raises only this total, so
        // Resolve can neither go on nor step and ends in a stop.
        ++total_;
        if (code == kDxRun) {
            ++goOn_;
        } else if (code == kDxFinished || code == kDxStopped) {
            ++stop_;
        } else if (code >= kDxStepInto && code <= kDxInstructionStepOver) {
            ++step_;
            kind_ = code;
            executor_ = executor;
        }
    }
    // One stop outweighs everything. Run, run and step-over give the step-over, since 2 + 1 is the
    // total of 3; two steps contradict each other and give a stop. With no answers at all, 0
    // equals 0 and the target goes on. `executor` is written only when a step is returned.
    std::uint32_t Resolve(DxExecutor* executor) const {
        if (stop_ > 0) return kDxStopped;
        if (goOn_ == total_) return kDxRun;
        if (step_ == 1 && goOn_ + 1 == total_) {
            if (executor) *executor = executor_;
            return kind_;
        }
        return kDxStopped;
    }

private:
    std::uint32_t total_ = 0, goOn_ = 0, stop_ = 0, step_ = 0;
    std::uint32_t kind_ = 0;
    DxExecutor executor_;
};

std::uint32_t OwnersAnswer(std::size_t count, DxExecutor& handed) {
    Execution& x = X();
    DxStopDecision decision;
    for (std::size_t i = 0; i < count; ++i) {
        auto it = x.owners.find(x.hits[i]);
        if (it == x.owners.end()) {
            // A hit without an owner, such as a temporary breakpoint, votes to go on and leaves
            // the decision to the others.
            decision.Add(kDxRun, DxExecutor{});
            continue;
        }
        // Copied, because the lock is left below and another thread may then erase the entry.
        const DxExecutor owner = it->second;
        std::uint32_t answer = kDxFinished;
        // Set before the lock is left, so a stop request that comes in during the action finds the
        // client to notify.
        x.consulted = owner.client;
        if (owner.client) {
            Unlocked unlocked;
            answer = owner.client->ExecutorExecute(owner.cookie);
        }
        x.consulted = nullptr;
        decision.Add(answer, owner);
    }
    return decision.Resolve(&handed);
}

std::uint32_t StopRequestsAnswer(DxExecutor& handed) {
    Execution& x = X();
    // Without requests the answer is neutral: it lets an owner's run or step stand in the combined
    // decision.
    if (x.stopRequests.empty()) return kDxRun;
    DxStopDecision decision;
    // By index: a requester's answer may add a request of its own.
    for (std::size_t i = 0; i < x.stopRequests.size(); ++i) {
        // Copied, since a request added during the call may move the vector's elements. The lock
        // stays held here, and being recursive it lets the requester call DxRequestStop on this
        // thread.
        const DxExecutor request = x.stopRequests[i];
        decision.Add(request.client ? request.client->ExecutorOnStopped(request.cookie) : kDxFinished, request);
    }
    // Once the list is empty, the next DxRequestStop counts as the first again and calls the
    // driver's Stop.
    x.stopRequests.clear();
    return decision.Resolve(&handed);
}

// One driver run (or step), then the decision of the breakpoint owners and stop requesters.
// `temporaries` and `reached` find the first of the step's own breakpoints among the hits.
std::uint32_t DriverRun(bool step, const std::vector<std::uint32_t>* temporaries = nullptr,
                        std::size_t* reached = nullptr, bool* hitTemporary = nullptr) {
    Execution& x = X();
    const DbDriverFunctions_1* driver = Driver();
    std::uint32_t reported = 0;
    // Stays -1 without a driver, which leads to the same logged failure as a refused run. Past the
    // status checks `driver` is therefore not null.
    std::int16_t status = -1;
    if (driver) {
        // The lock is free only while the target runs, which is when DxRequestStop and
        // DxResetTarget need it; the end of this block takes it back before any shared state is
        // read.
        Unlocked unlocked;
        status = Signed(step ? driver->Step(&reported) : driver->Go(&reported));
    }
    // The failing branches leave this value, so a driver error ends the request as a stop.
    std::uint32_t result = kDxStopped;
    DxExecutor handed;
    if (status == -4) {
        KrBroadcast(kDkNotifyDriverFailure4);
    } else if (status == -1) {
        KrLog(3, KrMessage(kKrRunFailed));
    } else if (status == 10) {
        KrLog(3, KrMessage(kKrTargetBusy));
    } else if (status != 0 && status != 2) {
        KrBroadcast(kDkNotifyDriverFailure);
    } else {
        // Takes at most two answers, the owners' and the requesters'. An owner's step with no stop
        // requests is one step and one run out of two, so the step is carried out.
        DxStopDecision decision;
        bool failed = false;
        if (reported > 0) {
            // A report of 70000 hits is cut to 65536; the buffer grows before the driver writes
            // that many handles into it.
            const std::size_t count = std::min<std::size_t>(reported, kMaxHits);
            if (x.hits.size() < count) x.hits.resize(count);
            const std::uint16_t hits = DkStatus(driver->GetSystemBreaks(static_cast<std::uint32_t>(count), x.hits.data()));
            if (hits != 0) {
                KrBroadcast(hits == kTargetFailure ? kDkNotifyDriverFailure4 : kDkNotifyDriverFailure);
                failed = true;
            } else {
                if (temporaries && hitTemporary) {
                    // Searches in the order of the temporaries and not of the hits, so when
                    // several were hit the lowest index wins. The caller must pass `hitTemporary`
                    // as false, or nothing is searched.
                    for (std::size_t t = 0; t < temporaries->size() && !*hitTemporary; ++t) {
                        if (std::find(x.hits.begin(), x.hits.begin() + count, (*temporaries)[t]) !=
                            x.hits.begin() + count) {
                            *hitTemporary = true;
                            *reached = t;
                        }
                    }
                }
                DxExecutor owner;
                const std::uint32_t answer = OwnersAnswer(count, owner);
                decision.Add(answer, owner);
            }
        }
        if (!failed) {
            DxExecutor requester;
            const std::uint32_t answer = StopRequestsAnswer(requester);
            decision.Add(answer, requester);
            // Status 2 stops whatever the answers were, but owners and requesters have been asked
            // all the same and the request list is empty again.
            result = status == 2 ? kDxStopped : decision.Resolve(&handed);
        }
    }
    if (step) {
        if (result == kDxFinished || result == kDxStopped) {
            x.current = DxExecutor{};
            return result;
        }
        return kDxRun;  // an owner's step answer does not extend a single step
    }
    // Only a step code lies above kDxStopped. Its executor becomes the current one, so
    // AskCurrentExecutor turns to it when that step is done.
    if (result <= kDxStopped) x.current = DxExecutor{};
    else x.current = handed;
    return result;
}

// The breakpoints of one run-to-locations action, removed when it ends.
class DxTemporaryBreaks {
public:
    DxTemporaryBreaks() {
        handles_.reserve(16);
        locations_.reserve(16);
    }
    // Covers every way out of a run, including the early returns of RunAlgorithm.
    ~DxTemporaryBreaks() { RemoveAll(); }
    DxTemporaryBreaks(const DxTemporaryBreaks&) = delete;
    DxTemporaryBreaks& operator=(const DxTemporaryBreaks&) = delete;

    // All or none: at the first refusal the ones already set go again.
    void SetAll(const std::vector<DcLocation>& locations) {
        locations_ = locations;
        // Static, so the pointer put into each record stays valid after this call.
        static const std::string text = KrMessage(kKrTemporaryBreak);
        for (const DcLocation& l : locations_) {
            DkBreakRecord breakpoint;
            breakpoint.location = DkLocationRecord{l.zone, 0, l.address};
            breakpoint.kind = kDkBreakCode;
            breakpoint.text = text.c_str();
            breakpoint.flag = 1;
            std::uint32_t handle = 0;
            const std::int16_t status = Driver() ? Signed(Driver()->SetBreak(&breakpoint, &handle)) : -1;
            if (status == 0) {
                // Handles are stored in the order of the locations, so an index into Handles() is
                // also the index of the location reached.
                handles_.push_back(handle);
                continue;
            }
            ReportBreakFailure(status);
            // Tells RunAlgorithm to fall back to single steps, which need no breakpoints.
            usable_ = false;
            RemoveAll();
            return;
        }
    }
    void RemoveAll() {
        for (std::uint32_t handle : handles_) {
            const std::int16_t status = Driver() ? Signed(Driver()->ClearBreak(handle)) : -1;
            KrMapDriverStatus(static_cast<std::uint16_t>(status));
            // After one of these two statuses the remaining handles are not tried.
            if (status == -2 || status == -4) break;
        }
        // Emptied after an early break as well, so the destructor's call has nothing left to do
        // when SetAll has already cleaned up.
        handles_.clear();
    }
    bool Usable() const { return usable_; }
    const std::vector<std::uint32_t>& Handles() const { return handles_; }

private:
    std::vector<std::uint32_t> handles_;
    std::vector<DcLocation> locations_;
    bool usable_ = true;
};

std::uint32_t RunToTemporaryBreaks(const DxTemporaryBreaks& breaks, std::size_t& reached) {
    for (;;) {
        // Fresh for each run, because DriverRun searches only while it is false.
        bool hit = false;
        const std::uint32_t result = DriverRun(false, &breaks.Handles(), &reached, &hit);
        // Another breakpoint whose owner says run or step does not end the action; the loop runs
        // on until one of the temporaries is hit or something stops it.
        if (result == kDxFinished || result == kDxStopped) return result;
        if (hit) return kDxRun;
    }
}

// Without breakpoints: single steps until the program counter is at one of the locations.
std::uint32_t StepToLocations(const std::vector<DcLocation>& locations, std::size_t& reached) {
    for (;;) {
        const std::uint32_t result = DriverRun(true);
        if (result == kDxFinished || result == kDxStopped) return result;
        DkLocationRecord pc;
        // Without a program counter nothing can be compared, and stepping on might never end, so
        // this counts as a stop.
        if (!Driver() || DkStatus(Driver()->GetPc(&pc)) != 0) return kDxStopped;
        const DcLocation at(pc.zone, pc.address);
        for (std::size_t i = 0; i < locations.size(); ++i) {
            if (locations[i] == at) {
                reached = i;
                return kDxRun;
            }
        }
    }
}

std::uint32_t AskCurrentExecutor() {
    Execution& x = X();
    // A plain user step has no executor and ends here as finished, so no stop by decision is
    // reported.
    if (!x.current.cookie) return kDxFinished;
    const std::uint32_t answer =
        x.current.client ? x.current.client->ExecutorCheck(x.current.cookie) : std::uint32_t{kDxFinished};
    // A run or an ending drops the executor; a step code keeps it, so that it is asked again after
    // that step.
    if (answer <= kDxStopped) x.current = DxExecutor{};
    return answer;
}

// Asks the algorithm for one action at a time and reports each outcome back before the next
// question. BeforeRun comes before every move and before GetLocations; OnLocationReached or OnStep
// follows only if the move was not stopped. The return value is a code that HandleRequest can
// carry on with.
std::uint32_t RunAlgorithm(DxStepAlgorithm& algorithm) {
    for (;;) {
        const int action = algorithm.Next();
        if (action == kDxDone) return AskCurrentExecutor();
        if (action == kDxRunToLocations) {
            algorithm.BeforeRun();
            std::vector<DcLocation> locations;
            algorithm.GetLocations(locations);
            // Lives for one round only, so its breakpoints are gone before the algorithm chooses
            // its next action.
            DxTemporaryBreaks breaks;
            breaks.SetAll(locations);
            std::size_t reached = 0;
            std::uint32_t result;
            if (breaks.Usable()) {
                result = RunToTemporaryBreaks(breaks, reached);
            } else {
                KrLog(1, KrMessage(kKrSteppingToLocations));
                result = StepToLocations(locations, reached);
            }
            if (result == kDxFinished || result == kDxStopped) return result;
            // The index counts in the order that GetLocations gave, on both the breakpoint path
            // and the stepping path.
            algorithm.OnLocationReached(reached);
            continue;  // the breakpoints go with `breaks`
        }
        if (action == kDxOneInstruction) {
            algorithm.BeforeRun();
            const std::uint32_t result = DriverRun(true);
            if (result == kDxFinished || result == kDxStopped) return result;
            algorithm.OnStep();
            continue;
        }
        // An action outside the three known ones stops the request, so the loop cannot spin on it.
        return kDxStopped;
    }
}

void Started() {
    // Post has already cleared the flag when it claimed the target, so this only confirms it
    // before clients are told.
    X().stopped = false;
    KrBroadcast(kDkNotifyStarted);
}

void Ended(bool stoppedByDecision) {
    // Set before the broadcasts, so a client that answers them with a new request is not refused
    // by Post.
    X().stopped = true;
    if (stoppedByDecision) KrBroadcast(kDkNotifyRequestStopped);
    KrBroadcast(kDkNotifyStopped);
}

// The handler of a run or step request and of the steps its executors ask for.
void HandleRequest(std::uint32_t code, bool flag) {
    // Held once for the whole request; Unlocked opens it around the driver's run and the owners'
    // actions.
    Lock lock(X().lock);
    Started();
    // Each result is the next code. For example, a run hits a breakpoint whose owner answers
    // step-over, the step is made, the owner's ExecutorCheck answers run, and the target goes on,
    // all within one started and stopped pair.
    for (;;) {
        if (code == kDxFinished || code == kDxStopped) break;
        if (code == kDxRun) {
            // Done before each full run, since what was analysed for the old position does not
            // hold after it.
            DxInvalidateGlobalAnalysis();
            code = DriverRun(false);
        } else if (code >= kDxStepInto && code <= kDxInstructionStepOver) {
            // Made anew for each step from the context of that moment, because an earlier round
            // may have moved the target.
            std::unique_ptr<DxStepAlgorithm> algorithm = DxMakeStepAlgorithm(code, DxGlobalContext(), flag);
            code = RunAlgorithm(*algorithm);
        } else {
            // An unknown code ends the request as finished, without the notification of a
            // requested stop.
            code = kDxFinished;
            break;
        }
    }
    Ended(code == kDxStopped);
}

// The handler of the run-to requests: they never report a stop decision.
void HandleRunTo(const std::shared_ptr<DxStepAlgorithm>& algorithm) {
    Lock lock(X().lock);
    Started();
    // The returned code is dropped, so a run or step answered at the end is not carried out.
    RunAlgorithm(*algorithm);
    Ended(false);
}

// Under the lock: refuses while a request is in progress, else claims the target and posts.
std::uint16_t Post(KrKernelThread::Message message, std::uint32_t clientId = 0, void* cookie = nullptr) {
    Execution& x = X();
    Lock lock(x.lock);
    if (!x.stopped) return kDkFailed;
    // Claimed here and not in the handler; otherwise a second request could slip in between the
    // posting and the start of the first.
    x.stopped = false;
    // Requests without a cookie leave `current` alone.
    if (cookie) x.current = DxExecutor{clientId, LookupClient(clientId), cookie};
    if (!KrState().thread.Post(std::move(message))) {
        // Gives the claim back, or every later request would be refused.
        x.stopped = true;
        return kDkFailed;
    }
    return kDkOk;
}

std::uint16_t PostRequest(std::uint32_t code, bool flag, std::uint32_t clientId, void* cookie) {
    // Code and flag travel by value in the message; client and cookie are stored in `current`
    // while the lock is held.
    return Post([code, flag] { HandleRequest(code, flag); }, clientId, cookie);
}

// Must run on the kernel thread itself, because it takes the caller's thread id. Linux applies the
// nice value per thread, and one more means a lower priority: 0 becomes 1.
void LowerPriority() {
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 1);
}

}  // namespace

std::uint16_t DxGo() { return PostRequest(kDxRun, false, 0, nullptr); }
std::uint16_t DxStepInto(bool flag, std::uint32_t id, void* cookie) { return PostRequest(kDxStepInto, flag, id, cookie); }
std::uint16_t DxStepOver(bool flag, std::uint32_t id, void* cookie) { return PostRequest(kDxStepOver, flag, id, cookie); }
std::uint16_t DxNextStatement(bool flag, std::uint32_t id, void* cookie) {
    return PostRequest(kDxNextStatement, flag, id, cookie);
}
std::uint16_t DxStepOut(bool flag, std::uint32_t id, void* cookie) { return PostRequest(kDxStepOut, flag, id, cookie); }
std::uint16_t DxInstructionStepInto(std::uint32_t id, void* cookie) {
    return PostRequest(kDxInstructionStepInto, false, id, cookie);
}
std::uint16_t DxInstructionStepOver(std::uint32_t id, void* cookie) {
    return PostRequest(kDxInstructionStepOver, false, id, cookie);
}

std::uint16_t DxGoToLocations(const std::vector<DkLocationRecord>& records) {
    std::vector<DcLocation> locations;
    locations.reserve(records.size());
    for (const DkLocationRecord& r : records) locations.emplace_back(r.zone, r.address);
    // Built on the calling thread from the context of this moment. The shared pointer keeps the
    // algorithm alive inside the message and lets the lambda be copied.
    auto algorithm = std::shared_ptr<DxStepAlgorithm>(DxMakeGoToLocationAlgorithm(std::move(locations), DxGlobalContext()));
    return Post([algorithm] { HandleRunTo(algorithm); });
}

std::uint16_t DxGoToSource(const std::string& file, std::uint32_t line, std::uint32_t column) {
    std::unique_ptr<DuSourceLocation> position;
    // A position that cannot be resolved fails here, before the target is claimed.
    if (!DxResolveSourcePosition(file, line, column, position)) return kDkFailed;
    auto algorithm = std::shared_ptr<DxStepAlgorithm>(DxMakeGoToSourceAlgorithm(*position, DxGlobalContext()));
    return Post([algorithm] { HandleRunTo(algorithm); });
}

std::uint16_t DxRequestStop(std::uint32_t clientId, void* cookie) {
    Execution& x = X();
    std::uint32_t status = 0;
    {
        Lock lock(x.lock);
        // With no request in progress there is nothing to stop, and a stored entry would wrongly
        // end the next run.
        if (x.stopped) return kDkFailed;
        const bool first = x.stopRequests.empty();
        // Without a cookie the client is null, and such an entry later counts as kDxFinished: a
        // stop that nobody is asked about.
        x.stopRequests.push_back(DxExecutor{clientId, cookie ? LookupClient(clientId) : nullptr, cookie});
        // Only the first request calls the driver; later ones join the list and are asked together
        // after the run returns.
        if (first) {
            status = Driver() ? Driver()->Stop() : kDkFailed;
            // The request may arrive while a breakpoint owner's action is running outside the
            // lock; then that client is told.
            if (x.consulted) x.consulted->Notify(kDkNotifyUnused18);
        }
    }
    return KrMapDriverStatus(status);
}

std::uint16_t DxResetTarget(std::uint32_t clientId, void* cookie) {
    Execution& x = X();
    std::uint32_t status = kDkFailed;
    {
        Lock lock(x.lock);
        // A reset during a run also leaves a stop request, so the run's end is put to this client;
        // the driver's Stop is not called.
        if (!x.stopped)
            x.stopRequests.push_back(DxExecutor{clientId, cookie ? LookupClient(clientId) : nullptr, cookie});
        if (Driver()) status = Driver()->Reset();
        if (!x.stopped && x.consulted) x.consulted->Notify(kDkNotifyUnused18);
    }
    return KrMapDriverStatus(status);
}

bool DxIsExecuting() { return !X().stopped; }
bool DxIsKernelThread() { return KrState().thread.IsThisThread(); }

std::uint16_t DxStartKernelThread() {
    Execution& x = X();
    DkClientIdentity identities[kMaxClientIdentities];
    std::uint32_t n = 0;
    for (const auto& [id, client] : KrState().clients) {
        // Clients past the sixteenth are not looked at.
        if (n == kMaxClientIdentities) break;
        identities[n++] = client->GetIdentity();
    }
    // Settled before the thread starts, because its first callback reads the flag.
    x.keepNormalPriority = false;
    for (std::uint32_t i = 0; i < n; ++i)
        if (identities[i].name && std::strcmp(identities[i].name, kBatchHostName) == 0) x.keepNormalPriority = true;
    x.stopped = true;
    return KrState().thread.Start(
        [] {
            std::uint8_t ignored = 0;
            if (Driver()) Driver()->Command("norvik_start_exec_thread", 0, &ignored);
            // Runs in the start callback, on the thread whose priority is to change.
            if (!X().keepNormalPriority) LowerPriority();
        },
        [] {
            std::uint8_t ignored = 0;
            if (Driver()) Driver()->Command("norvik_stop_exec_thread", 0, &ignored);
        });
}

void DxStopKernelThread() {
    Execution& x = X();
    // A run still inside the driver would keep the thread from ever taking the end.
    if (!x.stopped) DxRequestStop(0, nullptr);
    // Called without the lock: a request that is winding down has to take it again after the
    // driver's call, and holding it here would block that.
    KrState().thread.Stop();
    Lock lock(x.lock);
    x.stopped = true;
    x.stopRequests.clear();
    x.current = DxExecutor{};
    x.owners.clear();
    x.consulted = nullptr;
}

std::uint16_t DxSetBreakpoint(const DkBreakRecord* breakpoint, std::uint32_t clientId, void* cookie,
                              std::uint32_t* handle) {
    if (!Driver() || !breakpoint || !handle) return kDkFailed;
    const DkClientFunctions_1* client = LookupClient(clientId);
    std::uint32_t given = 0;
    // The driver is called without the execution lock; a running target shows as status 10 and
    // becomes kDkTargetRunning.
    const std::int16_t status = Signed(Driver()->SetBreak(breakpoint, &given));
    if (status == 0) {
        Lock lock(X().lock);
        // An id without a client is stored with a null pointer, and a hit on that breakpoint then
        // stops the target.
        X().owners[given] = DxExecutor{clientId, client, cookie};
        *handle = given;
        return kDkOk;
    }
    if (status == 10) return kDkTargetRunning;
    ReportBreakFailure(status);
    return kDkFailed;
}

std::uint16_t DxRemoveBreakpoint(std::uint32_t handle) {
    {
        Lock lock(X().lock);
        // Only handles given out by DxSetBreakpoint are known here, so a temporary breakpoint
        // cannot be removed through this call.
        if (X().owners.find(handle) == X().owners.end()) return kDkFailed;
    }
    if (!Driver()) return kDkFailed;
    const std::int16_t status = Signed(Driver()->ClearBreak(handle));
    if (status == 0) {
        Lock lock(X().lock);
        // The owner goes only after the driver has cleared the breakpoint; if it refuses, later
        // hits still reach the owner.
        X().owners.erase(handle);
        return kDkOk;
    }
    if (status == 10) return kDkTargetRunning;
    ReportBreakFailure(status);
    return kDkFailed;
}

void DxForgetClient(std::uint32_t clientId) {
    Execution& x = X();
    // Under the lock, so no entry changes while the kernel thread is reading the lists.
    Lock lock(x.lock);
    // Only the ownership goes; the breakpoint itself is not cleared in the driver, and a later hit
    // counts as one without an owner and votes to go on.
    for (auto it = x.owners.begin(); it != x.owners.end();)
        it = it->second.clientId == clientId ? x.owners.erase(it) : std::next(it);
    // Blanked and not erased: the entry keeps its place for a loop that walks the list by index,
    // and with a null client it still counts as a stop.
    for (DxExecutor& request : x.stopRequests)
        if (request.clientId == clientId) request = DxExecutor{};
    if (x.current.cookie && x.current.clientId == clientId) x.current = DxExecutor{};
}

bool DxAnalyseInstruction(const DuContext& context, const DcLocation& at, DxInstruction& out) {
    const DbProcFunctions_1* proc = Proc();
    if (!proc) return false;
    const DkLocationRecord where{at.zone, at.spare, at.address};
    DbStepRecord record;
    // On failure `out` is left untouched, so the caller must look at the result first.
    if (DkStatus(proc->DisassemblerQuery(context.Remapper(), &where, &record)) != 0) return false;
    out.kind = static_cast<int>(record.kind);
    out.a = DcLocation(record.location.zone, record.location.address);
    out.b = DcLocation(record.second.zone, record.second.address);
    return true;
}
