#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/e2e/FileSafety.h"
#include "tests/e2e/ToolRun.h"

namespace {

// Prints a greeting through putchar, echoes its input through getchar up to its end (-1), and
// ends through exit with the code 3.
constexpr const char* kEcho =
    "        NAME    echo\n"
    "        PUBLIC  main\n"
    "        EXTERN  putchar, getchar, exit\n"
    "        RSEG    CODE\n"
    "main:   LD      R8,#HIGH(text)\n"
    "        LD      R9,#LOW(text)\n"
    "next:   LDC     R15,@RR8\n"
    "        CP      R15,#0\n"
    "        JR      Z,echo\n"
    "        CLR     R14\n"
    "        CALL    putchar\n"
    "        INCW    RR8\n"
    "        JR      next\n"
    "echo:   CALL    getchar\n"
    "        CP      R14,#0FFH\n"
    "        JR      Z,done\n"
    "        CALL    putchar\n"
    "        JR      echo\n"
    "done:   CLR     R14\n"
    "        LD      R15,#3\n"
    "        JP      exit\n"
    "        RSEG    CONST_C\n"
    "text:   DB      'Hi!',0AH,0DH,0\n"
    "        END\n";

// Never ends by itself.
constexpr const char* kSpin =
    "        NAME    spin\n"
    "        PUBLIC  main, tick\n"
    "        RSEG    CODE\n"
    "main:\n"
    "tick:   NOP\n"
    "        JR      main\n"
    "        END\n";

// Three nested calls on a stack of 32 bytes whose ends the program names itself.
constexpr const char* kCalls =
    "        NAME    calls\n"
    "        PUBLIC  main, CSTACK2$$Base, CSTACK2$$Limit\n"
    "        RSEG    CSTACK2:IDATA\n"
    "CSTACK2$$Base:\n"
    "        DS      20H\n"
    "CSTACK2$$Limit:\n"
    "        RSEG    CODE\n"
    "main:   CALL    one\n"
    "        RET\n"
    "one:    CALL    two\n"
    "        RET\n"
    "two:    RET\n"
    "        END\n";

// A frame of 170 bytes made by moving the stack pointer, as the compiler makes a large one,
// and a call from it: far below the stack's 32 bytes, whose fill the frame jumps over.
constexpr const char* kDeepFrame =
    "        NAME    deep\n"
    "        PUBLIC  main\n"
    "        EXTERN  putchar\n"
    "        RSEG    CODE\n"
    "main:   SUB     0D9H,#170\n"
    "        CLR     R14\n"
    "        LD      R15,#'!'\n"
    "        CALL    putchar\n"
    "        ADD     0D9H,#170\n"
    "        RET\n"
    "        END\n";

class Probixbat : public ::testing::Test {
protected:
    // Assembles `source` and links it with the start-up code and the runtime library into a
    // debug file, as the build engine does.
    std::string Build(const std::string& name, const std::string& source, const char* stackSize = "20") {
        box_.Write(name + ".msa", source);
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), name + ".msa", "-r"}, .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), name + ".r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", std::string("-D_CSTACK2_SIZE=") + stackSize,
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", name + ".d18", "-l", name + ".map"},
                      .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Path(name + ".d18");
    }

    // probixbat on a debug file with the simulator and mimicbatch; extra options before the
    // back-end arguments.
    e2e::RunResult Debug(const std::string& debugFile, std::vector<std::string> options = {},
                         const std::string& input = "/dev/null") {
        return DebugWith(debugFile, options, {"--backend", "--core", "sam8", "-d", "sim", "-p", Ddf()}, input);
    }
    // The same with the back end's arguments given, and with or without mimicbatch.
    e2e::RunResult DebugWith(const std::string& debugFile, std::vector<std::string> options,
                             const std::vector<std::string>& backend, const std::string& input = "/dev/null",
                             bool mimicbatch = true) {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                         debugFile};
        if (mimicbatch) options.insert(options.begin(), {"--plugin", bin + "mimicbatch.so"});
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), backend.begin(), backend.end());
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .input = input, .splitErr = true});
    }
    static std::string Ddf() { return e2e::DistDir() + "/sam8/config/iosam8.ddf"; }

    // The address of a label, from the linker's map.
    std::string Address(const std::string& map, const std::string& label) {
        const std::string address = e2e::MapAddress(box_.Read(map), label);
        if (!address.empty()) return address;
        ADD_FAILURE() << "no " << label << " in the map";
        return "0";
    }

    e2e::Folder box_{"probixbat-e2e"};
};

TEST_F(Probixbat, TheProgramsConsoleIsTheProcesssConsoleByteForByte) {
    const std::string program = Build("echo", kEcho);
    box_.Write("input.txt", std::string("line one\nline\ttwo\r\n\x01\x7f", 21));
    const auto r = Debug(program, {"--silent"}, box_.Path("input.txt"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string("Hi!\n\rline one\nline\ttwo\r\n\x01\x7f", 26));
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;

    // Without input the program reads the end at once; without --silent the banner comes first.
    const auto banner = Debug(program);
    EXPECT_EQ(banner.code, 0) << banner.err;
    EXPECT_EQ(banner.out.substr(0, 6), "\n     ");
    EXPECT_NE(banner.out.find("NORVIK PROBIX Command Line Utility"), std::string::npos);
    EXPECT_EQ(banner.out.substr(banner.out.size() - 5), "Hi!\n\r");
}

// A completed run: the limit stops the target, which is waited for before the time stamps that
// its breakpoints kept writing are closed.
TEST_F(Probixbat, ACycleLimitStopsARunThatNeverEnds) {
    const auto r = Debug(Build("spin", kSpin),
                         {"--silent", "--cycles", "20000", "--timestamp_file", "t.txt", "--timestamp", "tick"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("passed the limit 20000"), std::string::npos) << r.err;
    const std::string stamps = box_.Read("t.txt");
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back(), '\n');
    std::istringstream lines(stamps);
    unsigned long long previous = 0, count = 0;
    for (std::string label, value; lines >> label >> value; ++count) {
        EXPECT_EQ(label, "tick");
        EXPECT_GT(std::stoull(value), previous);
        previous = std::stoull(value);
    }
    // A pass of the loop takes a few tens of cycles: hundreds of passes up to the limit.
    EXPECT_GT(count, 500u);
    EXPECT_GT(previous, 19000u);
}

TEST_F(Probixbat, TimeStampsAtFunctionsLabelsAndAddresses) {
    const std::string program = Build("echo", kEcho);
    const auto r = Debug(program, {"--timestamp_file", "t.txt", "--timestamp", "nosuch,putchar", "--timestamp",
                                   "0x" + Address("echo.map", "?C_EXIT") + ":end"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("probixbat: Time stamp location not found: nosuch"), std::string::npos) << r.err;
    const std::string stamps = box_.Read("t.txt");
    // NOTFOUND at set-up, then one line per pass: five characters and the exit.
    ASSERT_EQ(stamps.rfind("nosuch\tNOTFOUND\nputchar\t", 0), 0u) << stamps;
    std::vector<std::string> labels;
    std::vector<unsigned long long> cycles;
    std::istringstream lines(stamps.substr(stamps.find('\n') + 1));
    for (std::string label, value; lines >> label >> value;) {
        labels.push_back(label);
        cycles.push_back(std::stoull(value));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"putchar", "putchar", "putchar", "putchar", "putchar", "end"}));
    for (std::size_t i = 1; i < cycles.size(); ++i) EXPECT_GT(cycles[i], cycles[i - 1]);
}

TEST_F(Probixbat, StackUsageIsLoggedAndALimitPassedFailsTheRun) {
    const std::string program = Build("calls", kCalls, "0");
    // The return addresses of main, one and two: 6 of the 32 bytes.
    auto r = Debug(program, {"--silent", "--stack_file", "stack.log", "--stack_limit", "10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("C Stack: Stack usage exceeded 10% usage limit\n  6 bytes used out of 32 (18%)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(box_.Read("stack.log"), "C Stack\t6\t32\n");
    r = Debug(program, {"--silent", "--stack_limit", "19"});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(Probixbat, AStackPointerThatLeftTheStackIsAnOverflowThatFailsTheRun) {
    const std::string program = Build("deep", kDeepFrame);
    // The start-up code's call of main (2 bytes), the frame (170) and the call of putchar (2).
    auto r = Debug(program, {"--silent", "--stack_file", "stack.log"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "!");
    EXPECT_NE(r.err.find("C Stack: Stack overflow\n  174 bytes used out of 32\n"), std::string::npos) << r.err;
    EXPECT_EQ(box_.Read("stack.log"), "C Stack\t174\t32\n");
    r = Debug(program, {"--silent", "--stack_limit", "99"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("C Stack: Stack overflow\n"), std::string::npos) << r.err;
}

TEST_F(Probixbat, AMacroFilesSetUpHooksRunAroundTheLoadAndAtTheEnd) {
    const std::string program = Build("echo", kEcho);
    // Each hook names a symbol no one defines, so that its failure shows when it ran; a failing
    // hook is a warning and the run goes on.
    box_.Write("hooks.mac",
               "execUserPreload() { preload_ran = 1; }\n"
               "execUserReset() { reset_ran = 1; }\n"
               "execUserSetup() { setup_ran = 1; }\n"
               "execUserExit() { exit_ran = 1; }\n"
               "unused() { never_ran = 1; }\n");
    const auto r = Debug(program, {"--silent", "--macro", "hooks.mac"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Hi!\n\r");
    std::vector<std::size_t> at;
    for (const char* hook : {"execUserPreload", "execUserReset", "execUserSetup", "execUserExit"}) {
        at.push_back(r.err.find(std::string("Warning: The setup macro ") + hook + " failed."));
        EXPECT_NE(at.back(), std::string::npos) << hook << "\n" << r.err;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << r.err;
    EXPECT_NE(r.err.find("setup_ran"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("never_ran"), std::string::npos) << r.err;
}

TEST_F(Probixbat, ASetUpHookWhoseLoopCannotEndIsStoppedAndTheRunGoesOn) {
    const std::string program = Build("echo", kEcho);
    // Macros run while the target stands still: this loop would hold the run for ever.
    box_.Write("spin.mac", "__var n;\nexecUserSetup() { while (n >= 0) { n = 1; } }\n");
    const auto r = Debug(program, {"--silent", "--macro", "spin.mac"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Hi!\n\r");
    EXPECT_NE(r.err.find("The macro's loops went round more than 1000000 times: a macro that cannot end was stopped."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Warning: The setup macro execUserSetup failed."), std::string::npos) << r.err;
}

TEST_F(Probixbat, AMacroFileThatDoesNotParseEndsTheRunBeforeTheProgramLoads) {
    const std::string program = Build("echo", kEcho);
    box_.Write("bad.mac", "execUserSetup( {\n");
    const auto r = Debug(program, {"--silent", "--macro", "bad.mac"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The message names the file and says what is wrong, where.
    EXPECT_NE(r.err.find("Failed to load the macro file bad.mac: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("syntax error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Failed to load the application"), std::string::npos) << r.err;
}

TEST_F(Probixbat, EveryFailureExitsWithOneAndSaysWhy) {
    const std::string program = Build("echo", kEcho);
    const std::string spin = Build("spin", kSpin);
    // An opcode the SAM8 does not decode, wherever the program starts.
    box_.Write("illegal.hex", ":02002000D5D534\n:02010000D5D553\n:00000001FF\n");
    box_.Write("not-a-plugin.so", "no library");
    box_.Write("stamps", "");
    struct Case {
        std::vector<std::string> options;
        std::string debugFile;
        std::string message;
    };
    const Case cases[] = {
        {{}, box_.Path("missing.d18"), "Failed to load the application"},
        {{}, box_.Path("illegal.hex"), "The run ended with a driver error."},
        {{"--plugin", box_.Path("not-a-plugin.so")}, program, "Failed to load the plug-in"},
        // A plug-in has the target running already: the run cannot start.
        {{"--plugin", BUSY_PLUGIN}, spin, "The target could not be started."},
        {{"--flash_loader", "loader.board"}, program, "Failed to read the flash loader description loader.board."},
        {{"--macro", "setup.mac"}, program, "Failed to load the macro file setup.mac"},
        {{"--timestamp_file", box_.Path("stamps/t.txt"), "--timestamp", "main"}, program,
         "Cannot write the file " + box_.Path("stamps/t.txt") + ": Not a directory"},
        {{"--stack_limit", "100"}, program, "***Error in command line option:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> options = c.options;
        options.push_back("--silent");
        const auto r = Debug(c.debugFile, options);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Not three positional arguments: the usage.
    const auto r = e2e::Run({.argv = {e2e::DistDir() + "/common/bin/probixbat", "a", "b"}, .splitErr = true});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Usage: probixbat"), std::string::npos) << r.err;
}

TEST_F(Probixbat, MacroFilesComputeBeforeTheProgramIsLoaded) {
    const std::string program = Build("echo", kEcho);
    const std::string out = box_.Path("out.txt");
    // A global and a local before any debug information exists; strings and numbers written to
    // a file; the source position of the stop after the load.
    box_.Write("compute.mac",
               "__var g;\n"
               "execUserPreload() { __var l; l = 2; g = l + 1; }\n"
               "execUserSetup() {\n"
               "  __var f, line, column, file;\n"
               "  f = __openFile(\"" + out + "\", \"w\");\n"
               "  __writeFile(f, \"g=\");\n"
               "  __writeFile(f, g);\n"
               "  file = __sourcePosition(&line, &column);\n"
               "  __writeFile(f, file);\n"
               "  __closeFile(f);\n"
               "}\n");
    const auto r = Debug(program, {"--silent", "--macro", "compute.mac"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("failed"), std::string::npos) << r.err;
    EXPECT_EQ(box_.Read("out.txt").substr(0, 4), "g=3 ") << box_.Read("out.txt");
}

// A cycle limit stops the run at the first instruction that passes it, not some time later.
TEST_F(Probixbat, ACycleLimitStopsWithinOneInstructionOfIt) {
    const std::string spin = Build("spin", kSpin);
    for (const unsigned long long limit : {1ull, 1000ull, 300000ull}) {
        const auto r = Debug(spin, {"--silent", "--cycles", std::to_string(limit)});
        EXPECT_EQ(r.code, 0) << r.err;
        const std::size_t at = r.err.find("Cycle counter ");
        ASSERT_NE(at, std::string::npos) << r.err;
        const unsigned long long counter = std::stoull(r.err.substr(at + 14));
        EXPECT_GT(counter, limit) << r.err;
        // NOP and JR: no instruction of the loop takes 20 cycles.
        EXPECT_LT(counter, limit + 20) << r.err;
    }
}

// A run that only the target could end says so; it ends here since the target meets an opcode
// it cannot decode.
TEST_F(Probixbat, ARunWithNoWayToEndSaysSo) {
    box_.Write("illegal.hex", ":02002000D5D534\n:02010000D5D553\n:00000001FF\n");
    const std::vector<std::string> backend{"--backend", "--core", "sam8", "-d", "sim", "-p", Ddf()};
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--silent"},
                                                    std::vector<std::string>{"--silent", "--cycles", "0"}}) {
        const auto r = DebugWith(box_.Path("illegal.hex"), options, backend, "/dev/null", false);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("Warning: the run has no cycle limit (--cycles) and no plug-in"), std::string::npos) << r.err;
    }
    const auto limited = DebugWith(box_.Path("illegal.hex"), {"--silent", "--cycles", "100"}, backend, "/dev/null", false);
    EXPECT_EQ(limited.err.find("no cycle limit"), std::string::npos) << limited.err;
}

// A driver that the processor descriptor does not know ends the session before the program runs.
TEST_F(Probixbat, AnUnknownDriverFailsTheRun) {
    const std::string program = Build("echo", kEcho);
    for (const std::vector<std::string>& backend :
         {std::vector<std::string>{"--backend", "--core", "sam8", "-d", "bogus", "-p", Ddf()},
          std::vector<std::string>{"--backend", "--core", "sam8", "-p", Ddf()}}) {
        const auto r = DebugWith(program, {"--silent"}, backend);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("Fatal error: Unknown driver"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");  // the program did not run
    }
}

// The logs never replace an input of the run, however it is named, and a log that cannot be
// written fails the run.
TEST_F(Probixbat, LogsThatAreInputsOrCannotBeWrittenFailTheRun) {
    const std::string program = Build("echo", kEcho);
    box_.Write("hooks.mac", "execUserSetup() { }\n");
    std::filesystem::copy_file(Ddf(), box_.Path("copy.ddf"));
    std::filesystem::create_symlink("/dev/full", box_.Path("full.log"));
    const std::vector<std::string> backend{"--backend", "--core", "sam8", "-d", "sim", "-p", box_.Path("copy.ddf")};
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--timestamp_file", program}, "Cannot write the file " + program + ": it is the same file as"},
        {{"--timestamp_file", "./echo.d18"}, "Cannot write the file ./echo.d18: it is the same file as"},
        {{"--macro", "hooks.mac", "--stack_file", "hooks.mac"}, "Cannot write the file hooks.mac: it is the same file"},
        {{"--stack_file", "copy.ddf"}, "Cannot write the file copy.ddf: it is the same file"},
        {{"--stack_file", "s.log", "--timestamp_file", "./s.log"}, "Cannot write the file s.log: it is the same file as './s.log'"},
        {{"--stack_file", "no/such/folder/s.log"}, "Cannot write the file no/such/folder/s.log: No such file"},
        {{"--stack_file", "full.log"}, "Failed to open stack log file: full.log: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(box_.Path("s.log"));
        const auto before = e2e_files::Snapshot(box_.Dir());
        std::vector<std::string> options = c.options;
        options.push_back("--silent");
        const auto r = DebugWith(program, options, backend);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(e2e_files::Snapshot(box_.Dir()), before);
    }
}

// What is no regular file is not read: a FIFO would block the run, a device never end.
TEST_F(Probixbat, InputsThatAreNoRegularFilesAreRefused) {
    const std::string program = Build("echo", kEcho);
    ASSERT_EQ(::mkfifo(box_.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(box_.Path("folder.mac"));
    struct Case {
        std::string debugFile;
        std::vector<std::string> options;
        std::string ddf;
        std::string message;
    };
    const Case cases[] = {
        {box_.Path("fifo"), {}, Ddf(), "Cannot read the file " + box_.Path("fifo") + ": not a regular file (a FIFO)"},
        {program, {"--macro", "fifo"}, Ddf(), "Cannot read the file fifo: not a regular file (a FIFO)"},
        {program, {"--macro", "/dev/zero"}, Ddf(), "Cannot read the file /dev/zero: not a regular file (a device)"},
        {program, {"--macro", "folder.mac"}, Ddf(), "Cannot read the file folder.mac: Is a directory"},
        {program, {}, box_.Path("fifo"), "Cannot read the file " + box_.Path("fifo") + ": not a regular file (a FIFO)"},
        {program, {}, "/dev/zero", "Cannot read the file /dev/zero: not a regular file (a device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> options = c.options;
        options.push_back("--silent");
        const auto r = DebugWith(c.debugFile, options, {"--backend", "--core", "sam8", "-d", "sim", "-p", c.ddf});
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
