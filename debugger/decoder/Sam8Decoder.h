#pragma once
#include <array>
#include <cstdint>
#include <memory>

// The SAM8 decode engine shared by the disassembler and the simulator. Decoding and executing
// are one table-driven walk: a row of the core's opcode table names the operation, its cycle
// rule and a list of small decode steps; the last step hands the decoded instruction to the
// caller's callbacks. A disassembler supplies only the fetch callback and gets the complete
// decode back with the result 1.
//
// All mutable state (fetch buffer, fetch position, decode cache) lives in one CPU_engine, so
// that the disassembler and the simulator each own theirs and never share a fetch buffer or a
// cached decode.

// Core variants, as the driver's --core option numbers them.
enum CPU_core_variant : std::int32_t {
    CPU_CORE_SAM8 = 0,
    CPU_CORE_SAM8X = 1,
    CPU_CORE_SAM8XRC = 2,
    CPU_CORE_SAM8XRCRI = 3,
    CPU_CORE_SAM8XRI = 4,
};

// Operation indices, in the alphabetical order of the mnemonics.
enum CPU_operation_index : std::int32_t {
    CPU_OP_UNDEFINED = 0, CPU_OP_ADC, CPU_OP_ADD, CPU_OP_AND, CPU_OP_BAND, CPU_OP_BCP, CPU_OP_BITC,
    CPU_OP_BITR, CPU_OP_BITS, CPU_OP_BOR, CPU_OP_BTJRF, CPU_OP_BTJRT, CPU_OP_BXOR, CPU_OP_CALL,
    CPU_OP_CCF, CPU_OP_CLR, CPU_OP_COM, CPU_OP_CP, CPU_OP_CPIJE, CPU_OP_CPIJNE, CPU_OP_DA,
    CPU_OP_DEC, CPU_OP_DECW, CPU_OP_DI, CPU_OP_DIV, CPU_OP_DJNZ, CPU_OP_EI, CPU_OP_ENTER,
    CPU_OP_EXIT, CPU_OP_IDLE, CPU_OP_INC, CPU_OP_INCW, CPU_OP_IRET, CPU_OP_JP_CC, CPU_OP_JP_IRR,
    CPU_OP_JR, CPU_OP_LD, CPU_OP_LDB, CPU_OP_LDC, CPU_OP_LDCD, CPU_OP_LDCI, CPU_OP_LDCPD,
    CPU_OP_LDCPI, CPU_OP_LDE, CPU_OP_LDED, CPU_OP_LDEI, CPU_OP_LDEPD, CPU_OP_LDEPI, CPU_OP_LDW,
    CPU_OP_MULT, CPU_OP_NEXT, CPU_OP_NOP, CPU_OP_OR, CPU_OP_POP, CPU_OP_POPUD, CPU_OP_POPUI,
    CPU_OP_PUSH, CPU_OP_PUSHUD, CPU_OP_PUSHUI, CPU_OP_RCF, CPU_OP_RET, CPU_OP_RL, CPU_OP_RLC,
    CPU_OP_RR, CPU_OP_RRC, CPU_OP_SB0, CPU_OP_SB1, CPU_OP_SBC, CPU_OP_SCF, CPU_OP_SRA, CPU_OP_SRP,
    CPU_OP_SRP0, CPU_OP_SRP1, CPU_OP_STOP, CPU_OP_SUB, CPU_OP_SWAP, CPU_OP_TCM, CPU_OP_TM,
    CPU_OP_WFI, CPU_OP_XOR,
    CPU_OP_COUNT
};

// Operand kinds; the disassembler's formatters are indexed by them.
enum CPU_operand_kind : std::int32_t {
    CPU_KIND_NONE = 0,
    CPU_KIND_IM = 1,
    CPU_KIND_CC = 2,
    CPU_KIND_BIT = 3,
    CPU_KIND_R = 4,
    CPU_KIND_IR = 5,
    CPU_KIND_WR = 6,
    CPU_KIND_IWR = 7,
    CPU_KIND_RR = 8,
    CPU_KIND_IRR = 9,
    CPU_KIND_IWRR = 10,
    CPU_KIND_DA = 11,
    CPU_KIND_IA = 12,
    CPU_KIND_RA = 13,
    CPU_KIND_X = 14,
    CPU_KIND_XL = 15,
    CPU_KIND_XS = 16,
};

// Size classes of the data an instruction moves.
enum CPU_size_class : std::int32_t {
    CPU_SIZE_NONE = 0,
    CPU_SIZE_BIT = 1,
    CPU_SIZE_BYTE = 2,
    CPU_SIZE_WORD = 3,
};

// A cycle rule: fixed (form 1: `base` cycles) or counted (form 2: base + n x unit, where n is
// the extra count the operation stores; a negative n costs base + unit - n).
struct CPU_cycle_record {
    std::int32_t form = 1;
    std::int32_t base = 0;
    std::int32_t unit = 0;
};
constexpr std::int32_t CPU_CYCLES_FIXED = 1;
constexpr std::int32_t CPU_CYCLES_COUNTED = 2;

// The cycles an instruction with extra count n costs under `rule`.
std::int32_t CPU_cycles(const CPU_cycle_record& rule, std::int32_t n);

struct CPU_operand {
    std::int32_t kind = CPU_KIND_NONE;
    std::int32_t value = 0;
    std::int32_t value2 = 0;
    std::int32_t address = -1;
    std::int32_t sizeClass = 0;
    std::int32_t slot = 0;
    std::int32_t operation = 0;
    std::uint16_t runtime = 0;
};

struct CPU_instruction {
    std::uint32_t address = 0;  // in: the instruction's address; out: the following one's
    std::int32_t operation = 0;
    const char* mnemonic = nullptr;
    CPU_operand operands[3];
    std::int32_t target = -1;
    std::int32_t sizeClass = 0;
    std::int32_t extraCount = 0;
    std::uint8_t interruptReturn = 0;
};

class CPU_engine;

// The engine's only link to the outside. A missing callback stops the walk at the step that
// needs it with the result 1; `user` is handed back through CPU_engine::User().
struct CPU_callbacks {
    int (*fetchByte)(CPU_engine& engine, std::uint32_t address, std::uint8_t* out) = nullptr;
    int (*readOperand)(CPU_engine& engine, CPU_operand& operand) = nullptr;
    int (*writeOperand)(CPU_engine& engine, CPU_operand& operand) = nullptr;
    int (*execute)(CPU_engine& engine, CPU_instruction& instruction) = nullptr;
    void (*countCycles)(CPU_engine& engine, CPU_instruction& instruction,
                        const CPU_cycle_record& rule) = nullptr;
    std::int32_t cacheEnabled = 0;
};

// Length of the code image CPU_execute copies into the fetch buffer.
constexpr std::size_t CPU_CODE_IMAGE_SIZE = 36;

// One decoder: the core variant it decodes for, its fetch buffer and its decode cache.
class CPU_engine {
public:
    explicit CPU_engine(std::int32_t core = CPU_CORE_SAM8, void* user = nullptr);
    ~CPU_engine();
    CPU_engine(const CPU_engine&) = delete;
    CPU_engine& operator=(const CPU_engine&) = delete;

    // The variant is read afresh on every decode.
    void SetCore(std::int32_t core) { core_ = core; }
    std::int32_t Core() const { return core_; }
    void* User() const { return user_; }
    void SetUser(void* user) { user_ = user; }

    // Bytes fetched by the last decode (its length; a cache hit sets the cached length).
    std::uint32_t FetchPosition() const;

    // Drops every cached decode that covers an address in [from, to): code memory there changed.
    void InvalidateCode(std::uint32_t from, std::uint32_t to);

    struct Impl;
    Impl& State() { return *impl_; }

private:
    std::int32_t core_;
    void* user_;
    std::unique_ptr<Impl> impl_;
};

// Decodes the instruction at instruction.address from `code` (CPU_CODE_IMAGE_SIZE bytes, the
// first at the instruction's address) and executes it through the callbacks. 0 on success,
// 1 when the opcode is undefined or a callback is missing or failed; the record then holds what
// was decoded so far (a mnemonic of null means no instruction was recognised).
int CPU_execute(CPU_engine& engine, const CPU_callbacks& callbacks, CPU_instruction& instruction,
                const std::uint8_t* code);

// The fetch callback over the engine's own fetch buffer: the byte at the fetch position, then
// the position advances. The address is not used.
int CPU_fetch_byte(CPU_engine& engine, std::uint32_t address, std::uint8_t* out);

// Facts about the opcode tables, for the descriptor and the tests.
struct CPU_row_facts {
    bool defined = false;         // a row or its sub-table row names an operation
    std::int32_t operation = 0;
    const char* mnemonic = nullptr;
    std::int32_t sizeClass = 0;
    CPU_cycle_record cycles;
};
// The row that decodes `opcode` (and, for a prefixed opcode, `second`) in the table of `core`.
CPU_row_facts CPU_lookup_row(std::int32_t core, std::uint8_t opcode, std::uint8_t second);
// Whether `opcode` selects a sub-table by its second byte.
bool CPU_is_prefixed(std::uint8_t opcode);
