#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/simulator/engine/TdState.h"
#include "debugger/simulator/engine/TduLocationFlagSet.h"

// Sees every byte the core reads or writes while checks are on: the memory map, data
// breakpoints and data coverage. Without an observer the core takes its direct path.
class TdAccessObserver {
public:
    virtual ~TdAccessObserver() = default;
    virtual void OnAccess(std::uint32_t zone, std::uint32_t address, bool write) = 0;
    // The opcode bytes of the instruction about to run.
    virtual void OnFetch(std::uint32_t address, std::uint32_t length) = 0;
    // A byte a push wrote at the stack pointer (PUSH, a call, an interrupt's entry), after its
    // OnAccess: how deep the stack grew.
    virtual void OnPush(std::uint32_t zone, std::uint32_t address) = 0;
};

// What the run loop calls besides executing: the interrupt engine's tick once the cycle count
// reaches `wakeAt`, the return-from-interrupt notice, and the attention request raised from
// other threads (a stop or an interrupt order).
class TdRunHooks {
public:
    virtual ~TdRunHooks() = default;
    std::uint64_t wakeAt = UINT64_MAX;
    // Answers true to end the run after this instruction.
    virtual bool Wake() = 0;
    virtual void OnInterruptReturn() = 0;
    virtual void OnAttention() = 0;
};

// Per condition code, bit f set when the condition holds with C, Z, S, V the bits of f (FLAGS
// shifted right by four).
constexpr std::uint16_t TdConditionMask(int code) {
    std::uint16_t mask = 0;
    for (int f = 0; f < 16; ++f) {
        const bool c = f & 8, z = f & 4, s = f & 2, v = f & 1;
        bool holds = false;
        switch (code & 7) {
        case 0: holds = false; break;
        case 1: holds = s != v; break;
        case 2: holds = z || (s != v); break;
        case 3: holds = c || z; break;
        case 4: holds = v; break;
        case 5: holds = s; break;
        case 6: holds = z; break;
        default: holds = c; break;
        }
        // Codes 8 to 15 are the negations of 0 to 7 (8: always).
        if (code & 8) holds = !holds;
        if (holds) mask = static_cast<std::uint16_t>(mask | 1u << f);
    }
    return mask;
}
inline constexpr std::uint16_t kTdConditionTable[16] = {
    TdConditionMask(0),  TdConditionMask(1),  TdConditionMask(2),  TdConditionMask(3),
    TdConditionMask(4),  TdConditionMask(5),  TdConditionMask(6),  TdConditionMask(7),
    TdConditionMask(8),  TdConditionMask(9),  TdConditionMask(10), TdConditionMask(11),
    TdConditionMask(12), TdConditionMask(13), TdConditionMask(14), TdConditionMask(15)};

// The SAM8 execution core: decoded instructions are kept per code address (decoded once by the
// shared table-driven decoder, dropped when the code bytes they cover change) and executed by
// one switch over the operation with the operand kinds' access rules. No allocation and no
// virtual call happens per instruction on the direct path.
class TdCore {
public:
    enum class Result { Ok, Illegal, Break, Stopped, Limit };

    struct Decoded;
    // A direct path: runs one instruction form without the general operand machinery and
    // answers the instruction's cycles; kRefused leaves the target untouched for the general
    // path (the computed IRQ register, an external stack).
    using DirectHandler = int (*)(TdCore& core, const Decoded& d);
    static constexpr int kRefused = -1;
    // The handler of an instruction without a direct path (or not decoded yet): it refuses.
    static int NoDirect(TdCore&, const Decoded&) { return kRefused; }

    // One decoded instruction.
    struct Operand {
        std::uint8_t kind = 0;
        std::uint8_t sizeClass = 0;
        std::int32_t value = 0;
        std::int32_t value2 = 0;
        std::int32_t address = -1;
    };
    enum class DecodeState : std::uint8_t { kNotDecoded, kReady, kIllegal };
    struct Decoded {
        // NoDirect unless the instruction is decoded and has a direct path.
        DirectHandler direct = &NoDirect;
        // The cycles on the direct path: `cost` plus `costPerExtra` for each extra count.
        std::uint32_t cost = 0;
        std::uint32_t costPerExtra = 0;
        DecodeState state = DecodeState::kNotDecoded;
        // Whether the direct path may move the working registers' window (write FLAGS, RP0,
        // RP1 or PP): 0 never, 1 only through a working register (when the window holds one of
        // those bytes), 2 always (it names one of them).
        std::uint8_t movesWindow = 0;
        std::uint8_t operation = 0;
        std::uint8_t length = 0;
        std::uint8_t reads = 0;  // slots read before the operation, bit per slot
        std::uint8_t writes = 0; // slot 0 stored after it
        std::uint8_t sizeClass = 0;
        CPU_cycle_record cycles;
        std::int32_t target = -1;
        Operand operands[3];
    };

    explicit TdCore(TdState& state);
    ~TdCore();

    // Sets the core parameters from the core variant (the driver's --core).
    void Configure(std::int32_t core);
    std::int32_t Core() const { return core_; }

    // Executes the instruction at the PC. Illegal: an undefined opcode or a refused operand
    // access; nothing changed and no cycles counted.
    Result StepOne();

    // Runs until a code break (not at the first instruction), a stop, a hook's request, an
    // illegal instruction or `limit` instructions. `codeBreaks` holds the code locations of
    // fetch breaks; null (or empty) when there are none.
    Result Run(std::uint64_t limit, const TduLocationFlagSet* codeBreaks, TdRunHooks* hooks);

    // Raised from any thread: the run loop looks at it before each instruction.
    void RequestAttention() { attention_.store(true, std::memory_order_release); }
    void RequestStop() {
        stopRequested_.store(true, std::memory_order_release);
        RequestAttention();
    }
    void ClearStop() { stopRequested_.store(false, std::memory_order_release); }

    std::uint64_t Cycles() const { return cycles_; }
    void SetCycles(std::uint64_t cycles) { cycles_ = cycles; }
    std::uint64_t& CycleCounter() { return cycles_; }
    std::uint32_t LastLength() const { return lastLength_; }
    bool LastWasInterruptReturn() const { return lastIret_; }
    std::uint64_t InstructionCount() const { return instructions_; }

    // Drops the decoded instructions that cover any byte of [from, to).
    void InvalidateCode(std::uint32_t from, std::uint32_t to);
    void SetObserver(TdAccessObserver* observer) { observer_ = observer; }
    // The direct paths are on unless a test compares them with the general path.
    void SetDirectPaths(bool on) { directPaths_ = on; }

    // Entry of an accepted interrupt: a fast interrupt swaps PC and IP, a normal one pushes its
    // frame; both clear the global enable and cost cycles. Then the vector is read.
    void EnterInterrupt(std::uint16_t vectorAddress, int level);
    // The cycles a fast interrupt entry costs.
    static constexpr std::uint32_t kFastInterruptCycles = 6;

    const Decoded& DecodedAt(std::uint16_t address);
    // Condition code `code` under the current flags.
    bool Condition(int code) const { return kTdConditionTable[code & 15] >> (state_.Set1()[TdState::kFlags] >> 4) & 1; }

private:
    struct Fast;
    friend struct Fast;
    // What the working registers' bytes depend on: the bank bit of FLAGS, RP0 and RP1 (the
    // three bytes after 0xD4) and PP.
    std::uint64_t WindowKey() const {
        const std::uint8_t* set1 = state_.Set1();
        std::uint32_t word;
        std::memcpy(&word, set1 + TdState::kFlags - 1, sizeof word);
        return std::uint64_t{word & windowMask_} << 8 | set1[TdState::kPp];
    }
    // Before a direct path runs: the window matches the registers that place it.
    void SyncWindow() {
        const std::uint64_t key = WindowKey();
        if (key != windowKey_) BuildWindow(key);
    }
    void BuildWindow(std::uint64_t key);
    static DirectHandler SelectDirect(const Decoded& d);
    static std::uint8_t MovesWindow(const Decoded& d);
    void Decode(std::uint16_t address, Decoded& d);
    Result Execute(std::uint16_t pc);
    // The instruction's cycles under its rule with the extra count the operation set.
    void AddCycles(const CPU_cycle_record& rule) {
        std::int32_t cost = rule.base;
        if (rule.form == CPU_CYCLES_COUNTED) cost += extra_ < 0 ? rule.unit - extra_ : extra_ * rule.unit;
        cycles_ += static_cast<std::uint32_t>(cost);
    }

    // Byte paths.
    std::uint8_t Set1Read(std::uint8_t r);
    void Set1Write(std::uint8_t r, std::uint8_t v);
    std::uint32_t PageBase() const { return ((state_.Set1()[TdState::kPp] >> shift_) & pageMask_) << 8; }
    std::uint8_t RegRead(std::uint8_t r);
    void RegWrite(std::uint8_t r, std::uint8_t v);
    std::uint8_t PointerRead(std::uint8_t r);
    std::uint8_t WorkAddress(unsigned n) const {
        const std::uint8_t* set1 = state_.Set1();
        if (n < 8) return static_cast<std::uint8_t>((rp0_ >= 0 ? set1[rp0_] & 0xF8 : 0xC0) + n);
        return static_cast<std::uint8_t>((rp1_ >= 0 ? set1[rp1_] & 0xF8 : 0xC8) + (n - 8));
    }
    std::uint8_t WorkRead(unsigned n) { return RegRead(WorkAddress(n)); }
    void WorkWrite(unsigned n, std::uint8_t v) { RegWrite(WorkAddress(n), v); }
    std::uint16_t WorkPair(unsigned n);
    void SetWorkPair(unsigned n, std::uint16_t v);
    std::uint8_t PageRead(std::uint32_t a);
    void PageWrite(std::uint32_t a, std::uint8_t v);
    std::uint8_t CodeRead(std::uint16_t a);
    void CodeWrite(std::uint16_t a, std::uint8_t v);
    std::uint8_t XramRead(std::uint16_t a);
    void XramWrite(std::uint16_t a, std::uint8_t v);
    std::uint16_t CodeWord(std::uint16_t a) {
        return static_cast<std::uint16_t>(CodeRead(a) << 8 | CodeRead(static_cast<std::uint16_t>(a + 1)));
    }

    // Flags and system registers, always in bank 0.
    std::uint8_t Flags() { return Set1Read(TdState::kFlags); }
    void SetFlags(std::uint8_t v) { Set1Write(TdState::kFlags, v); }
    std::uint16_t Sp();
    void SetSp(std::uint16_t sp);
    bool External() const { return emt_ >= 0 && (state_.Set1()[emt_] & 0x02); }
    void Push(std::uint8_t v);
    std::uint8_t Pop();
    void PushWord(std::uint16_t v) {
        Push(static_cast<std::uint8_t>(v));
        Push(static_cast<std::uint8_t>(v >> 8));
    }
    std::uint16_t PopWord() {
        const std::uint8_t high = Pop();
        return static_cast<std::uint16_t>(high << 8 | Pop());
    }
    std::uint16_t Ip() { return static_cast<std::uint16_t>(Set1Read(TdState::kIph) << 8 | Set1Read(TdState::kIpl)); }
    void SetIp(std::uint16_t ip) {
        Set1Write(TdState::kIph, static_cast<std::uint8_t>(ip >> 8));
        Set1Write(TdState::kIpl, static_cast<std::uint8_t>(ip));
    }

    std::uint16_t ReadOperand(const Decoded& d, int slot, const Operand& o);
    void WriteOperand(const Decoded& d, const Operand& o, std::uint16_t value);
    std::uint16_t Adder(bool subtract, unsigned carryIn, std::uint16_t d, std::uint16_t s, bool word);
    void LogicFlags(std::uint16_t result, bool word);
    void Operate(const Decoded& d, std::uint16_t* rt);

    TdState& state_;
    std::int32_t core_ = CPU_CORE_SAM8;
    std::uint8_t pageMask_ = 0x0F;
    std::uint8_t destShift_ = 0;
    std::uint8_t symAddr_ = 0xDE;
    std::uint8_t enableMask_ = 0x01;
    std::int16_t rp0_ = 0xD6, rp1_ = 0xD7, emt_ = 0xFE;
    std::uint8_t shift_ = 0;
    std::uint32_t windowMask_ = 0;  // over the bytes from 0xD4: what WindowKey keeps
    // The working registers as the direct paths reach them: per destination (index 1, which
    // the sam8x family's destination page applies to) or source, the byte behind each of the
    // sixteen, or null for the computed IRQ register. Built for `windowKey_`; a key no
    // registers give makes the next direct path build it.
    static constexpr std::uint64_t kNoWindow = UINT64_MAX;
    std::uint8_t* window_[2][16] = {};
    std::uint64_t windowKey_ = kNoWindow;
    // A direct path whose `movesWindow` is above this makes the run loop look at the window
    // again: 1 while no working register is one of the bytes that place it, else 0.
    std::uint8_t windowSafe_ = 0;
    std::int32_t extra_ = 0;
    bool iret_ = false;
    bool lastIret_ = false;
    std::uint32_t lastLength_ = 0;
    std::uint64_t cycles_ = 0;
    // A byte per code address, set during a run where a break may be; `watched_` lists them
    // for clearing when the run ends.
    std::vector<std::uint8_t> watch_;
    std::vector<std::uint16_t> watched_;
    std::uint64_t instructions_ = 0;
    TdAccessObserver* observer_ = nullptr;
    bool directPaths_ = true;
    std::atomic<bool> attention_{false};
    std::atomic<bool> stopRequested_{false};
    std::vector<Decoded> decoded_;
    std::unique_ptr<CPU_engine> decoder_;
};
