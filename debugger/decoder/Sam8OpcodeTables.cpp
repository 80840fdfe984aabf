/*
 * Expands hand-written opcode rows into one decode table per core family, in which an opcode picks
 * an entry holding the operation, its cycle rule and the steps the decode walk runs. BuildTables
 * first marks the whole table undefined, then generates the regular columns and the arithmetic
 * block from the high nibble and places the irregular rows singly, with MakeEntry turning a row
 * into an entry. An opcode whose second byte chooses the operation gets a prefix entry in the main
 * table that points at a sub-table. At run time TablesFor maps a core number to its finished
 * constant table, so nothing here changes after the build.
 */
#include "debugger/decoder/Sam8OpcodeTables.h"

// The opcode map is written once below, as data: every row carries the cycle rules of both
// cycle families and whether the "ri" cores keep it. The four tables the decoder reads are
// built from it at compile time.

namespace sam8dec {

// The position in this list is the sub-table number: 0x07 owns sub-table 0 and 0x31 owns sub-table
// 2. SubTableIndex holds a second copy that the builder uses, so both must keep the same bytes in
// the same order.
const std::array<std::uint8_t, kSubTableCount> kPrefixedOpcodes = {
    0x07, 0x27, 0x31, 0x37, 0x47, 0x67, 0x77, 0xA7, 0xB7,
    0xC3, 0xD3, 0xE2, 0xE3, 0xE7, 0xF2, 0xF3, 0xF7};

namespace {

using S = Step;

// A fixed rule has unit 0, so the extra count the operation stores has no effect on the cost.
constexpr CPU_cycle_record F(std::int32_t cycles) { return {CPU_CYCLES_FIXED, cycles, 0}; }
// With N(10, 2), as JR has on sam8, an extra count of 0 costs 10 cycles and a count of 1 costs 10
// + 1 x 2 = 12.
constexpr CPU_cycle_record N(std::int32_t base, std::int32_t unit) {
    return {CPU_CYCLES_COUNTED, base, unit};
}
// Marks "the same rule as the sam8xrc table" in the sam8xrcri column.
constexpr CPU_cycle_record kSameAsRc{0, 0, 0};

// These values index kTables, whose initialiser must list the families in this order. There is no
// value for sam8x because TablesFor gives it the sam8 table.
enum Family { kSam8, kSam8xrc, kSam8xrcri, kSam8xri, kFamilyCount };

// The two families differ in timing but drop the same rows, namely those whose inRi is false.
constexpr bool RemovesRi(Family f) { return f == kSam8xrcri || f == kSam8xri; }

// One opcode row before it is fitted to a family. The lists below initialise it by position, so a
// field added or moved here must be added or moved in those rows and in the RowSpec that
// BuildTables makes for the arithmetic block.
struct RowSpec {
    std::uint8_t opcode;
    std::int8_t selector;  // -1: a row of the main table; else the sub-table row
    std::int32_t operation;
    const char* mnemonic;
    // Holds a CPU_size_class value written as a plain number: 0 none, 1 bit, 2 byte, 3 word.
    std::int32_t sizeClass;
    CPU_cycle_record sam8;   // sam8, sam8x, sam8xri
    CPU_cycle_record rc;     // sam8xrc (and sam8xrcri unless rcri says otherwise)
    // A form of 0 means "take rc". RET and IRET are the two instructions with a rule of their own
    // here: RET is counted on sam8xrc, N(8, 2), but a flat 8 on sam8xrcri.
    CPU_cycle_record rcri;
    // MakeEntry puts this step after S::Finish, once the operand steps are done.
    Step final;
    // Slots a row leaves out are zero-initialised and MakeEntry skips them by comparing with
    // S::End, so this layout relies on S::End being the zero value of Step.
    std::array<Step, 4> operands;
    // False makes the opcode undefined in both ri tables, whatever its cycle rules say.
    bool inRi;
};

// Opcodes outside the two regular blocks (columns 8..E of every row, and columns 2..6 of the
// arithmetic rows), destination operand first in the mnemonic, steps in fetch order.
constexpr RowSpec kRows[] = {
    {0x00, -1, CPU_OP_DEC, "DEC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0x01, -1, CPU_OP_DEC, "DEC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0x07, 0, CPU_OP_BOR, "BOR", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::R0_0, S::RegBit1}, false},
    {0x07, 1, CPU_OP_BOR, "BOR", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::RegBit0, S::R0_1}, false},
    {0x0F, -1, CPU_OP_NEXT, "NEXT", 3, F(14), F(10), kSameAsRc, S::FinalX, {}, false},
    {0x10, -1, CPU_OP_RLC, "RLC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0x11, -1, CPU_OP_RLC, "RLC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0x17, -1, CPU_OP_BCP, "BCP", 1, F(10), F(6), kSameAsRc, S::FinalRR, {S::FetchThenR0, S::RegBit1}, false},
    {0x1F, -1, CPU_OP_ENTER, "ENTER", 3, F(20), F(14), kSameAsRc, S::FinalX, {}, false},
    {0x20, -1, CPU_OP_INC, "INC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0x21, -1, CPU_OP_INC, "INC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0x27, 0, CPU_OP_BXOR, "BXOR", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::R0_0, S::RegBit1}, false},
    {0x27, 1, CPU_OP_BXOR, "BXOR", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::RegBit0, S::R0_1}, false},
    {0x2F, -1, CPU_OP_EXIT, "EXIT", 3, F(22), N(14, 2), kSameAsRc, S::FinalX, {}, false},
    {0x30, -1, CPU_OP_JP_IRR, "JP", 3, F(10), F(8), kSameAsRc, S::FinalS, {S::FetchIRR1}, true},
    {0x31, 0, CPU_OP_SRP, "SRP", 2, F(6), F(4), kSameAsRc, S::FinalS, {S::SrpValue}, false},
    {0x31, 1, CPU_OP_SRP1, "SRP1", 2, F(6), F(4), kSameAsRc, S::FinalS, {S::SrpValue}, false},
    {0x31, 2, CPU_OP_SRP0, "SRP0", 2, F(6), F(4), kSameAsRc, S::FinalS, {S::SrpValue}, false},
    {0x37, 0, CPU_OP_BTJRF, "BTJRF", 1, N(16, 2), F(10), kSameAsRc, S::FinalRR, {S::FetchRA0, S::WrBit1}, false},
    {0x37, 1, CPU_OP_BTJRT, "BTJRT", 1, N(16, 2), F(10), kSameAsRc, S::FinalRR, {S::FetchRA0, S::WrBit1}, false},
    {0x3F, -1, CPU_OP_WFI, "WFI", 0, F(6), F(4), kSameAsRc, S::FinalX, {}, false},
    {0x40, -1, CPU_OP_DA, "DA", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, false},
    {0x41, -1, CPU_OP_DA, "DA", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, false},
    {0x47, 0, CPU_OP_LDB, "LDB", 1, F(10), F(6), kSameAsRc, S::FinalSW, {S::R0_0, S::RegBit1}, false},
    {0x47, 1, CPU_OP_LDB, "LDB", 1, F(10), F(6), kSameAsRc, S::FinalSW, {S::RegBit0, S::R0_1}, false},
    {0x4F, -1, CPU_OP_SB0, "SB0", 0, F(6), F(4), kSameAsRc, S::FinalX, {}, false},
    {0x50, -1, CPU_OP_POP, "POP", 2, F(10), F(8), kSameAsRc, S::FinalW, {S::FetchR0}, true},
    {0x51, -1, CPU_OP_POP, "POP", 2, F(10), F(8), kSameAsRc, S::FinalW, {S::FetchIR0}, true},
    {0x57, -1, CPU_OP_BITC, "BITC", 1, F(8), F(4), kSameAsRc, S::FinalDW, {S::FetchThenWrBit}, false},
    {0x5F, -1, CPU_OP_SB1, "SB1", 0, F(6), F(4), kSameAsRc, S::FinalX, {}, false},
    {0x60, -1, CPU_OP_COM, "COM", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0x61, -1, CPU_OP_COM, "COM", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0x67, 0, CPU_OP_BAND, "BAND", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::R0_0, S::RegBit1}, false},
    {0x67, 1, CPU_OP_BAND, "BAND", 1, F(10), F(6), kSameAsRc, S::FinalRRW, {S::RegBit0, S::R0_1}, false},
    {0x6F, -1, CPU_OP_IDLE, "IDLE", 0, F(3), F(4), kSameAsRc, S::FinalX, {}, true},
    {0x70, -1, CPU_OP_PUSH, "PUSH", 2, N(10, 2), F(8), kSameAsRc, S::FinalS, {S::FetchR1}, true},
    {0x71, -1, CPU_OP_PUSH, "PUSH", 2, N(12, 2), F(8), kSameAsRc, S::FinalS, {S::FetchIR1}, true},
    {0x77, 0, CPU_OP_BITR, "BITR", 1, F(8), F(4), kSameAsRc, S::FinalDW, {S::WrBit0}, false},
    {0x77, 1, CPU_OP_BITS, "BITS", 1, F(8), F(4), kSameAsRc, S::FinalDW, {S::WrBit0}, false},
    {0x7F, -1, CPU_OP_STOP, "STOP", 0, F(3), F(4), kSameAsRc, S::FinalX, {}, true},
    {0x80, -1, CPU_OP_DECW, "DECW", 3, F(10), F(8), kSameAsRc, S::FinalDW, {S::FetchRR0}, false},
    {0x81, -1, CPU_OP_DECW, "DECW", 3, F(10), F(8), kSameAsRc, S::FinalDW, {S::FetchIR0}, false},
    {0x82, -1, CPU_OP_PUSHUD, "PUSHUD", 2, F(10), F(8), kSameAsRc, S::FinalRR, {S::FetchIR0, S::FetchR1}, false},
    {0x83, -1, CPU_OP_PUSHUI, "PUSHUI", 2, F(10), F(8), kSameAsRc, S::FinalRR, {S::FetchIR0, S::FetchR1}, false},
    {0x84, -1, CPU_OP_MULT, "MULT", 2, F(24), F(22), kSameAsRc, S::FinalRRW, {S::FetchR1, S::FetchRR0}, false},
    {0x85, -1, CPU_OP_MULT, "MULT", 2, F(24), F(22), kSameAsRc, S::FinalRRW, {S::FetchIR1, S::FetchRR0}, false},
    {0x86, -1, CPU_OP_MULT, "MULT", 2, F(24), F(22), kSameAsRc, S::FinalRRW, {S::FetchIM1, S::FetchRR0}, false},
    {0x87, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchWrX}, true},
    {0x8F, -1, CPU_OP_DI, "DI", 1, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
    {0x90, -1, CPU_OP_RL, "RL", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0x91, -1, CPU_OP_RL, "RL", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0x92, -1, CPU_OP_POPUD, "POPUD", 2, F(10), F(8), kSameAsRc, S::FinalSW, {S::FetchIR1, S::FetchR0}, false},
    {0x93, -1, CPU_OP_POPUI, "POPUI", 2, F(10), F(8), kSameAsRc, S::FinalSW, {S::FetchIR1, S::FetchR0}, false},
    {0x94, -1, CPU_OP_DIV, "DIV", 2, N(12, 16), N(10, 16), kSameAsRc, S::FinalRRW, {S::FetchR1, S::FetchRR0}, false},
    {0x95, -1, CPU_OP_DIV, "DIV", 2, N(12, 16), N(10, 16), kSameAsRc, S::FinalRRW, {S::FetchIR1, S::FetchRR0}, false},
    {0x96, -1, CPU_OP_DIV, "DIV", 2, N(12, 16), N(10, 16), kSameAsRc, S::FinalRRW, {S::FetchIM1, S::FetchRR0}, false},
    {0x97, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchXWr}, true},
    {0x9F, -1, CPU_OP_EI, "EI", 1, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
    {0xA0, -1, CPU_OP_INCW, "INCW", 3, F(10), F(8), kSameAsRc, S::FinalDW, {S::FetchRR0}, false},
    {0xA1, -1, CPU_OP_INCW, "INCW", 3, F(10), F(8), kSameAsRc, S::FinalDW, {S::FetchIR0}, false},
    {0xA7, 0, CPU_OP_LDC, "LDC", 2, F(20), F(14), kSameAsRc, S::FinalSW, {S::SecondWr0, S::XL1}, true},
    {0xA7, 1, CPU_OP_LDE, "LDE", 2, F(20), F(14), kSameAsRc, S::FinalSW, {S::SecondWr0, S::XL1}, true},
    {0xAF, -1, CPU_OP_RET, "RET", 3, F(14), N(8, 2), F(8), S::FinalX, {}, true},
    {0xB0, -1, CPU_OP_CLR, "CLR", 2, F(6), F(4), kSameAsRc, S::FinalW, {S::FetchR0}, true},
    {0xB1, -1, CPU_OP_CLR, "CLR", 2, F(6), F(4), kSameAsRc, S::FinalW, {S::FetchIR0}, true},
    {0xB7, 0, CPU_OP_LDC, "LDC", 2, F(20), F(14), kSameAsRc, S::FinalSW, {S::SecondWr1, S::XL0}, true},
    {0xB7, 1, CPU_OP_LDE, "LDE", 2, F(20), F(14), kSameAsRc, S::FinalSW, {S::SecondWr1, S::XL0}, true},
    {0xBF, -1, CPU_OP_IRET, "IRET", 3, N(6, 10), N(6, 4), F(6), S::FinalX, {}, true},
    {0xC0, -1, CPU_OP_RRC, "RRC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0xC1, -1, CPU_OP_RRC, "RRC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0xC2, -1, CPU_OP_CPIJE, "CPIJE", 2, N(16, 2), F(12), kSameAsRc, S::FinalRRR, {S::FetchIwrHighWrLow, S::FetchRA2}, false},
    {0xC3, 0, CPU_OP_LDC, "LDC", 2, F(12), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xC3, 1, CPU_OP_LDE, "LDE", 2, F(12), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xC4, -1, CPU_OP_LDW, "LDW", 3, F(10), F(8), kSameAsRc, S::FinalSW, {S::FetchRR1, S::FetchRR0}, false},
    {0xC5, -1, CPU_OP_LDW, "LDW", 3, F(10), F(8), kSameAsRc, S::FinalSW, {S::FetchIR1, S::FetchRR0}, false},
    {0xC6, -1, CPU_OP_LDW, "LDW", 3, F(12), F(8), kSameAsRc, S::FinalSW, {S::FetchRR0, S::FetchIM16_1}, false},
    {0xC7, -1, CPU_OP_LD, "LD", 2, F(6), F(4), kSameAsRc, S::FinalSW, {S::FetchWrIwr}, true},
    {0xCF, -1, CPU_OP_RCF, "RCF", 1, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
    {0xD0, -1, CPU_OP_SRA, "SRA", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0xD1, -1, CPU_OP_SRA, "SRA", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0xD2, -1, CPU_OP_CPIJNE, "CPIJNE", 2, N(16, 2), F(12), kSameAsRc, S::FinalRRR, {S::FetchIwrHighWrLow, S::FetchRA2}, false},
    {0xD3, 0, CPU_OP_LDC, "LDC", 2, F(12), F(10), kSameAsRc, S::FinalSW, {S::IwrrWr}, true},
    {0xD3, 1, CPU_OP_LDE, "LDE", 2, F(12), F(10), kSameAsRc, S::FinalSW, {S::IwrrWr}, true},
    {0xD4, -1, CPU_OP_CALL, "CALL", 3, F(20), F(14), kSameAsRc, S::FinalS, {S::FetchIA1}, false},
    {0xD6, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchIR0, S::FetchIM1}, true},
    {0xD7, -1, CPU_OP_LD, "LD", 2, F(6), F(4), kSameAsRc, S::FinalSW, {S::FetchIwrWr}, true},
    {0xDF, -1, CPU_OP_SCF, "SCF", 1, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
    {0xE0, -1, CPU_OP_RR, "RR", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, true},
    {0xE1, -1, CPU_OP_RR, "RR", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, true},
    {0xE2, 0, CPU_OP_LDCD, "LDCD", 2, F(16), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xE2, 1, CPU_OP_LDED, "LDED", 2, F(16), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xE3, 0, CPU_OP_LDCI, "LDCI", 2, F(16), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xE3, 1, CPU_OP_LDEI, "LDEI", 2, F(16), F(10), kSameAsRc, S::FinalSW, {S::WrIwrr}, true},
    {0xE4, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchR1, S::FetchR0}, true},
    {0xE5, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchIR1, S::FetchR0}, true},
    {0xE6, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchR0, S::FetchIM1}, true},
    {0xE7, 0, CPU_OP_LDC, "LDC", 2, F(18), F(12), kSameAsRc, S::FinalSW, {S::SecondWr0, S::XS1}, true},
    {0xE7, 1, CPU_OP_LDE, "LDE", 2, F(18), F(12), kSameAsRc, S::FinalSW, {S::SecondWr0, S::XS1}, true},
    {0xEF, -1, CPU_OP_CCF, "CCF", 1, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
    {0xF0, -1, CPU_OP_SWAP, "SWAP", 2, F(8), F(4), kSameAsRc, S::FinalDW, {S::FetchR0}, false},
    {0xF1, -1, CPU_OP_SWAP, "SWAP", 2, F(8), F(4), kSameAsRc, S::FinalDW, {S::FetchIR0}, false},
    {0xF2, 0, CPU_OP_LDCPD, "LDCPD", 2, F(16), F(14), kSameAsRc, S::FinalSW, {S::IwrrWr}, false},
    {0xF2, 1, CPU_OP_LDEPD, "LDEPD", 2, F(16), F(14), kSameAsRc, S::FinalSW, {S::IwrrWr}, false},
    {0xF3, 0, CPU_OP_LDCPI, "LDCPI", 2, F(16), F(14), kSameAsRc, S::FinalSW, {S::IwrrWr}, false},
    {0xF3, 1, CPU_OP_LDEPI, "LDEPI", 2, F(16), F(14), kSameAsRc, S::FinalSW, {S::IwrrWr}, false},
    {0xF4, -1, CPU_OP_CALL, "CALL", 3, F(18), F(12), kSameAsRc, S::FinalS, {S::FetchIRR1}, true},
    {0xF5, -1, CPU_OP_LD, "LD", 2, F(10), F(6), kSameAsRc, S::FinalSW, {S::FetchR1, S::FetchIR0}, true},
    {0xF6, -1, CPU_OP_CALL, "CALL", 3, F(18), F(14), kSameAsRc, S::FinalS, {S::FetchDA1}, true},
    {0xF7, 0, CPU_OP_LDC, "LDC", 2, F(18), F(12), kSameAsRc, S::FinalSW, {S::SecondWr1, S::XS0}, true},
    {0xF7, 1, CPU_OP_LDE, "LDE", 2, F(18), F(12), kSameAsRc, S::FinalSW, {S::SecondWr1, S::XS0}, true},
    {0xFF, -1, CPU_OP_NOP, "NOP", 0, F(6), F(4), kSameAsRc, S::FinalX, {}, true},
};

// Columns 8..E: the high nibble names the working register or the condition code.
constexpr RowSpec kColumnRows[] = {
    {0x08, -1, CPU_OP_LD, "LD", 2, F(6), F(4), kSameAsRc, S::FinalSW, {S::HighNibble, S::WrNibble0, S::FetchR1}, true},
    {0x09, -1, CPU_OP_LD, "LD", 2, F(6), F(4), kSameAsRc, S::FinalSW, {S::HighNibble, S::WrNibble1, S::FetchR0}, true},
    {0x0A, -1, CPU_OP_DJNZ, "DJNZ", 2, N(10, 2), F(8), kSameAsRc, S::FinalRRW, {S::HighNibble, S::WrNibble0, S::FetchRA1}, false},
    {0x0B, -1, CPU_OP_JR, "JR", 3, N(10, 2), F(6), kSameAsRc, S::FinalRR, {S::HighNibble, S::CcNibble0, S::FetchRA1}, true},
    {0x0C, -1, CPU_OP_LD, "LD", 2, F(6), F(4), kSameAsRc, S::FinalSW, {S::HighNibble, S::WrNibble0, S::FetchIM1}, true},
    {0x0D, -1, CPU_OP_JP_CC, "JP", 3, N(10, 2), F(8), kSameAsRc, S::FinalRR, {S::HighNibble, S::CcNibble0, S::FetchDA1}, true},
    {0x0E, -1, CPU_OP_INC, "INC", 2, F(6), F(4), kSameAsRc, S::FinalDW, {S::HighNibble, S::WrNibble0}, true},
};

// The two-operand arithmetic and logic block: rows 0..7, A and B, columns 2..6.
struct ArithmeticRow {
    // High nibble of the opcode: row 0xB with column 0x4 gives 0xB4, XOR.
    std::uint8_t row;
    std::int32_t operation;
    const char* mnemonic;
    // TCM, TM and CP test or compare without storing a result, so they end in FinalRR where the
    // other rows end in FinalRRW.
    Step final;
};
// Ten rows by five columns yield 50 opcodes. Nibbles 8, 9 and C to F are absent because columns 2
// to 6 there belong to other instructions, such as PUSHUD at 0x82, which kRows lists.
constexpr ArithmeticRow kArithmeticRows[] = {
    {0x0, CPU_OP_ADD, "ADD", S::FinalRRW}, {0x1, CPU_OP_ADC, "ADC", S::FinalRRW},
    {0x2, CPU_OP_SUB, "SUB", S::FinalRRW}, {0x3, CPU_OP_SBC, "SBC", S::FinalRRW},
    {0x4, CPU_OP_OR, "OR", S::FinalRRW},   {0x5, CPU_OP_AND, "AND", S::FinalRRW},
    {0x6, CPU_OP_TCM, "TCM", S::FinalRR},  {0x7, CPU_OP_TM, "TM", S::FinalRR},
    {0xA, CPU_OP_CP, "CP", S::FinalRR},    {0xB, CPU_OP_XOR, "XOR", S::FinalRRW},
};
// An addressing form shared by the whole arithmetic block. Cycles depend on the column and not on
// the operation, so changing a rule here changes it for all ten operations.
struct ArithmeticColumn {
    std::uint8_t column;
    CPU_cycle_record sam8;
    CPU_cycle_record rc;
    // Order matters: the steps run in the order the operand bytes follow the opcode, so swapping
    // two of them would swap source and destination.
    std::array<Step, 4> operands;
};
// On the rc cores column 3 costs 6 cycles, like columns 4 to 6, while column 2 costs 4; on sam8
// columns 2 and 3 both cost 6.
constexpr ArithmeticColumn kArithmeticColumns[] = {
    {0x2, F(6), F(4), {S::FetchWrWr}},
    {0x3, F(6), F(6), {S::FetchWrIwr}},
    {0x4, F(10), F(6), {S::FetchR1, S::FetchR0}},   // source register first
    {0x5, F(10), F(6), {S::FetchIR1, S::FetchR0}},  // source pointer first
    {0x6, F(10), F(6), {S::FetchR0, S::FetchIM1}},
};

// Finds the sub-table number of a prefixed opcode by a linear scan, which costs nothing at run
// time because the tables are built by the compiler.
constexpr int SubTableIndex(std::uint8_t opcode) {
    // A separate constexpr copy is needed because kPrefixedOpcodes is const but not constexpr, so
    // its elements cannot be read in a constant expression.
    constexpr std::uint8_t prefixed[kSubTableCount] = {
        0x07, 0x27, 0x31, 0x37, 0x47, 0x67, 0x77, 0xA7, 0xB7,
        0xC3, 0xD3, 0xE2, 0xE3, 0xE7, 0xF2, 0xF3, 0xF7};
    for (int i = 0; i < kSubTableCount; ++i)
        if (prefixed[i] == opcode) return i;
    // BuildTables uses the result as an index without a check. Since it runs during constant
    // evaluation, a row with a selector whose opcode is not in the list above stops the build
    // instead of reading out of range.
    return -1;
}

// The starting point for the other entries, and what remains in slots that no row fills, such as
// 0xD5.
constexpr OpcodeEntry UndefinedEntry() {
    OpcodeEntry e{};
    e.cycles = F(0);
    // Filling the tail with S::End means a step list written over the front is still followed by
    // end markers.
    e.steps = {S::Undefined, S::End, S::End, S::End, S::End, S::End, S::End, S::End};
    // Zero cannot stand for "no sub-table", because 0 is the sub-table of opcode 0x07.
    e.subTable = -1;
    return e;
}

// Turns one row into the entry for one family: it picks the cycle rule that applies and lays out
// the step list. It leaves subTable at -1, since prefix entries are made in BuildTables.
constexpr OpcodeEntry MakeEntry(const RowSpec& spec, Family family) {
    OpcodeEntry e = UndefinedEntry();
    // The test comes before any field is filled in, so a dropped row such as BOR leaves no
    // operation, mnemonic or timing behind for a lookup to report.
    if (RemovesRi(family) && !spec.inRi) return e;  // only the undefined step
    e.sizeClass = spec.sizeClass;
    e.operation = spec.operation;
    e.mnemonic = spec.mnemonic;
    // The ri suffix alone does not change timing: LD at 0xE4 costs 10 cycles on sam8xri as on
    // sam8, and 6 on both rc families.
    switch (family) {
    case kSam8:
    case kSam8xri: e.cycles = spec.sam8; break;
    case kSam8xrc: e.cycles = spec.rc; break;
    default: e.cycles = spec.rcri.form == 0 ? spec.rc : spec.rcri; break;
    }
    // The list becomes operand steps, Finish, the final step, End. JR gives HighNibble, CcNibble0,
    // FetchRA1, Finish, FinalRR, End. Four operand steps would fill seven of the eight slots; a
    // fifth would use the last one.
    int n = 0;
    for (Step s : spec.operands)
        if (s != S::End) e.steps[n++] = s;
    e.steps[n++] = S::Finish;
    e.steps[n++] = spec.final;
    e.steps[n] = S::End;
    return e;
}

// Builds the complete table set of one family. The three row lists cover different opcodes, so
// none overwrites another's entries; a new row must keep to that, because a later write would
// silently replace an earlier one.
constexpr CoreTables BuildTables(Family family) {
    CoreTables t;
    // Must come first: the loops below write just the opcodes they have rows for, and the rest has
    // to decode as undefined.
    for (OpcodeEntry& e : t.main) e = UndefinedEntry();
    for (auto& sub : t.subs)
        for (OpcodeEntry& e : sub) e = UndefinedEntry();
    for (const RowSpec& base : kColumnRows) {
        // The base opcode has a zero high nibble, so x = 3 with base 0x0C gives 0x3C. All sixteen
        // entries are alike, because the nibble is taken from the opcode by a step during
        // decoding.
        for (int x = 0; x < 16; ++x) {
            RowSpec spec = base;
            spec.opcode = static_cast<std::uint8_t>(x << 4 | base.opcode);
            t.main[spec.opcode] = MakeEntry(spec, family);
        }
    }
    for (const ArithmeticRow& row : kArithmeticRows) {
        for (const ArithmeticColumn& column : kArithmeticColumns) {
            // The arithmetic block is byte-sized, follows the rc timing on sam8xrcri and is kept
            // by the ri cores, hence the constants 2, kSameAsRc and true.
            RowSpec spec{static_cast<std::uint8_t>(row.row << 4 | column.column), -1,
                         row.operation, row.mnemonic, 2, column.sam8, column.rc, kSameAsRc,
                         row.final, column.operands, true};
            t.main[spec.opcode] = MakeEntry(spec, family);
        }
    }
    for (const RowSpec& spec : kRows) {
        if (spec.selector < 0) {
            t.main[spec.opcode] = MakeEntry(spec, family);
            continue;
        }
        // A row with a selector goes into the sub-table, and its first byte then needs a prefix
        // entry in the main table.
        const int sub = SubTableIndex(spec.opcode);
        t.subs[sub][spec.selector] = MakeEntry(spec, family);
        // Leaves the main entry undefined on ri cores, so a removed prefix such as 0x07 is
        // rejected at its first byte. Rows that share a prefix must agree on inRi, as they do now;
        // one kept row would bring the prefix back.
        if (RemovesRi(family) && !spec.inRi) continue;
        OpcodeEntry& prefix = t.main[spec.opcode];
        // Runs once per row of the same prefix, two or three times, and writes the same content
        // each time. The prefix entry keeps the undefined operation and zero cycles; the real ones
        // are in the sub-table row.
        prefix = UndefinedEntry();
        // Opcode 0x31 has three operations, with selectors 0 to 2, and so needs two bits of the
        // second byte. The other prefixes have selectors 0 and 1, for which one bit is enough.
        prefix.steps = {S::FetchSecond, S::SelectSecond,
                        spec.opcode == 0x31 ? S::KeepBits01 : S::KeepBit0, S::End};
        // The narrowing cast loses nothing, since the 17 prefixes give indices 0 to 16.
        prefix.subTable = static_cast<std::int8_t>(sub);
    }
    return t;
}

// Being constexpr, the tables exist before any run-time initialisation, so code that runs during
// start-up can already decode. The order of the calls must match Family.
constexpr CoreTables kTables[kFamilyCount] = {
    BuildTables(kSam8), BuildTables(kSam8xrc), BuildTables(kSam8xrcri), BuildTables(kSam8xri)};

}  // namespace

// Returns a reference to static constant data, which stays valid for the whole run and can be
// shared by several engines.
const CoreTables& TablesFor(std::int32_t core) {
    switch (core) {
    case CPU_CORE_SAM8XRC: return kTables[kSam8xrc];
    case CPU_CORE_SAM8XRCRI: return kTables[kSam8xrcri];
    case CPU_CORE_SAM8XRI: return kTables[kSam8xri];
    // Takes in sam8 and sam8x, and also any number that is not a known core, so an unexpected core
    // value decodes as sam8 instead of failing.
    default: return kTables[kSam8];
    }
}

}  // namespace sam8dec
