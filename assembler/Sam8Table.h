#pragma once
#include <cstdint>
#include <span>

// The SAM8 instruction set as data: instruction forms (ientry), mnemonics with their
// opcode variants and attributes, condition codes and SFR access of the operands.

namespace quilla {

// Operand kinds produced by the operand parser.
enum OperandKind : uint16_t {
    EA_R = 0x11,         // working register r
    EA_IR = 0x12,        // @r
    EA_RR = 0x13,        // register pair rr
    EA_IRR = 0x14,       // @rr
    EA_REG = 0x15,       // register address, direct address or branch target
    EA_REG8 = 0x1500,    // T: expression
    EA_DA16 = 0x2500,    // N: expression
    EA_IREG = 0x16,      // @expression
    EA_IREG8 = 0x1600,   // @T: expression
    EA_RBIT = 0x17,      // r.b
    EA_REGBIT = 0x18,    // R.b
    EA_REGBIT8 = 0x1800, // T:R.b
    EA_CC = 0x19,        // condition code
    EA_IMM = 0x1a,       // #expression
    EA_IMM8 = 0x1a00,    // #T:expression
    EA_IMM16 = 0x2a00,   // #N:expression
    EA_XR = 0x1b,        // #x[r], size open
    EA_XR8 = 0x1b00,     // #T:x[r]
    EA_XRR = 0x1c,       // #x[rr], size open
    EA_XRR8 = 0x1c00,    // #T:x[rr]
    EA_XRR16 = 0x2c00,   // #N:x[rr]
    EA_NOMATCH = 0x3f3f,
};

// The encoders of the forms; SIZE_* marks a form decided by a sizing step.
enum Encoder : uint8_t {
    ENC_opc8_rd4rs4,
    ENC_opc8_rs8_rd8,
    ENC_opc8_rd8_imm8,
    ENC_opc8_rd4bs3c1_rs8,
    ENC_opc8_rs4bd3c1_rd8,
    ENC_opc8_rd4bd3c1,
    ENC_opc8_rs4bs3c1_pcr8,
    ENC_opc8_pcr8,
    ENC_opc8_addr16,
    ENC_opc8_rr8,
    ENC_opc8_iaddr8,
    ENC_opc8,
    ENC_opc8_r8,
    ENC_opc8_rs4rd4_pcr8,
    ENC_opc8_rs8_rrd8,
    ENC_opc8_imm8_rrd8,
    ENC_rs4opc4_pcr8,
    ENC_rd4opc4,
    ENC_cc4opc4_addr16,
    ENC_cc4opc4_pcr8,
    ENC_rd4opc4_imm8,
    ENC_rd4opc4_rs8,
    ENC_rs4opc4_rd8,
    ENC_opc8_r4r4_addr8,
    ENC_opc8_r4rr4,
    ENC_opc8_r4rr4_disp8,
    ENC_opc8_r4rr4_disp16,
    ENC_opc8_r4c4_addr16,
    ENC_opc8_rrs8_rrd8,
    ENC_opc8_rrs8_rd8,
    ENC_opc8_rrd8_imm16,
    ENC_opc8_rd8_rs8,
    ENC_opc8_i5c3,
    ENC_COUNT,
    SIZE_addr_index = 100,
    SIZE_disp_index = 101,
};

// Value size codes of the encoders: each fixes the range check of an operand value, its message
// and the bytes written (SC_PCREL: a relative branch target).
enum SizeCode : int {
    SC_REG8 = 1108,       // 8-bit register address
    SC_ADDR16 = 1116,     // 16-bit code address, high byte first
    SC_PAIR = 1208,       // register pair address
    SC_DISP16 = 1216,     // 16-bit displacement, low byte first
    SC_IMM8 = 1308,       // 8-bit immediate
    SC_DATA16 = 1316,     // 16-bit data address, low byte first
    SC_PCREL = 1408,      // relative branch target
    SC_IMM16 = 1418,      // 16-bit immediate, high byte first
    SC_VECTOR = 1508,     // call vector address
    SC_INDEX8 = 1608,     // 8-bit index offset
    SC_LDE_DISP8 = 1708,  // short displacement of LDE
    SC_LDC_DISP8 = 1808,  // short displacement of LDC
    SC_BIT = 2103,        // bit number merged into a register byte
    SC_RP = 2105,         // register pointer value
};

// SFR size attribute an operand expects.
enum SfrSize : uint8_t { SZ_NONE = 0, SZ_BYTE = 1, SZ_WORD = 2, SZ_BYTE_WORD = 3 };

// Processor flags of a form.
enum FormSet : uint8_t { SET_FULL = 1, SET_BOTH = 5 };

// ientry: one instruction form. `ea` holds the accepted kinds of an operand: one in the low
// byte, one in the high byte (an operand of kind k matches when k equals the low byte, or k
// equals the word with its low byte cleared).
struct Form {
    uint8_t opcode;
    uint8_t set;
    uint8_t nops;
    uint16_t ea[3];
    uint8_t size[3];
    uint8_t encoder;
    uint8_t bytes;
};

enum FormTable : uint8_t {
    FT_ARITH, FT_BITLOGIC, FT_BITCMP, FT_BITSET, FT_BTJR, FT_CALL, FT_NOOP, FT_SINGLE,
    FT_CPIJ, FT_WORDINC, FT_MULDIV, FT_DJNZ, FT_INC, FT_JP, FT_JR, FT_LD, FT_LDC, FT_LDCD,
    FT_LDCP, FT_LDW, FT_POPU, FT_PUSHU, FT_SRP, FT_COUNT
};

struct Mnemonic {
    const char* name;
    uint8_t index;
    uint8_t table;
    uint8_t variant;  // OR-ed into the first opcode byte
    bool fullOnly;    // registered only under the full instruction set
    uint16_t dispType;  // 4096 LDE, 8192 LDC
    uint16_t lowBits;   // 0x100 + bits, or 0xBEEF when undefined
    uint16_t access[2]; // SFR access of operands 1 and 2 (READ 0x800, WRITE 0x1000)
};

inline constexpr uint16_t kLsbUndefined = 0xBEEF;

std::span<const Form> FormsOf(int table);
// The operand count the encoder takes; -1 for a number that is no encoder.
int EncoderOperandCount(int encoder);
std::span<const Mnemonic> Mnemonics();
const Mnemonic* MnemonicByIndex(int index);

struct TargetWord {
    const char* name;
    int value;
    int kind;
};
// Condition codes and the words T and N.
std::span<const TargetWord> ConditionWords();

}  // namespace quilla
