#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/simulator/engine/TduMemoryBlock.h"

// The simulated SAM8's architectural state: program counter, register set 1 with its bank-1
// copies, the register pages, code and external data memory, the FLAGS' shadow and the tables
// the interrupt pending register is computed from. Every memory zone the debugger sees is
// answered here; the execution core reaches the same bytes directly for speed.
class TdState {
public:
    enum Zone : std::uint32_t {
        kBank0 = 0, kBank1 = 1, kCode = 2, kPage = 3, kXram = 4, kRegisters = 5, kNamedSfr = 6, kHwPending = 7,
    };
    // System registers of set 1.
    enum : std::uint8_t {
        kFlags = 0xD5, kRp0 = 0xD6, kRp1 = 0xD7, kSph = 0xD8, kSpl = 0xD9, kIph = 0xDA, kIpl = 0xDB,
        kIrq = 0xDC, kImr = 0xDD, kSym = 0xDE, kPp = 0xDF, kEmt = 0xFE, kIpr = 0xFF,
    };
    static constexpr std::uint32_t kCodeSize = 0x10000;
    static constexpr std::uint32_t kPageBytes = 0x1000;  // 16 register pages of 256 bytes
    static constexpr std::uint32_t kXramSize = 0x10000;
    // A level's pending table holds this many sources; its end marker takes the last place.
    static constexpr std::size_t kPendingTableRoom = 128;
    static constexpr std::size_t kHardwareSources = 256;

    // Where an interrupt pending bit is: a zone and address, and the bits that must all be set.
    struct PendingSource {
        std::uint32_t zone = 0;
        std::uint64_t address = 0;
        std::uint32_t mask = 0;
    };
    struct HardwareSource {
        std::string name;
        std::uint64_t address = 0;
    };
    // Looks a register up by name in the processor description: its location and bit mask.
    using RegisterLookup = std::function<bool(const std::string& name, PendingSource& out)>;
    using Report = std::function<void(const std::string& text)>;

    explicit TdState(std::int32_t core = CPU_CORE_SAM8);

    void SetCore(std::int32_t core) { core_ = core; }
    std::int32_t Core() const { return core_; }
    // sam8xri and sam8xrcri: no RP, EMT or separate SYM register.
    bool IsRcri() const { return core_ == CPU_CORE_SAM8XRI || core_ == CPU_CORE_SAM8XRCRI; }
    std::uint8_t SymAddress() const { return IsRcri() ? kPp : kSym; }
    std::uint8_t EnableMask() const { return IsRcri() ? 0x04 : 0x01; }

    // Memory by zone, as the debugger reads and writes it. Status bytes (may be null) get 0 per
    // byte done; a refused register write marks 2. 0 or 0xffff.
    std::uint16_t ReadMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* data,
                             std::uint8_t* status);
    std::uint16_t WriteMemory(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                              const std::uint8_t* data, std::uint8_t* status);

    std::uint16_t GetPc() const { return pc_; }
    void SetPc(std::uint16_t pc) { pc_ = pc; }
    std::uint8_t GetFlagsPrime() const { return flagsPrime_; }
    void SetFlagsPrime(std::uint8_t v) { flagsPrime_ = v; }
    std::uint16_t GetSp() const;
    void SetSp(std::uint16_t sp);
    std::uint16_t GetIp() const { return static_cast<std::uint16_t>(set1_[kIph] << 8 | set1_[kIpl]); }
    void SetIp(std::uint16_t ip) {
        set1_[kIph] = static_cast<std::uint8_t>(ip >> 8);
        set1_[kIpl] = static_cast<std::uint8_t>(ip);
    }
    // True when the stack is in external memory (EMT bit 1 on the cores that have EMT).
    bool ExternalStack() const { return !IsRcri() && (set1_[kEmt] & 0x02); }

    // The raw stores, for the execution core: each memory block's mask lies within its first
    // page, so that page is the whole memory.
    std::uint8_t* Set1() { return set1_; }
    std::uint8_t* Bank1() { return bank1_; }
    const std::uint8_t* Bank1Flags() const { return bank1Flags_; }
    std::uint8_t* Pages() { return pageBytes_; }
    std::uint8_t* Code() { return codeBytes_; }
    std::uint8_t* Xram() { return xramBytes_; }
    std::uint8_t* HardwarePending() { return hwPending_; }
    bool IsBank1Register(std::uint8_t address) const { return bank1Flags_[address] != 0; }

    // Told of every change of code memory, so that decoded instructions there are dropped.
    void SetCodeChangedHook(std::function<void(std::uint32_t from, std::uint32_t to)> hook) {
        codeChanged_ = std::move(hook);
    }
    void CodeChanged(std::uint32_t from, std::uint32_t to) const {
        if (codeChanged_) codeChanged_(from, to);
    }

    // The physical register of working register n (0..15), 8-bit arithmetic.
    std::uint8_t WorkingRegisterAddress(unsigned n) const;

    // The IRQ register: bit n when a source of level n has all its mask bits set.
    std::uint8_t ComputeIrq() const;

    // Start-up from the device description.
    std::uint16_t DefaultResetPc() const { return core_ == CPU_CORE_SAM8 ? 0x20 : 0x100; }
    void SetResetPc(std::uint16_t pc) { resetPc_ = pc; }
    std::uint16_t ResetPc() const { return resetPc_; }
    void SetBank1Range(std::uint32_t first, std::uint32_t last, bool flag);
    void SetSeeThroughArea(std::uint32_t start, std::uint32_t end) {
        seeThroughKnown_ = true;
        seeThroughStart_ = start;
        seeThroughEnd_ = end;
    }
    bool GetSeeThroughArea(std::uint32_t& start, std::uint32_t& end) const {
        start = seeThroughStart_;
        end = seeThroughEnd_;
        return seeThroughKnown_;
    }

    // Parses the device description's "Bank1SeeThrough" value, "start - end" in hexadecimal with
    // the dash a word of its own, against the BANK1 zone's first and last address. False with
    // the reason (in terms of the file at `path`) when the value is not usable.
    static bool ParseSeeThrough(const std::string& value, std::uint32_t zoneFirst, std::uint32_t zoneLast,
                                const std::string& path, std::uint32_t& start, std::uint32_t& end, std::string& error);

    // Reads the interrupt list of a device description given as its lines. Reports each faulty
    // line (and each source beyond a table's room) through `report`; answers whether any line
    // was in error.
    bool LoadPendingSources(const std::vector<std::string>& lines, const std::string& path,
                            const RegisterLookup& lookup, const Report& report);
    void ClearPendingSources();
    const std::vector<PendingSource>& PendingTable(int level) const { return pendingTables_[level]; }
    bool FindHardwarePendingLocation(const std::string& name, std::uint64_t& address) const;

    // The default reset of the registers (no reset table), PC := reset PC, hardware flags cleared.
    void Reset();

private:
    std::uint8_t ReadRegisterByte(std::uint32_t zone, std::uint32_t address) const;
    bool WriteRegisterByte(std::uint32_t zone, std::uint32_t address, std::uint8_t value);
    bool ReadCpuRegister(std::uint64_t address, std::uint32_t count, std::uint8_t* data, std::uint8_t* status);
    bool WriteCpuRegister(std::uint64_t address, std::uint32_t count, const std::uint8_t* data, std::uint8_t* status);
    std::uint8_t* WorkingRegisterByte(unsigned n);

    std::int32_t core_;
    std::uint16_t pc_ = 0;
    std::uint8_t flagsPrime_ = 0;
    std::uint8_t set1_[256] = {};
    std::uint8_t bank1_[256] = {};
    std::uint8_t hwPending_[kHardwareSources] = {};
    std::uint8_t bank1Flags_[256] = {};
    bool seeThroughKnown_ = false;
    std::uint32_t seeThroughStart_ = 0, seeThroughEnd_ = 0;
    TduMemoryBlock code_{0xFFFF, kCodeSize, 0xFF, false};
    TduMemoryBlock pages_{0xFFFF, kPageBytes, 0x00, true};
    TduMemoryBlock xram_{0xFFFF, kXramSize, 0x00, false};
    // The blocks' first pages, which never move: the core's direct view.
    std::uint8_t* codeBytes_ = code_.FirstPage();
    std::uint8_t* pageBytes_ = pages_.FirstPage();
    std::uint8_t* xramBytes_ = xram_.FirstPage();
    std::uint16_t resetPc_ = 0;
    std::vector<HardwareSource> hardwareSources_;
    std::vector<PendingSource> pendingTables_[8];
    std::function<void(std::uint32_t, std::uint32_t)> codeChanged_;
};
