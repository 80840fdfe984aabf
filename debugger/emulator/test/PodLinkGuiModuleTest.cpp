// The emulator library as a GUI module, loaded as the debugger GUI loads it: it brings the
// Emulator menu's commands and the breakpoint window, and takes them away again; while it runs,
// the driver library's boxes reach the framework's reporter.
#include <gtest/gtest.h>

#include "debugger/driverlib/DbuMessages.h"
#include "ide/framework/gui/IfReporter.h"

#include "debugger/gui/windows/test/QtTestApp.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

TEST(PodLinkGuiModule, StartsWithItsMenuAndBreakpointWindowAndGoesAway) {
    QtTestApp::App();
    IfGuiModuleHandle module = IfLoadGuiModule(PODLINK_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(IfPersistentWndFactory::Find("Breakpoints"), nullptr);
    // Without a session every emulator item is the module's, and disabled.
    for (std::uint32_t id : {40002u, 40006u, 40013u, 40016u}) {
        bool enabled = true;
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(id, enabled)) << id;
        EXPECT_FALSE(enabled) << id;
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(id)) << id;
    }
    IfFreeGuiModule(module);
    EXPECT_EQ(IfPersistentWndFactory::Find("Breakpoints"), nullptr);
    bool enabled = false;
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchUpdateCmd(40002, enabled));
}

// The framework's reporter, recording what reaches it.
struct FrameworkBoxes : platform::Reporter {
    FrameworkBoxes() : previous(IfInstallReporter(this)) {}
    ~FrameworkBoxes() override { IfInstallReporter(previous); }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return platform::DefaultAnswer(prompt);
    }
    std::vector<std::string> texts;
    platform::Reporter* previous;
};

TEST(PodLinkGuiModule, TheDriverLibrarysBoxesGoToTheFrameworksReporterWhileItRuns) {
    QtTestApp::App();
    FrameworkBoxes boxes;
    DbuShowWarning("before");
    EXPECT_TRUE(boxes.texts.empty()) << "the driver library's own copy of the platform has no reporter";
    IfGuiModuleHandle module = IfLoadGuiModule(PODLINK_PATH);
    ASSERT_NE(module, nullptr);
    DbuShowWarning("while");
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Warning: while"}));
    IfFreeGuiModule(module);
    DbuShowWarning("after");
    EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace
