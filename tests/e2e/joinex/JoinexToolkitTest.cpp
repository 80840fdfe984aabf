#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/e2e/joinex/LinkRun.h"
#include "tools/joinex/JxObjectReader.h"

// A program linked as the build engine links it: the tool kit's configuration file, runtime
// library and start-up code, with the stack sizes and the entry label on the command line.

namespace {

using link_e2e::Result;
using link_e2e::Sandbox;

TEST(JoinexToolkit, TheBuildEnginesCommandLinesLinkAProgramWithTheRuntime) {
    Sandbox box;
    box.Write("app.msa",
              "        NAME    app\n"
              "        PUBLIC  main\n"
              "        EXTERN  putchar\n"
              "        RSEG    CODE\n"
              "main:   LD      R15,#'A'\n"
              "        CALL    putchar\n"
              "        CLR     R15\n"
              "        RET\n"
              "        END\n");
    ASSERT_EQ(box.Tool("quilla", {"app.msa", "-r"}).code, 0);
    const std::vector<std::string> common = {"app.r18", "clsam8xss.r18", "-I$TOOLKIT_DIR$\\LIB\\", "-f",
                                             "$TOOLKIT_DIR$\\CONFIG\\lnksam8.xcl", "-D_CSTACKN_SIZE=0",
                                             "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0", "-s", "__program_start"};
    std::vector<std::string> debug = common;
    debug.insert(debug.end(), {"-rt", "-o", "app.d18", "-l", "app.map", "-xems"});
    const Result r = box.Tool("joinex", debug);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string map = box.Read("app.map");
    // The start-up code sits at the reset address and pulls in exit; getchar is not linked.
    EXPECT_NE(map.find("  CSTART               CODE       0100"), std::string::npos) << map;
    EXPECT_NE(map.find("?C_PUTCHAR"), std::string::npos) << map;
    EXPECT_NE(map.find("?C_EXIT"), std::string::npos) << map;
    EXPECT_EQ(map.find("?C_GETCHAR"), std::string::npos) << map;
    EXPECT_NE(map.find("CSTACK2              IDATA      00E0   00FF"), std::string::npos) << map;
    EXPECT_EQ(box.Read("app.d18").substr(0, 1), "\xA5");

    std::vector<std::string> release = common;
    release.insert(release.end(), {"-Fintel-extended", "-o", "app.a18"});
    ASSERT_EQ(box.Tool("joinex", release).code, 0);
    const Result hex = box.Run("objcopy", {"-I", "ihex", "-O", "binary", "app.a18", "app.bin"});
    ASSERT_EQ(hex.code, 0) << hex.out;
    // The image starts at the reset address: DI, EMT's stack bit left clear (OR with 0: the
    // stack is in the register file), then the stack pointer set to the end of CSTACK2, the
    // stack that has a size.
    const std::string image = box.Read("app.bin");
    ASSERT_GT(image.size(), 11u);
    EXPECT_EQ(image.substr(0, 10), std::string("\x8F\x46\xFE\x00\xE6\xD8\x01\xE6\xD9\x00", 10));
}

// The road to the debugger: a stack that the build engine's size option reserves is found by the
// batch debugger in the linked program, which logs how much of it three nested calls used.
TEST(JoinexToolkit, TheDebuggerFindsTheStackTheConfigurationReserves) {
    Sandbox box;
    box.Write("calls.msa",
              "        NAME    calls\n"
              "        PUBLIC  main\n"
              "        RSEG    CODE\n"
              "main:   CALL    one\n"
              "        RET\n"
              "one:    CALL    two\n"
              "        RET\n"
              "two:    RET\n"
              "        END\n");
    ASSERT_EQ(box.Tool("quilla", {"calls.msa", "-r"}).code, 0);
    const Result link = box.Tool("joinex", {"calls.r18", "clsam8ss.r18", "-I$TOOLKIT_DIR$\\LIB\\", "-f",
                                            "$TOOLKIT_DIR$\\CONFIG\\lnksam8.xcl", "-D_CSTACKN_SIZE=0",
                                            "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt",
                                            "-o", "calls.d18"});
    ASSERT_EQ(link.code, 0) << link.out;
    const std::string bin = e2e::DistDir() + "/common/bin/";
    const Result debug = box.Run(bin + "probixbat",
                                 {e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), "calls.d18", "--plugin",
                                  bin + "mimicbatch.so", "--silent", "--stack_file", "stack.log", "--backend", "--core",
                                  "sam8", "-d", "sim", "-p", e2e::DistDir() + "/sam8/config/iosam8.ddf"});
    EXPECT_EQ(debug.code, 0) << debug.out;
    // The start-up code's call of main, then main's and one's calls: three return addresses.
    EXPECT_EQ(box.Read("stack.log"), "C Stack\t6\t32\n");
}

// Each core's runtime is assembled for that core: every module of its libraries records the
// core's processor, so the assembler checked each instruction against what the core has (the
// reduced cores lack INCW, DECW, LDW and others). The same modules are in every core's library,
// but for the C library functions (the kit's src/*.c, compiled per core and model), which the
// reduced cores' libraries of the large code model, a model those cores do not have, leave out.
TEST(JoinexToolkit, EachCoresRuntimeIsAssembledForThatCore) {
    struct Core {
        const char* name;
        std::uint8_t processor;
    };
    const Core cores[] = {{"sam8", 0}, {"sam8x", 1}, {"sam8xri", 3}};
    std::set<std::string> compiled;
    for (const auto& entry : std::filesystem::directory_iterator(e2e::DistDir() + "/sam8/src"))
        if (entry.path().extension() == ".c") compiled.insert(entry.path().stem().string());
    std::set<std::string> firstNames;
    for (const Core& core : cores)
        for (const char* models : {"ss", "sl", "ls", "ll", "sse", "sle", "lse", "lle"}) {
            const std::string name = std::string("cl") + core.name + models + ".r18";
            std::ifstream in(e2e::DistDir() + "/sam8/lib/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            const joinex::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
            const std::vector<joinex::Module> modules = joinex::ReadObjectFile(bytes, name);
            std::set<std::string> names;
            for (const joinex::Module& module : modules) {
                EXPECT_EQ(module.header[2], core.processor) << name << " " << module.name;
                names.insert(module.name);
            }
            EXPECT_TRUE(names.count("CSTARTUP") && names.count("exit")) << name;
            if (firstNames.empty()) {
                firstNames = names;
                for (const std::string& function : compiled)
                    EXPECT_TRUE(names.count(function)) << name << " " << function;
            }
            std::set<std::string> expected = firstNames;
            if (core.processor == 3 && models[0] == 'l')
                for (const std::string& function : compiled) expected.erase(function);
            EXPECT_EQ(names, expected) << name;
        }
}

}  // namespace
