/*
 * Builds a small echo program, runs it under the batch debugger probixbat, and checks the exit
 * codes, the program's output and the debugger's messages. Build assembles and links the program
 * into the fixture's folder, and Debug then loads echo.d18 from there, so Build has to come first.
 * Podsim starts the simulated pod and learns the terminal path it serves, which Debug hands to the
 * debugger as NORVIK_COM1. A Podsim must outlive the Debug calls that use its path, because its
 * destructor ends the process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The pod simulator as a process of its own: the slave's path is its first line of output, and
// it ends when its standard input closes.
class Podsim {
public:
    // Returns only after the pod has printed its first line or closed its output, so the path is
    // complete before a test uses it. If the pipes or the exec fail, the path stays empty.
    explicit Podsim(std::vector<std::string> options = {}) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        // The child drops its copy of the input pipe's write end. If it kept that copy, it would
        // not see its input end when the destructor closes the parent's end, and the wait there
        // would hang.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv = {const_cast<char*>(PODSIM)};
            for (std::string& o : options) argv.push_back(o.data());
            argv.push_back(nullptr);
            ::execv(PODSIM, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        // Reads byte by byte up to the newline, which is not stored. The parent has closed its own
        // copy of the write end, so a child that exits early ends this loop instead of blocking
        // it.
        for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) slave_ += c;
        ::close(out[0]);
    }
    // Closing the input is what tells the pod to end, so it must come before the wait.
    ~Podsim() {
        ::close(input_);
        int status = 0;
        // The guard matters because waitpid(-1) would wait for any child of the test process.
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
    }
    const std::string& Slave() const { return slave_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string slave_;
};

class Emulator : public ::testing::Test {
protected:
    // The checks are EXPECT because googletest's ASSERT macros need a function returning void; a
    // failed assembly therefore still goes on to the link.
    std::string Build() {
        box_.Write("echo.msa", kEcho);
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "echo.msa", "-r"}, .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "echo.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0",
                               "-s", "__program_start", "-rt", "-o", "echo.d18", "-l", "echo.map"},
                      .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Path("echo.d18");
    }

    // probixbat on the program with a driver; `slave` names COM1 for the emulator.
    e2e::RunResult Debug(const std::string& driver, const std::string& slave, std::vector<std::string> options = {},
                         std::vector<std::string> backend = {}, const std::string& input = "/dev/null") {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath(driver),
                                         box_.Path("echo.d18"), "--plugin", bin + "mimicbatch.so", "--silent"};
        // Debugger options such as --macro go before --backend, and driver options such as -spCOM1
        // after it.
        argv.insert(argv.end(), options.begin(), options.end());
        for (const char* a : {"--backend", "--core", "sam8", "-p"}) argv.push_back(a);
        argv.push_back(e2e::DistDir() + "/sam8/config/iosam8.ddf");
        argv.insert(argv.end(), backend.begin(), backend.end());
        // Only podlink.so gets its -d here; a caller that uses the simulator passes "-d", "sim"
        // itself.
        if (driver == "podlink.so") argv.insert(argv.end(), {"-d", "emu"});
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .set = {{"NORVIK_COM1", slave}}, .input = input,
                         .splitErr = true});
    }

    // Googletest creates a new fixture for each test, so every test has its own folder and builds
    // the program again. The tools run inside it, which is why relative names like set.mac and
    // comm.log work.
    e2e::Folder box_{"emulator-e2e"};
};

// The sam8 core starts at 0x20.
const std::vector<std::string> kPod = {"--reset-pc", "20"};

TEST_F(Emulator, TheProgramRunsOnThePodAsInTheSimulator) {
    Build();
    box_.Write("input.txt", std::string("line one\n\x01\x7f", 11));
    // The simulator run is the reference for the pod run below. The debugger is expected to return
    // 0 although the program exits with 3.
    const auto sim = Debug("mimicdrv.so", "", {}, {"-d", "sim"}, box_.Path("input.txt"));
    ASSERT_EQ(sim.code, 0) << sim.err;
    Podsim pod(kPod);
    ASSERT_FALSE(pod.Slave().empty());
    // The adjacent literals "-sp" "COM1" join into the single argument -spCOM1.
    const auto emu =
        Debug("podlink.so", pod.Slave(), {}, {"-sp" "COM1", "--verify_download", "-sl", "comm.log"}, box_.Path("input.txt"));
    EXPECT_EQ(emu.code, 0) << emu.err;
    // The greeting is 5 bytes (Hi! plus 0AH and 0DH) and the echoed input 11, which gives 16; the
    // control bytes 01 and 7F must come through unchanged.
    EXPECT_EQ(emu.out, std::string("Hi!\n\rline one\n\x01\x7f", 16));
    EXPECT_EQ(emu.out, sim.out);
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(emu.err.find("rror"), std::string::npos) << emu.err;
    EXPECT_EQ(emu.err.find("Verify error"), std::string::npos) << emu.err;
    // The communication log: the header, then the first attention and the pod's answer.
    const std::string log = box_.Read("comm.log");
    EXPECT_NE(log.find("DIR +--- ASCII ----+"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find(">>  :                  3A"), std::string::npos) << log.substr(0, 600);
    EXPECT_NE(log.find("<<  ;                  3B"), std::string::npos) << log.substr(0, 600);
}

TEST_F(Emulator, MacrosSeeTheDriverTheBreakpointsAndThePodsMemory) {
    Build();
    Podsim pod(kPod);
    box_.Write("set.mac",
               "__var hits;\n"
               "execUserSetup() {\n"
               "  hits = 0;\n"
               "  __setCodeBreak(\"putchar\", 1, \"\", \"TRUE\", \"hits++\");\n"
               "  __message \"type emu=\", __driverType(\"emu\"), \" sim=\", __driverType(\"sim\");\n"
               "  __writeMemory8(0x5A, 0x3000, \"Code\");\n"
               "  __message \"code=\", __readMemory8(0x3000, \"Code\");\n"
               "  __writeMemory8(0x3C, 0x10, \"Page\");\n"
               "  __message \"page=\", __readMemory8(0x10, \"Page\");\n"
               "  __writeMemory8(0xA5, 0x100, \"Xram\");\n"
               "  __message \"xram=\", __readMemory8(0x100, \"Xram\");\n"
               "}\n"
               "execUserExit() { __message \"hits \", hits; }\n");
    const auto r = Debug("podlink.so", pod.Slave(), {"--macro", "set.mac"}, {"-sp" "COM1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("type emu=1 sim=0\n"), std::string::npos) << r.err;
    // The macro prints in decimal what it wrote in hex: 0x5A is 90, 0x3C is 60 and 0xA5 is 165.
    EXPECT_NE(r.err.find("code=90\npage=60\nxram=165\n"), std::string::npos) << r.err;
    // One skip: the second call of putchar stops the run.
    EXPECT_EQ(r.out, "Hi");
    // The breakpoint's action runs at the stop and not on the skipped pass, so hits is 1.
    EXPECT_NE(r.err.find("hits 1"), std::string::npos) << r.err;
}

TEST_F(Emulator, ADeadPodEndsTheBatchRunInBoundedTime) {
    Build();
    // This pod still reports its path, so the port opens and the failure comes from the missing
    // answers.
    Podsim pod({"--silent"});
    const auto start = std::chrono::steady_clock::now();
    const auto r = Debug("podlink.so", pod.Slave(), {}, {"-sp" "COM1", "-B"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Emulator does not respond."), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(Emulator, SetUpTextsAndABusyPortAreRefused) {
    Build();
    Podsim pod(kPod);
    const std::pair<const char*, const char*> cases[] = {
        {"-spCOM9", "Invalid COM port selected"},
        {"-spCOM1:12345", "Invalid baudrate selected"},
        {"-spLPT1", "Syntax error in port parameters"},
        {"-sp", "Syntax error in port parameters"},
    };
    // The pod and its path are valid in each case, so the refusal comes from the setup text alone.
    for (const auto& [setup, text] : cases) {
        const auto r = Debug("podlink.so", pod.Slave(), {}, {setup});
        EXPECT_EQ(r.code, 1) << setup;
        EXPECT_NE(r.err.find(text), std::string::npos) << setup << "\n" << r.err;
    }
    // A second session on the port while the first holds it.
    const int held = ::open(pod.Slave().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // The test itself plays the first session. The lock lasts while this descriptor is open, so it
    // is closed only after the debugger has run; LOCK_NB makes a lock held elsewhere fail the test
    // instead of blocking it.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto r = Debug("podlink.so", pod.Slave(), {}, {"-sp" "COM1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("COM port already in use"), std::string::npos) << r.err;
    ::close(held);
}

}  // namespace
