#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

// C names in the assembler file: whatever a C name is to the assembler (a condition code, a
// register, an operator, a keyword, a segment's name), the compiler's built-in assembler and
// quilla take it as the program's symbol.
namespace {

class QuillcNames : public ::testing::Test {
protected:
    QuillcSandbox box_;
};

// Each program is compiled, its assembler file reassembled by quilla, and quilla's object
// linked and run: it prints what the names' values make.
TEST_F(QuillcNames, NamesThatAreAssemblerWordsSurviveTheLineModeAndTheAssemblerFile) {
    struct Case {
        std::string variable;
        std::string function;
        const char* storage = "";
    };
    // The assembler cuts a plain name to 255 characters; longer C names stay whole. The names of
    // preprocessor commands are keywords of quilla in any case, which a static symbol (one that
    // no PUBLIC line names first) meets in its FUNCTION line.
    const Case cases[] = {
        {"c", "f"},       {"z", "t"},        {"n", "bit"},     {"r0", "RR2"},
        {"EQ", "LOW"},    {"IDATA", "CODE"}, {"TINY_Z", "nz"}, {"ugt", "NEAR_Z"},
        {"END", "DB"},    {"NAME", "EQU"},   {std::string(300, 'v'), std::string(256, 'w') + "1"},
        {"define", "line", "static "},       {"Include", "ERROR", "static "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable + " " + c.function);
        const std::string& v = c.variable;
        const std::string& f = c.function;
        const std::string storage = c.storage;
        box_.Write("p.c", "int putchar(int ch);\n" + storage + "short " + v + ";\n" + storage + "short " + f +
                              "(short a) { return a + 1; }\n" +
                              "int main(void) { " + v + " = " + f + "(64); putchar(" + v + "); " + v + " = " + f +
                              "(" + v + "); putchar(" + v + "); putchar(10); return 0; }\n");
        const auto compiled = box_.Tool("quillc", {"p.c", "-la", "p.s18", "--silent"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        const auto quilla = box_.Tool("quilla", {"p.s18", "-o", "re.r18"});
        ASSERT_EQ(quilla.code, 0) << quilla.out;
        const auto target = LinkAndRun(box_, "re.r18", "sam8", "clsam8ss.r18", "1000000");
        ASSERT_EQ(target.link.code, 0) << target.link.out;
        EXPECT_EQ(target.run.code, 0) << target.run.err;
        EXPECT_EQ(target.run.out, "AB\n");
    }
}

// The file shows no source line of what an included file declares: the symbol's C declaration
// stands before its label as a comment. A symbol of the source file itself has none.
TEST(QuillcAssemblerFile, ASymbolOfAnIncludedFileHasItsDeclarationBeforeItsLabel) {
    QuillcSandbox box;
    box.Write("h.h", "static short twice(short a) { return a + a; }\nshort counter;\n__near char flag;\n");
    box.Write("m.c", "#include \"h.h\"\nshort local(void) { return 1; }\n"
                     "int main(void) { counter = twice(3) + local(); flag = 1; return counter; }\n");
    const QuillcResult r = box.Run({"m.c", "-e", "-la", "m.s18", "--silent"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string text = box.Read("m.s18");
    EXPECT_NE(text.find("\n// short __tiny counter\ncounter:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n// char __near flag\nflag:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n// static short __func twice(short)\ntwice:\n"), std::string::npos) << text;
    EXPECT_NE(text.find(":NOROOT(0)\nlocal:\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("// short local"), std::string::npos) << text;
}

}  // namespace
