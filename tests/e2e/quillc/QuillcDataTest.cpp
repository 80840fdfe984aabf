#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

// Static data without initial values: globals, file-scope statics and static locals get storage
// in their memory's segment, the start-up code clears what must start at zero, and a program
// that reads and writes them runs as the host's build of it does.
namespace {

// Prints a 16-bit value through putchar, the lowest bit first.
const char* const kPrint =
    "int putchar(int c);\n"
    "void number(short v) {\n"
    "    short b = 1, k;\n"
    "    for (k = 0; k < 16; k++) { if (v & b) putchar(49); else putchar(48); b = b + b; }\n"
    "    putchar(10);\n"
    "}\n";

struct Program {
    const char* name;
    const char* source;  // after the print function
};

const Program kPrograms[] = {
    {"globals",
     "short g; unsigned char u; long total; short h;\n"
     "void add(short v) { total = total + v; }\n"
     "int main(void) {\n"
     "    short i;\n"
     "    number(g); number(u); number((short)total); number(h);\n"
     "    g = 1234; u = 200; h = -3;\n"
     "    for (i = 1; i <= 10; i++) add(i);\n"
     "    number(g); number(u); number((short)total); number(h); number(g + h);\n"
     "    return 0;\n"
     "}\n"},
    {"statics",
     "static short kept;\n"
     "short one(void) { static short n; n = n + 1; return n; }\n"
     "short two(void) { static short n; n = n + 10; kept = kept + n; return n; }\n"
     "int main(void) {\n"
     "    one(); two(); one();\n"
     "    number(one()); number(two()); number(kept);\n"
     "    return 0;\n"
     "}\n"},
    {"memories",
     "__near short far1; __near char far2; __no_init short raw; __tiny short near1;\n"
     "int main(void) {\n"
     "    number(far1); number(far2); number(near1);\n"
     "    far1 = 300; far2 = 7; raw = 9; near1 = far1 + far2;\n"
     "    number(far1); number(far2); number(raw); number(near1);\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcData : public ::testing::TestWithParam<Program> {
protected:
    std::string Source() const { return std::string(kPrint) + GetParam().source; }

    QuillcSandbox box_;
};

TEST_P(QuillcData, TheProgramPrintsWhatTheHostsBuildOfItPrintsAtEachLevel) {
    box_.Write("p.c", Source());
    const auto expected = HostRun(box_, "p.c", {"-funsigned-char", "-Dlong=int", "-D__near=", "-D__tiny=", "-D__no_init="});
    ASSERT_EQ(expected.code, 0) << expected.out;

    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        const auto compiled = box_.Tool("quillc", {"p.c", "-e", level, "-la", "p.s18", "--silent"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        // The assembler file, data segments included, is one quilla takes.
        const auto quilla = box_.Tool("quilla", {"p.s18", "-o", "re.r18"});
        ASSERT_EQ(quilla.code, 0) << quilla.out;
        const auto target = LinkAndRun(box_, "p.r18");
        ASSERT_EQ(target.link.code, 0) << target.link.out;
        EXPECT_EQ(target.run.code, 0) << target.run.err;
        EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
        EXPECT_EQ(target.run.out, expected.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcData, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// The program sets a variable of each memory, then starts again from the reset address with a
// mark kept in a __no_init variable: the start-up code must clear them all before main runs
// again, which prints 0 for each (and 1 for values written afterwards).
TEST(QuillcDataStartUp, TheStartUpCodeClearsTheZeroedVariablesOfEveryMemory) {
    QuillcSandbox box;
    box.Write("r.c",
              "int putchar(int c);\n"
              "extern void __program_start(void);\n"
              "__no_init short runs;\n"
              "__tinyp short pz; __tiny2 short t2z; short tz; __near short nz; __tiny2p char p2z;\n"
              "void show(short v) { putchar(v == 0 ? 48 : 49); }\n"
              "int main(void) {\n"
              "    if (runs != 0x5a5a) { runs = 0x5a5a; pz = 7; t2z = 8; tz = 9; nz = 10; p2z = 3; __program_start(); }\n"
              "    show(pz); show(t2z); show(tz); show(nz); show(p2z);\n"
              "    pz = 1; t2z = 2; show(pz); show(t2z); putchar(10);\n"
              "    runs = 0;\n"
              "    return 0;\n"
              "}\n");
    const std::string kit = e2e::DistDir() + "/sam8/";
    const std::string bin = e2e::DistDir() + "/common/bin/";
    const auto tool = [&](const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), e2e::ToolPath(name));
        return e2e::Run({.argv = arguments, .dir = box.Dir(), .unset = {"ZEDOZE8"}});
    };
    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        const auto compiled = tool("quillc", {"r.c", "-e", level, "--silent"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        // The stack lies beside the tiny memory, so that set 2 is free for the __tiny2 variables.
        const auto link =
            tool("joinex", {"r.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f", kit + "config/lnksam8.xcl",
                            "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=0", "-D_CSTACK_SIZE=40", "-s", "__program_start",
                            "-rt", "-o", "r.d18"});
        ASSERT_EQ(link.code, 0) << link.out;
        const auto run = e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"),
                                            e2e::ToolPath("mimicdrv.so"), box.Path("r.d18"), "--plugin",
                                            bin + "mimicbatch.so", "--silent", "--cycles", "2000000", "--backend",
                                            "--core", "sam8", "-d", "sim", "-p", kit + "config/iosam8.ddf"},
                                   .dir = box.Dir(),
                                   .splitErr = true});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "0000011\n");
    }
}

// A program's own __low_level_init runs before the start-up code initialises the variables;
// its result 0 keeps them as it left them, another result lets the initialisation clear them.
TEST(QuillcStartUp, TheProgramsLowLevelInitRunsFirstAndItsResultDecidesTheInitialisation) {
    for (const RunCore& core : kRunCores)
        for (const char* result : {"0", "1"}) {
            SCOPED_TRACE(std::string(core.core) + " result " + result);
            QuillcSandbox box;
            box.Write("l.c", std::string("int putchar(int c);\n"
                                         "char g;\n"
                                         "int __low_level_init(void) { g = 7; putchar(76); return ") +
                                 result + "; }\n"
                                          "int main(void) { putchar(48 + g); putchar(10); return 0; }\n");
            const auto compiled = box.Tool("quillc", {"l.c", std::string("--core=") + core.core, "--silent"});
            ASSERT_EQ(compiled.code, 0) << compiled.out;
            const TargetRun target = LinkAndRun(box, "l.r18", core.core, core.library);
            ASSERT_EQ(target.link.code, 0) << target.link.out;
            EXPECT_EQ(target.run.code, 0) << target.run.err;
            EXPECT_EQ(target.run.out, std::string(result) == "0" ? "L7\n" : "L0\n");
        }
}

// The lines of the assembler file from the variable's segment line to the code's.
std::string DataLines(const std::string& declarations) {
    QuillcSandbox box;
    box.Write("d.c", declarations + "\nint main(void) { return 0; }\n");
    const QuillcResult r = box.Run({"d.c", "-e", "-la", "d.s18", "--silent"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> lines = Lines(box.Read("d.s18"));
    std::string text;
    bool inData = false;
    for (const std::string& line : lines) {
        if (line.find("CODE`:CODE") != std::string::npos) break;
        // The stack of the functions' frames declares itself first, apart from the data.
        inData = inData || (line.find("SEG") != std::string::npos && line.find("CSTACK") == std::string::npos);
        if (inData && !line.empty()) text += line.substr(line.find_first_not_of(" \t")) + "\n";
    }
    return text;
}

// Each memory's variables lie in its segment of their kind, and the start-up routine that
// clears the memory is required where there is one; a paged tiny variable is described to the
// start-up code by its length and address.
TEST(QuillcDataSegments, EachVariableLiesInItsMemorysSegmentWithItsStartUpRoutine) {
    struct Case {
        const char* declaration;
        const char* lines;
    };
    // A located variable that nothing uses is left out: a function uses it.
    const Case cases[] = {
        {"short v;", "RSEG TINY_Z:IDATA:REORDER:NOROOT(1)\nv:\nDS 2\nREQUIRE __INIT_TINY_Z\n"},
        {"char v;", "RSEG TINY_Z:IDATA:REORDER:NOROOT(0)\nv:\nDS 1\nREQUIRE __INIT_TINY_Z\n"},
        {"long v[3];", "RSEG TINY_Z:IDATA:REORDER:NOROOT(1)\nv:\nDS 12\nREQUIRE __INIT_TINY_Z\n"},
        {"__near short v;", "RSEG NEAR_Z:XDATA:REORDER:NOROOT(1)\nv:\nDS 2\nREQUIRE __INIT_NEAR_Z\n"},
        {"__tiny2 char v;", "RSEG TINY2_Z:IDATA:REORDER:NOROOT(0)\nv:\nDS 1\nREQUIRE __INIT_TINY2_Z\n"},
        {"__bank0 char v;", "RSEG BANK0_Z:DATA:REORDER:NOROOT(0)\nv:\nDS 1\n"},
        {"__no_init short v;", "RSEG TINY_N:IDATA:REORDER:NOROOT(1)\nv:\nDS 2\n"},
        {"__no_init char v @ 0x20; char use(void) { return v; }", "ASEGN TINY_A:IDATA:NOROOT,020H\nv:\nDS 1\n"},
        {"__tinyp short v;",
         "RSEG TINYP_Z:IDATA:REORDER:NOROOT(1)\nv:\nDS 2\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_TINYP_Z\n"
         "RSEG TINYP_Z_ID:CODE:NOROOT(0)\n`?<Initializer for v>`:\nDB  2\nDW  v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        EXPECT_EQ(DataLines(c.declaration), c.lines);
    }
}

// Initial values are written where the variable's memory wants them: beside the variable in an
// initializer part that the start-up code copies (as a block, or for the paged memories through a
// record of length and address), or in place for a program-memory constant. An all-zero
// initializer makes a zeroed variable. Numbers are decimal, addresses and floats hexadecimal.
TEST(QuillcDataSegments, InitialValuesAreWrittenInTheSegmentsOfTheirMemory) {
    struct Case {
        const char* declaration;
        const char* lines;
    };
    const Case cases[] = {
        {"short v = -2;",
         "RSEG TINY_ID:CODE:REORDER:NOROOT(1)\n`?<Initializer for v>`:\nDW 65534\n"
         "RSEG TINY_I:IDATA:REORDER:NOROOT(1)\nv:\nDS 2\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_TINY_I\n"},
        {"long v[3] = {0, 0};", "RSEG TINY_Z:IDATA:REORDER:NOROOT(1)\nv:\nDS 12\nREQUIRE __INIT_TINY_Z\n"},
        {"__near struct { char c; short s; long l; } v = {1, 2};",
         "RSEG NEAR_ID:CODE:REORDER:NOROOT(1)\n`?<Initializer for v>`:\nDB 1, 0\nDW 2\nDB 0, 0, 0, 0\n"
         "RSEG NEAR_I:XDATA:REORDER:NOROOT(1)\nv:\nDS 8\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_NEAR_I\n"},
        {"__code const long v = 305419896; __code const float f = 1.5;",
         "RSEG CONST_C:CODE:REORDER:NOROOT(1)\nv:\nDD 305419896\n"
         "RSEG CONST_C:CODE:REORDER:NOROOT(1)\nf:\nDD 3FC00000H\n"},
        {"__tinyp char v = 5;",
         "RSEG TINYP_ID:CODE:REORDER:NOROOT(0)\n`?<Initializer for v>`:\nDB  1\nDW  v\nDB 5\n"
         "RSEG TINYP_I:IDATA:REORDER:NOROOT(0)\nv:\nDS 1\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_TINYP_I\n"},
        // A constant in data memory is copied there as an initialized variable is.
        {"const char v[4] = \"a\\\"\\n\";",
         "RSEG TINYP_ID:CODE:REORDER:NOROOT(0)\n`?<Initializer for v>`:\nDB  4\nDW  v\nDB \"a\\\"\\012\", 0\n"
         "RSEG TINYP_I:IDATA:REORDER:NOROOT(0)\nv:\nDS 4\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_TINYP_I\n"},
        // Bytes that cannot be read as text go as byte lists, eight to a line.
        {"__code const char v[10] = \"\\1\\0\\310\\32\\11xyz\";",
         "RSEG CONST_C:CODE:REORDER:NOROOT(0)\nv:\nDB 1, 0, 0C8H, 1AH, 9, 78H, 79H, 7AH\nDB 0\nDB 0\n"},
        {"short a; short *v = &a + 2;",
         "RSEG TINY_Z:IDATA:REORDER:NOROOT(1)\na:\nDS 2\nREQUIRE __INIT_TINY_Z\n"
         "RSEG TINY_ID:CODE:REORDER:NOROOT(1)\n`?<Initializer for v>`:\nDW a + 4H\n"
         "RSEG TINY_I:IDATA:REORDER:NOROOT(1)\nv:\nDS 2\nREQUIRE `?<Initializer for v>`\nREQUIRE __INIT_TINY_I\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        EXPECT_EQ(DataLines(c.declaration), c.lines);
    }
}

// Items of one directive share a line while it stays shorter than 80 characters.
TEST(QuillcDataSegments, ItemsShareLinesUpToTheLineLimit) {
    std::string values;
    for (int i = 0; i < 30; ++i) values += (i == 0 ? "" : ", ") + std::to_string(1000 + i);
    const std::string lines = DataLines("__code const short v[30] = {" + values + "};");
    std::vector<std::string> data;
    for (const std::string& line : Lines(lines))
        if (line.rfind("DW ", 0) == 0) data.push_back(line);
    std::size_t items = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The eight-blank prefix of the file's line was taken off; the next item, ", 1029", would
        // have made the line reach the limit.
        EXPECT_LT(data[i].size() + 8, 80u) << data[i];
        if (i + 1 < data.size()) EXPECT_GE(data[i].size() + 8 + 6, 80u) << data[i];
        items += std::count(data[i].begin(), data[i].end(), ',') + 1;
    }
    EXPECT_EQ(items, 30u) << lines;
}

}  // namespace
