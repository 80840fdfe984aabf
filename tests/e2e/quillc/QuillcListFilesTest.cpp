// The memory summary on the console and the list files' tails and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// Data only: its sizes do not move with the code generator.
constexpr char kData[] = "char buf[100];\nint x;\n__near char n[1000];\n";

TEST(QuillcListFiles, TheConsoleShowsBytesPerMemoryAndTheListFileBytesPerSegmentToo) {
    QuillcSandbox box;
    box.Write("d.c", kData);
    // -e turns on the extended keywords, which __near in the source needs.
    const QuillcResult r = box.Run({"-e", "d.c", "-la", "d.s18"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, " 1 000 bytes of XDATA memory\n"
                     "   102 bytes of IDATA memory\n"
                     "\nErrors: none\nWarnings: none\n\n");
    const std::string list = box.Read("d.s18");
    const std::string tail = "        END\n"
                             "// \n"
                             "// 1 000 bytes in segment NEAR_Z\n"
                             "//   102 bytes in segment TINY_Z\n"
                             "// 1 000 bytes of XDATA memory\n"
                             "//   102 bytes of IDATA memory\n"
                             "//\n//Errors: none\n//Warnings: none\n";
    // Without this stop a list shorter than the tail would make the unsigned subtraction below
    // wrap round, and substr would throw instead of the test failing with a message.
    ASSERT_GE(list.size(), tail.size());
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
}

// The valid declarations stay in front of the faulty one, so there are sizes that could have been
// reported; the missing summary then comes from the error and not from an empty module.
TEST(QuillcListFiles, AModuleWithErrorsHasNoSummary) {
    QuillcSandbox box;
    box.Write("d.c", std::string(kData) + "int y = ;\n");
    const QuillcResult r = box.Run({"-e", "d.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out.find("memory"), std::string::npos) << r.out;
}

constexpr char kProgram[] = "int g;\n"
                           "int f(int a)\n"
                           "{\n"
                           "  g = a;\n"
                           "  return a + g;\n"
                           "}\n"
                           "int main(void)\n"
                           "{\n"
                           "  return f(2);\n"
                           "}\n";

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    // Empty lines are kept as empty strings, which the tables' checks rely on when they count rows
    // from a heading.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole line must match, so a shifted column or a trailing blank makes this false.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(QuillcListFiles, TheCompilerListFileShowsSourceCodeAndTables) {
    QuillcSandbox box;
    box.Write("t.c", kProgram);
    // One compilation writes all three list files, so their differences come from the options C, D
    // and c alone. No object name is given; the banner is expected to show t.r18, taken from the
    // source's name.
    const QuillcResult r = box.Run({"t.c", "-lC", "t.lst", "-lD", "d.lst", "-lc", "c.lst"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = box.Read("t.lst");
    const std::vector<std::string> lines = Lines(text);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the banner's row of 78 signs.
    EXPECT_EQ(text.rfind(std::string(78, '#') + "\n", 0), 0u);
    EXPECT_NE(text.find("#    List file    =  t.lst "), std::string::npos) << text;
    EXPECT_NE(text.find("#    Object file  =  t.r18 "), std::string::npos) << text;
    // The source with each line's number, the segment of each part, labels and code lines with
    // the address and the bytes of each instruction.
    EXPECT_TRUE(Has(lines, "t.c")) << text;
    EXPECT_TRUE(Has(lines, "      1          int g;")) << text;
    EXPECT_TRUE(Has(lines, "     10          }")) << text;
    EXPECT_TRUE(Has(lines, "   \\                                 In segment TINY_Z, align 2")) << text;
    EXPECT_TRUE(Has(lines, "   \\                     main:")) << text;
    EXPECT_NE(text.find("   \\   0000   "), std::string::npos) << text;
    // main comes after the source line that declares it.
    EXPECT_LT(text.find("      7          int main(void)"), text.find("                     main:")) << text;
    // The tables: frames of each function and call, and the bytes of each segment part.
    const auto stack = std::find(lines.begin(), lines.end(), "   Maximum stack usage in bytes:");
    ASSERT_NE(stack, lines.end()) << text;
    // Rows are addressed by their distance from the heading, up to stack[6], so seven lines must
    // remain. Names are checked only as prefixes because the byte counts after them depend on the
    // generated code.
    ASSERT_GE(lines.end() - stack, 7);
    EXPECT_EQ(stack[2].rfind("     Function ", 0), 0u) << text;
    EXPECT_EQ(stack[4].rfind("     f ", 0), 0u) << text;
    EXPECT_EQ(stack[5].rfind("     main ", 0), 0u) << text;
    EXPECT_EQ(stack[6].rfind("       -> f ", 0), 0u) << text;
    const auto sizes = std::find(lines.begin(), lines.end(), "   Segment part sizes:");
    ASSERT_NE(sizes, lines.end()) << text;
    ASSERT_GE(lines.end() - sizes, 7);
    EXPECT_EQ(sizes[2], "     Function/Label Bytes");
    // Compared in full, unlike f's row below: g is one int and takes 2 bytes whatever code is
    // generated.
    EXPECT_EQ(sizes[4], "     g                 2");
    EXPECT_EQ(sizes[5].rfind("     f ", 0), 0u) << text;
    // The tail: the summaries without a prefix.
    EXPECT_TRUE(Has(lines, "  2 bytes in segment TINY_Z") || Has(lines, " 2 bytes in segment TINY_Z")) << text;
    EXPECT_TRUE(text.ends_with("\nErrors: none\nWarnings: none\n")) << text;

    // D: the source indented by one column, and the code as assembler text.
    const std::vector<std::string> pure = Lines(box.Read("d.lst"));
    // The number still fills seven columns, but one blank follows it here where t.lst has ten.
    EXPECT_TRUE(Has(pure, "      1 int g;"));
    EXPECT_TRUE(Has(pure, "   \\   main:"));
    EXPECT_TRUE(Has(pure, "   \\           DS 2"));
    // c: the source alone, and the tables.
    const std::string plain = box.Read("c.lst");
    // Neither a segment line nor the backslash that marks code lines may appear, while the table
    // of part sizes must still be there.
    EXPECT_EQ(plain.find("In segment"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("   \\   "), std::string::npos) << plain;
    EXPECT_NE(plain.find("   Segment part sizes:"), std::string::npos) << plain;
}

TEST(QuillcListFiles, AfterErrorsTheCompilerListFileShowsTheSourceAndItsDiagnosticsOnly) {
    QuillcSandbox box;
    box.Write("e.c", "int g;\nint f(int a)\n{\n  return a + ;\n}\n#include \"h.h\"\n");
    box.Write("h.h", "int h = x;\n");
    const QuillcResult r = box.Run({"e.c", "-lcH", "e.lst", "-lCN", "n.lst"});
    EXPECT_EQ(r.exitCode, 2);
    const std::string text = box.Read("e.lst");
    // The comparison starts at the line that names the source file, which leaves out the banner
    // before it.
    const std::size_t body = text.find("e.c\n");
    ASSERT_NE(body, std::string::npos) << text;
    // The substring runs to the end of the file, so this also proves that no code, segment line or
    // table follows the source. The caret counts from the listing's own margin: 17 columns of
    // number and blanks plus the 13 characters before the semicolon put it after 30 blanks. The
    // included file's lines come after its name and are numbered from 1 again.
    EXPECT_EQ(text.substr(body), "e.c\n"
                                 "      1          int g;\n"
                                 "      2          int f(int a)\n"
                                 "      3          {\n"
                                 "      4            return a + ;\n"
                                 "                              ^\n"
                                 "Error[Pe050]: expected an expression\n"
                                 "      5          }\n"
                                 "      6          #include \"h.h\"\n"
                                 "h.h\n"
                                 "      1          int h = x;\n"
                                 "                         ^\n"
                                 "Error[Pe020]: identifier \"x\" is undefined\n"
                                 "\n"
                                 "Errors: 2\n"
                                 "Warnings: none\n");
    // N drops the diagnostics; without H the included lines are passed over.
    const std::string quiet = box.Read("n.lst");
    EXPECT_EQ(quiet.find("Error[Pe"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("int h = x;"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("      4            return a + ;\n      5          }\n"), std::string::npos) << quiet;
}

}  // namespace
