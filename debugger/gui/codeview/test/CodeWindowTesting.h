#pragma once
// The code windows' tests: one Qt application for the test program, a session of the real kernel
// with the simulator over a program that quillc or quilla built, the module's debug events
// delivered as the session delivers them, and probixbat run on the same program with a macro file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "debugger/gui/session/DgContextHandler.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/framework/gui/IfIdleChore.h"

class CodeWindowApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "codeview_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Delivers what the kernel's thread queued for the GUI thread.
inline void Drain() {
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
        }
    }
}

// One application object for the test program, whichever of its files include this header.
inline const bool kCodeWindowAppRegistered = (::testing::AddGlobalTestEnvironment(new CodeWindowApp), true);

// Runs the GUI thread's events and idle passes until the condition holds, a minute at most.
inline bool Until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
        }
    }
    return true;
}

class CodeWindowSession : public SimulatedCProgram {
protected:
    void SetUp() override { DgStartNotifyDispatch(); }
    void TearDown() override {
        if (DgContextHandler::Exists()) DgContextHandler::Delete();
        // The session's end, as the module tells it: what its start made goes.
        DgFireDebugEvent(11);
        DgFireDebugEvent(12);
        DgStopNotifyDispatch();
        SimulatedCProgram::TearDown();
    }
    // Started (with the tool kit's device description when `device`), the program loaded and run
    // to `where`, the stop's frames followed.
    void StartAt(const char* where, bool device = false) {
        if (device) {
            ASSERT_NO_FATAL_FAILURE(StartWithDevice());
        } else {
            ASSERT_NO_FATAL_FAILURE(Start());
        }
        DgFireDebugEvent(10);
        ASSERT_NO_FATAL_FAILURE(RunTo(where));
        // The run's notifications from the kernel's thread reach the GUI thread first.
        Drain();
        DgContextHandler::Create();
        DgContextHandler::Instance().Reset();
    }
    // A session as Start's, with the tool kit's device description (its registers and groups) as
    // probixbat runs below.
    void StartWithDevice() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const std::string device = e2e::DistDir() + "/sam8/config/iosam8.ddf";
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B", "-p", device.c_str()};
        ASSERT_EQ(DkStartSession(7, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        started_ = true;
        const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
        ASSERT_EQ(DkLoadApplication(program_.c_str(), options), 0);
    }
    // probixbat on the program built last with the macro file's text: its standard error, where
    // the macros' messages go.
    std::string Probixbat(const std::string& macros) {
        box_.Write("show.mac", macros);
        const std::string kit = e2e::DistDir() + "/sam8/";
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const e2e::RunResult run =
            e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), program_,
                               "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", "1000000", "--macro",
                               box_.Path("show.mac"), "--backend", "--core", "sam8", "-d", "sim", "-p",
                               kit + "config/iosam8.ddf"},
                      .dir = box_.Dir(),
                      .splitErr = true});
        EXPECT_EQ(run.code, 0) << run.err;
        return run.err;
    }
    static void Screen(QWidget& widget, const std::string& name) {
        QApplication::processEvents();
        QDir().mkpath(ZT_TEST_BINARY_DIR "/../../../screens");
        widget.grab().save(QString::fromStdString(std::string(ZT_TEST_BINARY_DIR "/../../../screens/") + name));
    }
};
