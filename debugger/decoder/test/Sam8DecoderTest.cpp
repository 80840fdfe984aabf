/*
 * Checks the instruction decoder from three sides: its tables against an independently written
 * opcode map, its operand decoding against hand-written cases, and its run-time behaviour through
 * a client that counts callbacks. The table and operand tests go through Decode, which supplies
 * only a fetch callback, so an instruction is decoded but not carried out. The run-time tests go
 * through Exec with the callbacks from Executing, which find their Recorder through the engine's
 * user pointer. Engine state such as the fetch position and the decode cache outlives a call, so
 * tests that count or cache build their own engine, and the order of calls inside the cache test
 * matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/decoder/test/Sam8OpcodeMap.h"

namespace {

using sam8test::Expected;
using sam8test::ExpectedMap;

// Gives a cycle record the notation of the expected map, so the two compare as plain strings: a
// fixed 6 becomes "6", and base 10 with unit 2 becomes "10+2n".
std::string CycleText(const CPU_cycle_record& r) {
    if (r.form == CPU_CYCLES_FIXED) return std::to_string(r.base);
    return std::to_string(r.base) + "+" + std::to_string(r.unit) + "n";
}

// Decodes `bytes` at `address` with only the fetch callback, as a disassembler does.
struct Decoded {
    // What CPU_execute returned; with no execute callback installed this is 1 even for a good
    // decode, so tests look at the mnemonic to tell whether a row is defined.
    int result;
    CPU_instruction instruction;
    // Bytes fetched, taken from the engine right after the call, because the next decode on the
    // same engine replaces it.
    std::uint32_t length;
};
// The image is zero-filled first, so a case may list fewer bytes than the instruction could fetch.
// The copy has no bound of its own: a case must not hold more than CPU_CODE_IMAGE_SIZE bytes.
Decoded Decode(CPU_engine& engine, std::vector<std::uint8_t> bytes, std::uint32_t address = 0x100) {
    std::uint8_t image[CPU_CODE_IMAGE_SIZE] = {};
    std::copy(bytes.begin(), bytes.end(), image);
    CPU_callbacks callbacks;
    callbacks.fetchByte = CPU_fetch_byte;
    Decoded d{};
    // The address goes in before the call, since relative targets are computed from it; after the
    // call the same field holds the address of the next instruction.
    d.instruction.address = address;
    d.result = CPU_execute(engine, callbacks, d.instruction, image);
    d.length = engine.FetchPosition();
    return d;
}

const std::int32_t kCores[] = {CPU_CORE_SAM8, CPU_CORE_SAM8X, CPU_CORE_SAM8XRC, CPU_CORE_SAM8XRCRI, CPU_CORE_SAM8XRI};

// Walks each core through all 256 first bytes and, for prefixed opcodes, through each sub-table
// row, then compares definedness, mnemonic, length, next address, operation and cycles with the
// map.
TEST(Sam8OpcodeTables, EveryFirstByteAndSubTableRowOfEveryCore) {
    const std::map<int, Expected> expected = ExpectedMap();
    for (std::int32_t core : kCores) {
        const bool ri = core == CPU_CORE_SAM8XRI || core == CPU_CORE_SAM8XRCRI;
        const bool rc = core == CPU_CORE_SAM8XRC || core == CPU_CORE_SAM8XRCRI;
        CPU_engine engine(core);
        // Counts opcodes the map lists but the ri cores lack. A prefixed opcode counts once, at
        // row 0, however many rows it has.
        int removed = 0;
        for (int opcode = 0; opcode < 256; ++opcode) {
            const bool prefixed = CPU_is_prefixed(static_cast<std::uint8_t>(opcode));
            // Opcode 0x31 selects its row by two bits of the second byte and so has four rows; the
            // other prefixed opcodes use bit 0 and have two. Row 3 of 0x31 is absent from the map
            // and must come out undefined.
            const int rows = opcode == 0x31 ? 4 : prefixed ? 2 : 1;
            for (int sub = 0; sub < rows; ++sub) {
                SCOPED_TRACE(testing::Message() << "core " << core << " opcode 0x" << std::hex << opcode << "/" << sub);
                // Second byte: the row selector in the low bits, register 3 and bit 2 above.
                const std::uint8_t second = static_cast<std::uint8_t>(0x34 | sub);
                const CPU_row_facts facts = CPU_lookup_row(core, static_cast<std::uint8_t>(opcode), second);
                // Four bytes are enough for the longest instruction in the map, so no length is
                // cut short by the input.
                const Decoded d = Decode(engine, {static_cast<std::uint8_t>(opcode), second, 0x56, 0x78});
                EXPECT_EQ(d.result, 1);  // no execute callback: every decode ends with 1
                // Same key as ExpectedMap builds: opcode 0x31 with row 2 is 49 * 4 + 2 = 198.
                auto it = expected.find(opcode * 4 + sub);
                const bool defined = it != expected.end() && (!ri || it->second.inRi);
                if (it != expected.end() && !defined && (!prefixed || sub == 0)) ++removed;
                // A fatal check, because the code below dereferences the map entry and that is
                // valid only when the row is defined on both sides.
                ASSERT_EQ(facts.defined, defined);
                if (!defined) {
                    EXPECT_EQ(d.instruction.mnemonic, nullptr);
                    continue;
                }
                const Expected& e = it->second;
                ASSERT_NE(d.instruction.mnemonic, nullptr);
                // The expected side is a std::string, so this compares the text and not the
                // pointers.
                EXPECT_EQ(d.instruction.mnemonic, e.mnemonic);
                EXPECT_EQ(d.length, static_cast<std::uint32_t>(e.length));
                EXPECT_EQ(d.instruction.address, 0x100u + e.length);
                EXPECT_EQ(d.instruction.operation, facts.operation);
                const std::string cycles = CycleText(facts.cycles);
                // sam8xrcri has a column of its own, sam8xrc uses the rc column, and the rest,
                // sam8xri included, use the sam8 column.
                if (core == CPU_CORE_SAM8XRCRI) EXPECT_EQ(cycles, e.rcriCycles);
                else EXPECT_EQ(cycles, rc ? e.rcCycles : e.sam8Cycles);
            }
        }
        // 41 first bytes marked n in the map's text plus the 16 DJNZ opcodes make 57.
        EXPECT_EQ(removed, ri ? 57 : 0);
    }
}

TEST(Sam8OpcodeTables, UndefinedEncodings) {
    for (std::int32_t core : kCores) {
        CPU_engine engine(core);
        // 0xD5 has no row in the map at all, while 0x31 exists but 0x23 ends in the bits 11, which
        // select its undefined fourth row.
        EXPECT_EQ(Decode(engine, {0xD5, 0, 0, 0}).instruction.mnemonic, nullptr);
        EXPECT_EQ(Decode(engine, {0x31, 0x23, 0, 0}).instruction.mnemonic, nullptr);
    }
    CPU_engine sam8(CPU_CORE_SAM8);
    // The counterpart: 0x22 ends in the bits 10 and selects row 2, so the failure above comes from
    // the row and not from the opcode.
    EXPECT_STREQ(Decode(sam8, {0x31, 0x22}).instruction.mnemonic, "SRP0");
}

// Pins the operation numbers that clients may switch on. In these samples they rise with the
// alphabetical order of the mnemonics, not with the opcode: ADC (0x12) is 1 and ADD (0x02) is 2.
// JP takes two numbers, 33 for the conditional form and 34 for 0x30.
TEST(Sam8OpcodeTables, OperationIndicesFollowTheMnemonics) {
    struct Case { std::vector<std::uint8_t> bytes; int operation; };
    const Case cases[] = {
        {{0x02, 0x12}, 2},  {{0x12, 0x12}, 1}, {{0x0D, 0x01, 0x00}, 33}, {{0x30, 0x12}, 34},
        {{0x8B, 0x00}, 35}, {{0xF6, 0x12, 0x34}, 13}, {{0xBF}, 32}, {{0x47, 0x01, 0x20}, 37},
        {{0xFF}, 51}, {{0x42, 0x12}, 52}, {{0xB2, 0x12}, 79}, {{0x3F}, 78}, {{0x77, 0x01}, 8},
    };
    CPU_engine engine;
    for (const Case& c : cases) EXPECT_EQ(Decode(engine, c.bytes).instruction.operation, c.operation);
}

TEST(Sam8Decoder, OperandsOfEachEncoding) {
    struct Case { std::vector<std::uint8_t> bytes; const char* mnemonic; const char* operands; std::int32_t target; };
    // Each operand reads kind:value:value2, with value in hex and value2 in decimal, plus @address
    // in hex when it has one. Relative targets count from the next instruction: 6B FE at 100h
    // gives 102h - 2 = 100h. In the bit forms, second byte 36h means register C3h from the high
    // nibble, bit 3 from bits 1 to 3, and row 0 from bit 0. Pair operands drop the low bit, so 43h
    // becomes 42h. The last number is the expected target, -1 for none.
    const Case cases[] = {
        {{0x38, 0x45}, "LD", "6:3:0 4:45:0", -1},              // LD r3, 45h
        {{0x39, 0x45}, "LD", "4:45:0 6:3:0", -1},              // LD 45h, r3
        {{0x5C, 0x99}, "LD", "6:5:0 1:99:0", -1},
        {{0x6B, 0xFE}, "JR", "2:6:0 13:0:2@100", 0x100},      // JR Z, $: its own address
        {{0x7B, 0x10}, "JR", "2:7:0 13:0:2@112", 0x112},      // target from the next address
        {{0x3A, 0x80}, "DJNZ", "6:3:0 13:0:2@82", 0x82},      // backwards by 128
        {{0xED, 0x12, 0x34}, "JP", "2:e:0 11:1234:0@1234", 0x1234},
        {{0x04, 0x21, 0x43}, "ADD", "4:43:0 4:21:0", -1},      // source first
        {{0x05, 0x21, 0x43}, "ADD", "4:43:0 5:21:0", -1},
        {{0x06, 0x43, 0x21}, "ADD", "4:43:0 1:21:0", -1},      // destination first
        {{0x02, 0x5A}, "ADD", "6:5:0 6:a:0", -1},
        {{0x03, 0x5A}, "ADD", "6:5:0 7:a:0", -1},
        {{0x07, 0x36, 0x20}, "BOR", "3:c3:8 3:20:3", -1},      // BOR r0, R.b
        {{0x07, 0x37, 0x20}, "BOR", "3:20:3 3:c3:8", -1},      // BOR R.b, r0
        {{0x17, 0x36, 0x20}, "BCP", "3:c3:8 3:20:3", -1},
        {{0x37, 0x36, 0x05}, "BTJRF", "13:0:3@108 3:c3:3", 0x108},
        {{0x57, 0x36}, "BITC", "3:c3:3", -1},
        {{0x77, 0x37}, "BITS", "3:c3:3", -1},
        {{0x31, 0xC9}, "SRP1", "0:0:0 1:c8:0", -1},
        {{0x82, 0x21, 0x43}, "PUSHUD", "5:21:0 4:43:0", -1},
        {{0x92, 0x21, 0x43}, "POPUD", "4:43:0 5:21:0", -1},
        {{0x84, 0x21, 0x43}, "MULT", "8:42:0 4:21:0", -1},
        {{0x86, 0x21, 0x43}, "MULT", "8:42:0 1:21:0", -1},
        {{0x87, 0x34, 0x80}, "LD", "6:3:0 14:4:128", -1},
        {{0x97, 0x34, 0x80}, "LD", "14:4:128 6:3:0", -1},
        {{0xA7, 0x50, 0x34, 0x12}, "LDC", "6:5:0 15:0:4660@1234", 0x1234},  // pair 0: direct address
        {{0xA7, 0x53, 0x34, 0x12}, "LDE", "6:5:0 15:2:4660", -1},          // pair 2: offset plus pair
        {{0xB7, 0x54, 0x34, 0x12}, "LDC", "15:4:4660 6:5:0", -1},
        {{0xE7, 0x52, 0xFE}, "LDC", "6:5:0 16:2:-2", -1},
        {{0xF7, 0x53, 0x7F}, "LDE", "16:2:127 6:5:0", -1},
        {{0xC2, 0x5A, 0x02}, "CPIJE", "6:a:0 7:5:0 13:0:3@105", 0x105},
        {{0xC3, 0x54}, "LDC", "6:5:0 10:c4:0", -1},
        {{0xD3, 0x55}, "LDE", "10:c4:0 6:5:0", -1},
        {{0xE3, 0x57}, "LDEI", "6:5:0 10:c6:0", -1},
        {{0xF3, 0x56}, "LDCPI", "10:c6:0 6:5:0", -1},
        {{0xC4, 0x21, 0x43}, "LDW", "8:42:0 8:20:0", -1},
        {{0xC6, 0x21, 0x12, 0x34}, "LDW", "8:20:0 1:1234:0", -1},
        {{0xC7, 0x5A}, "LD", "6:5:0 7:a:0", -1},
        {{0xD7, 0x5A}, "LD", "7:5:0 6:a:0", -1},
        {{0xD4, 0x40}, "CALL", "0:0:0 12:40:0", -1},
        {{0xF4, 0x41}, "CALL", "0:0:0 9:40:0", -1},
        {{0xF6, 0x12, 0x34}, "CALL", "0:0:0 11:1234:0@1234", 0x1234},
        {{0x70, 0x41}, "PUSH", "0:0:0 4:41:0", -1},
        {{0xE4, 0x21, 0x43}, "LD", "4:43:0 4:21:0", -1},
        {{0xF5, 0x21, 0x43}, "LD", "5:43:0 4:21:0", -1},
        {{0xD6, 0x43, 0x21}, "LD", "5:43:0 1:21:0", -1},
        {{0x5E}, "INC", "6:5:0", -1},
        {{0x80, 0x43}, "DECW", "8:42:0", -1},
    };
    CPU_engine engine;
    for (const Case& c : cases) {
        const Decoded d = Decode(engine, c.bytes);
        SCOPED_TRACE(c.operands);
        ASSERT_NE(d.instruction.mnemonic, nullptr);
        EXPECT_STREQ(d.instruction.mnemonic, c.mnemonic);
        std::string text;
        // Only trailing empty operands are dropped. An empty slot before a used one stays in the
        // text as 0:0:0, which is how PUSH shows that its source sits in slot 1.
        int last = 2;
        while (last >= 0 && d.instruction.operands[last].kind == 0) --last;
        for (int i = 0; i <= last; ++i) {
            if (i) text += " ";
            std::ostringstream kind;
            const CPU_operand& o = d.instruction.operands[i];
            kind << o.kind << ":" << std::hex << o.value << ":" << std::dec << o.value2;
            // -1 marks an operand without a known address; zero could not serve, as it is a valid
            // one.
            if (o.address != -1) kind << "@" << std::hex << o.address;
            text += kind.str();
            EXPECT_EQ(o.slot, i);
        }
        EXPECT_EQ(text, c.operands);
        EXPECT_EQ(d.instruction.target, c.target);
    }
}

// A fixed record ignores n, so 6 stays 6 with n = 3. A counted one gives base + unit * n for n of
// zero or more: 12 + 16 * 3 = 60.
TEST(Sam8Decoder, CycleRuleAndTheExtraCount) {
    EXPECT_EQ(CPU_cycles({CPU_CYCLES_FIXED, 6, 0}, 3), 6);
    EXPECT_EQ(CPU_cycles({CPU_CYCLES_COUNTED, 10, 2}, 0), 10);
    EXPECT_EQ(CPU_cycles({CPU_CYCLES_COUNTED, 10, 2}, 1), 12);
    EXPECT_EQ(CPU_cycles({CPU_CYCLES_COUNTED, 12, 16}, 3), 60);
    // A negative n is subtracted instead of multiplied: 10 + 2 + 3 = 15, where the product rule
    // would give 4.
    EXPECT_EQ(CPU_cycles({CPU_CYCLES_COUNTED, 10, 2}, -3), 15);  // base + unit - n
}

// A simulator-like client that counts what the engine asks of it.
struct Recorder {
    int reads = 0, writes = 0, executes = 0, cycles = 0;
    // The n that the execute callback reports for each instruction; a test sets it before calling
    // Exec.
    std::int32_t extra = 0;
};
// The cast is unchecked, so an engine used with the callbacks of Executing must have been
// constructed with a Recorder that is still alive.
Recorder& Of(CPU_engine& e) { return *static_cast<Recorder*>(e.User()); }

// Builds the full callback set. The lambdas capture nothing and reach their counters through the
// engine they are handed, so one set can serve several engines.
CPU_callbacks Executing(bool cache) {
    CPU_callbacks cb;
    cb.fetchByte = CPU_fetch_byte;
    // Answers 1 for an empty operand, and the write callback does so for an immediate, to flag
    // operands an instruction form has no business reading or writing.
    cb.readOperand = [](CPU_engine& e, CPU_operand& o) { ++Of(e).reads; return o.kind == CPU_KIND_NONE ? 1 : 0; };
    cb.writeOperand = [](CPU_engine& e, CPU_operand& o) { ++Of(e).writes; return o.kind == CPU_KIND_IM ? 1 : 0; };
    // The extra count is stored in the instruction here because the cycle callback, which runs
    // later, takes n from it.
    cb.execute = [](CPU_engine& e, CPU_instruction& i) { ++Of(e).executes; i.extraCount = Of(e).extra; return 0; };
    cb.countCycles = [](CPU_engine& e, CPU_instruction& i, const CPU_cycle_record& r) {
        Of(e).cycles += CPU_cycles(r, i.extraCount);
    };
    cb.cacheEnabled = cache ? 1 : 0;
    return cb;
}

// Runs one instruction with the given callbacks and returns the engine's result, 0 for success.
// Pass out to inspect the decoded instruction; without it a local one is used and dropped.
int Exec(CPU_engine& engine, const CPU_callbacks& cb, std::uint32_t address, std::vector<std::uint8_t> bytes,
        CPU_instruction* out = nullptr) {
    std::uint8_t image[CPU_CODE_IMAGE_SIZE] = {};
    std::copy(bytes.begin(), bytes.end(), image);
    CPU_instruction local;
    CPU_instruction& instruction = out ? *out : local;
    instruction.address = address;
    return CPU_execute(engine, cb, instruction, image);
}

TEST(Sam8Decoder, ReadExecuteWriteFormsCallInOrder) {
    struct Case { std::vector<std::uint8_t> bytes; int reads, writes; };
    // One opcode for each final form. CPIJE makes three reads because its jump target is an
    // operand too, and CP makes two reads and no write because only its comparison matters.
    const Case cases[] = {
        {{0xFF}, 0, 0},              // X
        {{0x50, 0x20}, 0, 1},        // W
        {{0xA4, 0x20, 0x21}, 2, 0},  // RR (CP)
        {{0xC2, 0x12, 0x00}, 3, 0},  // RRR
        {{0x04, 0x20, 0x21}, 2, 1},  // RRW
        {{0x70, 0x20}, 1, 0},        // S
        {{0xE4, 0x20, 0x21}, 1, 1},  // SW
        {{0x00, 0x20}, 1, 1},        // DW
    };
    for (const Case& c : cases) {
        // A new recorder and engine for each case keep the counts from adding up across cases.
        Recorder r;
        CPU_engine engine(CPU_CORE_SAM8, &r);
        EXPECT_EQ(Exec(engine, Executing(false), 0, c.bytes), 0);
        EXPECT_EQ(r.reads, c.reads);
        EXPECT_EQ(r.writes, c.writes);
        EXPECT_EQ(r.executes, 1);
    }
    // A missing write callback fails the instruction after it executed.
    Recorder r;
    CPU_engine engine(CPU_CORE_SAM8, &r);
    CPU_callbacks noWrite = Executing(false);
    noWrite.writeOperand = nullptr;
    EXPECT_EQ(Exec(engine, noWrite, 0, {0xE6, 0x20, 0x21}), 1);
    EXPECT_EQ(r.executes, 1);
    // Cycles are counted after the write, so an instruction that fails there has executed but adds
    // nothing.
    EXPECT_EQ(r.cycles, 0);
}

TEST(Sam8Decoder, CyclesOfBothFamiliesThroughTheEngine) {
    struct Case { std::int32_t core; std::vector<std::uint8_t> bytes; std::int32_t n; int cycles; };
    // The same opcode and n give different totals by core: RET with n = 1 costs 8 + 2 = 10 on
    // sam8xrc but a fixed 8 on sam8xrcri. The DIV case is 12 + 16 * 2 = 44.
    const Case cases[] = {
        {CPU_CORE_SAM8, {0x8B, 0x02}, 1, 12},   // JR taken: 10 + 2
        {CPU_CORE_SAM8, {0x8B, 0x02}, 0, 10},
        {CPU_CORE_SAM8XRC, {0x8B, 0x02}, 1, 6},
        {CPU_CORE_SAM8XRC, {0xAF}, 1, 10},      // RET 8 + 2n
        {CPU_CORE_SAM8XRCRI, {0xAF}, 1, 8},
        {CPU_CORE_SAM8XRI, {0xBF}, 1, 16},      // IRET 6 + 10n
        {CPU_CORE_SAM8XRCRI, {0xBF}, 1, 6},
        {CPU_CORE_SAM8, {0x94, 0x20, 0x22}, 2, 44},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.extra = c.n;
        CPU_engine engine(c.core, &r);
        EXPECT_EQ(Exec(engine, Executing(false), 0, c.bytes), 0);
        EXPECT_EQ(r.cycles, c.cycles);
    }
}

// The steps depend on each other. Throughout, an address is run again with bytes that differ from
// the cached ones: the old mnemonic proves a hit, the new one a fresh decode.
TEST(Sam8Decoder, DecodeCacheHitsOverlapsAndInvalidation) {
    Recorder r;
    CPU_engine engine(CPU_CORE_SAM8, &r);
    const CPU_callbacks cb = Executing(true);
    CPU_instruction first;
    ASSERT_EQ(Exec(engine, cb, 0x200, {0xE6, 0x20, 0x55}, &first), 0);
    EXPECT_EQ(engine.FetchPosition(), 3u);

    // A hit: other bytes in the image do not matter, the cached decode is replayed.
    CPU_instruction again;
    ASSERT_EQ(Exec(engine, cb, 0x200, {0xFF, 0xFF, 0xFF}, &again), 0);
    EXPECT_STREQ(again.mnemonic, "LD");
    EXPECT_EQ(again.address, 0x203u);
    // A hit must also restore the fetch position and the next address, or a caller that steps by
    // them would go wrong after a replay.
    EXPECT_EQ(engine.FetchPosition(), 3u);
    EXPECT_EQ(again.operands[1].value, 0x55);
    // Only decoding is skipped on a hit; the instruction itself is executed again.
    EXPECT_EQ(r.executes, 2);

    // A jump into the middle is decoded afresh and drops the overlapped entry.
    CPU_instruction middle;
    // 0x201 lies inside the cached instruction at 0x200 to 0x202. Its entry must go, which the
    // next call shows by decoding 0x8F at 0x200 instead of replaying LD.
    ASSERT_EQ(Exec(engine, cb, 0x201, {0xFF}, &middle), 0);
    EXPECT_STREQ(middle.mnemonic, "NOP");
    CPU_instruction fresh;
    ASSERT_EQ(Exec(engine, cb, 0x200, {0x8F}, &fresh), 0);
    EXPECT_STREQ(fresh.mnemonic, "DI");

    // Code written under a cached instruction is decoded again.
    engine.InvalidateCode(0x200, 0x201);
    CPU_instruction rewritten;
    ASSERT_EQ(Exec(engine, cb, 0x200, {0x9F}, &rewritten), 0);
    EXPECT_STREQ(rewritten.mnemonic, "EI");

    // More than thirty instructions: the least recently used is replaced, the rest still hit.
    for (std::uint32_t a = 0x1000; a < 0x1000 + 40; ++a) ASSERT_EQ(Exec(engine, cb, a, {0xFF}), 0);
    CPU_instruction recent;
    ASSERT_EQ(Exec(engine, cb, 0x1000 + 39, {0x8F}, &recent), 0);
    EXPECT_STREQ(recent.mnemonic, "NOP");
    CPU_instruction old;
    ASSERT_EQ(Exec(engine, cb, 0x1000, {0x8F}, &old), 0);
    EXPECT_STREQ(old.mnemonic, "DI");
}

// Runs two engines of different cores alternately on the same address and bytes. The simulator
// caches DA first, so a shared cache or table set would let the disassembler find it.
TEST(Sam8Decoder, EachEngineKeepsItsOwnState) {
    Recorder r;
    CPU_engine simulator(CPU_CORE_SAM8, &r), disassembler(CPU_CORE_SAM8XRI);
    ASSERT_EQ(Exec(simulator, Executing(true), 0x300, {0x40, 0x20}), 0);  // DA R exists on sam8
    const Decoded d = Decode(disassembler, {0x40, 0x20}, 0x300);
    EXPECT_EQ(d.instruction.mnemonic, nullptr);  // but not on sam8xri, and nothing is shared
    // The disassembler's decode must leave the other engine's fetch position at the two bytes of
    // DA.
    EXPECT_EQ(simulator.FetchPosition(), 2u);
}

}  // namespace
