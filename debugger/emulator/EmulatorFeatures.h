#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/emulator/EmulatorLink.h"

class IfPersistentStorage;

// The set-ups the emulator dialogs edit, with their start values. A RAM break or LED set-up has
// six breaks (an LED set-up uses the first two); a space code is 0 for Bank0, 1 for Bank1 and
// 3 + p for page p.
struct EmuBreakSetup {
    struct Break {
        bool enabled = false;
        std::uint16_t space = 0;
        std::uint16_t address = 0;
        std::uint16_t data = 0;
        std::uint16_t mask = 0x00FF;
        std::uint16_t count = 1;
    };
    enum Condition : std::uint8_t { kOr = 0, kAnd = 1, kSequentialAnd = 2 };
    enum Access : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
    std::uint8_t kind = 0;  // 0 RAM break, 1 LED
    std::uint8_t condition = kOr;
    std::uint8_t access = kReadWrite;
    Break breaks[6];
};

struct EmuTraceSetup {
    std::uint8_t access = 6;  // 4 read, 5 write, 6 read and write
    // 1 RAM breakpoints, 2 trigger breakpoint, 3 digital channel A, 4 digital channel B, 5 external.
    std::uint8_t trigger = 2;
    std::uint16_t count = 1;
    std::uint16_t samples = 16;
    std::uint8_t sampleControl = 1;  // 0 interval of the 10 MHz clock, 1 instructions, 2 fetches
    std::uint8_t dataA = 0, maskA = 0xFF, directionA = 9;
    std::uint8_t dataB = 0, maskB = 0xFF, directionB = 6;
    std::uint8_t ramBreaks = 0;
};

struct EmuTimerSetup {
    std::uint8_t trigger = 2;  // 2 trigger breakpoints, 3 channel A starts and B stops, 4 B starts and A stops
    std::uint16_t triggerCounter = 1;
    std::uint8_t counting = 0;  // 0 time in pulses of the 10 MHz clock, 1 instructions, 2 fetches
    std::uint8_t dataA = 0, maskA = 0xFF, directionA = 9;
    std::uint8_t dataB = 0, maskB = 0xFF, directionB = 6;
};

struct EmuPromSetup {
    std::uint8_t device = 0xFF;
    std::uint8_t page = 0;
    std::uint16_t start = 0;
    std::uint16_t end = 0;
};

struct EmuEepromWrite {
    std::uint16_t start = 0x8040;
    std::uint16_t count = 0x0010;
    bool fromFile = false;
    std::uint16_t fill = 0x00FF;
    std::string file;
};

struct EmuEepromRead {
    std::uint16_t start = 0x8040;
    std::uint16_t count = 0x0400;
    std::string file;
};

// One record of the pod's trace memory as the trace run collected it.
struct EmuTraceEntry {
    std::uint16_t index = 0;
    std::string text;
    bool instructionStart = true;
    std::uint16_t start = 0;
};

// The pod's hardware beyond plain run and stop: RAM and LED breaks, trace and timer runs, live
// watch, PROM and EEPROM programming. It keeps the set-ups the dialogs edit, stores them in the
// session's settings and turns each into the pod commands of the link.
class EmulatorFeatures {
public:
    // What the features need of the debugger around them; the driver object answers through
    // the kernel, tests through a fake.
    class Host {
    public:
        virtual ~Host() = default;
        // The user asked the run to stop.
        virtual bool StopRequested() = 0;
        // Gives up the run part of the driver's access lock after a special run.
        virtual std::int16_t ReleaseRunLock() { return 0; }
        // The instruction at `address`: its text and the address after it; false when it cannot
        // be disassembled.
        virtual bool Disassemble(std::uint16_t address, std::string& text, std::uint16_t& next) = 0;
        // The location of a special function register by name.
        virtual bool FindSfr(const std::string& name, EmuLocation& location) = 0;
        // Evaluates a live-watch expression: the variable's location and size in bytes.
        virtual bool EvaluateVariable(const std::string& expression, EmuLocation& location, std::uint32_t& size) = 0;
        // Whether `count` bytes at `location` lie in the device's memory map.
        virtual bool InMemoryMap(const EmuLocation& location, std::uint32_t count) = 0;
        virtual std::string DeviceFile() { return {}; }
        // A message for the user (the run's progress texts), a warning, a debug-log line.
        virtual void Message(const std::string& text) = 0;
        virtual void Warning(const std::string& text) = 0;
        virtual void Log(const std::string& text) = 0;
        // "Try again ?" after a timer run that does not stop: true for Yes.
        virtual bool AskRetryStop() = 0;
        // The reset variant of the driver's options, for the resets of trace and timer runs.
        virtual std::uint8_t ResetVariant() { return 0; }
        // The live-watch expressions, one a line ("$LIVE_WATCH_EXPRESSIONS$").
        virtual std::string LiveWatchExpressions() { return {}; }
        // Bytes of an EEPROM operation done so far.
        virtual void Progress(std::uint32_t done, std::uint32_t total) {}
    };

    // Zones of the target locations the live watch reads.
    enum Zone : std::uint32_t { kBank0 = 0, kBank1 = 1, kCode = 2, kPage = 3, kXram = 4, kRegisters = 5 };

    EmulatorFeatures(EmulatorLink& link, Host& host);

    EmuBreakSetup RamBreakSetup() const { return ram_; }
    void SetRamBreakSetup(const EmuBreakSetup& setup);
    EmuBreakSetup LedSetup() const { return led_; }
    void SetLedSetup(const EmuBreakSetup& setup);
    // The "RAM breaks" byte is the link's RAM-break-memory flag.
    EmuTraceSetup TraceSetup() const;
    void SetTraceSetup(const EmuTraceSetup& setup) { trace_ = setup; }
    EmuTimerSetup TimerSetup() const { return timer_; }
    void SetTimerSetup(const EmuTimerSetup& setup) { timer_ = setup; }
    EmuPromSetup PromSetup() const { return prom_; }
    void SetPromSetup(const EmuPromSetup& setup) { prom_ = setup; }
    EmuEepromWrite EepromWriteSetup() const { return eepromWrite_; }
    void SetEepromWriteSetup(const EmuEepromWrite& setup) { eepromWrite_ = setup; }
    EmuEepromRead EepromReadSetup() const { return eepromRead_; }
    void SetEepromReadSetup(const EmuEepromRead& setup) { eepromRead_ = setup; }

    // Before EmulatorLink::Go of a run in a special mode.
    void PrepareRamBreakRun();
    void PrepareLedRun();
    // False when no variable can be watched (the warning has been given).
    bool PrepareLiveWatchRun(std::vector<EmuLocation>& watched);
    // Whole runs; both answer 2.
    std::uint16_t TraceRun();
    std::uint16_t TimerRun();

    // The pod's trace write position, and the read position the trace views keep.
    std::uint16_t ReadTraceWritePosition();
    std::uint16_t WritePosition() const { return writePosition_; }
    std::uint16_t ReadPosition() const { return readPosition_; }
    void SetReadPosition(std::uint16_t position) { readPosition_ = position; }
    // The line of trace record `index` for the run view; false when its instruction could not
    // be disassembled (the line is still made).
    bool FormatTraceLine(std::uint16_t index, EmuTraceEntry& entry);
    const std::vector<EmuTraceEntry>& History() const { return history_; }
    // The new-data flag, cleared by reading it.
    bool TakeNewData();
    bool ReadOutInProgress() const { return readOut_; }
    // The record's address and channel bytes from the block cache (reading the block when needed).
    bool TraceRecord(std::uint16_t index, std::uint16_t& address);
    void ClearTraceCaches();

    // PROM programming for the PROM dialog: the request's 20 bytes, then one poll per pod text.
    void StartProm(std::uint8_t* request);
    std::uint32_t PollProm(std::string& text, std::string& checksum);
    bool WriteEeprom(const EmuEepromWrite& request);
    bool ReadEeprom(const EmuEepromRead& request);

    // In the session's "Debug" storage.
    void StoreSetups(IfPersistentStorage& storage) const;
    void LoadSetups(const IfPersistentStorage& storage);

    // Looks up "IMR" and keeps its location; false (with the warning) when it is missing.
    bool FindImr();

    // A timer value as the debug log shows it, by the set-up's counting.
    static std::string TimerValueText(std::uint8_t counting, std::uint32_t value);

    // The host break map of the last build, for tests.
    const std::vector<std::uint8_t>& BreakMap() const { return map_; }
    const std::uint8_t* Counters() const { return counters_; }

private:
    void BuildBreakMap(const EmuBreakSetup& setup);
    void WriteChannels(std::uint8_t directionA, std::uint8_t maskA, std::uint8_t dataA, std::uint8_t directionB,
                       std::uint8_t maskB, std::uint8_t dataB);
    bool EnsureBlock(std::uint16_t index);
    bool EnsureStatus(std::uint16_t index);
    bool FindInstructionStart(std::uint16_t address, std::uint16_t& start);
    bool WriteEepromFromFile(const EmuEepromWrite& request);
    bool WriteEepromPieces(std::uint16_t start, std::uint32_t count,
                           const std::function<bool(std::uint16_t, std::uint8_t, std::uint32_t)>& piece);

    EmulatorLink& link_;
    Host& host_;
    EmuBreakSetup ram_, led_;
    EmuTraceSetup trace_;
    EmuTimerSetup timer_;
    EmuPromSetup prom_;
    EmuEepromWrite eepromWrite_;
    EmuEepromRead eepromRead_;
    bool ramMapBuilt_ = false, ledMapBuilt_ = false;
    std::vector<std::uint8_t> map_;
    std::uint8_t counters_[6] = {};
    std::uint8_t ledBits_ = 0;
    std::uint16_t readPosition_ = 0, writePosition_ = 0;
    bool newData_ = false, readOut_ = false;
    // The cached trace block of 20 records (six arrays of 20 bytes) and status block of 32.
    std::uint8_t block_[120] = {};
    std::int32_t blockFirst_ = -1;
    std::uint8_t status_[32] = {};
    std::int32_t statusFirst_ = -1;
    // The last instruction range found while formatting the trace.
    std::uint16_t rangeStart_ = 0, rangeEnd_ = 0;
    bool rangeKnown_ = false;
    std::vector<EmuTraceEntry> history_;
    EmuLocation imr_;
    bool imrFound_ = false;
    std::string lastWatchText_;
    bool lastWatchOk_ = false;
    std::vector<EmuLocation> lastWatched_;
};
