#pragma once
#include <array>
#include <cstdint>

#include "debugger/decoder/Sam8Decoder.h"

// The opcode tables of the decode engine: one table of 256 rows per core variant, and the
// sub-tables that the prefixed opcodes continue in. Private to the decoder library.
namespace sam8dec {

// Decode steps. A row's list runs in order until a step answers non-zero or the list ends.
enum class Step : std::uint8_t {
    End,
    HighNibble,         // current byte := its bits 4..7
    WrNibble0,          // r from the nibble, slot 0
    WrNibble1,          // r from the nibble, slot 1
    CcNibble0,          // cc from the nibble, slot 0
    FetchR0, FetchR1,
    FetchIR0, FetchIR1,
    FetchIM1,
    FetchIM16_1,
    FetchRR0, FetchRR1,
    FetchIRR1,
    FetchIA1,
    FetchWrWr,          // r, r
    FetchWrIwr,         // r, Ir
    FetchIwrHighWrLow,  // CPIJE/CPIJNE: slot 1 Ir from the high nibble, slot 0 r from the low
    FetchIwrWr,         // Ir, r
    FetchRA0, FetchRA1, FetchRA2,
    FetchDA1,
    FetchWrX,           // LD r, X
    FetchXWr,           // LD X, r
    SecondWr0, SecondWr1,  // r from the second byte's high nibble
    XS0, XS1,
    XL0, XL1,
    WrIwrr,             // r, Irr
    IwrrWr,             // Irr, r
    R0_0, R0_1,         // bit 0 of a working register (the r0 form)
    WrBit0, WrBit1,     // r.b
    RegBit0, RegBit1,   // R.b
    FetchThenR0,        // fetch the second byte, then r0 in slot 0
    FetchThenWrBit,     // fetch the second byte, then r.b in slot 0
    SrpValue,
    FetchSecond,        // prefixed opcode: fetch the second byte
    SelectSecond,       // ... make it the selector byte
    KeepBit0,           // ... and index the sub-table by its bit 0
    KeepBits01,         // ... or by its bits 0..1
    Undefined,
    Finish,
    FinalX, FinalW, FinalRR, FinalRRR, FinalRRW, FinalS, FinalSW, FinalDW,
};

constexpr int kMaxSteps = 8;
constexpr int kSubTableCount = 17;
constexpr int kSubTableRows = 4;

struct OpcodeEntry {
    std::int32_t sizeClass = 0;
    std::int32_t operation = 0;
    CPU_cycle_record cycles{CPU_CYCLES_FIXED, 0, 0};
    const char* mnemonic = nullptr;
    std::array<Step, kMaxSteps> steps{Step::Undefined};
    std::int8_t subTable = -1;  // index into CoreTables::subs, or -1
};

struct CoreTables {
    std::array<OpcodeEntry, 256> main{};
    std::array<std::array<OpcodeEntry, kSubTableRows>, kSubTableCount> subs{};
};

// The table set the decoder uses for `core` (sam8 and sam8x share one; unknown values take it).
const CoreTables& TablesFor(std::int32_t core);

// The prefixed opcodes in sub-table order.
extern const std::array<std::uint8_t, kSubTableCount> kPrefixedOpcodes;

}  // namespace sam8dec
