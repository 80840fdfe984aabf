// Target memory, labels and C variables reached from a macro file's set-up hook under probixbat,
// through the kernel, the processor descriptor and the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"

namespace {

constexpr const char* kProgram =
    "        NAME    access\n"
    "        PUBLIC  main\n"
    "        EXTERN  exit\n"
    "        RSEG    CODE\n"
    "main:   CLR     R14\n"
    "        CLR     R15\n"
    "        JP      exit\n"
    "        END\n";

class ProbixbatTargetAccess : public ::testing::Test {
protected:
    std::string Build() {
        box_.Write("access.msa", kProgram);
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "access.msa", "-r"}, .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "access.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20",
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", "access.d18"},
                      .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Path("access.d18");
    }

    // probixbat with the macro file `text`; a cycle limit ends programs that do not end.
    e2e::RunResult Debug(const std::string& debugFile, const std::string& text) {
        box_.Write("setup.mac", text);
        const std::string bin = e2e::DistDir() + "/common/bin/";
        return e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                  debugFile, "--silent", "--plugin", bin + "mimicbatch.so", "--cycles", "2000",
                                  "--macro", "setup.mac", "--backend", "--core", "sam8", "-d", "sim", "-p",
                                  e2e::DistDir() + "/sam8/config/iosam8.ddf"},
                         .dir = box_.Dir(),
                         .splitErr = true});
    }

    e2e::Folder box_{"probixbat-access"};
};

TEST_F(ProbixbatTargetAccess, MemoryOfEveryZoneIsWrittenAndReadBack) {
    const auto r = Debug(Build(),
                         "execUserSetup() {\n"
                         "  __writeMemory8(0x5A, 0x20, \"Code\");\n"
                         "  __writeMemory8(0xA5, 0x100, \"Xram\");\n"
                         "  __writeMemory8(0x3C, 0x10, \"Page\");\n"
                         "  __writeMemory16(0x1234, 0x102, \"Xram\");\n"
                         "  __message \"code=\", __readMemory8(0x20, \"Code\"), \" xram=\", __readMemory8(0x100, \"Xram\"),\n"
                         "            \" page=\", __readMemory8(0x10, \"Page\"), \" high=\", __readMemory8(0x102, \"Xram\"),\n"
                         "            \" word=\", __readMemory16(0x102, \"Xram\");\n"
                         "  __message \"nozone=\", __readMemory8(0, \"Nowhere\");\n"
                         "}\n");
    EXPECT_EQ(r.code, 0) << r.err;
    // The 16-bit unit lies most significant byte first, as the SAM8 keeps it.
    EXPECT_NE(r.err.find("code=90 xram=165 page=60 high=18 word=4660\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nozone="), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The operation failed."), std::string::npos) << r.err;
}

TEST_F(ProbixbatTargetAccess, ACodeLabelIsAValueAtItsLocation) {
    // CLR R14 is B0 CE; a label reads and writes the int at its address.
    const auto r = Debug(Build(),
                         "execUserSetup() {\n"
                         "  __message \"before=\", main:%x;\n"
                         "  main = 0x1234;\n"
                         "  __message \"after=\", main:%x, \" size=\", sizeof(main);\n"
                         "}\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("before=B0CE\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after=1234 size=2\n"), std::string::npos) << r.err;
}

TEST_F(ProbixbatTargetAccess, TheSimulatorsMacroFunctions) {
    const auto r = Debug(Build(),
                         "execUserSetup() {\n"
                         "  __var id;\n"
                         "  __message \"types=\", __driverType(\"sim\"), __driverType(\"Sim\"), __driverType(\"emu\");\n"
                         "  id = __orderInterrupt(\"INT1\", 4000, 2000, 0, 0, 0, 100);\n"
                         "  __message \"order=\", id, \" bad=\", __orderInterrupt(\"NOSUCH\", 1, 1, 0, 0, 0, 100);\n"
                         "  __message \"cancel=\", __cancelInterrupt(id);\n"
                         "  __disableInterrupts(); __enableInterrupts(); __cancelAllInterrupts();\n"
                         "  __message \"again=\", __cancelInterrupt(id);\n"
                         "}\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("types=110\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("order=0 bad=-1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Macro __orderInterrupt not possible to execute due to following reason:"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("cancel=0\n"), std::string::npos) << r.err;
    // A cancelled order is gone: the second cancel fails the macro.
    EXPECT_EQ(r.err.find("again="), std::string::npos) << r.err;
}

// A program gcc built: its DWARF names C variables of several sizes and a typedef. The x86 code
// means nothing to the simulator; the data lies in register memory, whose memory kind the
// debug information gives it.
TEST_F(ProbixbatTargetAccess, CVariablesAndTypedefsOfAnElfProgram) {
    box_.Write("prog.c",
               "typedef unsigned short word;\n"
               "word number = 5;\n"
               "long big = 7;\n"
               "int spare = 1;\n"
               "char letter = 'A';\n"
               "struct point { char x; short y; } spot = { 3, -7 };\n"
               "void _start(void) { for (;;) ; }\n");
    const auto gcc = e2e::Run({.argv = {"gcc", "-m32", "-gdwarf-2", "-gstrict-dwarf", "-fno-asynchronous-unwind-tables",
                                        "-nostdlib", "-static", "-O1", "-Wl,--build-id=none", "-Wl,-Ttext=0x1000",
                                        "-Wl,--section-start=.data=0xE0", "-o", "prog.elf", "prog.c"},
                               .dir = box_.Dir()});
    if (gcc.code != 0) GTEST_SKIP() << "gcc -m32 cannot build here: " << gcc.out;
    // Macro files are read before the program: `word` is a type name only in an expression the
    // macro evaluates after the load.
    const auto r = Debug(box_.Path("prog.elf"),
                         "execUserSetup() {\n"
                         "  __var size;\n"
                         "  number = 0x1234; big = 0x12345678; letter = 66; spot.y = -9; spot.x = 4;\n"
                         "  __message \"number=\", number:%x, \" big=\", big:%x, \" letter=\", letter:%d,\n"
                         "            \" spot=\", spot.x:%d, \",\", spot.y:%d;\n"
                         "  __message \"bytes=\", __readMemory8(0xEC, \"Bank0\"), \",\", __readMemory8(0xEF, \"Bank0\");\n"
                         "  __evaluate(\"sizeof(word) * 10 + sizeof(struct point)\", &size);\n"
                         "  __message \"sizes=\", size;\n"
                         "}\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("number=1234 big=12345678 letter=66 spot=4,-9\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bytes=18,120\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sizes=24\n"), std::string::npos) << r.err;
}

}  // namespace
