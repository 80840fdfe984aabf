#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

// The road of a C program: quillc compiles it to an object module and an assembler file, quilla
// reassembles the assembler file, joinex links the object with the tool kit's start-up code and
// runtime library, and probixbat runs it in the simulator. The host's gcc runs the same source
// as the oracle of what the program prints.
namespace {

struct Program {
    const char* name;
    const char* source;   // after the number printer
};

// short is 16 bits and long 32 on the target; the oracle maps long to the host's 32-bit int.
const Program kPrograms[] = {
    {"arith",
     "short add(short a, short b) { return a + b; }\n"
     "short logic(short a, short b) { return (a & b) | (a ^ 0x0f0f); }\n"
     "long wide(long a, long b) { return ((a + b) - (a & 0xffffL) + (b ^ 0x10L)) | 0x10000L; }\n"
     "short less(short a, short b) { return a < b; }\n"
     "short below(unsigned short a, unsigned short b) { return a < b; }\n"
     "short order(long a, long b) { if (a == b) return 0; else if (a > b) return 1; return 2; }\n"
     "int main(void) {\n"
     "    number(add(1200, 34)); number(logic(0x3c3c, 0x0ff0)); number(wide(70000L, 123456L));\n"
     "    number(less(-5, 3)); number(below(65535u, 3)); number(order(100000L, 99999L));\n"
     "    number(order(-1L, 0L)); number(order(7L, 7L));\n"
     "    return 0;\n"
     "}\n"},
    {"loops",
     "long sum(short n) { long s = 0; short i; for (i = 1; i <= n; i++) s = s + i; return s; }\n"
     "short countdown(short n) { short steps = 0; while (n > 0) { n = n - 3; steps++; } return steps; }\n"
     "short twice(short n) { short k = 0; do { k = k + 2; } while (--n > 0); return k; }\n"
     "int main(void) { number(sum(200)); number(countdown(100)); number(twice(9)); number(twice(0)); return 0; }\n"},
    {"calls",
     "short fib(short n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "short six(short a, short b, short c, short d, short e, short f) { return a + 2 * 0 + b - c + d - e + f; }\n"
     "long three(long a, long b, long c) { return a - b + c; }\n"
     "int main(void) {\n"
     "    number(fib(12)); number(six(10, 20, 3, 400, 5, 6000)); number(three(100000L, 1L, 20000L));\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcRoad : public ::testing::TestWithParam<Program> {
protected:
    std::string Source() const { return NumberPrinter() + GetParam().source; }

    QuillcSandbox box_;
};

TEST_P(QuillcRoad, TheAssemblerFileReassemblesToTheObjectsBytesAndTheOutputIsDeterministic) {
    box_.Write("p.c", Source());
    const auto first = box_.Tool("quillc", {"p.c", "-la", "p.s18", "--silent"});
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string object = box_.Read("p.r18"), assembler = box_.Read("p.s18");
    ASSERT_FALSE(object.empty());

    // The same source, compiled again in a folder of its own by the same command, gives the
    // same bytes.
    QuillcSandbox other;
    other.Write("p.c", Source());
    const QuillcResult again = other.Run({"p.c", "-la", "p.s18", "--silent"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(other.Read("p.r18"), object);
    EXPECT_EQ(other.Read("p.s18"), assembler);

    ExpectReassemblesToTheObjectsCode(box_, "p.s18", "p.r18", "sam8");

    // The assembler file's FUNCTION, ARGFRAME, LOCFRAME and FUNCALL lines give the function
    // and call records of the object.
    const FunctionRecords functions = ReadFunctionRecords(box_, "p.r18");
    ASSERT_TRUE(functions.functions.count("main")) << functions;
    EXPECT_FALSE(functions.functions.at("main").localFrame.empty()) << functions;
    EXPECT_FALSE(functions.calls.empty()) << functions;
    EXPECT_EQ(ReadFunctionRecords(box_, "reassembled.r18"), functions);
}

TEST_P(QuillcRoad, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    box_.Write("p.c", Source());
    const auto expected = HostRun(box_, "p.c", {"-funsigned-char", "-Dlong=int"});
    ASSERT_EQ(expected.code, 0) << expected.out;

    ASSERT_EQ(box_.Tool("quillc", {"p.c", "--silent"}).code, 0);
    const auto target = LinkAndRun(box_, "p.r18");
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    EXPECT_EQ(target.run.code, 0) << target.run.err;
    EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
    EXPECT_EQ(target.run.out, expected.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcRoad, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// What the compiler refuses is refused by name at the line that holds it, with the error exit and
// no object module: a variable argument list that va_arg would read through pointers into
// external data from a stack in the register file.
TEST(QuillcNotYetSupported, AConstructIsNamedAtItsLine) {
    QuillcSandbox box;
    box.Write("t.c", "typedef char *va_list; char *__va_start1(void);\n"
                     "int f(int n, ...) {\n"
                     " va_list ap = __va_start1(); return *(int *)ap + n; }\n");
    const QuillcResult r = box.Run({"t.c", "--silent", "--data_model=l"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // The console wraps the message at its width.
    EXPECT_NE(r.err.find("\"t.c\",3  Error[Su004]: not yet supported: variable arguments in a stack out of\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the reach of data pointers (in function 'f')"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Internal error"), std::string::npos) << r.err;
    EXPECT_FALSE(box.Exists("t.r18"));
}

}  // namespace
