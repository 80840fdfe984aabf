#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"
#include "tests/tavrowriter/TavroDebugBreakModule.h"

// probixbat programs the application into the simulator's code memory through flash loaders
// before it loads and runs the application. The loaders are SAM8 programs that quillc and quilla
// build here; they write code memory with LDC, and are linked above 0x8000, out of the way of
// the application they program.
//
// What the loader wrote is read back before the application's own download (execUserPreload
// saves code memory as Intel hex) and compared with joinex's image of the application, both
// turned into binaries by objcopy.

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FLASH_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FunctionsDescription(const std::string& page, const std::string& blocks, const std::string& range) {
    return "<?xml version=\"1.0\"?>\n<flashloader>\n  <kind>functions</kind>\n  <exe>$PROJ_DIR$/floader.d18</exe>\n"
           "  <args>fast\n verify </args>\n  <page>" +
           page + "</page>\n" + blocks + "  <range>" + range + "</range>\n</flashloader>\n";
}

// A standalone loader opens its input through its first argument.
std::string StandaloneDescription(const std::string& arguments, const std::string& range) {
    return "<?xml version=\"1.0\"?>\n<flashloader>\n  <kind>standalone</kind>\n  <exe>sloader.d18</exe>\n  <args>" +
           arguments + "</args>\n" + (range.empty() ? "" : "  <range>" + range + "</range>\n") + "</flashloader>\n";
}

class ProbixbatFlashLoader : public ::testing::Test {
protected:
    e2e::RunResult Tool(const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), e2e::ToolPath(name));
        return e2e::Run({.argv = arguments, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
    }

    void SetUp() override {
        const std::string kit = e2e::DistDir() + "/sam8/";
        box_.Write("hello.c", Fixture("hello.c"));
        ASSERT_EQ(Tool("quillc", {"-r", "hello.c"}).code, 0);
        const std::vector<std::string> link = {
            "hello.r18", "clsam8ss.r18",   "-I" + kit + "lib/", "-f", kit + "config/lnksam8.xcl",
            "-s",        "__program_start"};
        std::vector<std::string> debug = link, hex = link;
        debug.insert(debug.end(), {"-rt", "-o", "hello.d18"});
        hex.insert(hex.end(), {"-Fintel-extended", "-o", "hello.hex"});
        ASSERT_EQ(Tool("joinex", debug).code, 0);
        ASSERT_EQ(Tool("joinex", hex).code, 0);
        // The loaders' code above 0x8000; the application's goes from 0x100.
        std::string config;
        std::ifstream in(kit + "config/lnksam8.xcl");
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("=0100-FFFF");
            if (at != std::string::npos) line.replace(at, 10, "=8000-FFFF");
            config += line + "\n";
        }
        box_.Write("loader.xcl", config);
    }

    // The "functions" loader, with a checksum off by one when `wrongChecksum`.
    void BuildFunctionsLoader(bool wrongChecksum = false) {
        const std::string kit = e2e::DistDir() + "/sam8/";
        box_.Write("floader.c", Fixture("floader.c"));
        box_.Write("fentry.msa", Fixture("fentry.msa"));
        std::vector<std::string> compile = {"-r", "floader.c"};
        if (wrongChecksum) compile.push_back("-DWRONG_CHECKSUM");
        auto r = Tool("quillc", compile);
        ASSERT_EQ(r.code, 0) << r.out;
        r = Tool("quilla", {"fentry.msa", "-r"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = Tool("joinex", {"floader.r18", "fentry.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f", "loader.xcl", "-s",
                            "FlashInitEntry", "-rt", "-o", "floader.d18"});
        ASSERT_EQ(r.code, 0) << r.out;
    }

    // The standalone loader reads its input through the library's file requests, which the
    // declarations of the debug break make the plug-in serve.
    void BuildStandaloneLoader() {
        const std::string kit = e2e::DistDir() + "/sam8/";
        box_.Write("sloader.c", Fixture("sloader.c"));
        box_.Write("sentry.msa", Fixture("sentry.msa"));
        const std::vector<std::uint8_t> declarations = tavrotest::DebugBreakDeclarations();
        box_.Write("dbgbreak.r18", std::string(declarations.begin(), declarations.end()));
        auto r = Tool("quillc", {"-r", "-e", "sloader.c"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = Tool("quilla", {"sentry.msa", "-r"});
        ASSERT_EQ(r.code, 0) << r.out;
        r = Tool("joinex", {"sloader.r18", "sentry.r18", "dbgbreak.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                            "loader.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0", "-s",
                            "__program_start", "-rt", "-o", "sloader.d18"});
        ASSERT_EQ(r.code, 0) << r.out;
    }

    e2e::RunResult Debug(const std::vector<std::string>& options) {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat",
                                         e2e::ToolPath("coredesc.so"),
                                         e2e::ToolPath("mimicdrv.so"),
                                         "hello.d18",
                                         "--plugin",
                                         bin + "mimicbatch.so",
                                         "--silent",
                                         "--cycles",
                                         "2000000"};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const char* a : {"--backend", "--core", "sam8", "-d", "sim", "-p"}) argv.push_back(a);
        argv.push_back(e2e::DistDir() + "/sam8/config/iosam8.ddf");
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .input = "/dev/null", .splitErr = true});
    }

    // Code memory as the loaders left it, saved by a macro before the application's download,
    // against the linker's image of the application.
    void ExpectCodeMemoryHoldsTheImage() {
        ASSERT_EQ(
            e2e::Run({.argv = {"objcopy", "-I", "ihex", "-O", "binary", "hello.hex", "image.bin"}, .dir = box_.Dir()})
                .code,
            0);
        ASSERT_EQ(e2e::Run({.argv = {"objcopy", "-I", "ihex", "-O", "binary", "flashed.hex", "flashed.bin"},
                            .dir = box_.Dir()})
                      .code,
                  0);
        const std::string image = box_.Read("image.bin");
        ASSERT_GT(image.size(), 100u);
        EXPECT_EQ(box_.Read("flashed.bin"), image);
    }

    // The length of the application's image from 0x100 on, as objcopy reads joinex's file.
    std::size_t ImageSize() {
        e2e::Run({.argv = {"objcopy", "-I", "ihex", "-O", "binary", "hello.hex", "image.bin"}, .dir = box_.Dir()});
        return box_.Read("image.bin").size();
    }

    // The macro file that saves code memory from 0x100 over the image's length.
    std::string SaveMacro() {
        char last[16];
        std::snprintf(last, sizeof last, "0x%04zX", 0x100 + ImageSize() - 1);
        box_.Write("save.mac", "execUserPreload() { __memorySave(\"Code:0x0100\", \"Code:" + std::string(last) +
                                   "\", \"intel-extended\", \"flashed.hex\"); }\n");
        return "save.mac";
    }

    e2e::Folder box_{"probixbat-flash"};
};

// Eight blocks of 1 KB from 0, pages of 16 bytes, a staging buffer of 64: the image is written
// in units of at most 64 bytes, each block erased by its first unit, after the loader was
// configured with its two arguments; every record's checksum is then asked for and matches.
TEST_F(ProbixbatFlashLoader, AFunctionsLoaderProgramsTheImageAndTheProgramRuns) {
    BuildFunctionsLoader();
    box_.Write("functions.xml", FunctionsDescription("16", "  <block>8 0x400</block>\n", "CODE 0 1FFF"));
    const auto r = Debug({"--flash_loader", "functions.xml", "--generate_sim", "--macro", SaveMacro()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Hello from flash!\n");
    EXPECT_EQ(r.err, "");
    ExpectCodeMemoryHoldsTheImage();
}

// The loader's checksum of the first record is one off: the programming fails there, and the
// application is never loaded.
TEST_F(ProbixbatFlashLoader, AWrongChecksumAnswerEndsTheRunWithExitCode1) {
    BuildFunctionsLoader(true);
    box_.Write("functions.xml", FunctionsDescription("16", "  <block>8 0x400</block>\n", "CODE 0 1FFF"));
    const auto r = Debug({"--flash_loader", "functions.xml", "--generate_sim"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Error: Flash loader: checksum error in the range 0x00000100 - 0x"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Failed to program the flash memory.\n"), std::string::npos) << r.err;
}

// Descriptions that cannot be programmed are refused before anything is written: a page size
// of 0 (the plan divides by it) when the file is read; blocks that hold none of the image once
// the loader's input is known. An image file that is not there is refused too.
TEST_F(ProbixbatFlashLoader, UnusableDescriptionsAreRefusedBeforeAnythingIsProgrammed) {
    BuildFunctionsLoader();
    struct Case {
        const char* name;
        std::string description;
        std::vector<std::string> options;
        std::string expected;
    };
    const Case cases[] = {
        {"page 0",
         FunctionsDescription("0", "  <block>8 0x400</block>\n", "CODE 0 1FFF"),
         {"--generate_sim"},
         "Error: The flash loader description " + box_.Path("bad.xml") +
             " is not valid.\n"
             "Failed to read the flash loader description " +
             box_.Path("bad.xml") + ".\n"},
        {"no blocks",
         FunctionsDescription("16", "", "CODE 0 1FFF"),
         {"--generate_sim"},
         "Error: The flash loader description " + box_.Path("bad.xml") + " is not valid.\n"},
        {"data in no block",
         FunctionsDescription("16", "  <block>2 0x80</block>\n", "CODE 0 1FFF"),
         {"--generate_sim"},
         "Error: The flash loader description " + box_.Path("bad.xml") +
             " is not valid.\nFailed to program the flash memory.\n"},
        {"no image",
         FunctionsDescription("16", "  <block>8 0x400</block>\n", "CODE 0 1FFF"),
         {},
         "Flash loader error: Failed to open file 'hello.sim'\nFailed to prepare the flash image of hello.d18.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_.Write("bad.xml", c.description);
        std::vector<std::string> options = {"--flash_loader", box_.Path("bad.xml")};
        options.insert(options.end(), c.options.begin(), c.options.end());
        std::filesystem::remove(box_.Path("hello.sim"));
        const auto r = Debug(options);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
}

// The loader finds its input through "$FLASH_FILEPATH$", programs it and ends with exit code 0;
// its arguments come trimmed, without the empty lines. Without a range its input is the whole
// image, and the loader after it may program the same memory: a warning says so.
TEST_F(ProbixbatFlashLoader, AStandaloneLoaderProgramsTheImageFromItsInputFile) {
    BuildStandaloneLoader();
    box_.Write("ranged.xml", StandaloneDescription("$FLASH_FILEPATH$\n  b \n\n", "CODE 0 7FFF"));
    box_.Write("whole.xml", StandaloneDescription("$FLASH_FILEPATH$", ""));
    const auto r = Debug(
        {"--flash_loader", "ranged.xml", "--flash_loader", "whole.xml", "--generate_sim", "--macro", SaveMacro()});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string bytes = std::to_string(box_.Read("image.bin").size());
    EXPECT_EQ(r.out, "arguments 2\nflashed " + bytes + "\narguments 1\nflashed " + bytes + "\nHello from flash!\n");
    EXPECT_EQ(r.err, "Warning: Flash loaders 1 and 2 may program the same memory.\n");
    ExpectCodeMemoryHoldsTheImage();
    // The first loader's input is its range of the image; the second one's the image itself.
    EXPECT_TRUE(box_.Exists("hello.sim._1"));
    EXPECT_FALSE(box_.Exists("hello.sim._2"));
}

// A loader whose input cannot be opened ends with exit code 1; a range that leaves part of the
// image out is reported byte for byte.
TEST_F(ProbixbatFlashLoader, AStandaloneLoaderThatFailsOrLeavesBytesOutIsReported) {
    BuildStandaloneLoader();
    box_.Write("missing.xml", StandaloneDescription("no-such-file.sim", ""));
    auto r = Debug({"--flash_loader", "missing.xml", "--generate_sim"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "arguments 1\n");
    EXPECT_NE(r.err.find("Error: The flash loader did not end with exit code 0.\n"), std::string::npos) << r.err;

    box_.Write("part.xml", StandaloneDescription("$FLASH_FILEPATH$", "CODE 0 1FF"));
    r = Debug({"--flash_loader", "part.xml", "--generate_sim"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "arguments 1\nflashed 256\nHello from flash!\n");
    const std::size_t size = ImageSize();
    char expected[160];
    std::snprintf(
        expected, sizeof expected,
        "Warning: Flash download warning: %zu out of %zu bytes from data record CODE:[0x00000100,0x%08zX] will "
        "not be flashed\n",
        size - 256, size, 0x100 + size - 1);
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("There were warnings while generating flash loader input."), std::string::npos) << r.err;
}

// A loader of the label convention ends at the exit label with its exit code in RR14: 0 lets the
// session go on, any other code fails the programming.
TEST_F(ProbixbatFlashLoader, AStandaloneLoaderIsJudgedByItsExitCode) {
    const std::string kit = e2e::DistDir() + "/sam8/";
    for (const char* code : {"0", "3"}) {
        SCOPED_TRACE(code);
        // Every standalone loader is given its arguments, none here.
        box_.Write("exits.c",
                   std::string("__no_init int __argc;\nint main(void)\n{\n    return __argc + ") + code + ";\n}\n");
        ASSERT_EQ(Tool("quillc", {"-r", "-e", "exits.c"}).code, 0);
        ASSERT_EQ(Tool("joinex", {"exits.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f", kit + "config/lnksam8.xcl",
                                  "-s", "__program_start", "-rt", "-o", "sloader.d18"})
                      .code,
                  0);
        box_.Write("exits.xml", StandaloneDescription("", ""));
        const auto r = Debug({"--flash_loader", "exits.xml", "--generate_sim"});
        if (code == std::string("0")) {
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.out, "Hello from flash!\n");
        } else {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err,
                      "Error: The flash loader did not end with exit code 0.\nFailed to program the flash memory.\n");
        }
    }
}

}  // namespace
