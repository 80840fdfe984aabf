// A target driver for the kernel's tests: memory per zone, a tiny program that runs to its
// breakpoints or until it is stopped, single steps, and a record of what the kernel asked, with
// its own copy of the kit.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kernel/core/test/FakeTarget.h"
#include "debugger/kit/DbDriverFunctions.h"
#include "debugger/kit/DkKit.h"
#include "platform/ModuleExport.h"

namespace {

// Simulates a target in memory behind the driver's function table. DriverApi_3 fills that table
// once; the kernel then calls its slots, which work on two globals: the driver's private state and
// the program that tests set up and inspect directly. Go and Step both move the program counter
// through Execute and gather breakpoint handles with CollectHits, and GetSystemBreaks hands those
// out afterwards. One mutex guards running, stopping and breakpoint changes, and a condition
// variable lets Stop wake an idle run.
struct Target {
    std::map<std::uint32_t, std::vector<std::uint8_t>> zones;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    int goCalls = 0;
    int endSessionCalls = 0;
    std::vector<std::string> commands;
    std::thread::id startThread, goThread;
};
Target target;
// Tests reach this object itself through FakeTargetOf, so what they assign takes effect in the
// next driver call.
FakeTarget program;

// With the target's mutex held: one instruction, then the breakpoints at the new address.
void Execute() {
    // A jump entry replaces the normal advance by one: from 0x100 the program goes to 0x101, but
    // with an entry from 0x100 to 0x200 it goes to 0x200.
    auto jump = program.jumps.find(program.pc);
    // An atomic store: a test may watch the address while a run goes on (KernelExecution).
    std::atomic_ref(program.pc).store(jump == program.jumps.end() ? program.pc + 1 : jump->second);
}

// The handles found at the latest stop. They stay until the next Go or Step collects again, so
// GetSystemBreaks must be called before that.
std::vector<std::uint32_t> hits;

std::uint32_t CollectHits() {
    hits.clear();
    // Only breakpoints of kind 0 are compared with the address; others are stored but do not stop
    // a run. Two such breakpoints at 0x130 give a count of 2, with handles in ascending order as
    // the map iterates.
    for (const auto& [handle, b] : program.breaks)
        if (b.kind == 0 && b.address == program.pc) hits.push_back(handle);
    return static_cast<std::uint32_t>(hits.size());
}

// A zone comes into being on first use, with 0x10000 bytes (64 KiB) of 0xFF. Later calls find it
// non-empty and keep what was written.
std::vector<std::uint8_t>& Zone(std::uint32_t zone) {
    auto& memory = target.zones[zone];
    if (memory.empty()) memory.resize(0x10000, 0xFF);
    return memory;
}

std::uint32_t NotServed() { return 0xffff; }

DbDriverFunctions_1 table;

void Fill() {
    auto** slots = reinterpret_cast<DbDriverSlot*>(&table);
    // Points each slot at a failing default first, so that one not assigned below answers 0xffff
    // instead of being a null pointer. It has to run before the assignments, which it would
    // otherwise overwrite.
    for (int i = 0; i < kDbDriverSlotCount; ++i) slots[i] = NotServed;
    table.GetApiMajorVersion = [] { return std::uint32_t{FAKE_MAJOR}; };
    table.GetApiMinorVersion = [] { return std::uint32_t{FAKE_MINOR}; };
    table.Init = [](const DkKernelFunctions_1* kernel) {
        DkSetClientIdentity("Fake driver", "1");
        return std::uint32_t{DkInitWithTable(kernel)};
    };
    table.Configure = [](std::int32_t, const char* const*) { return std::uint32_t{0}; };
    table.StartSession = [] { return std::uint32_t{0}; };
    table.EndSession = [] {
        ++target.endSessionCalls;
        DkUnregisterClient();
        return std::uint32_t{0};
    };
    // Reports range errors per byte while the call itself returns 0. Four bytes from 0xFFFE give
    // two real ones with status 0, then two zeros with status 1. The status array may be null.
    table.ReadMemory = [](const DkLocationRecord* l, std::uint32_t count, std::uint8_t* data, std::uint8_t* status) {
        auto& memory = Zone(l->zone);
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool inside = l->address + i < memory.size();
            data[i] = inside ? memory[l->address + i] : 0;
            if (status) status[i] = inside ? 0 : 1;
        }
        return std::uint32_t{0};
    };
    table.WriteMemory = [](const DkLocationRecord* l, std::uint32_t count, const std::uint8_t* data, std::uint8_t* status) {
        auto& memory = Zone(l->zone);
        // A write is all or nothing, unlike a read: four bytes at 0xFFFE would end at 0x10002,
        // beyond the zone, so it returns 0xfffe before copying anything.
        if (l->address + count > memory.size()) return std::uint32_t{0xfffe};
        std::memcpy(&memory[l->address], data, count);
        if (status) std::memset(status, 0, count);
        return std::uint32_t{0};
    };
    // Only the program counter goes back to 0; memory, breakpoints and jumps survive a reset.
    table.Reset = [] {
        std::lock_guard<std::mutex> lock(target.mutex);
        ++program.resets;
        program.pc = 0;
        return std::uint32_t{0};
    };
    table.PrepareTarget = [] { return std::uint32_t{0}; };
    table.BeginDownload = [](const char*) { return std::uint32_t{0}; };
    table.CheckModule = [](const char*) { return std::uint32_t{0}; };
    table.EndDownload = [](const DkLocationRecord*) { return std::uint32_t{0}; };
    table.Go = [](std::uint32_t* count) {
        std::unique_lock<std::mutex> lock(target.mutex);
        ++target.goCalls;
        ++program.runs;
        target.goThread = std::this_thread::get_id();
        *count = 0;
        // Each pass checks for a stop request, then for the idle address, and only then executes
        // and looks for hits. Executing first lets a run that starts on a breakpoint leave it:
        // from 0x110 the first address compared is 0x111.
        for (;;) {
            if (target.stopRequested) break;
            if (program.pc == program.idleAt) {
                // The wait releases the mutex, which Go otherwise holds throughout; this is where
                // Stop can get in to set its flag. The predicate keeps a spurious wakeup from
                // ending the run.
                target.wake.wait(lock, [] { return target.stopRequested; });
                break;
            }
            Execute();
            if ((*count = CollectHits()) > 0) return std::uint32_t{0};
        }
        // Uses up the request so that the next Go does not end at once. The count is 0 on this
        // path, which tells the kernel that no breakpoint caused the stop.
        target.stopRequested = false;
        return std::uint32_t{0};
    };
    // Breakpoints are collected at the new address as well, so a single step that lands on one
    // reports it.
    table.Step = [](std::uint32_t* count) {
        std::lock_guard<std::mutex> lock(target.mutex);
        ++program.steps;
        Execute();
        *count = CollectHits();
        return std::uint32_t{0};
    };
    table.GetSystemBreaks = [](std::uint32_t count, std::uint32_t* handles) {
        std::lock_guard<std::mutex> lock(target.mutex);
        // Asking for more handles than the last stop found fails without copying any; asking for
        // fewer gives the first ones.
        if (count > hits.size()) return std::uint32_t{0xffff};
        std::copy(hits.begin(), hits.begin() + count, handles);
        return std::uint32_t{0};
    };
    table.SetBreak = [](const DkBreakRecord* b, std::uint32_t* handle) {
        std::lock_guard<std::mutex> lock(target.mutex);
        // The cast through 16 bits keeps sign extension out of the status: -1 becomes 0xffff and
        // not 0xffffffff.
        if (program.refuseBreaks != 0) return std::uint32_t{static_cast<std::uint16_t>(program.refuseBreaks)};
        if (program.refuseKind == static_cast<std::int32_t>(b->kind)) return std::uint32_t{0xffff};
        *handle = program.nextHandle++;
        // Copies the text, with null becoming empty, so the record need not outlive the call.
        // Handles count up and are not reused after ClearBreak.
        program.breaks[*handle] = FakeTarget::Break{b->location.address, b->kind, b->flag, b->text ? b->text : ""};
        return std::uint32_t{0};
    };
    table.ClearBreak = [](std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(target.mutex);
        // erase returns how many entries went, so clearing the same handle a second time answers
        // 0xffff.
        return std::uint32_t{program.breaks.erase(handle) == 1 ? 0u : 0xffffu};
    };
    table.IsValidBreakKind = [](std::int32_t kind) { return std::uint32_t{kind >= 0 && kind <= 2}; };
    table.GetPc = [](DkLocationRecord* pc) {
        std::lock_guard<std::mutex> lock(target.mutex);
        *pc = DkLocationRecord{program.codeZone, 0, program.pc};
        return std::uint32_t{0};
    };
    table.SetPc = [](const DkLocationRecord* pc) {
        std::lock_guard<std::mutex> lock(target.mutex);
        program.pc = pc->address;
        return std::uint32_t{0};
    };
    table.GetCycleCounter = [](std::uint64_t* cycles) {
        *cycles = static_cast<std::uint64_t>(program.steps) + 0x100000000ull;
        return std::uint32_t{0};
    };
    table.Stop = [] {
        std::lock_guard<std::mutex> lock(target.mutex);
        // Set under the mutex before the notify, so a run about to wait cannot miss it. With no
        // run active the flag stays set and ends the next Go before it executes anything.
        target.stopRequested = true;
        target.wake.notify_all();
        return std::uint32_t{0};
    };
    table.ClearMetaData = [](std::uint32_t id) {
        program.metaCalls.push_back("Clear " + std::to_string(id));
        return program.metaStatus;
    };
    table.HasMetaData = [](std::uint32_t id) {
        program.metaCalls.push_back("Has " + std::to_string(id));
        return std::uint32_t{1};
    };
    table.SaveMetaData = [](std::uint32_t id, const char* path) {
        program.metaCalls.push_back("Save " + std::to_string(id) + " " + path);
        return std::uint32_t{0};
    };
    table.LoadMetaData = [](std::uint32_t id, const char* path) {
        program.metaCalls.push_back("Load " + std::to_string(id) + " " + path);
        return std::uint32_t{0};
    };
    table.Command = [](const char* name, std::uint32_t, std::uint8_t*) {
        target.commands.push_back(name);
        // Remembers which thread sent this command, for the report to compare with the thread that
        // called Go last.
        if (std::strcmp(name, "norvik_start_exec_thread") == 0) target.startThread = std::this_thread::get_id();
        return std::uint32_t{0};
    };
}

}  // namespace

#ifndef FAKE_NO_ENTRY
ZT_MODULE_ENTRY const DbDriverFunctions_1* DriverApi_3() {
    static bool filled = false;
    // Later calls return the same table without filling it again.
    if (!filled) {
        Fill();
        filled = true;
    }
    return &table;
}
#endif

// For the tests: how often the driver ran and ended, and whether the runs came from the thread
// that the kernel started its execution on.
struct FakeDriverReport {
    int goCalls;
    int endSessionCalls;
    bool runsOnExecutionThread;
    int commands;
};
ZT_MODULE_ENTRY FakeDriverReport FakeDriverReportOf() {
    // The check for at least one run is needed because two default thread ids compare equal, which
    // would otherwise report a match before anything ran.
    return FakeDriverReport{target.goCalls, target.endSessionCalls,
                            target.goCalls > 0 && target.goThread == target.startThread,
                            static_cast<int>(target.commands.size())};
}

ZT_MODULE_ENTRY FakeTarget* FakeTargetOf() { return &program; }
