#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuLowLevelBreaks.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/simulator/TdDriverOptions.h"
#include "debugger/simulator/TdTraceDataProvider.h"
#include "debugger/simulator/engine/TdCore.h"
#include "debugger/simulator/engine/TduSimBreakpoints.h"
#include "debugger/simulator/engine/TdInterrupts.h"
#include "debugger/simulator/engine/TdMemoryMap.h"
#include "debugger/simulator/engine/TdState.h"
#include "debugger/simulator/engine/TduCoverage.h"

// The simulator driver object: the simulated SAM8 (register state, core, interrupts, memory map,
// coverage, trace) behind the operations the driver table forwards. Errors leave through the
// driver's message layer, which throws DbuErrorException after reporting.
class TdSimulator final : private TdAccessObserver, public DbuLowLevelBreakTarget {
public:
    static constexpr std::uint64_t kClockFrequency = 10000000;

    TdSimulator();
    ~TdSimulator() override;

    void Configure(std::int32_t argc, const char* const* argv);
    void InitTarget();
    std::uint16_t Reset();

    std::uint16_t ReadMemory(const DkLocationRecord& l, std::uint32_t count, std::uint8_t* data, std::uint8_t* status);
    std::uint16_t WriteMemory(const DkLocationRecord& l, std::uint32_t count, const std::uint8_t* data,
                              std::uint8_t* status);
    std::uint16_t GetPc(DkLocationRecord& pc);
    std::uint16_t SetPc(const DkLocationRecord& pc);

    std::uint16_t Go(std::uint32_t& reason);
    std::uint16_t Step(std::uint32_t& reason);
    void Stop() {
        stopAsked_ = true;
        core_.RequestStop();
    }
    bool IsRunning() const { return running_.load(); }
    std::uint64_t Cycles() const { return core_.Cycles(); }
    // A run stops at the first instruction after which the cycle counter is above `limit`;
    // 0: no limit. A batch run's limit, exact where polling from outside would overshoot.
    void SetCycleLimit(std::uint64_t limit) { cycleLimit_ = limit; }

    // The kernel's breaks go through the low-level break registry like every other owner's.
    std::uint16_t SetBreak(const DkBreakRecord& record, std::uint32_t& handle);
    std::uint16_t ClearBreak(std::uint32_t handle);
    // The handles of the kernel's breaks that caused the last stop.
    const std::vector<std::uint32_t>& SystemBreaks() const { return systemBreaks_; }

    // DbuLowLevelBreakTarget: one address of one kind at a time from the registry; breaks on
    // CPU registers are refused with a warning.
    std::uint16_t SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) override;
    std::uint16_t ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) override;
    std::uint16_t GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) override;
    // A register named in the register-name zone stands for the place its value lives.
    std::uint16_t ResolveLocation(DbuLowLevelBreak& b) override;
    const TduSimBreakpoints& Breakpoints() const { return breakpoints_; }

    // A new application is in the kernel's debug information: with --mapu the memory map becomes
    // the debug file's.
    void OnApplicationLoaded();
    std::uint16_t BeginDownload(const char* file);
    std::uint16_t EndDownload(const DkLocationRecord* entry);

    // Metadata: 1 code coverage, 2 data coverage.
    std::uint32_t FindMetaData(const char* name) const;
    std::uint16_t EnableMetaData(std::uint32_t id, bool on);
    bool IsMetaDataEnabled(std::uint32_t id) const;
    std::uint16_t ClearMetaData(std::uint32_t id);
    std::uint16_t ReadMetaData(std::uint32_t id, const DkLocationRecord& l, std::uint32_t count, std::uint8_t* out);
    std::uint16_t SaveMetaData(std::uint32_t id, const std::string& path);
    std::uint16_t LoadMetaData(std::uint32_t id, const std::string& path);

    // The driver's macro functions, on plain values.
    static std::int32_t DriverType(const std::string& text);
    std::int32_t OrderInterrupt(const std::string& description, std::uint64_t first, std::uint64_t repeat,
                                std::uint32_t variance, bool infiniteHold, std::uint64_t hold, std::uint32_t probability);
    std::int32_t CancelInterrupt(std::int32_t id, std::uint16_t& status);
    void CancelAllInterrupts() { interrupts_.CancelAllInterrupts(); }
    // The interrupt orders and the simulation switch, kept in the session's "Debug" storage from
    // one session to the next; nothing happens without that storage (a batch session has none).
    bool SaveInterruptSettings() const;
    bool LoadInterruptSettings();
    // The memory map's switches and manual ranges, kept in the same storage.
    bool SaveMemoryMapSettings() const;
    bool LoadMemoryMapSettings();
    void EnableInterrupts() { interrupts_.EnableSimulation(); }
    void DisableInterrupts() { interrupts_.DisableSimulation(); }
    void PopInterruptExecutingStack() { interrupts_.InterruptReturn(core_.Cycles(), true); }

    const TdDriverOptions& Options() const { return options_; }
    TdState& State() { return state_; }
    TdCore& Core() { return core_; }
    TduInterruptHandler& Interrupts() { return interrupts_; }
    // What interrupt description lines are read against: the device's lines and registers.
    TdInterruptContext InterruptContext() const;
    TduMemoryMapSim& MemoryMap() { return map_; }
    // Rebuilds the active map from its settings; -1 when a source was switched off with a warning.
    int ApplyMemoryMap();
    // The trace provider the trace store owns; null in a batch run.
    TdTraceDataProvider* Trace() { return trace_; }
    bool ShowCycleCounter() const { return true; }

private:
    // A break event of the current step, handed to the registry at its end.
    struct Hit {
        DkLocationRecord location;
        std::uint32_t kind;
    };
    static constexpr std::uint16_t kRunOn = 0xfffd;
    static constexpr std::uint16_t kStopped = 2;  // the target stopped: the kernel ends the run

    // TdAccessObserver: data breaks, memory map, data coverage, code coverage, stack coverage
    // and trace.
    void OnAccess(std::uint32_t zone, std::uint32_t address, bool write) override;
    void OnFetch(std::uint32_t address, std::uint32_t length) override;
    void OnPush(std::uint32_t zone, std::uint32_t address) override;
    void UpdateObserver();
    void LoadPendingSources();
    // The memory entries of the device description become the map's description ranges.
    void LoadDdfRanges();
    // Where the target is: the PC and the instructions executed so far; a run that ends where
    // it began has not moved.
    struct Position {
        std::uint16_t pc;
        std::uint64_t instructions;
        bool operator!=(const Position& other) const { return pc != other.pc || instructions != other.instructions; }
    };
    Position Here() const { return Position{state_.GetPc(), core_.InstructionCount()}; }
    // Ends a run or a step: its errors, then the hits; a break at the PC is a hit of its own only
    // when the run reached it (`result` Break) or `moved` there.
    std::uint16_t Finish(TdCore::Result result, bool moved, std::uint32_t& reason);
    // The registry's decision on the step's hits: 2 stop for a user breakpoint, 0 otherwise,
    // kRunOn when only breakpoints that let execution go on were hit.
    std::uint16_t CollectHits(bool mayRunOn, std::uint32_t& reason);
    void DispatchImmediate(std::uint32_t zone, std::uint32_t address, std::uint32_t kind);

    TdDriverOptions options_;
    TdState state_;
    TdCore core_;
    TduInterruptHandler interrupts_;
    TduMemoryMapSim map_;
    TduCovermap covermap_;
    TduDataCoverage dataCoverage_;
    // The bytes pushes wrote: how deep the stack grew, also where it left its area with a jump
    // of the stack pointer that no fill pattern sees.
    TduDataCoverage stackCoverage_;
    TdTraceDataProvider* trace_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopAsked_{false};
    std::uint64_t cycleLimit_ = 0;
    bool pcWritten_ = false;
    bool downloading_ = false;
    TduSimBreakpoints breakpoints_;
    std::multiset<DbuLowLevelBreak, DbuBreakLocationLess> inUse_;
    std::vector<Hit> hits_;
    std::vector<std::uint32_t> systemBreaks_;
    std::string violation_;
    std::uint16_t fetchPc_ = 0;
};
