// One-bit fields and single bits of bytes in the register file: set, cleared, copied, tested
// and read through the cores' bit instructions or the rotates and masks of the general bit
// rules, and the programs that use them printing what the host's build of them prints.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/quillc/QuillcRun.h"

namespace {

const std::string kKeywords = "#ifdef __QUILLC__\n"
                              "#pragma language=extended\n"
                              "#else\n"
                              "#define __tiny\n"
                              "#endif\n";

// The widths 1+1+1+4+1 fill one byte, with a in bit 0, b in bit 1, c in bit 2, d in bits 3 to 6
// and e in bit 7. The masks expected below follow from this: setting e is OR with 128, clearing a
// is AND with 254. A changed width or order means new masks and bit numbers there.
const std::string kFields = "struct flags { unsigned char a:1; unsigned char b:1; signed char c:1;\n"
                            "    unsigned char d:4; unsigned char e:1; };\n"
                            "__tiny struct flags f;\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The instruction lines of an assembler file, blanks squeezed to one.
std::string Code(const std::string& file) {
    std::string code;
    for (const std::string& line : Lines(file)) {
        // Only lines that begin with a space count, so labels in the first column drop out and
        // cannot break up a run of instructions that an expected part spans.
        if (line.empty() || line[0] != ' ') continue;
        std::string squeezed;
        for (char c : line)
            if (c != ' ' && c != '\t')
                squeezed += c;
            else if (!squeezed.empty() && squeezed.back() != ' ')
                squeezed += ' ';
        // The line break lets one part demand adjacent instructions: "RR R14\nRR R14" matches only
        // when nothing but skipped lines stands between the two.
        code += squeezed + "\n";
    }
    return code;
}

TEST(QuillcBitOperations, OneBitFieldsAndBitsOfBytesUseTheBitInstructions) {
    QuillcSandbox box;
    box.Write("b.c", kKeywords + kFields +
                         "__tiny unsigned char s;\n"
                         "void g(void);\n"
                         "void set(void) { f.e = 1; }\n"
                         "void clear(void) { f.a = 0; }\n"
                         "void test(void) { if (f.e) g(); }\n"
                         "void testclear(void) { if (!f.a) g(); }\n"
                         "void copy(void) { f.b = f.e; }\n"
                         "int read(unsigned char __tiny *p) { return (*p >> 3) & 1; }\n"
                         "void through(unsigned char __tiny *p) { *p |= 4; }\n");
    // Each part is looked for on its own anywhere in the squeezed text, so the order of the list
    // does not matter, but registers, labels and spacing must match exactly.
    struct Expectation {
        const char* core;
        std::vector<const char*> parts;
    };
    // The copy of e to b clears bit 1, then sets it unless the jump on bit 7 being false skips
    // that. Without bit instructions, RL brings bit 7 to bit 0, AND #1 isolates it and a second RL
    // puts it in bit 1, b's place. Reading bit 3 takes three RR and AND #1 on all three cores.
    const Expectation expectations[] = {
        {"sam8x",
         {"OR `f`,#128", "AND `f`,#254", "BTJRF ??test,R15.7", "BTJRT ??testclear,R15.0",
          "BITR R15.1\nBTJRF ??copy,R15.7\nBITS R15.1", "RR R14\nRR R14\nRR R14\nAND R14,#1",
          "LD R14,@R15\nBITS R14.2"}},
        {"sam8",
         {"OR `f`,#128", "AND `f`,#254", "BTJRF ??test,R15.7", "BTJRT ??testclear,R15.0",
          "BITR R15.1\nBTJRF ??copy,R15.7\nBITS R15.1", "RR R14\nRR R14\nRR R14\nAND R14,#1",
          "LD R14,@R15\nBITS R14.2"}},
        // The reduced core has no bit instructions: masks and rotates.
        {"sam8xri",
         {"OR `f`,#128", "AND `f`,#254", "RL R15\nAND R15,#1\nRL R15", "AND R14,#253",
          "RR R14\nRR R14\nRR R14\nAND R14,#1", "LD R14,@R15\nOR R14,#4"}},
    };
    for (const Expectation& e : expectations) {
        SCOPED_TRACE(e.core);
        const e2e::RunResult compiled =
            box.Tool("quillc", {"-z9", std::string("--core=") + e.core, "b.c", "-o", "b.r18", "-la", "b.s18"});
        // A failed compile ends the whole test, later cores included, since there would be no
        // listing to search. The checks on parts go on after a failure, so one run reports each
        // missing part.
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        const std::string code = Code(box.Read("b.s18"));
        for (const char* part : e.parts) EXPECT_TRUE(Contains(code, part)) << part << "\n" << code;
        // "BTJR" is a common prefix that covers both BTJRF and BTJRT.
        if (std::string(e.core) == "sam8xri")
            for (const char* absent : {"BTJR", "BITS", "BITR", "LDB"}) EXPECT_FALSE(Contains(code, absent)) << absent;
        ExpectReassemblesToTheObjectsCode(box, "b.s18", "b.r18", e.core);
    }
}

// Carries its own copy of the structure in kFields and relies on the fixture to add kKeywords. The
// signed one-bit field c holds 0 or -1, so after `f.c = -1` the sum `f.c + 5` prints 4. Near the
// end, s goes from 0x99 to 0x1D in `through` (bit 2 set, bit 7 cleared), then to 0x5D and 0x5C,
// printed as 29, 93 and 92.
const RunProgram kProgram = {
    "BitFields",
    "struct flags { unsigned char a:1; unsigned char b:1; signed char c:1;\n"
    "    unsigned char d:4; unsigned char e:1; };\n"
    "__tiny struct flags f;\n"
    "__tiny unsigned char s;\n"
    "int calls;\n"
    "void g(void) { calls = calls + 1; }\n"
    "int read(unsigned char __tiny *p, int k) {\n"
    "    switch (k) { case 0: return *p & 1; case 3: return (*p >> 3) & 1; default: return (*p >> 7) & 1; }\n"
    "}\n"
    "void through(unsigned char __tiny *p) { *p |= 4; *p &= ~0x80; }\n"
    "/* Bits tested through a pointer and in a structure of the frame. */\n"
    "int tests(unsigned char __tiny *p) {\n"
    "    int n = 0;\n"
    "    if ((*p & 0x20) != 0) n = n + 1; if (!(*p & 1)) n = n + 2; if ((*p >> 7) & 1) n = n + 4;\n"
    "    return n;\n"
    "}\n"
    "int fields(struct flags __tiny *q) {\n"
    "    struct flags l;\n"
    "    int n = 0;\n"
    "    l = *q;\n"
    "    if (l.e) n = n + 1; if (!l.a) n = n + 2; if (q->e) n = n + 4; if (q->c) n = n + 8;\n"
    "    l.b = 1; q->a = l.b; if (l.c == 0) n = n + 16;\n"
    "    return n + l.b + l.c + q->a;\n"
    "}\n"
    "int main(void) {\n"
    "    int i, v;\n"
    "    f.a = 1; f.b = 0; f.c = 0; f.d = 9; f.e = 1;\n"
    "    number(f.a); number(f.b); number(f.c); number(f.d); number(f.e);\n"
    "    f.c = 1; number(f.c); f.c = 0; number(f.c); f.c = -1; number(f.c); number(f.c + 5);\n"
    "    f.a = 0; number(f.a); number(f.d);\n"
    "    if (f.e) g(); if (!f.a) g(); if (f.a) g(); if (f.c) g(); if (f.c == 0) g(); number(calls);\n"
    "    f.b = f.e; number(f.b); f.e = 0; f.b = f.e; number(f.b); f.b = !f.c; number(f.b);\n"
    "    v = f.e = 1; number(v); v = (f.c = 1); number(v);\n"
    "    for (i = 0; i < 8; i = i + 1) {\n"
    "        s = 1 << i; number(read(&s, 0)); number(read(&s, 3)); number(read(&s, 7));\n"
    "        f.a = s >> 3; number(f.a); f.c = s; number(f.c);\n"
    "        if ((s & 8) != 0) g(); if ((s >> 7) & 1) g();\n"
    "        number(tests(&s)); f.a = 0; number(fields(&f)); f.a = i; f.e = i >> 1; f.c = i >> 2;\n"
    "        number(fields(&f));\n"
    "    }\n"
    "    number(calls);\n"
    "    s = 0x99; through(&s); number(s); s |= 0x40; number(s); s &= ~1; number(s);\n"
    "    number(f.a + f.b + f.c + f.d + f.e);\n"
    "    return 0;\n"
    "}\n"};

struct Setting {
    const char* core;
    int level;
};

const Setting kSettings[] = {{"sam8", 0},    {"sam8", 9},    {"sam8", kSpeedLevel + 9},
                             {"sam8x", 0},   {"sam8x", 9},   {"sam8x", kSpeedLevel + 9},
                             {"sam8xri", 0}, {"sam8xri", 9}, {"sam8xri", kSpeedLevel + 9}};

// Program and data models are the same in each case, so core and level alone tell the cases apart;
// gtest needs distinct test names, so a pair must not be listed twice.
std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    for (const Setting& setting : kSettings) cases.push_back({kProgram, setting.level, {setting.core, ""}, "ss"});
    return cases;
}

class QuillcBitFieldsRun : public QuillcProgramRun {
protected:
    // Hides the inherited method of the same name in order to put kKeywords before the source. The
    // leading `::` is needed to reach the free function: an unqualified call would find this
    // method, which takes no arguments.
    void ExpectPrintsWhatTheHostPrints() const {
        const RunCase& c = GetParam();
        ::ExpectPrintsWhatTheHostPrints(box_, kKeywords + c.program.source, c.level, c.core, c.models);
    }
};

TEST_P(QuillcBitFieldsRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcBitFieldsRun, ::testing::ValuesIn(Cases()), RunCaseName);

}  // namespace
