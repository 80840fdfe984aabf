#pragma once
// The plug-in tests' program: a C source compiled by quillc with debug information, linked with
// the tool kit's start-up code and library, loaded into the real kernel with the processor
// descriptor and the simulator driver, as a debugger host runs it. KERNEL_PATH, COREDESC_PATH
// and MIMICDRV_PATH name the three libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "tests/e2e/ToolRun.h"

class SimulatedCProgram : public testing::Test {
protected:
    // Compiles and links `name`.c into `name`.d18 with the stack size (hexadecimal) in CSTACK2.
    void Build(const std::string& name, const std::string& source, const std::string& stackSize = "40") {
        box_.Write(name + ".c", source);
        const std::string kit = e2e::DistDir() + "/sam8/";
        auto r = e2e::Run(
            {.argv = {e2e::ToolPath("quillc"), "-r", name + ".c"}, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), name + ".r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=" + stackSize,
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", name + ".d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        program_ = box_.Path(name + ".d18");
    }
    // Starts a session of the kernel with the simulator and loads the program built last.
    void Start() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        started_ = true;
        BeforeLoad();
        const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
        ASSERT_EQ(DkLoadApplication(program_.c_str(), options), 0);
    }
    // Runs once the session has started, before the program is loaded (a test binds its
    // plug-ins there, as a debugger host does).
    virtual void BeforeLoad() {}
    // probixbat with the simulator on the program built last, with mimicbatch and the plug-ins
    // given; standard error apart.
    e2e::RunResult Probixbat(const std::vector<std::string>& plugins, const std::vector<std::string>& options = {}) {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {
            bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), program_,
            "--plugin",        bin + "mimicbatch.so"};
        for (const std::string& plugin : plugins) argv.insert(argv.end(), {"--plugin", plugin});
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"--silent", "--backend", "--core", "sam8", "-d", "sim"});
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .splitErr = true});
    }
    void TearDown() override {
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }
    // Runs the program to a label (the library's functions have no C debug information: their
    // labels are where they start) and waits until it stops there.
    void RunTo(const char* label) {
        const std::vector<DcLocation> at = DkUle::FromText(label, false).GetLocations(true);
        ASSERT_FALSE(at.empty()) << label;
        DkBreakpoint stop(at.front(), 1);
        ASSERT_EQ(stop.Set(), 0);
        ASSERT_EQ(DkGo(), 0);
        // A minute at most: a loaded machine runs the simulator slowly.
        for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(DkIsTargetExecuting());
        stop.Remove();
    }

    e2e::Folder box_{"plugin-program"};
    std::string program_;
    bool started_ = false;
};
