#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdCore.h"
#include "debugger/simulator/engine/TdState.h"

// What an interrupt description line needs of its surroundings: the device description's
// interrupt list and path, and the processor description's registers.
struct TdInterruptContext {
    std::function<bool(std::uint16_t index, std::string& line)> interruptLine;  // none: no description file
    std::string ddfPath;
    std::string sfrPath;
    TdState::RegisterLookup lookupRegister;
};

// One parsed description line: name, vector, level, enable and pending registers.
struct TdInterruptRecord {
    std::int32_t level = 0;
    std::uint32_t vector = 0;
    std::string name;
    bool enableGiven = false;
    std::string enableName;
    bool pendingGiven = false;
    std::string pendingName;
};

// Validates description lines and turns them into interrupt objects.
class TdBasicInterruptFactory {
public:
    // The error text, empty when the line is valid; `line` may be replaced by the interrupt
    // list's line when it names an interrupt with one word.
    static std::string ParseDescription(const TdInterruptContext& context, std::string& line, TdInterruptRecord& out);
};

// An interrupt source of the device: where its enable and pending bits are, when the CPU takes
// it and what priority orders it among the pending ones.
class TdMaskInterrupt {
public:
    TdMaskInterrupt(const TdInterruptRecord& record, std::string description, TdState& state,
                    const TdInterruptContext& context);
    // Parses the line and builds the interrupt from what was read; the error text (empty when
    // valid) says what was wrong.
    static std::shared_ptr<TdMaskInterrupt> Create(std::string line, TdState& state, const TdInterruptContext& context,
                                                   std::string& error);

    void SetPending(bool value);
    bool IsPending() const;
    // Enters the interrupt on the CPU when its enables allow it.
    bool Accept(TdCore& core);
    std::int32_t GetPriority() const;
    std::uint32_t Serial() const { return serial_; }
    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }
    std::int32_t Level() const { return level_; }

private:
    struct Bit {
        bool known = false;
        std::uint32_t zone = 0;
        std::uint64_t address = 0;
        std::uint32_t mask = 0;
    };
    std::uint8_t ReadByte(const Bit& bit) const;
    void WriteByte(const Bit& bit, std::uint8_t value);

    TdState& state_;
    std::uint32_t serial_;
    std::string description_, name_;
    std::uint32_t vector_;
    std::int32_t level_;
    Bit enable_, pending_;
    bool hardware_ = false;
    bool internalPending_ = false;
};

// An interrupt order: when it first falls due, how often it repeats, how long a request is
// held and how likely it is to be raised.
struct TdInterruptSettings {
    bool forced = false;
    bool enabled = true;
    bool infiniteHold = false;
    bool noImmediateActivation = false;
    std::uint64_t firstActivation = 0;
    std::uint64_t nextActivation = 0;
    std::uint64_t repeatInterval = 0;
    std::uint64_t holdTime = 0;
    std::uint32_t probability = 100;
    std::uint32_t variance = 0;
    std::int32_t id = -1;
    std::uint32_t instance = 0;
};

struct TdInterruptLogRecord {
    enum Event : std::uint32_t { Triggered = 0, Forced = 1, Expired = 2, Executing = 3, Finished = 4 };
    std::uint64_t cycles = 0;
    std::uint64_t pc = 0;
    std::int32_t id = 0;
    std::string name;
    std::uint32_t event = 0;
};

// A copy of one order as the engine keeps it, for the setup dialog: its settings (with its id
// and instance), its interrupt object and where it stands.
struct TduIrqEntry {
    TdInterruptSettings settings;
    std::shared_ptr<TdMaskInterrupt> interrupt;
    bool pending = false, executing = false, removed = false, rearmed = false;
    std::uint64_t activation = 0;
    std::string status;
};

// The interrupt simulation: keeps the orders, raises them as the cycle count advances, offers
// pending requests to the CPU by priority, follows running interrupts to their return and logs
// what happened. Orders may come from another thread while the target runs: they wait in a
// guarded queue that the execution thread takes in at its next look.
class TduInterruptHandler final : public TdRunHooks {
public:
    static constexpr std::size_t kLogHistory = 4096;
    static constexpr std::size_t kExecutingWarning = 1000;

    TduInterruptHandler(TdCore& core, TdState& state, std::uint32_t seed);

    void EnableSimulation() { enabled_ = true; UpdateWake(); }
    void DisableSimulation() { enabled_ = false; UpdateWake(); }
    bool IsSimulationEnabled() const { return enabled_; }

    // From any thread: the order is taken in before the next instruction (or at once while the
    // target is stopped, by TakeOrders). Answers the id it will have.
    std::int32_t OrderInterrupt(std::shared_ptr<TdMaskInterrupt> interrupt, const TdInterruptSettings& settings);
    void TakeOrders();

    std::int32_t AddInterrupt(std::shared_ptr<TdMaskInterrupt> interrupt, const TdInterruptSettings& settings,
                              std::uint64_t now, bool fresh = false);
    std::int32_t CancelInterrupt(std::int32_t id);
    void CancelAllInterrupts();
    void InterruptReturn(std::uint64_t now, bool logReturn);
    bool Tick(std::uint64_t previous, std::uint64_t& now);
    void Reset();

    // Log records from the execution thread, taken one at a time by the reader.
    bool DrainLog(TdInterruptLogRecord& out);
    // The records taken so far, oldest first (at most kLogHistory).
    std::vector<TdInterruptLogRecord> History() const;
    // Copies of the executing, then the pending, then the scheduled entries. While the target is
    // stopped only: the execution thread changes the lists without a lock.
    void CollectEntries(std::vector<TduIrqEntry>& out) const;
    // Replaces the scheduled and pending orders by the entries that are not executing (each
    // added at `now` from its first activation, with its own id, new ones with a new id); an
    // executing entry marked removed marks the running one of its id removed. Then the orders
    // due at `now` become pending.
    void RestoreEntries(const std::vector<TduIrqEntry>& entries, std::uint64_t now);
    // An order as a session keeps it for the next: its settings and its interrupt's description.
    struct StoredOrder {
        TdInterruptSettings settings;
        std::string description;
    };
    // The orders the user gave (neither forced nor re-armed), scheduled, pending and executing
    // in that order.
    std::vector<StoredOrder> StoredOrders() const;
    std::size_t HistorySize() const { return history_.size(); }
    std::size_t ScheduledCount() const { return scheduled_.size(); }
    std::size_t PendingCount() const { return pending_.size(); }
    std::size_t ExecutingCount() const { return executing_.size(); }
    std::function<void(const std::string&)> warn;

    // TdRunHooks.
    bool Wake() override;
    void OnInterruptReturn() override;
    void OnAttention() override { TakeOrders(); }

    std::uint32_t Draw();

private:
    struct Entry {
        std::int32_t id = -1;
        std::uint32_t instance = 0;
        std::shared_ptr<TdMaskInterrupt> interrupt;
        bool forced = false, enabled = true, pending = false, infiniteHold = false, noImmediate = false,
             executing = false, removed = false, rearmed = false;
        std::uint64_t first = 0, next = 0, interval = 0, hold = 0, activation = 0;
        std::uint32_t probability = 100, variance = 0;
        std::string status;
    };
    Entry Build(const TdInterruptSettings& s, std::uint64_t now, std::int32_t id,
                std::shared_ptr<TdMaskInterrupt> interrupt) const;
    void Insert(Entry e);
    // Orders that fell due in (previous, now] move to the pending list.
    void Activate(std::uint64_t previous, std::uint64_t now);
    void Reschedule(Entry e, std::uint64_t now);
    std::int64_t VarianceOffset(const Entry& e);
    static std::uint64_t NextAfter(std::uint64_t c, std::uint64_t interval, std::int64_t offset);
    bool HoldExpired(const Entry& e, std::uint64_t previous, std::uint64_t now) const;
    bool ProbabilityPasses(const Entry& e);
    void Log(const Entry& e, std::uint32_t event, std::uint64_t cycles);
    void Finish(Entry& e, std::uint64_t now, bool logReturn);
    void UpdateWake();

    TdCore& core_;
    TdState& state_;
    std::vector<Entry> scheduled_, pending_, executing_;
    std::int32_t nextId_ = 0;
    std::uint32_t nextInstance_ = 1;
    std::uint32_t random_;
    std::uint64_t lastTick_ = 0;
    bool enabled_ = true;

    struct Order {
        std::shared_ptr<TdMaskInterrupt> interrupt;
        TdInterruptSettings settings;
    };
    std::mutex ordersMutex_;
    std::vector<Order> orders_;

    mutable std::mutex logMutex_;
    std::deque<TdInterruptLogRecord> incoming_;
    std::deque<TdInterruptLogRecord> history_;
};
