#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ide/projectmanager/engine/PmExport.h"

// Watches one run over a build tree: counts the warnings and errors the tools report, carries
// the aborted mark and the stop mode, and knows the running tool process that an abort has to
// end. Abort comes from any thread (the IDE, benchbuild's Ctrl+C); the build thread tests the
// mark at its checkpoints.
//
// The aborted mark lasts for the whole request: Reset, which starts every tree operation,
// clears the counts but not the mark, so an abort that arrives between two operations of one
// request (the clean and the build of a build all, or before the first one) still stops it.
// BeginRequest clears it when the next request starts.
//
// A background refresh of the tree is cut short by a mark of its own (AbortBackground), which
// counts only while the tree works in the background: the request that blocks the refresh
// before it starts must not find itself aborted.
class PLANENGINE_API PmiBuildSupervisor {
public:
    // A running tool process.
    class Executor {
    public:
        virtual void Abort() = 0;
        virtual ~Executor() = default;
    };

    enum StopMode : int32_t { kNeverStop = 0, kStopAtWarnings = 1, kStopAtErrors = 2 };

    PmiBuildSupervisor() = default;
    virtual ~PmiBuildSupervisor() = default;
    PmiBuildSupervisor(const PmiBuildSupervisor&) = delete;
    PmiBuildSupervisor& operator=(const PmiBuildSupervisor&) = delete;

    // Clears the aborted mark; called when a build request starts.
    void BeginRequest();
    // Counts and executor to zero, then OnReset.
    void Reset();
    void Finish() { OnFinish(); }
    // Sets the aborted mark and ends the registered tool process, if any.
    void Abort();
    // Ends a background refresh (and its tool process) without touching the request's mark.
    void AbortBackground();
    // Clears the background mark; called before each background refresh.
    void BeginBackground() { backgroundAborted_ = false; }
    bool IsAborted() const { return aborted_.load() || (background_.load() && backgroundAborted_.load()); }

    uint32_t WarningCount() const { return warnings_.load(); }
    uint32_t ErrorCount() const { return errors_.load(); }
    void AddWarning();
    void AddError();

    // False (nothing registered) once the run is aborted.
    bool SetExecutor(Executor* executor);
    void ClearExecutor();

    void SetStopMode(int32_t mode) { stopMode_ = mode; }
    int32_t StopMode() const { return stopMode_; }
    // Returns the previous value.
    bool SetBackground(bool background) { return background_.exchange(background); }
    bool IsBackground() const { return background_.load(); }

protected:
    virtual void OnReset() {}
    virtual void OnFinish() {}
    virtual void OnWarning() {}
    virtual void OnError() {}

private:
    std::atomic<uint32_t> warnings_{0};
    std::atomic<uint32_t> errors_{0};
    std::atomic<bool> aborted_{false};
    std::atomic<bool> backgroundAborted_{false};
    // Guards the executor against an abort that arrives while it is registered or cleared.
    std::mutex executorMutex_;
    Executor* executor_ = nullptr;
    int32_t stopMode_ = kNeverStop;
    std::atomic<bool> background_{false};
};

// A supervisor for answering a tool question without a build.
class PLANENGINE_API PmiSilentBuildSupervisor : public PmiBuildSupervisor {};

// Thrown by value when a run has to stop (aborted, a tree conflict, a tool result that the stop
// mode does not tolerate); caught by the build-tree operations.
class PLANENGINE_API PmiBuildError {};
