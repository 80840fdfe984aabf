// Programs at the target's and the object format's limits. A program larger than its memory is
// an error of the program: reported as a fatal error with its message, exit code 2, and no
// object module nor assembler file — never an internal error. A program just inside the limit
// compiles, and quilla takes its assembler file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "QuillcRun.h"

namespace {

// A function of `repeats` groups of long arithmetic on globals: about 140 bytes of code each.
std::string LongFunction(int repeats) {
    std::string source = "long a, b, c;\nvoid f(void) {\n";
    for (int i = 0; i < repeats; ++i) source += "    a = b ^ c; b = a + c; c = b - a;\n";
    return source + "}\n";
}

// A function of `count` int parameters that reads none.
std::string ManyParameters(int count) {
    std::string source = "void f(";
    for (int i = 0; i < count; ++i) source += (i ? ", int p" : "int p") + std::to_string(i);
    return source + ") { }\n";
}

void ExpectRefusedAsTheProgramsError(const QuillcSandbox& box, const QuillcResult& r, const std::string& message) {
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(message), std::string::npos) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("Internal error"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(box.Exists("p.r18"));
    EXPECT_FALSE(box.Exists("p.s18"));
}

// The code of one function passes the 64 KB code space: the assembler's own verdict on such a
// part, "Segment too long", shown at the function, before any output is written. One of about
// 40 KB is compiled and reassembled.
TEST(QuillcLimits, AFunctionLargerThanTheCodeSpaceIsAnErrorOfTheProgram) {
    {
        QuillcSandbox box;
        box.Write("p.c", LongFunction(600));
        const QuillcResult r = box.Run({"-z2", "-la", "p.s18", "-o", "p.r18", "p.c"});
        ExpectRefusedAsTheProgramsError(
            box, r, "void f(void) {\n     ^\n\"p.c\",2  Fatal error[Og001]: Assembler error: \"Segment too long (max is ffff)\"");
    }
    {
        QuillcSandbox box;
        box.Write("p.c", LongFunction(300));
        const QuillcResult r = box.Run({"-z2", "-la", "p.s18", "-o", "p.r18", "p.c"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto quilla = box.Tool("quilla", {"p.s18", "-o", "re.r18"});
        EXPECT_EQ(quilla.code, 0) << quilla.out;
    }
}

// Parameters that nothing reads get no register and no copy, so a function of tens of thousands
// of them compiles at once; once their frame passes what the object format records (16 bits),
// the frame is refused as the format's limit.
TEST(QuillcLimits, AFrameLargerThanTheFormatRecordsIsAnErrorOfTheProgram) {
    {
        QuillcSandbox box;
        box.Write("p.c", ManyParameters(40000));
        const QuillcResult r = box.Run({"-z2", "-la", "p.s18", "-o", "p.r18", "p.c"});
        ExpectRefusedAsTheProgramsError(box, r, "Fatal error[Og011]: Object format limit exceeded (value 79986 > 65535)");
    }
    for (const char* level : {"-z0", "-z2", "-z9"}) {
        QuillcSandbox box;
        box.Write("p.c", ManyParameters(30000));
        const QuillcResult r = box.Run({level, "-la", "p.s18", "-o", "p.r18", "p.c"});
        ASSERT_EQ(r.exitCode, 0) << level << r.out << r.err;
        EXPECT_TRUE(box.Exists("p.r18")) << level;
    }
}

// One function of 512 comparisons, each a branch to one of two shared labels: every
// comparison block defines the flags, so the dead-code pass's erasures ask which joins still
// need a phi node of them thousands of times. Compiled at -z9 in seconds, not minutes.
TEST(QuillcLimits, ManyBranchesToSharedLabelsCompileAtTheHighestLevelInSeconds) {
    std::string source = "unsigned foo(int x[64], int y[64])\n{\n";
    for (int i = 0; i < 256; ++i) {
        const std::string a = "x[" + std::to_string(i % 64) + "]";
        const std::string b = "y[" + std::to_string(i / 64) + "]";
        source += "  if (" + a + " > " + b + ") goto gt;\n  if (" + a + " < " + b + ") goto lt;\n";
    }
    source += "  return 0x01234567;\n gt:\n  return 0x12345678;\n lt:\n  return 0xF0123456;\n}\n";
    QuillcSandbox box;
    box.Write("p.c", source);
    const auto start = std::chrono::steady_clock::now();
    const QuillcResult r = box.Run({"-z9", "-la", "p.s18", "-o", "p.r18", "p.c"});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_LT(seconds, 60.0);
    const auto quilla = box.Tool("quilla", {"p.s18", "-o", "re.r18"});
    EXPECT_EQ(quilla.code, 0) << quilla.out;
}

}  // namespace
