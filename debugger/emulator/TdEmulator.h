#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuDownloadBuffer.h"
#include "debugger/driverlib/DbuLowLevelBreaks.h"
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/TdEmulatorOptions.h"
#include "debugger/emulator/TdVadeTrace.h"
#include "debugger/emulator/TduBreakpointManager.h"
#include "debugger/kit/DkRecords.h"

// The emulator driver object: the target side of a debug session on an emulator pod. It
// connects to the pod and identifies it, downloads the application (read back with
// --verify_download), reads and writes every zone with the pod command that serves it, runs,
// steps and stops the target, and places breakpoints in the pod's hardware breakpoint table.
// Driver operations come from the kernel's execution thread and from host threads: one access
// lock serialises them, and a run gives it up between its polls of the pod so that others get
// through; a stop request only sets a flag the run loop reads.
class TdEmulator final : public DbuLowLevelBreakTarget {
public:
    TdEmulator();
    ~TdEmulator() override;

    void Configure(std::int32_t argc, const char* const* argv);
    void InitTarget();
    std::uint16_t PrepareTarget();
    std::uint16_t BeginDownload();
    std::uint16_t EndDownload(const DkLocationRecord* entry);
    std::uint16_t Reset();
    std::uint16_t Go(std::uint32_t& reason);
    std::uint16_t Step(std::uint32_t& reason);
    void Stop() { stopRequested_.store(true); }
    bool IsRunning() const { return running_.load(); }
    // Pod work of the emulator's dialogs on the GUI thread, under the access lock; a pod error
    // ends the work and is kept as the status the kernel's next driver call gets.
    void WithPod(const std::function<void()>& work);
    std::uint16_t GetPc(DkLocationRecord& pc);
    std::uint16_t SetPc(const DkLocationRecord& pc);
    std::uint16_t ReadMemory(const DkLocationRecord& l, std::uint32_t count, std::uint8_t* data, std::uint8_t* status);
    std::uint16_t WriteMemory(const DkLocationRecord& l, std::uint32_t count, const std::uint8_t* data,
                              std::uint8_t* status);
    std::uint16_t SetBreak(const DkBreakRecord& record, std::uint32_t& handle);
    std::uint16_t ClearBreak(std::uint32_t handle);
    const std::vector<std::uint32_t>& SystemBreaks() const { return systemBreaks_; }
    void OnSessionEnd();

    // DbuLowLevelBreakTarget: refused while the target runs.
    std::uint16_t SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) override;
    std::uint16_t ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) override;
    std::uint16_t GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) override;

    // "__driverType": 1 for "emu", "EMU" or "Emu".
    static std::int32_t DriverType(const std::string& text);
    const TdEmulatorOptions& Options() const { return options_; }
    EmulatorLink& Link() { return link_; }
    EmulatorFeatures& Features() { return *features_; }
    TdVadeTrace& Trace() { return *trace_; }

    // The set-ups of the special runs in the session's "Debug" settings.
    void LoadSetups();
    void StoreSetups();

    // Code coverage from the pod's coverage map: "norvik_code_coverage" (1, on an VADE II+ only)
    // and "sam8_code_access_count" (2).
    std::uint32_t FindMetaData(const std::string& name) const;
    std::uint32_t EnableMetaData(std::uint32_t id, bool on);
    bool IsMetaDataEnabled(std::uint32_t id) const;
    std::uint32_t ClearMetaData(std::uint32_t id);
    std::uint32_t ReadMetaData(std::uint32_t id, const DkLocationRecord& location, std::uint32_t count,
                               std::uint8_t* buffer);

private:
    class FeaturesHost;
    using Lock = std::unique_lock<std::recursive_mutex>;
    // One poll of the pod while the target runs: true while no stop reply came.
    bool PollRunning();
    std::uint16_t Run(Lock& lock, std::uint32_t& reason);
    // A trace or timer run from start to end.
    std::uint16_t SpecialRun(Lock& lock, bool trace);
    // Why the target stopped at the PC: 2 for a breakpoint that stops, 0 otherwise, kRunOn when
    // only breakpoints that let execution go on were hit.
    std::uint16_t StopReason(std::uint32_t& reason);
    void Connect();
    void DownloadImage();
    std::uint16_t DoReadMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* data);
    std::uint16_t DoWriteMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count, const std::uint8_t* data);
    std::uint16_t ReadCached(std::uint8_t space, std::uint16_t address, std::uint32_t count, std::uint8_t* data);
    std::uint16_t ReadRegisters(std::uint64_t index, std::uint32_t count, std::uint8_t* data);
    std::uint16_t WriteRegisters(std::uint64_t index, std::uint32_t count, const std::uint8_t* data);

    static constexpr std::uint16_t kRunOn = 0xfffd;

    // Recursive: breakpoint actions run at a stop read the target on the same thread.
    std::recursive_mutex access_;
    TdEmulatorOptions options_;
    EmulatorLink link_;
    TduBreakpointManager breakpoints_;
    std::unique_ptr<TdHardwareBreakpoint> hardware_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::uint16_t pc_ = 0;
    bool downloading_ = false;
    DbuDownloadBuffer download_;
    std::uint32_t sectorSize_ = 128;
    // The 32 bytes of code or external data read last, and the pod space they came from.
    std::uint8_t cache_[32] = {};
    std::int32_t cacheSpace_ = -1;
    std::uint16_t cacheAddress_ = 0;
    std::vector<std::uint32_t> systemBreaks_;
    bool verifyWarned_ = false;
    std::unique_ptr<FeaturesHost> featuresHost_;
    std::unique_ptr<EmulatorFeatures> features_;
    // The trace views: the driver's own in a batch run; otherwise the trace store owns them from
    // the configuration on, so that the trace window shows the pod's trace, and drops them
    // when the driver goes.
    std::unique_ptr<TdVadeTrace> ownedTrace_;
    TdVadeTrace* trace_ = nullptr;
    bool traceRegistered_ = false;
    // The special-run flag: a trace or timer run is under way.
    bool specialRun_ = false;
    // The registers a live-watch run reads while the target runs (selected run mode 6).
    std::vector<EmuLocation> liveWatch_;
    bool coverage_ = false;
    std::uint8_t coverageCache_[32] = {};
    std::int32_t coverageAddress_ = -1;
};

// The library's driver object while a session has one, else null.
TdEmulator* TdCurrentEmulator();
