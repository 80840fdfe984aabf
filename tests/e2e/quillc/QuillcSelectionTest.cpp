// Integer functions whose trees need the grammar's conversions, unary operations, short shifts
// and stepped pointers compile at the lowest and the highest level into an object module,
// without an internal error of the instruction selection.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "QuillcRun.h"

TEST(QuillcSelection, IntegerFunctionsCompileAtBothLevels) {
    const char* const functions[] = {
        "int widen_signed(signed char c) { return c; }",
        "unsigned widen_unsigned(unsigned char c) { return c; }",
        "long widen_word(unsigned u) { return u; }",
        "int negate(int a) { return -a; }",
        "char negate_byte(char a) { return -a; }",
        "long complement(long a) { return ~a; }",
        "unsigned high_byte(unsigned a) { return a >> 8; }",
        "unsigned twice(unsigned a) { return a << 1; }",
        "char half(char a) { return a >> 1; }",
        "char stepped(char *p) { char c = *p++; return c + *p; }",
        "int sum(int *p, int n) { int s = 0; while (n--) s += *p++; return s; }",
        "void copy(char *d, char *s) { while ((*d++ = *s++)) ; }",
        "long pick(long a, long b) { return a == b ? a - b : a + b; }",
        "int callee(int a, int b) { return a + b; }\n"
        "int caller(void) { char c = 3; int x = callee(1, 2); if (x > c) x = 4; else x = -c; return ~x; }",
    };
    for (const char* function : functions) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(level) + " " + function);
            QuillcSandbox box;
            box.Write("f.c", std::string(function) + "\n");
            const QuillcResult r = box.Run({level, "f.c"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(box.Exists("f.r18"));
        }
    }
}

// Shifts the SAM8 has no short sequence for, by a constant or by a variable, and the
// multiplications and divisions beyond a byte, call the runtime routine of their type and
// operation, on every core and at both levels.
TEST(QuillcSelection, ShiftsMultiplicationsAndDivisionsCallTheirRuntimeRoutine) {
    struct Case {
        const char* function;
        const char* routine;
    };
    const Case cases[] = {
        {"int f(int a) { return a << 3; }", "?S_SHL_L02"},
        {"long f(long a) { return a >> 5; }", "?SL_SHR_L03"},
        {"unsigned f(unsigned a) { return a >> 2; }", "?US_SHR_L02"},
        {"long f(long a) { return a << 1; }", "?L_SHL_L03"},
        {"unsigned long f(unsigned long a, char n) { return a >> n; }", "?UL_SHR_L03"},
        {"int f(int a, int n) { return a >> n; }", "?SS_SHR_L02"},
        {"int f(int a, int b) { return a * b; }", "?S_MUL_L02"},
        {"long f(long a, long b) { return a * b; }", "?L_MUL_L03"},
        {"unsigned f(unsigned a, unsigned b) { return a / b; }", "?US_DIVMOD_L02"},
        {"int f(int a, int b) { return a % b; }", "?SS_DIVMOD_L02"},
        {"unsigned long f(unsigned long a, unsigned long b) { return a % b; }", "?UL_DIVMOD_L03"},
        {"long f(long a, long b) { return a / b; }", "?SL_DIVMOD_L03"},
    };
    for (const Case& c : cases) {
        for (const char* core : {"--core=sam8", "--core=sam8xri"}) {
            for (const char* level : {"-z2", "-z9"}) {
                SCOPED_TRACE(std::string(core) + " " + level + " " + c.function);
                QuillcSandbox box;
                box.Write("f.c", std::string(c.function) + "\n");
                const QuillcResult r = box.Run({core, level, "f.c", "--silent", "-la", "f.s18"});
                EXPECT_EQ(r.exitCode, 0) << r.err;
                // A call right before the return becomes a jump to the routine where the
                // branch clean-up runs.
                const std::regex call("\\b(CALL|JP) +" + std::regex_replace(c.routine, std::regex("\\?"), "\\?") +
                                      "\\b");
                EXPECT_TRUE(std::regex_search(box.Read("f.s18"), call)) << box.Read("f.s18");
            }
        }
    }
}

// The system registers of the two banks are reached only at addresses fixed in the instruction:
// through a register, their addresses reach other registers, and no instruction indexes them.
// An element picked by a variable, a pointer into a bank and a bank address kept as a value are
// refused by name before the selection; fixed elements compile.
TEST(QuillcSelection, BankRegistersAreReachedOnlyAtFixedAddresses) {
    const std::string declarations =
        "__bank0 __no_init volatile unsigned char regs[4] @ 0xE0;\n"
        "__bank1 __no_init unsigned char high[4] @ 0xE8;\n"
        "void take(unsigned char __bank0 *p);\n";
    const char* const refused[] = {
        "unsigned char f(int k) { return regs[k]; }",
        "void f(int k) { regs[k] = 1; }",
        "void f(unsigned char k) { high[k] |= 2; }",
        "void f(int k) { ++high[k + 1]; }",
        "unsigned char f(unsigned char __bank0 *p) { return *p; }",
        "void f(unsigned char __bank1 *p) { p[1] = 0; }",
        "void f(void) { take(regs + 1); }",
        "void f(void) { unsigned char __bank0 *p = &regs[2]; *p = 0; }",
    };
    for (const char* function : refused) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(level) + " " + function);
            QuillcSandbox box;
            box.Write("f.c", declarations + function + "\n");
            const QuillcResult r = box.Run({"-e", level, "f.c", "--silent"});
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_NE(r.err.find("Error[Su004]: __bank0 and __bank1 registers are reached only at fixed"),
                      std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("not yet supported"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Internal error"), std::string::npos) << r.err;
            EXPECT_FALSE(box.Exists("f.r18"));
        }
    }
    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        QuillcSandbox box;
        box.Write("f.c", declarations +
                             "int f(void) { regs[1] = 5; high[3] ^= regs[0]; ++regs[2]; return regs[3] + high[0]; }\n");
        const QuillcResult r = box.Run({"-e", level, "f.c", "--silent", "-la", "f.s18"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(box.Exists("f.r18"));
    }
}

// The registers of a seventh int parameter (R2 and R3) that the function never reads are not
// saved and restored, and no instruction moves a register onto itself (the allocator gives a
// copy's two sides one register where it can).
TEST(QuillcSelection, NoCodeForUnusedParameterRegistersNorForMovesOntoTheSameRegister) {
    const std::string source =
        "int ignore(int a, int b, int c, int d, int e, int f, int g) { return a + b + c + d + e + f; }\n"
        "char pick(char c, char *p) { char *q = p; return c ? *q : c; }\n"
        "long widen(int a, long b) { long c = b; if (a) c = a; return c; }\n"
        "int chain(int a, int b) { int c = a; int d = c; return d + b; }\n";
    const std::regex selfMove(R"(^\s+LDW?\s+(R+\d+),\1\s*$)");
    for (const char* core : {"sam8", "sam8xri"}) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(core) + " " + level);
            QuillcSandbox box;
            box.Write("f.c", source);
            const QuillcResult r = box.Run({level, std::string("--core=") + core, "f.c", "--silent", "-la", "f.s18"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const std::string listing = box.Read("f.s18");
            const std::size_t start = listing.find("\nignore:");
            ASSERT_NE(start, std::string::npos) << listing;
            const std::string ignore = listing.substr(start, listing.find("RET", start) - start);
            EXPECT_NE(ignore.find("; Saved register size: 0"), std::string::npos) << ignore;
            EXPECT_FALSE(std::regex_search(ignore, std::regex(R"(PUSH\s+R)"))) << ignore;
            for (const std::string& line : Lines(listing)) EXPECT_FALSE(std::regex_match(line, selfMove)) << line;
        }
    }
}
