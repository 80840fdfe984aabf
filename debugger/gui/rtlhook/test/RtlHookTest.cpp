// rtlhook loaded as the debugger loads it — a plug-in of the real kernel with the processor
// descriptor and the simulator, and a GUI module — on examples/hello: the Terminal I/O window
// shows what the program prints, and a line typed into its input field reaches the program's
// getchar, which echoes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the GUI thread's events and idle passes until the condition holds, a minute at most.
bool Until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
        }
    }
    return true;
}

class RtlHook : public testing::Test {
protected:
    void SetUp() override {
        QtTestApp::App();
        fs::copy_file(std::string(ZT_SOURCE_DIR) + "/examples/hello/hello.msa", box_.Path("hello.msa"));
        const std::string kit = e2e::DistDir() + "/sam8/";
        auto r =
            e2e::Run({.argv = {e2e::ToolPath("quilla"), "hello.msa", "-r"}, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "hello.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        started_ = true;
        ASSERT_EQ(DkLoadPlugin(RTLHOOK_PATH), 0);
        module_ = IfLoadGuiModule(RTLHOOK_PATH);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) IfFreeGuiModule(module_);
        if (!started_) return;
        DkExit();
        DkUnloadKernel();
    }

    e2e::Folder box_{"rtlhook"};
    bool started_ = false;
    IfGuiModuleHandle module_ = nullptr;
};

TEST_F(RtlHook, TheTerminalShowsTheProgramsOutputAndHandsTypedTextToGetchar) {
    IfPersistentWndFactory* factory = IfPersistentWndFactory::Find("TerminalIO");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->DisplayName(), "Terminal I/O");
    // Before a program is loaded there is no terminal to show.
    auto* dock = dynamic_cast<IfPersistentDockWndFactory*>(factory);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->CreateViewFrame(nullptr), nullptr);

    const std::uint8_t options[4] = {1, 1, 0, 0};
    ASSERT_EQ(DkLoadApplication(box_.Path("hello.d18").c_str(), options), 0);
    QWidget* frame = dock->CreateViewFrame(nullptr);
    ASSERT_NE(frame, nullptr);
    frame->resize(500, 300);
    frame->show();
    auto* output = frame->findChild<QPlainTextEdit*>("52224");
    auto* input = frame->findChild<QLineEdit*>("52225");
    QWidget* view = frame->findChild<QWidget*>("TerminalIO");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);

    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(Until([&] { return output->toPlainText().contains("Hi!"); })) << output->toPlainText().toStdString();
    // The program stops in getchar for input (the library's label hook); the line typed into the
    // input field goes to it, and once resumed it echoes the whole line.
    ASSERT_TRUE(Until([&] { return !DkIsTargetExecuting() && view->windowTitle().contains("Input needed"); }))
        << view->windowTitle().toStdString();
    input->setFocus();
    QTest::keyClicks(input, "ok");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(view->windowTitle(), "Terminal I/O");
    // The line is handed on in the next idle time, before the user can resume.
    for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
    }
    ASSERT_EQ(DkGo(), 0);
    ASSERT_TRUE(Until([&] { return output->toPlainText().contains("ok"); })) << output->toPlainText().toStdString();
    EXPECT_EQ(output->toPlainText().toStdString(), "Hi!\nok\n");
    // It waits for the next line again.
    ASSERT_TRUE(Until([] { return !DkIsTargetExecuting(); }));
}

}  // namespace
