/*
 * Checks the text, the next address and the call classification that TdDisassembler produces from
 * a fake target, which supplies bytes with a status each, symbol names and the unit width of a
 * zone. One sweep runs the 256 opcodes through five cores and the layouts and compares columns and
 * mnemonics with an opcode table; tests with fixed strings cover operands, symbols, data units and
 * unreadable memory. The tests change the target's maps between calls to steer what the
 * disassembler sees.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "debugger/decoder/test/Sam8OpcodeMap.h"
#include "debugger/procdesc/TdDisassembler.h"

namespace {

// Target memory as a byte map: absent bytes cannot be read.
class FakeTarget : public TdDisassemblyTarget {
public:
    std::map<std::uint64_t, std::uint8_t> code;
    std::map<std::uint64_t, std::vector<std::string>> symbols;
    bool running = false;

    void Put(std::uint64_t address, const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) code[address + i] = bytes[i];
    }
    // Succeeds when at least one byte is there, so callers must look at the status of each byte.
    // With 0x600 and 0x601 set, three bytes from 0x600 return 0 with the statuses 0, 0, 1; with
    // none of them set the result is 0xffff. A running target answers 10 and fills nothing.
    std::uint16_t Read(std::uint32_t, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes,
                       std::uint8_t* status) override {
        if (running) return 10;
        bool any = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto it = code.find(address + i);
            status[i] = it == code.end();
            bytes[i] = it == code.end() ? 0 : it->second;
            any |= it != code.end();
        }
        return any ? 0 : 0xffff;
    }
    std::vector<std::string> SymbolsAt(std::uint32_t, std::uint64_t address) override {
        auto it = symbols.find(address);
        return it == symbols.end() ? std::vector<std::string>{} : it->second;
    }
    std::uint16_t UnitWidth(std::uint32_t zone) override { return zone == 6 ? 0 : 8; }
};

std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
    std::string s;
    char b[4];
    for (std::size_t i = from; i < from + n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

// The bytes column as the layout modes define it: bytes, bytes with blanks, 16-bit and 32-bit
// words (most significant byte first); a line that has passed 10, 7, 5 or 3 characters goes on
// in a new line under the column; the last line is padded to twelve characters.
std::string BytesColumn(int mode, const std::vector<std::uint8_t>& bytes, std::size_t length, std::size_t indent) {
    const std::size_t unit = mode == 3 ? 2 : mode == 4 ? 4 : 1;
    // Indexed by mode, which starts at 1. The length is tested before a unit is added: in mode 2
    // three bytes make nine characters, above 7, so a fourth starts a new line, whereas in mode 3
    // "E620 " is exactly 5 and the second word still fits.
    const std::size_t limit[] = {0, 10, 7, 5, 1};
    std::string all, line;
    for (std::size_t i = 0; i < length; i += unit) {
        if (line.size() > limit[mode]) {
            all += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += Hex(bytes, i, std::min(unit, length - i));
        if (mode != 1) line += " ";
    }
    line.resize(std::max<std::size_t>(line.size(), 12), ' ');
    return all + line;
}

const std::int32_t kCores[] = {CPU_CORE_SAM8, CPU_CORE_SAM8X, CPU_CORE_SAM8XRC, CPU_CORE_SAM8XRCRI, CPU_CORE_SAM8XRI};

TEST(TdDisassembler, EveryOpcodeOfEveryCoreInEachLayout) {
    const auto expected = sam8test::ExpectedMap();
    FakeTarget target;
    TdDisassembler dis(target);
    target.Put(0x34, {0x02, 0x00});  // the vector CALL #34h goes through
    int lines = 0;
    for (std::int32_t core : kCores) {
        dis.SetCore(core);
        const bool ri = core == CPU_CORE_SAM8XRI || core == CPU_CORE_SAM8XRCRI;
        for (int opcode = 0; opcode < 256; ++opcode) {
            // Some opcodes cover several instructions, told apart by the low bits of the second
            // byte: four for 0x31, two for a prefixed opcode. 0x34 has its two low bits clear, so
            // OR-ing in `sub` sets just those.
            const int rows = opcode == 0x31 ? 4 : CPU_is_prefixed(static_cast<std::uint8_t>(opcode)) ? 2 : 1;
            for (int sub = 0; sub < rows; ++sub) {
                const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(0x34 | sub), 0x56, 0x78};
                target.Put(0x1230, bytes);
                // Four keys are set aside per opcode; 0x31 with sub 2 is 49 * 4 + 2 = 198. An
                // instruction absent from the table, or from the ri cores, is expected as one
                // illegal byte, so `next` becomes 0x1231.
                auto it = expected.find(opcode * 4 + sub);
                const bool defined = it != expected.end() && (!ri || it->second.inRi);
                const std::size_t length = defined ? it->second.length : 1;
                const std::string body = defined ? it->second.mnemonic : "Illegal instruction";
                for (int mode = 1; mode <= 4; ++mode) {
                    dis.SetBytesMode(static_cast<TdDisassembler::BytesMode>(mode));
                    for (int columns = 0; columns < 4; ++columns) {
                        SCOPED_TRACE(testing::Message() << "core " << core << " opcode " << std::hex << opcode << "/" << sub
                                                        << " mode " << mode << " columns " << columns);
                        TdLayout layout;
                        layout.addressColumn = columns & 1;
                        layout.bytesColumn = (columns & 2) ? 1 : 0;
                        std::string text;
                        std::uint64_t next = 0;
                        ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x1230, layout, text, next), 0);
                        EXPECT_EQ(next, 0x1230 + length);
                        std::string prefix;
                        if (layout.addressColumn) prefix += "    1230    ";
                        // Wrapped bytes are indented by 12, the width of the address column: four
                        // blanks, four digits, four blanks.
                        if (layout.bytesColumn) prefix += BytesColumn(mode, bytes, length, layout.addressColumn ? 12 : 0);
                        // Has to be fatal: substr below throws when the text is shorter than the
                        // prefix.
                        ASSERT_EQ(text.substr(0, prefix.size()), prefix);
                        const std::string rest = text.substr(prefix.size());
                        EXPECT_EQ(rest.substr(0, body.size()), body);
                        if (defined) EXPECT_EQ(rest.find("???"), std::string::npos) << rest;
                        ++lines;
                    }
                }
            }
        }
    }
    EXPECT_GT(lines, 5 * 256 * 16);
}

TEST(TdDisassembler, InstructionTexts) {
    struct Case { std::vector<std::uint8_t> bytes; const char* text; };
    // Operand byte 0xC5 is shown as register R5, while 0xD5 stays an address. In 0x07 the low bit
    // of the second byte swaps source and destination (0x36, 0x37) and the bits above it give bit
    // 3. JR counts from the following instruction: 0x102 - 2 = 0x100. The 0xA7 forms take the low
    // address byte first, so 34 12 is 0x1234.
    const Case cases[] = {
        {{0xE6, 0x20, 0x55}, "LD       0x20, #0x55"},
        {{0xE4, 0xC5, 0xD5}, "LD       0xD5, R5"},
        {{0xE5, 0xD5, 0xC3}, "LD       R3, @0xD5"},
        {{0xF5, 0xC5, 0xC3}, "LD       @R3, R5"},
        {{0x07, 0x36, 0xD5}, "BOR      R3, 0D5H.3"},
        {{0x07, 0x37, 0x55}, "BOR      55H.3, R3"},
        {{0x57, 0x56}, "BITC     R5.3"},
        {{0x6B, 0xFE}, "JR       Z, 0x100"},
        {{0xC6, 0xC2, 0x12, 0x34}, "LDW      RR2, #0x1234"},
        {{0xC4, 0x40, 0xC4}, "LDW      RR4, 0x40"},
        {{0x87, 0x34, 0x80}, "LD       R3, #80H[R4]"},
        {{0xE7, 0x52, 0xFE}, "LDC      R5, #FEH[RR2]"},
        {{0xA7, 0x53, 0x34, 0x12}, "LDE      R5, #1234H[RR2]"},
        {{0xA7, 0x50, 0x34, 0x12}, "LDC      R5, 0x1234"},
        {{0xC3, 0x54}, "LDC      R5, @RR4"},
        {{0xF4, 0xC4}, "CALL     @RR4"},
        {{0x31, 0xC9}, "SRP1     #0xC8"},
        {{0x8D, 0x12, 0x34}, "JP       T, 0x1234"},
        {{0xFF}, "NOP     "},
        {{0xD5}, "Illegal instruction"},
    };
    FakeTarget target;
    TdDisassembler dis(target);
    dis.SetCore(CPU_CORE_SAM8);
    for (const Case& c : cases) {
        std::string text;
        std::uint32_t length = 0;
        ASSERT_TRUE(dis.InstructionText(0x100, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), text, length));
        EXPECT_EQ(text, c.text);
    }
}

TEST(TdDisassembler, SymbolsAndVectors) {
    FakeTarget target;
    TdDisassembler dis(target);
    target.Put(0x200, {0xF6, 0x12, 0x34});  // CALL 0x1234
    target.Put(0x203, {0xD4, 0x40});        // CALL #40h: the vector holds 0x0100
    target.Put(0x40, {0x01, 0x00});
    target.Put(0x205, {0xD4, 0x80});        // a vector that cannot be read
    // Names lose a leading _A_. An operand takes the first name of its address, while the line
    // with columns is preceded by both names of its own address, one label each.
    target.symbols[0x1234] = {"_A_putchar", "other"};
    target.symbols[0x100] = {"main"};
    target.symbols[0x200] = {"start", "_A_entry"};
    TdLayout layout{1, 1, 0, 0};
    std::string text;
    std::uint64_t next;
    dis.DisassembleRange(TdDisassembler::kCodeZone, 0x200, layout, text, next);
    EXPECT_EQ(text, "start:\nentry:\n    0200    F61234      CALL     putchar");
    dis.DisassembleRange(TdDisassembler::kCodeZone, 0x203, TdLayout{}, text, next);
    EXPECT_EQ(text, "CALL     main");
    dis.DisassembleRange(TdDisassembler::kCodeZone, 0x205, TdLayout{}, text, next);
    EXPECT_EQ(text, "CALL     ???");

    const std::string longName(300, 'n');
    target.symbols[0x1234] = {longName};
    dis.DisassembleRange(TdDisassembler::kCodeZone, 0x200, TdLayout{}, text, next);
    EXPECT_EQ(text, "CALL     " + longName);  // a long name is not cut
}

TEST(TdDisassembler, DataUnitsUnreadableAndRunning) {
    FakeTarget target;
    TdDisassembler dis(target);
    target.Put(0x10, {0x01, 0x02, 0x03});
    std::string text;
    std::uint64_t next = 0;
    // The last layout field counts data units; at 0 an instruction is decoded. Units each end in a
    // newline, an instruction does not.
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x10, TdLayout{0, 0, 0, 3}, text, next), 0);
    EXPECT_EQ(text, "DC8     0x01\nDC8     0x02\nDC8     0x03\n");
    EXPECT_EQ(next, 0x13u);
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x10, TdLayout{1, 0, 0, 1}, text, next), 0);
    EXPECT_EQ(text, "    0010    DC8     0x01\n");

    // Nothing readable: "---" per unit; some readable: the range ends with the read's status.
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x500, TdLayout{0, 0, 0, 2}, text, next), 0);
    EXPECT_EQ(text, "---\n---\n");
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x500, TdLayout{}, text, next), 0);
    EXPECT_EQ(text, "---");
    EXPECT_EQ(next, 0x501u);

    // An instruction whose last byte cannot be read is no instruction.
    target.Put(0x600, {0xE6, 0x20});
    // The read itself returns 0, since two of the three bytes are there; the status of the third
    // is what keeps its zero from being shown as an operand.
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x600, TdLayout{}, text, next), 0);
    EXPECT_EQ(text, "---");

    target.running = true;
    // Unlike 0xffff, which becomes text, the status of a running target is passed on to the
    // caller.
    EXPECT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x10, TdLayout{}, text, next), 10);
    target.running = false;

    char small[8];
    ASSERT_EQ(dis.DisassembleRange(TdDisassembler::kCodeZone, 0x10, TdLayout{0, 0, 0, 3}, small, sizeof small, next), 0);
    EXPECT_STREQ(small, "DC8    ");  // cut to the buffer

    // The named-register zone has no units to show.
    ASSERT_EQ(dis.DisassembleRange(6, 0, TdLayout{}, text, next), 0);
    EXPECT_EQ(text, "---");
}

// The call is three bytes long, so the record's address is 0x300 + 3. The unconditional jump to
// the same target is kind 6, not a call.
TEST(TdDisassembler, CallsAreStepOverPoints) {
    FakeTarget target;
    TdDisassembler dis(target);
    target.Put(0x300, {0xF6, 0x12, 0x34, 0xFF});
    target.Put(0x400, {0x8D, 0x12, 0x34});
    TdStepRecord record;
    ASSERT_EQ(dis.Classify(TdDisassembler::kCodeZone, 0x300, record), 0);
    EXPECT_EQ(record.kind, 5u);
    EXPECT_EQ(record.address, 0x303u);  // where the call returns to
    ASSERT_EQ(dis.Classify(TdDisassembler::kCodeZone, 0x400, record), 0);
    EXPECT_EQ(record.kind, 6u);
}

// Kind 5 keeps the low 8 bits and kinds 3 and 6 the low 16, so 0x12345 becomes 0x2345. Kinds 1 and
// 2 print decimal, but the last argument turns 12 in kind 2 into 0x0C.
TEST(TdNumberText, FormatKinds) {
    EXPECT_EQ(TdNumberText(5, 0x1FF, false), "0xFF");
    EXPECT_EQ(TdNumberText(6, 0x12345, false), "0x2345");
    EXPECT_EQ(TdNumberText(1, 0, false), "0");
    EXPECT_EQ(TdNumberText(2, -1, false), "-1");
    EXPECT_EQ(TdNumberText(2, 12, false), "12");
    EXPECT_EQ(TdNumberText(2, 12, true), "0x0C");
    EXPECT_EQ(TdNumberText(1, 1234, false), "1234");
    EXPECT_EQ(TdNumberText(3, 0x1ABCD, false), "0xABCD");
}

}  // namespace
