/*
 * Holds the SAM8 instruction set as constant tables and gives read access to them. A mnemonic row
 * names a form table, and that table lists the operand patterns the instruction accepts, each with
 * its opcode, encoder and length. The mnemonic's variant is OR-ed into the form's opcode, so one
 * form table can serve a whole family of instructions. F builds the form rows from short pattern
 * words, and kTables turns a table number into its rows. The tables have static storage, so the
 * spans and pointers handed out stay valid for the whole run.
 */
#include "assembler/Sam8Table.h"

#include <array>

namespace quilla {
namespace {

// Accepted-kind words.
constexpr uint16_t r = 0x0011, ir = 0x0012, rr = 0x0013, irr = 0x0014;
// R packs two kinds: 0x15, a plain address, and 0x1500, one written with T:. R16 takes plain and
// N: addresses, DA only N: and R0 only plain ones. A zero half matches none of the operand kinds.
constexpr uint16_t R = 0x1515, R16 = 0x2515, DA = 0x2500, R0 = 0x0015, IR = 0x1616;
// IM takes #value and #T:value, IM16 takes #value and #N:value, so #T: before a 16-bit immediate
// finds no match.
constexpr uint16_t RB = 0x0017, RRB = 0x1818, CC = 0x0019, IM = 0x1a1a, IM16 = 0x2a1a;
// Sized and open indexes are kept in separate words: XR and XRR match only an index without a size
// prefix, which confines the SIZE_ rows to operands whose length is still to be chosen.
constexpr uint16_t XR8 = 0x1b00, XR = 0x001b, XRR8 = 0x1c00, XRR16 = 0x2c00, XRR = 0x001c;
// Sizes are put on direct-address operands, where a special-function register can stand;
// VerifySfrUsage compares them with the register's BYTE and WORD attributes.
constexpr uint8_t B = SZ_BYTE, W = SZ_WORD;

// Builds one row; sa and sb are the register sizes expected of the first and second operand, 0
// meaning no size check.
constexpr Form F(uint8_t opc, uint8_t set, uint8_t enc, uint8_t bytes, uint16_t a = 0,
                 uint16_t b = 0, uint16_t c = 0, uint8_t sa = 0, uint8_t sb = 0) {
    // The count follows the last non-zero pattern: (r, ir, R) gives 3, (RB) gives 1, no pattern
    // gives 0. Operands must be filled from the left, since a zero before a used one would still
    // be counted.
    uint8_t n = c ? 3 : b ? 2 : a ? 1 : 0;
    return Form{opc, set, n, {a, b, c}, {sa, sb, 0}, enc, bytes};
}

// SET_BOTH is 5, which is SET_FULL (1) plus the bit 4 that TargetSetup uses as the mask of the
// reduced set.
constexpr uint8_t A = SET_BOTH, U = SET_FULL;

// The rows supply the low digit of the opcode and the variants the high one: ADC (0x10) with r, r
// gives 0x02 | 0x10 = 0x12, and SUB (0x20) with r, #value gives 0x26. A variant with low bits set
// would corrupt the row's number.
constexpr Form kArith[] = {
    F(0x02, A, ENC_opc8_rd4rs4, 2, r, r),
    F(0x03, A, ENC_opc8_rd4rs4, 2, r, ir),
    F(0x04, A, ENC_opc8_rs8_rd8, 3, r, R, 0, 0, B),
    F(0x04, A, ENC_opc8_rs8_rd8, 3, R, r, 0, B),
    F(0x04, A, ENC_opc8_rs8_rd8, 3, R, R, 0, B, B),
    F(0x05, A, ENC_opc8_rs8_rd8, 3, r, IR),
    F(0x05, A, ENC_opc8_rs8_rd8, 3, R, ir, 0, B),
    F(0x05, A, ENC_opc8_rs8_rd8, 3, R, IR, 0, B),
    F(0x06, A, ENC_opc8_rd8_imm8, 3, r, IM),
    F(0x06, A, ENC_opc8_rd8_imm8, 3, R, IM, 0, B),
};
// The row opcode is 0, so the variant is the whole opcode. The side on which the bit stands picks
// the encoder: the first two rows read a bit, the last two have it as destination.
constexpr Form kBitLogic[] = {
    F(0, A, ENC_opc8_rd4bs3c1_rs8, 3, r, RB),
    F(0, A, ENC_opc8_rd4bs3c1_rs8, 3, r, RRB, 0, 0, B),
    F(0, A, ENC_opc8_rs4bd3c1_rd8, 3, RB, r),
    F(0, A, ENC_opc8_rs4bd3c1_rd8, 3, RRB, r, 0, B),
};
constexpr Form kBitCmp[] = {
    F(0, A, ENC_opc8_rd4bs3c1_rs8, 3, r, RB),
    F(0, A, ENC_opc8_rd4bs3c1_rs8, 3, r, RRB, 0, 0, B),
};
// BITR and BITS share opcode 0x77; only the lowBits of their mnemonic rows, 0x100 and 0x101, tell
// them apart.
constexpr Form kBitSet[] = {F(0, A, ENC_opc8_rd4bd3c1, 2, RB)};
constexpr Form kBtjr[] = {F(0, A, ENC_opc8_rs4bs3c1_pcr8, 3, R, RB)};
// The immediate form exists in the full set only. A register pair and an address in the indirect
// form share opcode 0xF4.
constexpr Form kCall[] = {
    F(0xF6, A, ENC_opc8_addr16, 3, R16),
    F(0xF4, A, ENC_opc8_rr8, 2, irr),
    F(0xF4, A, ENC_opc8_rr8, 2, IR),
    F(0xD4, U, ENC_opc8_iaddr8, 2, IM),
};
constexpr Form kNoop[] = {F(0, A, ENC_opc8, 1)};
// Bit 0 of the opcode selects the indirect form: PUSH is 0x70 on a register and 0x71 through one.
// The variants of this family therefore have to be even.
constexpr Form kSingle[] = {
    F(0x00, A, ENC_opc8_r8, 2, r),
    F(0x00, A, ENC_opc8_r8, 2, R, 0, 0, B),
    F(0x01, A, ENC_opc8_r8, 2, ir),
    F(0x01, A, ENC_opc8_r8, 2, IR),
};
constexpr Form kCpij[] = {F(0, A, ENC_opc8_rs4rd4_pcr8, 3, r, ir, R)};
// Direct operands are words and indirect ones are not size-checked. DECW gives 0x80 for a pair and
// 0x81 for the indirect forms.
constexpr Form kWordInc[] = {
    F(0x00, A, ENC_opc8_rr8, 2, rr),
    F(0x00, A, ENC_opc8_rr8, 2, R, 0, 0, W),
    F(0x01, A, ENC_opc8_r8, 2, ir),
    F(0x01, A, ENC_opc8_r8, 2, IR),
};
// The low two bits tell the source: 0 register, 1 indirect, 2 immediate. MULT (0x84) thus becomes
// 0x84, 0x85 or 0x86. The destination is a pair or a word-sized address.
constexpr Form kMulDiv[] = {
    F(0, A, ENC_opc8_rs8_rrd8, 3, rr, r),
    F(0, A, ENC_opc8_rs8_rrd8, 3, R, r, 0, W),
    F(0, A, ENC_opc8_rs8_rrd8, 3, rr, R, 0, 0, B),
    F(0, A, ENC_opc8_rs8_rrd8, 3, R, R, 0, W, B),
    F(1, A, ENC_opc8_rs8_rrd8, 3, rr, ir),
    F(1, A, ENC_opc8_rs8_rrd8, 3, R, ir, 0, W),
    F(1, A, ENC_opc8_rs8_rrd8, 3, rr, IR),
    F(1, A, ENC_opc8_rs8_rrd8, 3, R, IR, 0, W),
    F(2, A, ENC_opc8_imm8_rrd8, 3, rr, IM),
    F(2, A, ENC_opc8_imm8_rrd8, 3, R, IM, 0, W),
};
constexpr Form kDjnz[] = {F(0x0A, A, ENC_rs4opc4_pcr8, 2, r, R)};
// A working register is packed into the opcode byte, which makes that form one byte; the other
// forms need a second byte for the address.
constexpr Form kInc[] = {
    F(0x0E, A, ENC_rd4opc4, 1, r),
    F(0x20, A, ENC_opc8_r8, 2, R, 0, 0, B),
    F(0x21, A, ENC_opc8_r8, 2, ir),
    F(0x21, A, ENC_opc8_r8, 2, IR),
};
// The DA and R0 rows together accept what R16 does, an N: or a plain address; a T: address fits
// neither.
constexpr Form kJp[] = {
    F(0x0D, A, ENC_cc4opc4_addr16, 3, CC, DA),
    F(0x0D, A, ENC_cc4opc4_addr16, 3, CC, R0),
    F(0x30, A, ENC_opc8_rr8, 2, irr),
    F(0x30, A, ENC_opc8_rr8, 2, IR),
    F(0x8D, A, ENC_opc8_addr16, 3, DA),
    F(0x8D, A, ENC_opc8_addr16, 3, R0),
};
constexpr Form kJr[] = {
    F(0x0B, A, ENC_cc4opc4_pcr8, 2, CC, R),
    F(0x8B, A, ENC_opc8_pcr8, 2, R),
};
// The two SIZE_addr_index rows are provisional: their opcode 0 is never the final one.
// SizeStatement changes the operand to @r or #T:x[r] and searches again, so LD r1, #0[r2] ends at
// 0xC7 with 2 bytes and #5[r2] at 0x87 with 3.
constexpr Form kLd[] = {
    F(0x0C, A, ENC_rd4opc4_imm8, 2, r, IM),
    F(0x08, A, ENC_rd4opc4_rs8, 2, r, r),
    F(0x08, A, ENC_rd4opc4_rs8, 2, r, R, 0, 0, B),
    F(0x09, A, ENC_rs4opc4_rd8, 2, R, r, 0, B),
    F(0xC7, A, ENC_opc8_rd4rs4, 2, r, ir),
    F(0xD7, A, ENC_opc8_rd4rs4, 2, ir, r),
    F(0xE4, A, ENC_opc8_rs8_rd8, 3, R, R, 0, B, B),
    F(0xE5, A, ENC_opc8_rs8_rd8, 3, r, IR),
    F(0xE5, A, ENC_opc8_rs8_rd8, 3, R, ir, 0, B),
    F(0xE5, A, ENC_opc8_rs8_rd8, 3, R, IR, 0, B),
    F(0xE6, A, ENC_opc8_rd8_imm8, 3, R, IM, 0, B),
    F(0xD6, A, ENC_opc8_rd8_imm8, 3, ir, IM),
    F(0xD6, A, ENC_opc8_rd8_imm8, 3, IR, IM),
    F(0xF5, A, ENC_opc8_rs8_rd8, 3, IR, r),
    F(0xF5, A, ENC_opc8_rs8_rd8, 3, ir, R, 0, 0, B),
    F(0xF5, A, ENC_opc8_rs8_rd8, 3, IR, R, 0, 0, B),
    F(0x87, A, ENC_opc8_r4r4_addr8, 3, r, XR8),
    F(0x97, A, ENC_opc8_r4r4_addr8, 3, XR8, r),
    F(0, A, SIZE_addr_index, 3, r, XR),
    F(0, A, SIZE_addr_index, 3, XR, r),
};
// The table of LDC and LDE ends without the last-entry mark in the original layout and runs
// on into the LDCD table, whose one entry repeats the first form; ending it here is the same.
constexpr Form kLdc[] = {
    F(0xC3, A, ENC_opc8_r4rr4, 2, r, irr),
    F(0xD3, A, ENC_opc8_r4rr4, 2, irr, r),
    F(0xE7, A, ENC_opc8_r4rr4_disp8, 3, r, XRR8),
    F(0xF7, A, ENC_opc8_r4rr4_disp8, 3, XRR8, r),
    F(0xA7, A, ENC_opc8_r4rr4_disp16, 4, r, XRR16),
    F(0xB7, A, ENC_opc8_r4rr4_disp16, 4, XRR16, r),
    F(0, A, SIZE_disp_index, 3, r, XRR),
    F(0, A, SIZE_disp_index, 3, XRR, r),
    F(0xA7, A, ENC_opc8_r4c4_addr16, 4, r, R16),
    F(0xB7, A, ENC_opc8_r4c4_addr16, 4, R16, r),
};
// LDCD, LDED, LDCI and LDEI all load through a pair; opcode 0xE2 or 0xE3 comes from the variant
// and the choice between the LDC and LDE kinds from lowBits.
constexpr Form kLdcd[] = {F(0, A, ENC_opc8_r4rr4, 2, r, irr)};
constexpr Form kLdcp[] = {F(0, A, ENC_opc8_r4rr4, 2, irr, r)};
// Direct addresses are checked as words on both sides. The immediate forms are the only 4-byte
// ones, as they carry 16 bits of data.
constexpr Form kLdw[] = {
    F(0xC4, A, ENC_opc8_rrs8_rrd8, 3, rr, rr),
    F(0xC4, A, ENC_opc8_rrs8_rrd8, 3, rr, R, 0, 0, W),
    F(0xC4, A, ENC_opc8_rrs8_rrd8, 3, R, rr, 0, W),
    F(0xC4, A, ENC_opc8_rrs8_rrd8, 3, R, R, 0, W, W),
    F(0xC5, A, ENC_opc8_rrs8_rd8, 3, rr, ir),
    F(0xC5, A, ENC_opc8_rrs8_rd8, 3, rr, IR),
    F(0xC5, A, ENC_opc8_rrs8_rd8, 3, R, ir, 0, W),
    F(0xC5, A, ENC_opc8_rrs8_rd8, 3, R, IR, 0, W),
    F(0xC6, A, ENC_opc8_rrd8_imm16, 4, rr, IM16),
    F(0xC6, A, ENC_opc8_rrd8_imm16, 4, R, IM16, 0, W),
};
constexpr Form kPopu[] = {
    F(0, A, ENC_opc8_rs8_rd8, 3, r, ir),
    F(0, A, ENC_opc8_rs8_rd8, 3, r, IR),
    F(0, A, ENC_opc8_rs8_rd8, 3, R, ir, 0, B),
    F(0, A, ENC_opc8_rs8_rd8, 3, R, IR, 0, B),
};
// Mirror of kPopu: here the indirect operand comes first and the data second, hence the encoder
// with the two bytes in the opposite order.
constexpr Form kPushu[] = {
    F(0, A, ENC_opc8_rd8_rs8, 3, ir, r),
    F(0, A, ENC_opc8_rd8_rs8, 3, ir, R, 0, 0, B),
    F(0, A, ENC_opc8_rd8_rs8, 3, IR, r),
    F(0, A, ENC_opc8_rd8_rs8, 3, IR, R, 0, 0, B),
};
constexpr Form kSrp[] = {F(0, A, ENC_opc8_i5c3, 2, IM)};

// Indexed by FormTable, so the order must follow that enum exactly. A missing trailing entry would
// still compile and leave an empty span, making its instructions match nothing.
constexpr std::array<std::span<const Form>, FT_COUNT> kTables = {
    kArith, kBitLogic, kBitCmp, kBitSet, kBtjr, kCall, kNoop, kSingle, kCpij, kWordInc, kMulDiv,
    kDjnz, kInc, kJp, kJr, kLd, kLdc, kLdcd, kLdcp, kLdw, kPopu, kPushu, kSrp,
};

// Access masks that VerifySfrUsage tests against a register's attributes; RW asks for both bits,
// and 0 in a row switches the check off for that operand.
constexpr uint16_t RD = 0x800, WR = 0x1000, RW = 0x1800;
constexpr uint16_t UND = kLsbUndefined;

// The number after the name is the row's index, unique and equal to its position; TargetSetup also
// stores it in the symbol entry. Variants must leave clear the bits that the rows of their form
// table supply.
constexpr Mnemonic kMnemonics[] = {
    {"ADC", 0, FT_ARITH, 0x10, false, 0, UND, {RW, RD}},
    {"ADD", 1, FT_ARITH, 0x00, false, 0, UND, {RW, RD}},
    {"AND", 2, FT_ARITH, 0x50, false, 0, UND, {RW, RD}},
    {"CP", 3, FT_ARITH, 0xA0, false, 0, UND, {RD, RD}},
    {"OR", 4, FT_ARITH, 0x40, false, 0, UND, {RW, RD}},
    {"SBC", 5, FT_ARITH, 0x30, false, 0, UND, {RW, RD}},
    {"SUB", 6, FT_ARITH, 0x20, false, 0, UND, {RW, RD}},
    {"TCM", 7, FT_ARITH, 0x60, false, 0, UND, {RD, RD}},
    {"TM", 8, FT_ARITH, 0x70, false, 0, UND, {RD, RD}},
    {"XOR", 9, FT_ARITH, 0xB0, false, 0, UND, {RW, RD}},
    {"BAND", 10, FT_BITLOGIC, 0x67, true, 0, UND, {RW, RD}},
    {"BOR", 11, FT_BITLOGIC, 0x07, true, 0, UND, {RW, RD}},
    {"BXOR", 12, FT_BITLOGIC, 0x27, true, 0, UND, {RW, RD}},
    {"LDB", 13, FT_BITLOGIC, 0x47, true, 0, UND, {WR, RD}},
    {"BCP", 14, FT_BITCMP, 0x17, true, 0, UND, {0, RD}},
    {"BITC", 15, FT_BITSET, 0x57, true, 0, 0x100, {0, 0}},
    {"BITR", 16, FT_BITSET, 0x77, true, 0, 0x100, {0, 0}},
    {"BITS", 17, FT_BITSET, 0x77, true, 0, 0x101, {0, 0}},
    {"BTJRF", 18, FT_BTJR, 0x37, true, 0, 0x100, {0, 0}},
    {"BTJRT", 19, FT_BTJR, 0x37, true, 0, 0x101, {0, 0}},
    {"CALL", 20, FT_CALL, 0x00, false, 0, UND, {0, 0}},
    {"CCF", 21, FT_NOOP, 0xEF, false, 0, UND, {0, 0}},
    {"DI", 22, FT_NOOP, 0x8F, false, 0, UND, {0, 0}},
    {"EI", 23, FT_NOOP, 0x9F, false, 0, UND, {0, 0}},
    {"ENTER", 24, FT_NOOP, 0x1F, true, 0, UND, {0, 0}},
    {"EXIT", 25, FT_NOOP, 0x2F, true, 0, UND, {0, 0}},
    {"IDLE", 26, FT_NOOP, 0x6F, false, 0, UND, {0, 0}},
    {"IRET", 27, FT_NOOP, 0xBF, false, 0, UND, {0, 0}},
    {"NEXT", 28, FT_NOOP, 0x0F, true, 0, UND, {0, 0}},
    {"NOP", 29, FT_NOOP, 0xFF, false, 0, UND, {0, 0}},
    {"RCF", 30, FT_NOOP, 0xCF, false, 0, UND, {0, 0}},
    {"RET", 31, FT_NOOP, 0xAF, false, 0, UND, {0, 0}},
    {"SB0", 32, FT_NOOP, 0x4F, true, 0, UND, {0, 0}},
    {"SB1", 33, FT_NOOP, 0x5F, true, 0, UND, {0, 0}},
    {"SCF", 34, FT_NOOP, 0xDF, false, 0, UND, {0, 0}},
    {"STOP", 35, FT_NOOP, 0x7F, false, 0, UND, {0, 0}},
    {"WFI", 36, FT_NOOP, 0x3F, true, 0, UND, {0, 0}},
    {"CLR", 37, FT_SINGLE, 0xB0, false, 0, UND, {WR, 0}},
    {"COM", 38, FT_SINGLE, 0x60, false, 0, UND, {RW, 0}},
    {"DA", 39, FT_SINGLE, 0x40, true, 0, UND, {RW, 0}},
    {"DEC", 40, FT_SINGLE, 0x00, false, 0, UND, {RW, 0}},
    {"POP", 41, FT_SINGLE, 0x50, false, 0, UND, {WR, 0}},
    {"PUSH", 42, FT_SINGLE, 0x70, false, 0, UND, {RD, 0}},
    {"RL", 43, FT_SINGLE, 0x90, false, 0, UND, {RW, 0}},
    {"RLC", 44, FT_SINGLE, 0x10, false, 0, UND, {RW, 0}},
    {"RR", 45, FT_SINGLE, 0xE0, false, 0, UND, {RW, 0}},
    {"RRC", 46, FT_SINGLE, 0xC0, false, 0, UND, {RW, 0}},
    {"SRA", 47, FT_SINGLE, 0xD0, false, 0, UND, {RW, 0}},
    {"SWAP", 48, FT_SINGLE, 0xF0, true, 0, UND, {RW, 0}},
    {"CPIJE", 49, FT_CPIJ, 0xC2, true, 0, UND, {0, 0}},
    {"CPIJNE", 50, FT_CPIJ, 0xD2, true, 0, UND, {0, 0}},
    {"DECW", 51, FT_WORDINC, 0x80, true, 0, UND, {RW, 0}},
    {"INCW", 52, FT_WORDINC, 0xA0, true, 0, UND, {RW, 0}},
    {"DIV", 53, FT_MULDIV, 0x94, true, 0, UND, {RW, RD}},
    {"MULT", 54, FT_MULDIV, 0x84, true, 0, UND, {RW, RD}},
    {"DJNZ", 55, FT_DJNZ, 0x00, true, 0, UND, {0, 0}},
    {"INC", 56, FT_INC, 0x00, false, 0, UND, {RW, 0}},
    {"JP", 57, FT_JP, 0x00, false, 0, UND, {0, 0}},
    {"JR", 58, FT_JR, 0x00, false, 0, UND, {0, 0}},
    {"LD", 59, FT_LD, 0x00, false, 0, UND, {WR, RD}},
    {"LDC", 60, FT_LDC, 0x00, false, 8192, 0x100, {0, 0}},
    {"LDE", 61, FT_LDC, 0x00, false, 4096, 0x101, {0, 0}},
    {"LDCD", 62, FT_LDCD, 0xE2, false, 0, 0x100, {0, 0}},
    {"LDED", 63, FT_LDCD, 0xE2, false, 0, 0x101, {0, 0}},
    {"LDCI", 64, FT_LDCD, 0xE3, false, 0, 0x100, {0, 0}},
    {"LDEI", 65, FT_LDCD, 0xE3, false, 0, 0x101, {0, 0}},
    {"LDCPD", 66, FT_LDCP, 0xF2, true, 0, 0x100, {0, 0}},
    {"LDEPD", 67, FT_LDCP, 0xF2, true, 0, 0x101, {0, 0}},
    {"LDCPI", 68, FT_LDCP, 0xF3, true, 0, 0x100, {0, 0}},
    {"LDEPI", 69, FT_LDCP, 0xF3, true, 0, 0x101, {0, 0}},
    {"LDW", 70, FT_LDW, 0x00, true, 0, UND, {WR, RD}},
    {"POPUD", 71, FT_POPU, 0x92, true, 0, UND, {WR, RD}},
    {"POPUI", 72, FT_POPU, 0x93, true, 0, UND, {WR, RD}},
    {"PUSHUD", 73, FT_PUSHU, 0x82, true, 0, UND, {0, RD}},
    {"PUSHUI", 74, FT_PUSHU, 0x83, true, 0, UND, {0, RD}},
    {"SRP", 75, FT_SRP, 0x31, true, 0, 0x100, {0, 0}},
    {"SRP0", 76, FT_SRP, 0x31, true, 0, 0x102, {0, 0}},
    {"SRP1", 77, FT_SRP, 0x31, true, 0, 0x101, {0, 0}},
};

// The third number is the entry kind the operand parser tests: 154 a plain condition, 155 the word
// T, which is condition 8 unless a colon makes it a size prefix, 156 the prefix N. EQ, NE, GE, LT,
// GT, LE, ULT and UGT are absent because they are registered as operators.
constexpr TargetWord kConditions[] = {
    {"F", 0, 154},  {"C", 7, 154},   {"NC", 15, 154}, {"Z", 6, 154},
    {"NZ", 14, 154}, {"PL", 13, 154}, {"MI", 5, 154}, {"OV", 4, 154},
    {"NOV", 12, 154}, {"UGE", 15, 154}, {"ULE", 3, 154}, {"T", 8, 155}, {"N", 0, 156},
};

}  // namespace

// A number outside the enum, negative ones included, gives an empty span, so a caller can loop
// over the result without testing it.
std::span<const Form> FormsOf(int table) {
    return table >= 0 && table < FT_COUNT ? kTables[table] : std::span<const Form>();
}

std::span<const Mnemonic> Mnemonics() { return kMnemonics; }

// Searches by the stored index rather than by position, so reordering rows does not change the
// result; null when no row has it.
const Mnemonic* MnemonicByIndex(int index) {
    for (const Mnemonic& m : kMnemonics)
        if (m.index == index) return &m;
    return nullptr;
}

std::span<const TargetWord> ConditionWords() { return kConditions; }

}  // namespace quilla
